// The software pointer over a patterned screen: what it draws, and that the
// pixels under it come back exactly.
#include "gfxui/mouse_pointer.h"

#include "gfxui/draw_wrappers.h"
#include "platform/console/memory_console.h"
#include "platform/gx/draw.h"
#include "platform/gx/mouse.h"
#include "tests/gfxui/gfx_fixture.h"

namespace gfxui {
namespace {

class Pointer : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    SetScreen();
    Pattern();
    background = Snapshot();
    MousePointerInit();
  }
  // Moves the mouse as the device would and lets the pointer follow.
  static void MoveTo(int x, int y, uint8_t buttons = 0) {
    platform::MouseDevicePixel(x, y, buttons);
    PollMouse();
  }
  // Whether the pointer's shape is on the screen at (x, y), its transparent
  // pixels showing the background.
  void ExpectPointerAt(int x, int y, const PointerShape& shape) const {
    const int w = platform::GxScreenWidth();
    for (int i = 0; i < 16; ++i) {
      for (int j = 0; j < 16; ++j) {
        if (x + i >= w) continue;
        const uint8_t c = shape[static_cast<size_t>(30 * i + j)];
        const uint8_t want = c == kPointerTransparent ? background[static_cast<size_t>((y + j) * w + x + i)] : c;
        ASSERT_EQ(platform::GxScreenPixel(x + i, y + j), want) << i << "," << j;
      }
    }
  }
  std::vector<uint8_t> background;
};

TEST_F(Pointer, InitCentresAndLimitsTheMouse) {
  int16_t x = 0, y = 0;
  platform::GxMouseGetPos(x, y);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 239);
  EXPECT_EQ(MousePointer().MousePlace, (MousePoint{319, 239}));
  platform::MouseDevicePixel(5000, 5000, 0);
  platform::GxMouseGetPos(x, y);
  EXPECT_EQ(x, 639 - 16);
  EXPECT_EQ(y, 479 - 10);
  EXPECT_EQ(MousePointer().PointerBuffersMade, 1);
  EXPECT_EQ(Snapshot(), background);  // nothing drawn before the pointer is shown
}

TEST_F(Pointer, FollowsTheMouseAndPutsEveryPixelBack) {
  SetPointerKind(1);
  ExpectPointerAt(319, 239, BuiltinPointerShape(0));
  MoveTo(325, 236);  // overlapping the old place
  ExpectPointerAt(325, 236, BuiltinPointerShape(0));
  MoveTo(10, 400);
  ExpectPointerAt(10, 400, BuiltinPointerShape(0));
  for (int x = 319; x < 341; ++x)
    for (int y = 236; y < 255; ++y) ASSERT_EQ(platform::GxScreenPixel(x, y), background[static_cast<size_t>(y * 640 + x)]);
  HidePointer();
  EXPECT_EQ(Snapshot(), background);
  EXPECT_EQ(MousePointer().PointerVisible, 0);
}

TEST_F(Pointer, ShapesChangeInPlace) {
  SetPointerKind(1);
  SetPointerShape(2);
  ExpectPointerAt(319, 239, BuiltinPointerShape(2));
  SetPointerShape(1);
  ExpectPointerAt(319, 239, BuiltinPointerShape(1));
  SetPointerShape(7);
  ExpectPointerAt(319, 239, BuiltinPointerShape(0));
  HidePointer();
  EXPECT_EQ(Snapshot(), background);
}

TEST_F(Pointer, KindZeroDrawsNothingAndHidesNothing) {
  ShowPointer();
  EXPECT_EQ(PollMouse(), 0);
  MoveTo(100, 100);
  EXPECT_EQ(Snapshot(), background);
  // Drawn over by the program, then hidden: the drawing stays.
  platform::GxPutPixel(100, 100, 1);
  HidePointer();
  EXPECT_EQ(platform::GxScreenPixel(100, 100), 1);
}

TEST_F(Pointer, HidingTwicePutsTheBackgroundBackOnce) {
  SetPointerKind(1);
  HidePointer();
  // The program draws where the pointer was; a second hide must not undo it.
  GfxSetFill(1, 3);
  GfxBar(319, 239, 334, 254);
  const std::vector<uint8_t> drawn = Snapshot();
  HidePointer();
  EXPECT_EQ(Snapshot(), drawn);
}

TEST_F(Pointer, ShowingAgainDoesNotPutAnOldBackgroundBack) {
  SetPointerKind(1);
  HidePointer();
  GfxSetFill(1, 3);
  GfxBar(319, 239, 334, 254);
  const std::vector<uint8_t> drawn = Snapshot();
  ShowPointer();  // over the new drawing, at the same place
  HidePointer();
  EXPECT_EQ(Snapshot(), drawn);
}

TEST_F(Pointer, AtTheRightEdgeTheCaptureStopsAtTheScreen) {
  SetMouseLimits(0, 0, 639, 479);
  SetPointerKind(1);
  MoveTo(632, 100);
  ExpectPointerAt(632, 100, BuiltinPointerShape(0));
  // Nothing wrapped onto the left edge of the next rows.
  for (int y = 100; y < 116; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(platform::GxScreenPixel(x, y), background[static_cast<size_t>(y * 640 + x)]);
  MoveTo(632, 470);  // below the screen's last row too
  MoveTo(200, 200);
  HidePointer();
  EXPECT_EQ(Snapshot(), background);
}

TEST_F(Pointer, DrawingStateLeftByTheProgramDoesNotTouchThePointer) {
  GfxSetClipWindow(100, 100, 200, 200, 1);
  GfxSetDrawMode(1);
  SetPointerKind(1);
  ExpectPointerAt(319, 239, BuiltinPointerShape(0));
  MoveTo(50, 60);
  ExpectPointerAt(50, 60, BuiltinPointerShape(0));
  HidePointer();
  EXPECT_EQ(Snapshot(), background);
}

TEST_F(Pointer, ReadMouseTellsOneButtonAtATime) {
  struct Case {
    uint8_t held;
    int16_t read;
  };
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{0, 0}}) {
    platform::MouseDevicePixel(40, 50, c.held);
    int16_t x = 0, y = 0;
    EXPECT_EQ(ReadMouse(x, y), c.read) << int{c.held};
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
  }
  MousePointer().MouseDisabled = 1;
  int16_t x = 9, y = 9;
  EXPECT_EQ(ReadMouse(x, y), 0);
  EXPECT_EQ(x, 0);
  MousePointer().MouseDisabled = 0;
  MousePointer().MouseStarted = 0;
  platform::MouseDevicePixel(40, 50, 1);
  EXPECT_EQ(ReadMouse(x, y), 0);
  EXPECT_EQ(y, 0);
}

TEST_F(Pointer, PollMouseKeepsThePlaceAndTheButtons) {
  platform::MouseDevicePixel(70, 80, 2);
  EXPECT_EQ(PollMouse(), 2);
  EXPECT_EQ(MousePointer().MousePlace, (MousePoint{70, 80}));
}

TEST_F(Pointer, WaitingForTheButtonsTakesInputInsteadOfSpinning) {
  platform::MemoryConsole& console = platform::MemoryConsole::Install();
  platform::MouseDevicePixel(70, 80, 1);
  console.Pause(300000);
  console.Mouse(9, 9, 0);
  WaitMouseButtonsUp();
  EXPECT_TRUE(console.ScriptDone());
  int16_t x = 0, y = 0;
  EXPECT_EQ(ReadMouse(x, y), 0);
  platform::SetConsoleBackend(nullptr);
}

TEST_F(Pointer, NoDisplayDrawsNothing) {
  UiLayer().NoDisplay = 1;
  SetPointerKind(1);
  ShowPointer();
  DrawPointer();
  EXPECT_EQ(MousePointer().PointerKind, 0);
  EXPECT_EQ(Snapshot(), background);
  int16_t x = 1, y = 1;
  platform::MouseDevicePixel(40, 50, 1);
  EXPECT_EQ(ReadMouse(x, y), 0);
  EXPECT_EQ(PollMouse(), 0);
}

TEST_F(Pointer, DoneFreesTheImagesAndTheMouse) {
  MousePointerDone();
  EXPECT_EQ(MousePointer().PointerBuffersMade, 0);
  EXPECT_EQ(MousePointer().SaveUnderImage.pixels, nullptr);
  EXPECT_EQ(platform::GxMouseButtons(), 0);
  // A pointer left visible cannot draw from freed images.
  SetPointerKind(1);
  HidePointer();
}

}  // namespace
}  // namespace gfxui
