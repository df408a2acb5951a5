// Buttons and hot areas driven by scripted mouse events, polled the way a
// window polls them: the mouse read, made relative to the client area (the
// Canvas viewport at (100, 80)) and handed to the button.
#include "gfxui/buttons.h"

#include "gfxui/icons.h"
#include "tests/gfxui/canvas_fixture.h"

namespace gfxui {
namespace {

// Each poll sets the mouse device, reads it through PollMouse and gives HandleMouse a position
// relative to the client area, and the tests then check the returned code, the button's state and
// the screen pixels. Buttons are placed in client coordinates but pixels are checked in screen
// ones, so client (10, 10) is looked for at (110, 90). A button carries its state from one poll to
// the next, which makes the order of polls within a test matter.
constexpr int kClientX = 100, kClientY = 80;

class Buttons : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    MousePointerInit();
    canvas->SetViewport(kClientX, kClientY, 500, 400);
  }
  // One poll with the mouse at the screen point (x, y) and the buttons.
  static int16_t Poll(Button& b, int x, int y, uint8_t buttons) {
    platform::MouseDevicePixel(x, y, buttons);
    const int16_t state = PollMouse();
    const MousePoint mouse = MousePointer().MousePlace;
    // Left of or above the client area the difference is negative: screen x 50 gives -50, so the
    // position needs a signed type.
    return b.HandleMouse(state, static_cast<int16_t>(mouse.x - kClientX), static_cast<int16_t>(mouse.y - kClientY));
  }
};

TEST_F(Buttons, PressAndReleaseCompleteAClick) {
  RaisedButton b(canvas.get(), "OK", 10, 10, 60, 20);  // (110, 90)-(170, 110) on the screen
  struct Step {
    const char* what;
    int x, y;
    uint8_t buttons;
    int16_t result;
    uint8_t pressed;
    // Stays 1 once a click has completed, through later presses and drags; the second click leaves
    // it at 1, so it is no count.
    int16_t clicked;
  };
  const Step steps[] = {
      {"moving outside", 50, 50, 0, 0, 0, 0},
      {"pressed inside", 120, 100, 1, 0, 1, 0},
      {"held", 130, 105, 1, 0, 1, 0},
      {"released inside: the click", 130, 105, 0, 1, 0, 1},
      {"moving over it", 140, 100, 0, 0, 0, 1},
      {"pressed again", 110, 90, 1, 0, 1, 1},          // edges included
      {"dragged out: released, no click", 171, 110, 1, 0, 0, 1},
      {"released outside", 171, 110, 0, 0, 0, 1},
      {"pressed outside", 200, 100, 1, 0, 0, 1},
      {"dragged in: pressed", 170, 110, 1, 0, 1, 1},
      {"released: a second click", 170, 110, 0, 1, 0, 1},
      {"the right button presses", 120, 100, 2, 0, 1, 1},
      {"and clicks", 120, 100, 0, 1, 0, 1},
      {"both buttons read as none", 120, 100, 3, 0, 0, 1},
  };
  // One button goes through all the rows, so each row starts from the state the previous one left.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(Poll(b, s.x, s.y, s.buttons), s.result);
    EXPECT_EQ(b.Pressed, s.pressed);
    EXPECT_EQ(b.Clicked, s.clicked);
    // Asking does not use the click up: the row after the first click still expects 1.
    EXPECT_EQ(b.ButtonClicked(), s.clicked);
  }
}

TEST_F(Buttons, RaisedAndFramedLooks) {
  SetScreen();
  RaisedButton raised(canvas.get(), "R", 10, 10, 60, 20);
  raised.Draw();
  ExpectBevel(110, 90, 170, 110, 8, 15);
  ExpectBevel(111, 91, 169, 109, 15, 8);
  EXPECT_TRUE(AllOf(112, 92, 168, 108, 0));  // nothing filled: the client shows
  // Pressing changes only the inner bevel, to 7 on all edges; the outer one keeps its 8 and 15.
  Poll(raised, 120, 100, 1);
  ExpectBevel(111, 91, 169, 109, 7, 7);
  ExpectBevel(110, 90, 170, 110, 8, 15);
  Poll(raised, 300, 300, 1);  // dragged out
  ExpectBevel(111, 91, 169, 109, 15, 8);

  FramedButton framed(canvas.get(), "F", 10, 50, 40, 20);
  framed.Draw();
  ExpectBevel(110, 130, 150, 150, 0, 0);
  ExpectBevel(111, 131, 149, 149, 15, 8);
  framed.DrawPressed();
  ExpectBevel(111, 131, 149, 149, 7, 7);
  framed.DrawReleased();
  ExpectBevel(111, 131, 149, 149, 15, 8);
}

TEST_F(Buttons, PressedLookSurvivesThePointerMovingOff) {
  RaisedButton b(canvas.get(), "OK", 10, 10, 60, 20);
  b.Draw();
  PointerAt(115, 90);  // covering the button's top-left edges
  Poll(b, 115, 90, 1);
  ASSERT_EQ(b.Pressed, 1);
  Poll(b, 160, 105, 1);  // still inside and held: only the pointer moves
  ASSERT_EQ(b.Pressed, 1);
  // These columns lay at or beside the pointer during the press. Row 91 must show the pressed 7;
  // putting back pixels saved before the press would bring up the released 15.
  for (int x = 115; x <= 130; ++x) {
    EXPECT_EQ(Px(x, 90), 8) << x;
    EXPECT_EQ(Px(x, 91), 7) << x;
  }
}

TEST_F(Buttons, IconButtonsAreSixteenSquareAndDrawTheirPictures) {
  Icon released, pressed;
  released.fill(16);
  pressed.fill(16);
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y) {
      // The released picture varies by column (40 to 55) and the pressed one by row (60 to 75), so
      // mixed-up pictures or swapped axes fail. Its diagonal of 255 is transparent.
      released[static_cast<size_t>(30 * x + y)] = static_cast<uint8_t>(x == y ? 255 : 40 + x);
      pressed[static_cast<size_t>(30 * x + y)] = static_cast<uint8_t>(60 + y);
    }
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  IconButton b(canvas.get(), "ICON", &released, &pressed, 10, 10, 100, 30);
  // The width of 100 and height of 30 are ignored: 10 + 16 - 1 = 25.
  EXPECT_EQ(b.X2, 25);
  EXPECT_EQ(b.Y2, 25);
  b.Draw();
  // The picture over what the screen held: transparent pixels show it.
  auto expectPicture = [&](const Icon& icon, const std::vector<uint8_t>& under) {
    // Going over all 30 by 30 cells also proves that nothing is drawn outside the sixteen square,
    // where the icons hold 16.
    for (int x = 0; x < 30; ++x)
      for (int y = 0; y < 30; ++y) {
        const uint8_t c = icon[static_cast<size_t>(30 * x + y)];
        const size_t at = static_cast<size_t>((90 + y) * 640 + 110 + x);
        ASSERT_EQ(Px(110 + x, 90 + y), c == 16 || c == 255 ? under[at] : c) << x << "," << y;
      }
  };
  expectPicture(released, before);
  EXPECT_EQ(Poll(b, 125, 105, 1), 0);  // (25, 25) of the client: the corner, inside
  EXPECT_EQ(b.Pressed, 1);
  expectPicture(pressed, before);
  const std::vector<uint8_t> pressedLook = Snapshot();
  EXPECT_EQ(Poll(b, 125, 105, 0), 1);
  // Release draws over the pressed picture without restoring the background, so the transparent
  // diagonal keeps the pressed colours: 63 at (113, 93).
  expectPicture(released, pressedLook);
  EXPECT_EQ(b.HitTest(0, 26, 10), 0);
  EXPECT_EQ(b.HitTest(0, 25, 25), 1);
}

TEST_F(Buttons, IconButtonWithoutPicturesDrawsNothing) {
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  IconButton b(canvas.get(), "NONE", nullptr, nullptr, 10, 10, 0, 0);
  b.Draw();
  Poll(b, 115, 95, 1);
  EXPECT_EQ(Poll(b, 115, 95, 0), 1);  // it still clicks
  EXPECT_EQ(Changed(before), 0);
}

TEST_F(Buttons, HotAreasAreInvisibleAndReportTheirCodes) {
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  HotArea hot(canvas.get(), "HOT", 10, 10, 50, 10);
  FieldHotArea field(canvas.get(), "NAME", 10, 40, 80, 16);
  struct Case {
    Button* b;
    int y;
    // The code HandleMouse returns on release, and the one HitTest returns inside the area.
    int16_t click, hit;
  };
  for (const Case& c : {Case{&hot, 95, 1, 1}, Case{&field, 125, 9, 2}}) {
    SCOPED_TRACE(c.b->Name);
    c.b->Draw();
    EXPECT_EQ(Poll(*c.b, 130, c.y, 1), 0);
    EXPECT_EQ(c.b->Pressed, 1);
    EXPECT_EQ(Poll(*c.b, 130, c.y, 0), c.click);
    EXPECT_EQ(c.b->ButtonClicked(), 1);
    EXPECT_EQ(c.b->HitTest(0, 30, static_cast<int16_t>(c.y - kClientY)), c.hit);
    EXPECT_EQ(c.b->HitTest(1, 30, static_cast<int16_t>(c.y - kClientY)), c.hit);  // the state plays no part
    EXPECT_EQ(c.b->HitTest(0, 9, static_cast<int16_t>(c.y - kClientY)), 0);
  }
  EXPECT_EQ(Changed(before), 0);
}

TEST_F(Buttons, NamesAreCutToEightAndKeptAsGiven) {
  RaisedButton b(canvas.get(), "VeryLongName", 0, 0, 10, 10);
  EXPECT_EQ(b.Name, "VeryLong");
  SetScreen();
  b.Draw();
  const std::vector<uint8_t> before = Snapshot();
  b.SetText("Other");
  EXPECT_EQ(b.Name, "VeryLong");
  EXPECT_EQ(Changed(before), 0);
  EXPECT_EQ(b.HitTest(0, 5, 5), 1);
  // The right edge is 0 + 10 and belongs to the button, so 11 is the first column outside.
  EXPECT_EQ(b.HitTest(0, 11, 5), 0);
}

TEST_F(Buttons, ButtonsOnANullCanvasDrawNothing) {
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  NullCanvas none;
  FramedButton b(&none, "OK", 10, 10, 60, 20);
  b.Draw();
  Poll(b, 120, 100, 1);
  // Click tracking does not depend on the canvas being able to draw.
  EXPECT_EQ(Poll(b, 120, 100, 0), 1);
  EXPECT_EQ(Changed(before), 0);
}

}  // namespace
}  // namespace gfxui
