#include "tests/support/editor_test.h"

#include <cstring>

#include "config/editor.h"
#include "config/editor_vars.h"
#include "config/keywords.h"
#include "config/lists/languages.h"
#include "config/lists/user_base.h"
#include "config/module_state.h"
#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/console/speaker.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"
#include "textui/form.h"
#include "textui/screen.h"

namespace testsupport {

void EditorTest::SetUp() {
  ScreenTest::SetUp();
  board.InstallShippedScreens();
  platform::ClearSpeakerLog();
  platform::fault::Reset();
  platform::ResetRuntime();
  // The editor's modules, its variables among them, start as a new run
  // has them.
  config::ResetConfigState();
  textui::SetVarBinding({config::GetVarText, config::SetVarText});
  // A NOTE box waits for a key: read it, then press one (a wait may go
  // idle again before the key is taken, so answer each box once).
  console->onIdle = [this](platform::MemoryConsole& c) {
    if (!textui::NoteBoxShown() || answered) return;
    answered = true;
    notes.push_back(NoteText());
    c.Key(platform::kKeyEnter, platform::kScanEnter);
  };
}

void EditorTest::TearDown() {
  console->onIdle = nullptr;
  platform::fault::Reset();
  textui::SetVarBinding({});
  // The record files closed, before the board goes.
  config::ResetMainEditor();
  ScreenTest::TearDown();
}

void EditorTest::StartDesktop() {
  textui::DrawDesktop();
  config::DrawMenuBar();
  platform::MakeDir(config::kDataFolder);
  config::OpenRecordFiles();
  config::BuildLanguageList();
  config::ShowTitle();
  config::ShowEditingNode(config::EditorVars().CurrentNode);
  config::ShowCurrentLanguage();
}

void EditorTest::OpenItem(int title, int item) {
  answered = false;
  if (config::MainEditor().PullDownForm) config::ClosePullDown();
  config::OpenPullDown(title);
  config::MainEditor().PullDownForm->SelectField(std::to_string(item));
}

void EditorTest::RunOpenHandler() { config::RunPullDownHandler(config::MainEditor().CurrentTitle); }

std::vector<uint8_t> EditorTest::Snapshot() {
  const uint8_t* memory = platform::TextMemory();
  return std::vector<uint8_t>(memory, memory + textui::TextScreen().ScreenCells * 2);
}

std::string EditorTest::ScreenDifference(const std::vector<uint8_t>& before) {
  const uint8_t* now = platform::TextMemory();
  for (std::size_t at = 0; at < before.size(); ++at) {
    if (before[at] == now[at]) continue;
    // A row is 80 cells of two bytes: at = 165 gives row 165 / 160 + 1 = 2 and column 5 / 2 + 1 =
    // 3.
    return "row " + std::to_string(at / 160 + 1) + " column " + std::to_string(at % 160 / 2 + 1) + " was " +
           std::to_string(before[at]) + " is " + std::to_string(now[at]);
  }
  return {};
}

std::string EditorTest::Row(int r) const { return platform::ScreenRowText(r); }

}  // namespace testsupport
