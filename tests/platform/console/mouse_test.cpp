/*
 * Feeds the mouse state through its device side (attachment, cell and pixel reports) and reads it
 * back through its program side (reset, range, position, buttons). That state lives outside the
 * fixture and outlasts a test, so SetUp and TearDown bring it to a known point. A position read
 * gives the latest place, while a button read takes one queued change, so the number of
 * MouseButtons calls matters.
 */
#include "platform/console/mouse.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

class Mouse : public testing::Test {
 protected:
  void SetUp() override {
    MouseDeviceAttached(true);
    MouseSetCellSize(8, 8);
    // The report without buttons comes before the reset, which then throws away any change it
    // queued.
    MouseDevicePixel(0, 0, 0);
    MouseReset();
  }
  // No button left held or queued for the tests that come after.
  void TearDown() override {
    MouseDevicePixel(0, 0, 0);
    MouseReset();
    MouseDeviceAttached(false);
  }
};

TEST_F(Mouse, ResetTellsWhetherADeviceIsThere) {
  EXPECT_EQ(MouseReset(), 2);
  EXPECT_TRUE(MousePresent());
  MouseDeviceAttached(false);
  EXPECT_EQ(MouseReset(), 0);
  EXPECT_FALSE(MousePresent());
}

TEST_F(Mouse, ResetCentresInTheDefaultRangeAndEmptiesTheQueue) {
  MouseSetRange(0, 0, 639, 479);
  MouseDeviceCell(70, 40, 1);
  MouseDeviceCell(70, 40, 0);
  MouseReset();
  int x, y;
  MouseGetPosition(x, y);
  // 320 and 100 are the middle of 0..639 by 0..199, so the reset has dropped the 479 set above.
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 100);
  EXPECT_EQ(MouseButtons(), 0);
  MouseSetPosition(5000, 5000);
  MouseGetPosition(x, y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 199);
}

TEST_F(Mouse, PressAndReleaseArrivingTogetherAreBothSeen) {
  MouseDeviceCell(10, 5, 1);
  MouseDeviceCell(10, 5, 0);
  EXPECT_EQ(MouseButtons(), 1);
  EXPECT_EQ(MouseButtons(), 0);
  EXPECT_EQ(MouseButtons(), 0);
  // Two clicks of different buttons, then a held button.
  MouseDeviceCell(1, 1, 2);
  MouseDeviceCell(1, 1, 0);
  MouseDeviceCell(1, 1, 1);
  MouseDeviceCell(2, 1, 1);  // a move: no change of the buttons
  EXPECT_EQ(MouseButtons(), 2);
  EXPECT_EQ(MouseButtons(), 0);
  EXPECT_EQ(MouseButtons(), 1);
  EXPECT_EQ(MouseButtons(), 1);  // still held, nothing queued
}

TEST_F(Mouse, CellMapsToItsMiddleSoDivisionGivesItBack) {
  struct Case {
    int w, h, col, row;
  } cases[] = {{8, 8, 0, 0}, {8, 8, 39, 12}, {8, 9, 79, 49}, {8, 19, 39, 12}, {8, 19, 79, 24}};
  MouseSetRange(0, 0, 639, 479);
  for (const Case& c : cases) {
    MouseSetCellSize(c.w, c.h);
    MouseDeviceCell(c.col, c.row, 0);
    int x, y;
    MouseGetPosition(x, y);
    // Cells of 8 by 19 put column 39, row 12 at x = 39*8+4 = 316 and y = 12*19+9 = 237; dividing
    // gives 39 and 12 again.
    EXPECT_EQ(x, c.col * c.w + c.w / 2);
    EXPECT_EQ(y, c.row * c.h + c.h / 2);
    EXPECT_EQ(x / c.w, c.col);
    EXPECT_EQ(y / c.h, c.row);
  }
}

TEST_F(Mouse, PositionStaysInTheRange) {
  MouseSetRange(639, 199, 0, 0);  // given the wrong way round
  // With 8 by 8 cells this is pixel 804,324, beyond both limits.
  MouseDeviceCell(100, 40, 0);
  int x, y;
  MouseGetPosition(x, y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 199);
  MouseSetRange(100, 50, 200, 150);
  MouseGetPosition(x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 150);
  MouseSetPosition(0, 0);
  MouseGetPosition(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
}

TEST_F(Mouse, ButtonsReadWithoutChangesGiveTheCurrentState) {
  EXPECT_EQ(MouseButtons(), 0);
  MouseDevicePixel(10, 10, 3);
  // The first read takes the queued change to 3; the second finds the queue empty and gives the
  // held state.
  EXPECT_EQ(MouseButtons(), 3);
  EXPECT_EQ(MouseButtons(), 3);
  MouseDevicePixel(10, 10, 0);
  EXPECT_EQ(MouseButtons(), 0);
}

}  // namespace
}  // namespace platform
