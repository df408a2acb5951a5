#include "tests/support/screen_test.h"

#include "platform/clock.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"

namespace testsupport {

void ScreenTest::SetUp() {
  console = &platform::MemoryConsole::Install();
  // Keys an earlier test left unread in the console's queue are not this
  // test's keys.
  platform::ClearKeys();
  // Nor is a text mouse pointer an earlier test left shown.
  textui::ResetMouseDriver();
  UseRows(50);
}

void ScreenTest::TearDown() { platform::SetConsoleBackend(nullptr); }

void ScreenTest::UseRows(int rows) {
  textui::SetScreenSize(rows);
  platform::SetTextMode(rows);
}

std::string ScreenTest::Text(int col, int row, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(platform::ScreenCharAt(col + i, row));
  return s;
}

}  // namespace testsupport
