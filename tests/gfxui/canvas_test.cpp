// The Canvas: its start-up state, the viewport protocol, the pointer kept
// out of the drawing, line styles, the perspective, lines, boxes and
// fills; the geometry helpers; NullCanvas.
#include "gfxui/canvas.h"

#include <cmath>

#include "gfxui/draw_wrappers.h"
#include "platform/gx/draw.h"
#include "platform/gx/text.h"
#include "tests/gfxui/canvas_fixture.h"

namespace gfxui {
namespace {

using CanvasDrawing = CanvasTest;

// The viewport and the clip region are separate kit state. Both have to hold the same inclusive
// corners, so a change that moves only one of them fails here.
void ExpectKitViewport(int x1, int y1, int x2, int y2) {
  int16_t a = 0, b = 0, c = 0, d = 0;
  platform::GxGetViewport(a, b, c, d);
  EXPECT_EQ(a, x1);
  EXPECT_EQ(b, y1);
  EXPECT_EQ(c, x2);
  EXPECT_EQ(d, y2);
  platform::GxGetClipRegion(a, b, c, d);
  EXPECT_EQ(a, x1);
  EXPECT_EQ(b, y1);
  EXPECT_EQ(c, x2);
  EXPECT_EQ(d, y2);
}

TEST_F(CanvasDrawing, StartsWithTheWholeScreenNoFontAndAnEmptyCache) {
  // Font and clip window are put into a non-default state first, and only then is a second Canvas
  // built. The fixture's own canvas already exists by now, so only the constructor of `c` can have
  // reset them.
  platform::GxSetRomFont(platform::kGxRomFont8x14, 1);
  GfxSetClipWindow(5, 5, 50, 50, 1);
  Canvas c;
  EXPECT_EQ(platform::gx_internal::State().romFont, platform::kGxRomFont8x16);
  EXPECT_FALSE(platform::gx_internal::State().romTransparent);
  ExpectKitViewport(0, 0, 639, 479);
  EXPECT_EQ(c.ViewX1, 0);
  EXPECT_EQ(c.ViewY1, 0);
  EXPECT_EQ(c.ViewX2, 639);
  EXPECT_EQ(c.ViewY2, 479);
  EXPECT_EQ(c.PerspectiveFlag, 0);
  EXPECT_EQ(c.Corners[0], (CanvasPoint{0, 0}));
  EXPECT_EQ(c.Corners[1], (CanvasPoint{639, 0}));
  EXPECT_EQ(c.Corners[2], (CanvasPoint{639, 479}));
  EXPECT_EQ(c.Corners[3], (CanvasPoint{0, 479}));
  EXPECT_EQ(c.LineStyle, 0);
  EXPECT_EQ(c.UseRomFont, 0);
  EXPECT_EQ(c.Font.advance, 0);
  EXPECT_EQ(c.Font.height, 0);
  EXPECT_TRUE(c.Font.name.empty());
  EXPECT_EQ(c.IconStampCounter, 0);
  // ASSERT stops at the first non-zero byte instead of reporting one failure for each byte of the
  // cache.
  for (const Icon& icon : c.Icons)
    for (uint8_t b : icon) ASSERT_EQ(b, 0);
}

TEST_F(CanvasDrawing, ViewportTakesEffectOnlyWhileAnOperationDraws) {
  canvas->SetViewport(100, 100, 199, 149);
  ExpectKitViewport(0, 0, 639, 479);  // recorded, not applied
  // In the viewport the line runs from screen x 90 to 400 on row 100 + 5 = 105, so both ends are
  // cut and only x 100 to 199 may be lit.
  canvas->Line(-10, 5, 300, 5, 12);
  ExpectKitViewport(0, 0, 639, 479);  // reset after drawing
  EXPECT_EQ(Px(99, 105), 0);
  EXPECT_TRUE(AllOf(100, 105, 199, 105, 12));
  EXPECT_EQ(Px(200, 105), 0);
  EXPECT_EQ(Px(100, 5), 0);  // coordinates are the viewport's
  canvas->ApplyViewport();
  ExpectKitViewport(100, 100, 199, 149);
  canvas->ResetViewport();
  ExpectKitViewport(0, 0, 639, 479);
  EXPECT_EQ(canvas->ViewX2, 199);  // the stored viewport stays
}

TEST_F(CanvasDrawing, LineStylesGiveTheirPatternAndThicknessOnce) {
  struct Case {
    int16_t style;
    uint16_t pattern;
    int thickness;
  };
  // Styles 3 to 5 repeat the patterns of 0 to 2 at three times the thickness. Numbers outside that
  // range, here 7 and -1, draw solid and thin.
  const Case cases[] = {{0, 0xFFFF, 1}, {1, 0xAAAA, 1}, {2, 0xF0F0, 1}, {3, 0xFFFF, 3},
                        {4, 0xAAAA, 3}, {5, 0xF0F0, 3}, {7, 0xFFFF, 1}, {-1, 0xFFFF, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // All cases draw on the same row and expect 0 off the pattern, so the screen is set afresh for
    // each.
    SetScreen();
    canvas->SetLineStyle(c.style);
    canvas->Line(0, 10, 31, 10, 14);
    for (int x = 0; x < 32; ++x) {
      // Bit 15 is the leftmost pixel and the pattern repeats every 16. With 0xF0F0, x 0 to 3 are
      // lit, 4 to 7 dark, 8 to 11 lit again.
      const bool on = (c.pattern >> (15 - (x & 15))) & 1;
      for (int y = 8; y <= 12; ++y) {
        // A thick line is centred on its row: 9 to 11 for y = 10. Rows 8 and 12 are scanned too,
        // to catch a band that is too wide.
        const bool inBand = c.thickness == 1 ? y == 10 : (y >= 9 && y <= 11);
        ASSERT_EQ(Px(x, y), on && inBand ? 14 : 0) << x << "," << y;
      }
    }
    // Drawing puts the kit back to solid, thin lines, and the style to 0.
    EXPECT_EQ(canvas->LineStyle, 0);
    EXPECT_EQ(platform::gx_internal::State().linePattern, 0xFFFF);
    EXPECT_EQ(platform::gx_internal::State().lineThickness, 1);
  }
}

TEST_F(CanvasDrawing, RectangleIsFourLinesInTheViewport) {
  canvas->SetViewport(50, 60, 300, 300);
  canvas->Rectangle(10, 10, 40, 30, 9);
  // With one colour for both light and dark, the bevel check becomes a plain outline check. The
  // corners are the viewport origin plus the arguments: 50 + 10, 60 + 10 to 50 + 40, 60 + 30.
  ExpectBevel(60, 70, 90, 90, 9, 9);
  EXPECT_TRUE(AllOf(61, 71, 89, 89, 0));
  EXPECT_EQ(Px(59, 70), 0);
  EXPECT_EQ(Px(91, 90), 0);
}

TEST_F(CanvasDrawing, PerspectiveMapsTheWholePlaneOntoTheQuadrilateral) {
  // The first two arguments are the size of the plane; the four points follow clockwise from the
  // top left.
  canvas->SetPerspective(200, 100, 100, 100, 300, 120, 280, 300, 120, 280);
  EXPECT_EQ(canvas->PerspectiveFlag, 0);  // stored, not switched on
  canvas->PerspectiveOn();
  canvas->Rectangle(0, 0, 200, 100, 12);
  // The four corners, then two points that only straight mapped edges reach: (200, 110) is the
  // middle of the top edge and (290, 210) the middle of the right one.
  for (CanvasPoint p : {CanvasPoint{100, 100}, CanvasPoint{300, 120}, CanvasPoint{280, 300}, CanvasPoint{120, 280},
                        CanvasPoint{200, 110}, CanvasPoint{290, 210}})
    EXPECT_EQ(Px(p.x, p.y), 12) << p.x << "," << p.y;
  EXPECT_EQ(Px(200, 0), 0);  // the plane's own corner is not drawn
  EXPECT_EQ(Px(200, 200), 0);
  // Half of 200 x 100. The top edge gives (200, 110) and the bottom edge (200, 290), and halfway
  // between them lies (200, 200). MapPoint overwrites its arguments, so they are set again before
  // the next call.
  int16_t x = 100, y = 50;
  canvas->MapPoint(x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 200);
  canvas->PerspectiveOff();
  x = 100, y = 50;
  canvas->MapPoint(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
}

TEST_F(CanvasDrawing, FilledBoxFillsTheRectangleOrTheMappedQuadrilateral) {
  canvas->SetViewport(20, 30, 600, 400);
  // A dashed, thick style is chosen so that a fill that used it would leave gaps or spill over the
  // edges checked below.
  canvas->SetLineStyle(4);
  canvas->FilledBox(10, 10, 20, 15, 11);
  EXPECT_TRUE(AllOf(30, 40, 40, 45, 11));
  EXPECT_EQ(Px(29, 40), 0);
  EXPECT_EQ(Px(41, 45), 0);
  EXPECT_EQ(Px(30, 46), 0);
  EXPECT_EQ(canvas->LineStyle, 4);  // a fill applies no line style
  // The quadrilateral is given in viewport coordinates, so the origin (20, 30) is added to each
  // point read back. (85, 60) is the centre of the four corners; at y = 100 the left edge has
  // already slanted to x = 55, well right of 15.
  canvas->SetPerspective(100, 100, 10, 10, 110, 10, 160, 110, 60, 110);
  canvas->PerspectiveOn();
  canvas->FilledBox(0, 0, 100, 100, 13);
  EXPECT_EQ(Px(20 + 85, 30 + 60), 13);   // inside the parallelogram
  EXPECT_EQ(Px(20 + 15, 30 + 100), 0);   // left of its slanted edge
  EXPECT_EQ(Px(20 + 60, 30 + 110), 13);  // P4, edges included
}

// The margins are inclusive. Across, 10 - 24 = -14 and 50 + 24 = 74 still hide the pointer, -15
// and 75 do not; down, the limits are 10 - 16 = -6 and 40 + 16 = 56.
TEST_F(CanvasDrawing, PointerIsHiddenWithin24AcrossAnd16Down) {
  canvas->SetViewport(100, 100, 300, 300);
  struct Case {
    int mx, my;
    bool hidden;
  };
  // The rectangle is (10, 10)-(50, 40) in the viewport.
  const Case cases[] = {{-14, 20, true}, {-15, 20, false}, {74, 20, true}, {75, 20, false},
                        {30, -6, true},  {30, -7, false},  {30, 56, true}, {30, 57, false}};
  PointerAt(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mx << "," << c.my);
    // The mouse position is in screen pixels while the rectangle is in the viewport's, hence the
    // origin of 100 added to both.
    SetMousePos(static_cast<int16_t>(100 + c.mx), static_cast<int16_t>(100 + c.my));
    // The corners may come in either order and must give the same answer.
    for (bool reversed : {false, true}) {
      ShowPointer();
      if (reversed) canvas->HideMouseNear(50, 40, 10, 10);
      else canvas->HideMouseNear(10, 10, 50, 40);
      EXPECT_EQ(CanvasModule().CanvasPointerHidden, c.hidden ? 1 : 0);
      EXPECT_EQ(MousePointer().PointerVisible, c.hidden ? 0 : 1);
      canvas->ShowMouse();
      EXPECT_EQ(CanvasModule().CanvasPointerHidden, 0);
      EXPECT_EQ(MousePointer().PointerVisible, 1);
    }
  }
}

TEST_F(CanvasDrawing, DrawingUnderThePointerSurvivesItsMove) {
  PointerAt(200, 200);
  // The box and the line both cross the pointer at (200, 200). What the pointer gives back when it
  // moves away must be this new drawing, not the pixels that were there before.
  canvas->FilledBox(190, 190, 230, 230, 9);
  canvas->Line(180, 205, 260, 205, 4);
  EXPECT_EQ(MousePointer().PointerVisible, 1);
  int covered = 0;  // the pointer is drawn over the box again
  // Within the 16 x 16 pixels at the pointer's position, anything in neither drawing colour must
  // belong to the pointer.
  for (int y = 200; y < 216; ++y)
    for (int x = 200; x < 216; ++x) covered += Px(x, y) != 9 && Px(x, y) != 4;
  EXPECT_GT(covered, 0);
  MoveMouse(400, 400);
  // The box is checked above and below row 205 separately, because the line replaces that row.
  EXPECT_TRUE(AllOf(190, 190, 230, 204, 9));
  EXPECT_TRUE(AllOf(180, 205, 260, 205, 4));
  EXPECT_TRUE(AllOf(190, 206, 230, 230, 9));
}

TEST_F(CanvasDrawing, DrawingFarFromThePointerLeavesItAlone) {
  PointerAt(500, 400);
  const std::vector<uint8_t> before = Snapshot();
  canvas->FilledBox(10, 10, 20, 20, 9);
  EXPECT_EQ(CanvasModule().CanvasPointerHidden, 0);
  EXPECT_EQ(MousePointer().PointerVisible, 1);
  EXPECT_EQ(Changed(before), 11 * 11);  // the pointer was not drawn again
}

TEST_F(CanvasDrawing, NullCanvasDrawsAndChangesNothing) {
  // A patterned screen and a changed font and clip window make a stray drawing or a reset visible.
  // Building an ordinary Canvas would already have put the kit state back.
  Pattern();
  platform::GxSetRomFont(platform::kGxRomFont8x14, 1);
  GfxSetClipWindow(10, 10, 20, 20, 1);
  const std::vector<uint8_t> before = Snapshot();
  NullCanvas n;
  // Calls go through the base class, as in code that holds a Canvas and does not know it has the
  // null one.
  Canvas& c = n;
  c.SetViewport(0, 0, 100, 100);
  c.ApplyViewport();
  c.SetLineStyle(3);
  c.SetPerspective(10, 10, 0, 0, 1, 0, 1, 1, 0, 1);
  c.PerspectiveOn();
  c.Line(0, 0, 50, 50, 1);
  c.Rectangle(0, 0, 50, 50, 1);
  c.FilledBox(0, 0, 50, 50, 1);
  c.FloodFill(5, 5, 1, 2);
  Icon icon;
  icon.fill(3);
  c.StoreIcon("A", icon);
  c.DrawIconByName("A", 0, 0);
  c.ScrollArea(0, 0, 50, 50, 5, 5);
  c.OutText("Hello", 0, 0, 1, 2);
  c.LoadFont("SYS_8X16");
  c.Bevel(2, 0, 0, 30, 30, 1, 2, 3);
  c.ScrollBar(1, 0, 0, 60, 5);
  c.HThumbRaised(0, 0);
  c.VThumbFlat(0, 0);
  // The perspective set above squeezes its plane into a square one pixel wide, so a mapped 5 could
  // not stay 5.
  int16_t x = 5, y = 5;
  c.MapPoint(x, y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(Changed(before), 0);
  EXPECT_FALSE(c.HasIcon(""));
  EXPECT_FALSE(c.HasIcon("A"));
  EXPECT_EQ(c.IconPtr("A"), nullptr);
  EXPECT_TRUE(platform::gx_internal::State().romTransparent);
  EXPECT_EQ(platform::gx_internal::State().romFont, platform::kGxRomFont8x14);
  ExpectKitViewport(10, 10, 20, 20);
}

// ------------------------------------------------------------ geometry

TEST(CanvasGeometry, QuadMapPointInterpolatesAndRoundsHalvesToEven) {
  const CanvasPoint p1{10, 20}, p2{110, 20}, p3{130, 220}, p4{30, 220};
  struct Case {
    int16_t u, v, du, dv;
    CanvasPoint want;
  };
  // u moves along the top edge from p1 to p2 and along the bottom from p4 to p3, and v moves
  // between the two results. For 50, 50 of 100 x 100 these are (60, 20) and (80, 220), and halfway
  // is (70, 120).
  const Case cases[] = {
      {0, 0, 0, 0, p1}, {0, 0, 50, 50, p1}, {100, 0, 100, 100, p2}, {100, 100, 100, 100, p3},
      {0, 100, 100, 100, p4}, {50, 50, 100, 100, {70, 120}},
      {3, 0, 0, 0, {310, 20}},    // a size of 0 counts as 1
      {1, 0, 200, 1, {10, 20}},   // 10.5 rounds to 10
      {3, 0, 200, 1, {12, 20}},   // 11.5 rounds to 12
  };
  for (const Case& c : cases) {
    const CanvasPoint got = QuadMapPoint(p1, p2, p3, p4, c.u, c.v, c.du, c.dv);
    EXPECT_EQ(got, c.want) << c.u << "," << c.v << " of " << c.du << "x" << c.dv;
  }
  // Both steps round: A = (0.5 -> 0), B = (1.5 -> 2), then halfway is 1.
  EXPECT_EQ(QuadMapPoint({0, 0}, {1, 0}, {3, 2}, {0, 2}, 1, 1, 2, 2), (CanvasPoint{1, 1}));
}

TEST(CanvasGeometry, FixedPointHelpers) {
  int32_t v = -7;
  Scale100Var(v);
  EXPECT_EQ(v, -700);
  EXPECT_EQ(Mul100(123), 12300);
  EXPECT_EQ(RealToFixed100(1.2345), 123);
  EXPECT_EQ(RealToFixed100(0.125), 12);   // 12.5, halves to even
  EXPECT_EQ(RealToFixed100(-0.375), -38);  // -37.5
  // Division drops the fraction towards zero, so -1.5 gives -1, whereas RealToFixed100 above
  // rounds.
  EXPECT_EQ(Div100(-150), -1);
  EXPECT_EQ(Div100(199), 1);
  EXPECT_EQ(MulDiv100(250, 300), 750);
  EXPECT_EQ(MulDiv100(-250, 3), -7);
  EXPECT_EQ(MulDiv100(100000, 100000), 100000000);  // the product needs more than 32 bits
  // The whole quotient is taken first and then scaled: 7 / 2 is 3, giving 300 and not 350.
  EXPECT_EQ(Ratio100(7, 2), 300);
  EXPECT_EQ(Ratio100(-7, 2), -300);
  EXPECT_EQ(Ratio100(599, 600), 0);
  EXPECT_EQ(Ratio100(5, 0), 0);  // no division by zero
  // The expected value is computed unsigned, where wrapping is defined; it comes to -100.
  EXPECT_EQ(Mul100(INT32_MAX), static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) * 100u));  // wraps, no trap
}

TEST(CanvasGeometry, AnglesRunClockwiseFromPlusX) {
  constexpr double kPi = 3.14159265;
  struct Case {
    CanvasPoint to;
    double want;
  };
  // A difference of 0 is replaced by 0.001, which keeps the angle just off the axis: for (10, 0)
  // it is 0.001 / 10 = 0.0001. Screen y grows downwards, so (0, 10) lies a quarter turn clockwise.
  const Case cases[] = {
      {{0, 0}, kPi / 4},          // equal points: both differences 0.001
      {{10, 0}, 0.0001},          {{10, 10}, kPi / 4},      {{0, 10}, kPi / 2 - 0.0001},
      {{-10, 10}, 3 * kPi / 4},   {{-10, 0}, kPi - 0.0001}, {{-10, -10}, 5 * kPi / 4},
      {{0, -10}, 3 * kPi / 2 + 0.0001}, {{10, -10}, 7 * kPi / 4}, {{3, 1}, std::atan(1.0 / 3)},
      {{1, 3}, kPi / 2 - std::atan(1.0 / 3)}, {{-1, -3}, kPi + std::atan(3.0)}, {{-3, -1}, 3 * kPi / 2 - std::atan(3.0)},
  };
  for (const Case& c : cases) EXPECT_NEAR(PointAngle({0, 0}, c.to), c.want, 1e-4) << c.to.x << "," << c.to.y;
  EXPECT_FLOAT_EQ(PointDistance({1, 2}, {4, 6}), 5.0f);
  EXPECT_FLOAT_EQ(PointDistance({-30000, 0}, {30000, 0}), 60000.0f);  // no 16-bit overflow
  int16_t x = 0, y = 0;
  PolarPoint({10, 10}, 0.0, 5.0, x, y);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 10);
  PolarPoint({10, 10}, kPi / 2, 5.0, x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 15);
  PolarPoint({0, 0}, 0.0, 1e9, x, y);
  EXPECT_EQ(x, 32767);  // held at the end of the range
}

}  // namespace
}  // namespace gfxui
