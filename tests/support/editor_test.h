// A fixture for the editor's own code: a temporary board with the shipped
// screens, every module of the editor as a new run has it, the bindings
// installed, the record files opened on the desktop, and NOTE boxes
// answered (and kept) as the operator would.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/screen_test.h"
#include "tests/support/temp_board.h"

namespace testsupport {

class EditorTest : public ScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The desktop with its status lines, and the record files opened (made
  // from the defaults in an empty board).
  void StartDesktop();
  // Opens a title's pull-down with the given item selected.
  void OpenItem(int title, int item);
  // Runs the handler of the open pull-down's title, as Enter on an item.
  void RunOpenHandler();

  // The screen's cells, to compare before and after a handler.
  static std::vector<uint8_t> Snapshot();
  // "" when the screen equals the snapshot, else where it first differs.
  static std::string ScreenDifference(const std::vector<uint8_t>& before);

  std::string Row(int r) const;

  TempBoard board;
  // Row 9 of every NOTE box shown (its message), in order.
  std::vector<std::string> notes;
  bool answered = false;
};

}  // namespace testsupport
