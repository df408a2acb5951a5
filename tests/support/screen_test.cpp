#include "tests/support/screen_test.h"

#include "platform/console/bios_keys.h"
#include "platform/runtime/clock.h"
#include "textui/module_state.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace testsupport {

void ScreenTest::SetUp() {
  console = &platform::MemoryConsole::Install();
  // Keys an earlier test left unread in the console's queue are not this
  // test's keys.
  platform::ClearKeys();
  // Nor is a text mouse pointer an earlier test left shown.
  textui::ResetMouseDriver();
  // Every text-mode module starts as a new run has it.
  textui::ResetTextUiState();
  UseRows(50);
}

void ScreenTest::TearDown() { platform::SetConsoleBackend(nullptr); }

void ScreenTest::UseRows(int rows) {
  textui::SetScreenSize(rows);
  platform::SetTextMode(rows);
}

std::string ScreenTest::NoteText() {
  if (!textui::NoteBoxShown()) return {};
  const int left = textui::TextScreen().NoteBoxLeft + 1;
  std::string text;
  for (int row = 9; row <= textui::TextScreen().ScreenRows && platform::ScreenCharAt(left, row) == 0xBA; ++row) {
    int right = left + 1;
    while (right <= 80 && platform::ScreenCharAt(right, row) != 0xBA) ++right;
    const std::string line = textui::Trim(Text(left + 1, row, right - left - 1));
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

bool ScreenTest::AnswerNote(platform::MemoryConsole& c, std::vector<std::string>& notes,
                            const std::vector<std::string>& timed) {
  if (!textui::NoteBoxShown()) return false;
  const std::string row = NoteText();
  if (!notes.empty() && notes.back() == row) return false;
  notes.push_back(row);
  for (const std::string& t : timed)
    if (row.find(t) != std::string::npos) return false;
  c.Key(platform::kKeyEnter, platform::kScanEnter);
  return true;
}

std::string ScreenTest::Text(int col, int row, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(platform::ScreenCharAt(col + i, row));
  return s;
}

}  // namespace testsupport
