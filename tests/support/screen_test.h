// A fixture for code that draws on the text screen: an in-memory console
// on the virtual clock, every text-mode module as a new run has it, the
// 50-row screen, and helpers to read cells back.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/memory_console.h"

namespace testsupport {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Switches screen size, text mode and the editor's globals together.
  void UseRows(int rows);

  // Characters of row `row` from 1-based column `col`, `n` cells.
  static std::string Text(int col, int row, int n);
  static uint8_t Ch(int col, int row) { return platform::ScreenCharAt(col, row); }
  static uint8_t At(int col, int row) { return platform::ScreenAttrAt(col, row); }
  // The message of the NOTE box on the screen, its lines joined by a blank
  // ("" when no box is shown).
  static std::string NoteText();
  // For a console's idle hook: keeps the message of a NOTE box that has
  // come up in notes (once while it stays) and answers the box with Enter
  // as the operator would, unless the message holds one of the timed
  // texts (those boxes go by themselves).  True when it pressed Enter.
  static bool AnswerNote(platform::MemoryConsole& c, std::vector<std::string>& notes,
                         const std::vector<std::string>& timed);

  platform::MemoryConsole* console = nullptr;
};

}  // namespace testsupport
