#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "tests/support/screen_test.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"

namespace {

using testsupport::ScreenTest;
using namespace textui;

class ScreenPrimitives : public ScreenTest {};

TEST_F(ScreenPrimitives, FrameWithoutTitleHasDoubleBorder) {
  DrawFrame(10, 5, 20, 8, 15, 1, 0, "");
  // Columns of DrawFrame count from 0, so the left border is console column 11.
  EXPECT_EQ(Ch(11, 5), 0xC9);
  EXPECT_EQ(Ch(21, 5), 0xBB);
  EXPECT_EQ(Ch(11, 8), 0xC8);
  EXPECT_EQ(Ch(21, 8), 0xBC);
  EXPECT_EQ(Ch(15, 5), 0xCD);
  EXPECT_EQ(Ch(11, 6), 0xBA);
  EXPECT_EQ(Ch(15, 6), ' ');
  EXPECT_EQ(At(15, 6), 0x1F);
  EXPECT_EQ(platform::TextAttr(), 0x1F);
}

TEST_F(ScreenPrimitives, TitleReplacesTheTopBorderWithAGreyBar) {
  DrawFrame(10, 5, 20, 8, 15, 1, 0, "Hi");
  EXPECT_EQ(Text(11, 5, 11), " Hi        ");
  for (int c = 11; c <= 21; ++c) EXPECT_EQ(At(c, 5), 0x70) << c;
  EXPECT_EQ(Ch(11, 8), 0xC8);
}

TEST_F(ScreenPrimitives, ShadowTogglesBetweenDarkGreyAndBlack) {
  // The shadow lies in the two columns right of the frame (rows below the
  // top) and on the row below it, shifted two columns right.
  const uint8_t expected[] = {0x08, 0x00, 0x08};
  for (uint8_t e : expected) {
    DrawFrame(10, 5, 20, 8, 15, 1, 1, "");
    EXPECT_EQ(At(22, 6), e);
    EXPECT_EQ(At(23, 8), e);
    EXPECT_EQ(At(13, 9), e);
    EXPECT_EQ(At(23, 9), e);
  }
  EXPECT_EQ(At(22, 5), 0x07) << "no shadow beside the top row";
  EXPECT_EQ(At(12, 9), 0x07) << "the bottom shadow starts two columns in";
}

TEST_F(ScreenPrimitives, ShadowAtTheRightEdgeIsClipped) {
  DrawFrame(70, 5, 79, 8, 15, 1, 1, "");
  // Nothing spilled into the start of the next rows.
  EXPECT_EQ(At(1, 6), 0x07);
  EXPECT_EQ(At(2, 7), 0x07);
}

TEST_F(ScreenPrimitives, NoteBoxSizesFollowTheMessage) {
  struct Case {
    std::string msg;
    int left, right;
  };
  for (const Case& c : {Case{"", 39, 42}, Case{"0123456789", 34, 47}}) {
    SetScreenSize(50);
    DrawDesktop();
    ShowNoteBox(c.msg);
    EXPECT_EQ(TextScreen().NoteBoxLeft, c.left);
    EXPECT_EQ(Text(c.left + 1, 7, 6), " NOTE ");
    EXPECT_EQ(Ch(c.left + 1, 10), 0xC8);
    EXPECT_EQ(Ch(c.right + 1, 10), 0xBC);
    EXPECT_EQ(At(c.left + 2, 8), 0x4F);
    if (!c.msg.empty()) {
      EXPECT_EQ(Text(c.left + 3, 9, 10), c.msg);
      EXPECT_EQ(At(c.left + 3, 9), 0x4E);
    }
    HideNoteBox();
    EXPECT_EQ(Ch(c.left + 1, 10), ' ');
    EXPECT_EQ(At(c.left + 1, 10), 0x1E);
  }
}

// A message wider than a line goes on onto the rows below, broken at its
// blanks: the box grows downwards, keeps its borders and its shadow on the
// screen, and every word of the message is shown.
TEST_F(ScreenPrimitives, ALongNoteIsWrappedOntoTwoOrThreeLines) {
  const std::string path = "C:\\KIVOZQ\\FILES\\A_VERY_LONG_FOLDER_NAME_FOR_ONE_AREA\\TEST.NDB";
  struct Case {
    std::string msg;
    std::vector<std::string> lines;
  };
  const std::string seventyOne(71, 'x');
  const Case cases[] = {
      {seventyOne, {seventyOne}},
      {"Could not write TEST.NDB (file access denied); the descriptions were left as they were.",
       {"Could not write TEST.NDB (file access denied); the descriptions were", "left as they were."}},
      {"Could not write " + path + " (file access denied); the descriptions were left as they were, "
       "and the manager goes on with the area.",
       {"Could not write", path + " (file", "access denied); the descriptions were left as they were, and the",
        "manager goes on with the area."}},
      // A word wider than a line is cut where the line ends.
      {std::string(80, 'w') + " end", {std::string(71, 'w'), std::string(9, 'w') + " end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    EXPECT_EQ(NoteBoxLines(c.msg), c.lines);
    DrawDesktop();
    ShowNoteBox(c.msg);
    std::size_t width = 0;
    for (const std::string& l : c.lines) width = std::max(width, l.size());
    const int boxLeft = TextScreen().NoteBoxLeft;
    const int left = boxLeft + 1, right = boxLeft + static_cast<int>(width) + 4;   // 1-based borders
    EXPECT_GE(left, 1);
    EXPECT_LE(right + 2, 80) << "the shadow is on the screen";
    const int bottom = 9 + static_cast<int>(c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const int row = 9 + static_cast<int>(i);
      EXPECT_EQ(Ch(left, row), 0xBA);
      EXPECT_EQ(Ch(right, row), 0xBA);
      EXPECT_EQ(Text(left + 2, row, static_cast<int>(c.lines[i].size())), c.lines[i]);
      EXPECT_EQ(At(left + 2, row), 0x4E);
    }
    EXPECT_EQ(Ch(left, bottom), 0xC8);
    EXPECT_EQ(Ch(right, bottom), 0xBC);
    EXPECT_EQ(At(right + 1, bottom), 0x08) << "shadow";
    HideNoteBox();
    EXPECT_EQ(At(left, bottom), 0x1E) << "the screen under the box comes back";
  }
}

TEST_F(ScreenPrimitives, ScrollMovesRowsAndLeavesTheVacatedOne) {
  for (int r = 1; r <= 5; ++r) platform::TextMemory()[((r - 1) * 80 + 2) * 2] = static_cast<uint8_t>('0' + r);
  ScrollRect(2, 2, 2, 4, 1);  // column 3 (1-based), rows 2..4 up
  EXPECT_EQ(Ch(3, 2), '3');
  EXPECT_EQ(Ch(3, 3), '4');
  EXPECT_EQ(Ch(3, 4), '4');
  EXPECT_EQ(Ch(3, 5), '5');
  ScrollRect(2, 2, 2, 4, -1);  // down: the row above is the source of row 2
  EXPECT_EQ(Ch(3, 2), '1');
  EXPECT_EQ(Ch(3, 3), '3');
  EXPECT_EQ(Ch(3, 4), '4');
  ScrollRect(2, 3, 2, 3, 1);
  EXPECT_EQ(Ch(3, 3), '3');
}

TEST_F(ScreenPrimitives, WriteAtCursorClipsAndKeepsTheCursorOnTheScreen) {
  platform::GotoXY(5, 3);
  WriteAtCursor("", 14, 4);
  EXPECT_EQ(platform::WhereX(), 5);
  EXPECT_EQ(platform::TextAttr(), 0x4E);
  platform::GotoXY(75, 3);
  WriteAtCursor("ABCDEFGHIJ", 0, 7);
  EXPECT_EQ(Text(75, 3, 6), "ABCDEF");
  EXPECT_EQ(Ch(1, 4), ' ') << "text past column 80 is dropped";
  EXPECT_EQ(platform::WhereX(), 75) << "a move past column 80 is ignored";
  platform::GotoXY(1, 3);
  WriteAtCursor("xy", 0, 7);
  EXPECT_EQ(platform::WhereX(), 3);
}

TEST_F(ScreenPrimitives, DesktopFillsTheCellsOfTheScreenSize) {
  UseRows(25);
  DrawDesktop();
  EXPECT_EQ(At(40, 12), 0x1E);
  EXPECT_EQ(Text(1, 25, 7), " HELP: ");
  EXPECT_EQ(At(1, 25), 0x74);
  EXPECT_EQ(At(10, 25), 0x70);
  EXPECT_EQ(At(10, 1), 0x70);
  EXPECT_NE(At(10, 26), 0x1E) << "2000 cells only";
  EXPECT_EQ(platform::WhereX(), 75);
  EXPECT_EQ(platform::WhereY(), 1);
}

TEST_F(ScreenPrimitives, SaveAndRestoreRoundTrip) {
  DrawDesktop();
  ScreenSaveBuffer saved;
  SaveScreen(saved);
  DrawFrame(0, 2, 79, 49, 15, 4, 0, "X");
  RestoreScreen(saved);
  EXPECT_EQ(At(40, 20), 0x1E);
  EXPECT_EQ(Ch(1, 2), ' ');
}

// After a child program the pointer is started again over a restored
// screen that already shows it: no block may be left behind.
TEST_F(ScreenPrimitives, StartingThePointerAgainLeavesNoBlockBehind) {
  InitMouseCursor();
  ScreenSaveBuffer saved;
  SaveScreen(saved);
  RestoreScreen(saved);  // shows the pointer
  ASSERT_EQ(Ch(40, 27), 0xDB);
  InitMouseCursor();
  ShowMouseCursor();
  HideMouseCursor();
  EXPECT_EQ(Ch(40, 27), ' ');
  ResetMouseDriver();
}

}  // namespace
