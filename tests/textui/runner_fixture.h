// The program runner's test fixture: a board as drive C and the current
// folder, the environment variables the runner reads saved and cleared,
// no expanded memory, every text-mode module as a new run has it (the
// runner fresh), and the child's start replaced by a recorder (tests put
// in their own child).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/exec.h"
#include "platform/dos/file.h"
#include "platform/pc/ems.h"
#include "platform/pc/interrupts.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "tests/support/temp_board.h"
#include "textui/module_state.h"
#include "textui/program_runner.h"

namespace testsupport {

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TMP", "TEMP", "TMPDIR", "PATH", "COMSPEC", "SHELL", "KIVO_EMS_KB", "PROMPT"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      if (std::string(name) != "PATH") unsetenv(name);
    }
    platform::fault::Reset();
    platform::FailNthAllocation(0);
    platform::ResetRuntime();
    platform::EmsConfigure(0);
    platform::SetInterruptHost(nullptr);
    platform::SetSelfProgramFolder("");
    textui::ResetTextUiState();
    textui::SetChildStarter([this](const platform::ChildCommand& c) {
      started.push_back(c);
      return platform::ChildResult{};
    });
  }
  void TearDown() override {
    textui::ResetProgramRunner();
    platform::SetConventionalMemory(nullptr);
    platform::SetInterruptHost(nullptr);
    platform::SetSelfProgramFolder("");
    platform::EmsConfigure(0);
    platform::fault::Reset();
    platform::FailNthAllocation(0);
    platform::ResetRuntime();
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

  TempBoard board;
  std::vector<platform::ChildCommand> started;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace testsupport
