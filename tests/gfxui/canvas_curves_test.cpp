// The Canvas's curves: the circle table, arcs through three points (real,
// straight, reversed and degenerate ones), ellipses bent into a
// quadrilateral, B-splines, and the open path built vertex by vertex.
#include "gfxui/canvas_curves.h"

#include <cmath>
#include <random>
#include <vector>

#include "gfxui/canvas.h"
#include "gfxui/draw_wrappers.h"
#include "gfxui/open_path.h"
#include "platform/gx/kit.h"
#include "tests/gfxui/canvas_fixture.h"

namespace gfxui {
namespace {

using CirclePointsTest = CanvasTest;
using Arc3Test = CanvasTest;
using EllipseTest = CanvasTest;
using CurveTest = CanvasTest;
using PathTest = CanvasTest;

struct Pixel {
  int x, y;
};

// Every pixel of the screen that is not 0.
std::vector<Pixel> DrawnPixels() {
  std::vector<Pixel> out;
  for (int y = 0; y < platform::GxScreenHeight(); ++y)
    for (int x = 0; x < platform::GxScreenWidth(); ++x)
      if (platform::GxScreenPixel(x, y) != 0) out.push_back({x, y});
  return out;
}

// Whether some pixel within `slack` of (x, y) has the colour.
bool DrawnNear(int x, int y, int colour, int slack = 1) {
  for (int dy = -slack; dy <= slack; ++dy)
    for (int dx = -slack; dx <= slack; ++dx)
      if (platform::GxScreenPixel(x + dx, y + dy) == colour) return true;
  return false;
}

double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); }

const CirclePointList& Table() { return CanvasModule().CirclePointTable; }

void ExpectWholeScreenViewport() {
  int16_t a = 0, b = 0, c = 0, d = 0;
  platform::GxGetViewport(a, b, c, d);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 639);
  EXPECT_EQ(d, 479);
}

// ------------------------------------------------------------ the circle table

TEST_F(CirclePointsTest, RadiusZeroIsEightTimesTheCentre) {
  CirclePoints({50, 60}, 0);
  ASSERT_EQ(Table().count, 7);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(Table().points[static_cast<size_t>(k)], (CanvasPoint{50, 60})) << k;
}

TEST_F(CirclePointsTest, NegativeRadiusGivesEightPointsOnItsCircle) {
  CirclePoints({10, 10}, -40);
  ASSERT_EQ(Table().count, 7);
  for (int k = 1; k <= 8; ++k) {
    const CanvasPoint q = Table().points[static_cast<size_t>(k)];
    EXPECT_EQ(Distance(q.x, q.y, 10, 10), 40) << k;
  }
}

TEST_F(CirclePointsTest, PointsLieOnTheCircleRoundFromBelowThroughRightTopAndLeft) {
  struct Case {
    int16_t radius;
    int count;  // thinner tables for larger circles
  };
  const Case cases[] = {{5, 15}, {8, 23}, {50, 23}, {51, 31}, {100, 31}, {280, 39}, {281, 63}, {1000, 71}, {16000, 71}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    const CanvasPoint centre{320, 240};
    CirclePoints(centre, c.radius);
    const int count = Table().count;
    ASSERT_EQ(count, c.count);
    const auto& p = Table().points;
    EXPECT_EQ(p[1], (CanvasPoint{320, static_cast<int16_t>(240 + c.radius)}));  // below the centre
    EXPECT_EQ(p[static_cast<size_t>(count + 1)], p[1]);                      // the closing copy
    // A quarter of the way round stands right of the centre, half way above
    // it, three quarters left of it.
    const int n = (count + 1) / 8;
    EXPECT_EQ(p[static_cast<size_t>(2 * n)], (CanvasPoint{static_cast<int16_t>(320 + c.radius), 240}));
    EXPECT_EQ(p[static_cast<size_t>(4 * n)], (CanvasPoint{320, static_cast<int16_t>(240 - c.radius)}));
    EXPECT_EQ(p[static_cast<size_t>(6 * n)], (CanvasPoint{static_cast<int16_t>(320 - c.radius), 240}));
    // How far round from the bottom each entry stands: it only grows.
    double previous = 0;
    for (int k = 1; k <= count + 1; ++k) {
      const CanvasPoint q = p[static_cast<size_t>(k)];
      EXPECT_NEAR(Distance(q.x, q.y, centre.x, centre.y), c.radius, 1.0) << k;
      const double theta = std::atan2(q.y - centre.y, q.x - centre.x);
      const double round = std::fmod(M_PI / 2 - theta + 4 * M_PI, 2 * M_PI);
      // (At the diagonals an octant's last point may lie a pixel or two
      // past the next octant's.)
      if (k <= count) {
        EXPECT_GE((round - previous) * c.radius, -2.5) << k;
      }
      previous = round;
    }
  }
}

TEST_F(CirclePointsTest, PointsBeyondSixteenBitsAreHeldAtTheEdge) {
  CirclePoints({32000, -32000}, 32767);
  const int count = Table().count;
  ASSERT_EQ(count, 71);
  for (int k = 1; k <= count + 1; ++k) {
    const CanvasPoint q = Table().points[static_cast<size_t>(k)];
    EXPECT_GE(q.x, -768);
    EXPECT_LE(q.y, 767);
  }
  EXPECT_EQ(Table().points[1], (CanvasPoint{32000, 767}));
  EXPECT_EQ(Table().points[static_cast<size_t>((count + 1) / 4)], (CanvasPoint{32767, -32000}));
}

// ------------------------------------------------------------ arcs

// Every drawn pixel lies within `slack` of the circle and on the side the
// arc should take.
template <typename Side>
void ExpectOnCircle(double cx, double cy, double r, Side side, double slack = 1.6) {
  const std::vector<Pixel> drawn = DrawnPixels();
  ASSERT_FALSE(drawn.empty());
  for (const Pixel& p : drawn) {
    EXPECT_NEAR(Distance(p.x, p.y, cx, cy), r, slack) << p.x << "," << p.y;
    EXPECT_TRUE(side(p)) << p.x << "," << p.y;
  }
}

TEST_F(Arc3Test, HalfCircleOverTheTopFollowsTheCircle) {
  canvas->Arc3(200, 240, 300, 140, 400, 240, 14);
  ExpectOnCircle(300, 240, 100, [](const Pixel& p) { return p.y <= 241; });
  EXPECT_TRUE(DrawnNear(300, 140, 14));
  EXPECT_TRUE(DrawnNear(200, 240, 14));
  EXPECT_TRUE(DrawnNear(400, 240, 14));
  EXPECT_NEAR(canvas->ArcMidPoint.x, 300, 1);
  EXPECT_NEAR(canvas->ArcMidPoint.y, 140, 1);
  // The tip is the last point of the way before P3: on the circle, close
  // to P3 and above it.
  const CanvasPoint tip = canvas->ArcTipPoint;
  EXPECT_NEAR(Distance(tip.x, tip.y, 300, 240), 100, 1.0);
  EXPECT_LT(Distance(tip.x, tip.y, 400, 240), 30);
  EXPECT_LT(tip.y, 240);
  ExpectWholeScreenViewport();
}

TEST_F(Arc3Test, HalfCircleBelowWhenTheMiddleIsBelow) {
  canvas->Arc3(400, 240, 300, 340, 200, 240, 9);
  ExpectOnCircle(300, 240, 100, [](const Pixel& p) { return p.y >= 239; });
  EXPECT_TRUE(DrawnNear(300, 340, 9));
  EXPECT_NEAR(canvas->ArcMidPoint.y, 340, 1);
}

TEST_F(Arc3Test, ArcOfThreeQuartersGoesRoundTheFarSide) {
  // From bottom-left over the top to bottom-right: 270 degrees, whose
  // middle is the top of the circle and which leaves the bottom open.
  canvas->Arc3(229, 311, 300, 140, 371, 311, 11);
  ExpectOnCircle(300, 240, 100, [](const Pixel& p) { return !(p.y > 320 && p.x > 235 && p.x < 365); }, 2.0);
  EXPECT_TRUE(DrawnNear(200, 240, 11));
  EXPECT_TRUE(DrawnNear(400, 240, 11));
  EXPECT_FALSE(DrawnNear(300, 340, 11, 3));
  EXPECT_NEAR(canvas->ArcMidPoint.x, 300, 1);
  EXPECT_NEAR(canvas->ArcMidPoint.y, 140, 1);
}

TEST_F(Arc3Test, QuarterArcsInEveryQuadrantStayOnTheirQuarter) {
  struct Case {
    CanvasPoint p1, p2, p3;
    int qx, qy;  // the quarter's sign from the centre
  };
  // Centre (300, 240), radius 100; P2 at 45 degrees between the ends.
  const Case cases[] = {
      {{400, 240}, {371, 311}, {300, 340}, 1, 1},    {{300, 340}, {229, 311}, {200, 240}, -1, 1},
      {{200, 240}, {229, 169}, {300, 140}, -1, -1},  {{300, 140}, {371, 169}, {400, 240}, 1, -1},
      {{300, 340}, {371, 311}, {400, 240}, 1, 1},    {{400, 240}, {371, 169}, {300, 140}, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p1.x << "," << c.p1.y << " -> " << c.p3.x << "," << c.p3.y);
    platform::GxSetMode(1);  // a clean screen
    canvas->Arc3(c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y, 7);
    ExpectOnCircle(300, 240, 100, [&](const Pixel& p) { return (p.x - 300) * c.qx >= -1 && (p.y - 240) * c.qy >= -1; });
    EXPECT_TRUE(DrawnNear(c.p2.x, c.p2.y, 7));
  }
}

TEST_F(Arc3Test, StraightCasesDrawTheChord) {
  struct Case {
    const char* what;
    CanvasPoint p1, p2, p3;
  };
  const Case cases[] = {
      {"middle exactly on the line", {100, 100}, {150, 100}, {200, 100}},
      {"vertical, middle on the line", {100, 100}, {100, 180}, {100, 200}},
      {"diagonal, middle on the line", {100, 100}, {130, 130}, {200, 200}},
      {"middle under 4 pixels from the start", {100, 100}, {103, 98}, {200, 100}},
      {"middle 4 pixels from the end", {100, 100}, {150, 40}, {150, 44}},
      {"ends 4 pixels apart", {100, 100}, {150, 40}, {104, 100}},
      {"start equals middle", {100, 100}, {100, 100}, {200, 150}},
      {"turn below the threshold", {100, 100}, {150, 98}, {200, 97}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The arc's pixels are those of the chord drawn by itself.
    platform::GxSetMode(1);
    canvas->Arc3(c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y, 12);
    const std::vector<uint8_t> arc = Snapshot();
    platform::GxSetMode(1);
    canvas->Line(c.p1.x, c.p1.y, c.p3.x, c.p3.y, 12);
    EXPECT_EQ(Changed(arc), 0);
    EXPECT_EQ(canvas->ArcMidPoint, (CanvasPoint{static_cast<int16_t>((c.p1.x + c.p3.x) / 2),
                                                static_cast<int16_t>((c.p1.y + c.p3.y) / 2)}));
  }
}

TEST_F(Arc3Test, StraightArcLeavesTheTipFivePixelsBackFromTheEnd) {
  canvas->Arc3(100, 100, 150, 100, 200, 100, 12);
  EXPECT_EQ(canvas->ArcTipPoint, (CanvasPoint{195, 100}));
  EXPECT_EQ(canvas->ArcMidPoint, (CanvasPoint{150, 100}));
  EXPECT_TRUE(AllOf(100, 100, 200, 100, 12));
  canvas->Arc3(300, 300, 300, 250, 300, 200, 12);
  EXPECT_EQ(canvas->ArcTipPoint, (CanvasPoint{300, 205}));
}

TEST_F(Arc3Test, ReversalBackOverTheWayDrawsNothing) {
  canvas->ArcTipPoint = {1, 2};
  canvas->ArcMidPoint = {3, 4};
  // P3 lies back between P1 and P2: nothing is drawn and the results stay.
  canvas->Arc3(100, 100, 200, 100, 150, 100, 12);
  EXPECT_TRUE(DrawnPixels().empty());
  EXPECT_EQ(canvas->ArcTipPoint, (CanvasPoint{1, 2}));
  EXPECT_EQ(canvas->ArcMidPoint, (CanvasPoint{3, 4}));
  // The same when P3 lies back beyond P1, more than 15 pixels from it.
  canvas->Arc3(100, 100, 130, 100, 50, 101, 12);
  EXPECT_TRUE(DrawnPixels().empty());
}

TEST_F(Arc3Test, ReversalWithoutACircleDrawsTheChord) {
  // P3 lies just behind P1, the way back longer than the way out: the three
  // points are in line, no circle passes through them, and the arc is the
  // chord from P1 to P3.
  canvas->Arc3(110, 100, 100, 100, 120, 100, 12);
  EXPECT_TRUE(AllOf(110, 100, 120, 100, 12));
  EXPECT_EQ(DrawnPixels().size(), 11u);
}

TEST_F(Arc3Test, NearlyStraightHugeCircleDrawsTheChord) {
  // The turn is just above the threshold but the circle's points lie too
  // far apart to find the ends on (radius about 2500): the chord.
  canvas->Arc3(0, 200, 300, 192, 600, 200, 13);
  const std::vector<Pixel> drawn = DrawnPixels();
  ASSERT_FALSE(drawn.empty());
  for (const Pixel& p : drawn) EXPECT_EQ(p.y, 200) << p.x;
  EXPECT_TRUE(AllOf(0, 200, 600, 200, 13));
}

TEST_F(Arc3Test, DrawsThroughTheViewportAndThePerspective) {
  canvas->SetViewport(100, 50, 639, 479);
  canvas->Arc3(100, 190, 200, 90, 300, 190, 14);
  ExpectOnCircle(300, 240, 100, [](const Pixel& p) { return p.y <= 241; });
  ExpectWholeScreenViewport();

  platform::GxSetMode(1);
  canvas->SetViewport(0, 0, 639, 479);
  // A plane shifted by (20, 10).
  canvas->SetPerspective(640, 480, 20, 10, 660, 10, 660, 490, 20, 490);
  canvas->PerspectiveOn();
  canvas->Arc3(200, 240, 300, 140, 400, 240, 14);
  ExpectOnCircle(320, 250, 100, [](const Pixel& p) { return p.y <= 251; }, 2.0);
}

TEST_F(Arc3Test, PointerIsShownAgainAfterTheArc) {
  PointerAt(295, 135);  // over the top of the arc
  ASSERT_EQ(MousePointer().PointerVisible, 1);
  canvas->Arc3(200, 240, 300, 140, 400, 240, 14);
  EXPECT_EQ(MousePointer().PointerVisible, 1);
  MoveMouse(600, 450);  // the pointer leaves, what lay under it comes back
  EXPECT_TRUE(DrawnNear(300, 140, 14));
}

TEST_F(Arc3Test, AnyThreePointsEndAndDrawInsideTheClip) {
  // Extreme and random points, nearly straight and nearly reversed ones
  // among them: every call ends, nothing escapes the viewport, and the
  // kit is left on the whole screen.
  const CanvasPoint fixed[][3] = {
      {{-32768, -32768}, {0, 32767}, {32767, -32768}}, {{32767, 32767}, {-32768, 32767}, {32767, 32766}},
      {{0, 0}, {32767, 1}, {-32768, 0}},               {{100, 100}, {100, 100}, {100, 100}},
      {{0, 0}, {1000, 1}, {2000, 0}},                   {{0, 0}, {1000, -70}, {2000, 0}},
      {{300, 200}, {310, 200}, {305, 200}},             {{300, 200}, {290, 200}, {320, 200}},
      {{300, 200}, {310, 201}, {300, 202}},             {{-5000, 100}, {320, -30000}, {5000, 100}},
  };
  canvas->SetViewport(100, 100, 399, 299);
  for (const auto& f : fixed) canvas->Arc3(f[0].x, f[0].y, f[1].x, f[1].y, f[2].x, f[2].y, 5);
  std::mt19937 rng(1996);
  std::uniform_int_distribution<int> wide(-32768, 32767), near(-400, 400), small(-3, 3);
  for (int i = 0; i < 3000; ++i) {
    CanvasPoint p[3];
    for (CanvasPoint& q : p) {
      if (i % 3 == 0) {
        q = {static_cast<int16_t>(wide(rng)), static_cast<int16_t>(wide(rng))};
      } else {
        q = {static_cast<int16_t>(near(rng)), static_cast<int16_t>(near(rng))};
      }
    }
    if (i % 3 == 2) p[1] = {static_cast<int16_t>((p[0].x + p[2].x) / 2 + small(rng)),
                            static_cast<int16_t>((p[0].y + p[2].y) / 2 + small(rng))};
    canvas->Arc3(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, 5);
  }
  for (const Pixel& p : DrawnPixels()) {
    ASSERT_TRUE(p.x >= 100 && p.x <= 399 && p.y >= 100 && p.y <= 299) << p.x << "," << p.y;
  }
  ExpectWholeScreenViewport();
}

// ------------------------------------------------------------ ellipses

TEST_F(EllipseTest, SquareGivesTheInscribedCircleFilled) {
  canvas->EllipseInQuad(100, 100, 300, 100, 300, 300, 100, 300, 15, 4);
  EXPECT_EQ(Px(200, 200), 4);                       // inside
  EXPECT_EQ(Px(110, 110), 0);                       // the square's corner stays outside
  EXPECT_TRUE(DrawnNear(200, 100, 15));             // it touches every side at its middle
  EXPECT_TRUE(DrawnNear(300, 200, 15));
  EXPECT_TRUE(DrawnNear(200, 300, 15));
  EXPECT_TRUE(DrawnNear(100, 200, 15));
  for (const Pixel& p : DrawnPixels()) {
    if (Px(p.x, p.y) == 15) {
      EXPECT_NEAR(Distance(p.x, p.y, 200, 200), 100, 1.6) << p.x << "," << p.y;
    } else {
      EXPECT_EQ(Px(p.x, p.y), 4);
      EXPECT_LT(Distance(p.x, p.y, 200, 200), 100.5);
    }
  }
  ExpectWholeScreenViewport();
}

TEST_F(EllipseTest, NoFillLeavesTheInsideAndTheOutlineIsClosed) {
  canvas->EllipseInQuad(100, 100, 300, 100, 300, 300, 100, 300, 15, kNoFill);
  EXPECT_EQ(Px(200, 200), 0);
  const OpenPathState& path = OpenPath();
  ASSERT_GE(path.PathCount, 3);
  EXPECT_EQ(path.PathPoints[1].x, path.PathPoints[path.PathCount].x);
  EXPECT_EQ(path.PathPoints[1].y, path.PathPoints[path.PathCount].y);
  EXPECT_EQ(path.PathPoints[1].x, 200);  // from the bottom of the square
  EXPECT_EQ(path.PathPoints[1].y, 300);
  // Flood the inside: if the outline had a gap the fill would leak out.
  GfxSetColour(0);
  canvas->FloodFill(200, 200, 6, 15);
  EXPECT_EQ(Px(200, 200), 6);
  EXPECT_EQ(Px(5, 5), 0);
  EXPECT_EQ(Px(110, 110), 0);
}

TEST_F(EllipseTest, QuadrilateralBendsTheCircleThroughTheMiddlesOfItsSides) {
  // A trapezoid: P1 top-left, P2 top-right, P3 bottom-right, P4 bottom-left.
  canvas->EllipseInQuad(250, 100, 390, 100, 500, 300, 140, 300, 10, 2);
  EXPECT_TRUE(DrawnNear(320, 100, 10));  // top side's middle
  EXPECT_TRUE(DrawnNear(445, 200, 10));  // right side's middle
  EXPECT_TRUE(DrawnNear(320, 300, 10));  // bottom side's middle
  EXPECT_TRUE(DrawnNear(195, 200, 10));  // left side's middle
  EXPECT_EQ(Px(320, 200), 2);
  EXPECT_EQ(Px(255, 105), 0);  // the corners stay outside
  EXPECT_EQ(Px(490, 295), 0);
}

TEST_F(EllipseTest, OutlineIsDrawnOnlyInTheLineColourAndStyle) {
  // Whatever colour and line kind the kit last held, no line of them shows,
  // not even between the dots of a dotted outline.
  GfxSetColour(9);
  canvas->SetLineStyle(1);
  canvas->EllipseInQuad(100, 100, 300, 100, 300, 300, 100, 300, 15, kNoFill);
  int lit = 0;
  for (const Pixel& p : DrawnPixels()) {
    EXPECT_EQ(Px(p.x, p.y), 15) << p.x << "," << p.y;
    ++lit;
  }
  // Dotted: about half the outline (about 630 pixels) is lit.
  EXPECT_GT(lit, 200);
  EXPECT_LT(lit, 450);
  EXPECT_EQ(canvas->LineStyle, 0);
}

TEST_F(EllipseTest, PerspectiveMapsTheEllipseAgain) {
  canvas->SetPerspective(640, 480, 20, 10, 660, 10, 660, 490, 20, 490);
  canvas->PerspectiveOn();
  canvas->EllipseInQuad(100, 100, 300, 100, 300, 300, 100, 300, 15, 4);
  EXPECT_EQ(Px(220, 210), 4);
  EXPECT_TRUE(DrawnNear(220, 110, 15));
  EXPECT_TRUE(DrawnNear(320, 210, 15));
}

// ------------------------------------------------------------ B-splines

TEST_F(CurveTest, ControlPointsInLineGiveAStraightCurveFromP1ToP2) {
  canvas->Curve(100, 100, 400, 100, 200, 100, 300, 100, 13, 0);
  const std::vector<Pixel> drawn = DrawnPixels();
  ASSERT_FALSE(drawn.empty());
  for (const Pixel& p : drawn) {
    EXPECT_EQ(p.y, 100) << p.x;
    EXPECT_GE(p.x, 100);
    EXPECT_LE(p.x, 400);
  }
  EXPECT_EQ(Px(100, 100), 13);
  EXPECT_TRUE(AllOf(100, 100, 398, 100, 13));  // the fixed-point samples may stop a pixel short
  ExpectWholeScreenViewport();
}

TEST_F(CurveTest, SymmetricControlsGiveASymmetricArchBelowTheControlPolygon) {
  canvas->Curve(100, 300, 500, 300, 200, 100, 400, 100, 14, 0);
  int top = 480;
  for (const Pixel& p : DrawnPixels()) {
    EXPECT_GE(p.y, 100);
    EXPECT_LE(p.y, 302);
    EXPECT_GE(p.x, 99);
    EXPECT_LE(p.x, 501);
    if (p.x == 300) top = std::min(top, p.y);
    // The mirror image is drawn too, within the samples' rounding.
    EXPECT_TRUE(DrawnNear(600 - p.x, p.y, 14, 3)) << p.x << "," << p.y;
  }
  // The middle of the curve is the B-spline's middle span at t = 1/2:
  // (P1 + 23 P3 + 23 P4 + P2) / 48, y = 108.3 (between two samples here).
  EXPECT_NEAR(top, 109, 3);
  EXPECT_EQ(Px(100, 300), 14);
  EXPECT_TRUE(DrawnNear(500, 300, 14, 2));
}

TEST_F(CurveTest, PerspectiveMapsTheControlPoints) {
  canvas->SetPerspective(640, 480, 20, 10, 660, 10, 660, 490, 20, 490);
  canvas->PerspectiveOn();
  canvas->Curve(100, 100, 400, 100, 200, 100, 300, 100, 13, 0);
  for (const Pixel& p : DrawnPixels()) EXPECT_EQ(p.y, 110) << p.x;
  EXPECT_EQ(Px(120, 110), 13);
}

TEST_F(CurveTest, FarControlPointsDoNotOverflow) {
  canvas->Curve(-32768, -32768, 32767, 32767, 32767, -32768, -32768, 32767, 3, 0);
  canvas->Curve(0, 0, 639, 479, 32767, 32767, -32768, -32768, 3, 0);
  ExpectWholeScreenViewport();
  EXPECT_FALSE(DrawnPixels().empty());
}

// ------------------------------------------------------------ the open path

class PathSegments : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    PathReset();
  }
  static CanvasPoint Vertex(int k) {
    const PathVertex v = OpenPath().PathPoints[static_cast<size_t>(k)];
    return {v.x, v.y};
  }
};

TEST_F(PathSegments, LineOnAnEmptyPathDrawsItAndLeavesTwoVertices) {
  canvas->PathSegment(kPathLine, 12, 100, 50, 200, 50, 0, 0, 0, 0);
  ASSERT_EQ(OpenPath().PathCount, 2);
  EXPECT_EQ(Vertex(1), (CanvasPoint{100, 50}));
  EXPECT_EQ(Vertex(2), (CanvasPoint{200, 50}));
  EXPECT_EQ(OpenPath().PathFlags[2], 1);
  EXPECT_TRUE(AllOf(100, 50, 200, 50, 12));
  EXPECT_TRUE(canvas->AtLastPoint(200, 50));
  EXPECT_FALSE(canvas->AtLastPoint(100, 50));
}

TEST_F(PathSegments, MoveOnAnEmptyPathDrawsNothing) {
  canvas->PathSegment(kPathMove, 12, 100, 50, 200, 50, 0, 0, 0, 0);
  ASSERT_EQ(OpenPath().PathCount, 2);
  EXPECT_EQ(OpenPath().PathFlags[1], 0);
  EXPECT_EQ(OpenPath().PathFlags[2], 0);
  EXPECT_TRUE(DrawnPixels().empty());
}

TEST_F(PathSegments, SegmentGivenEndFirstStillContinuesThePath) {
  canvas->PathSegment(kPathLine, 12, 100, 50, 200, 50, 0, 0, 0, 0);
  canvas->PathSegment(kPathLine, 12, 200, 150, 200, 50, 0, 0, 0, 0);  // its P2 is where the path stands
  canvas->PathSegment(kPathLine, 12, 200, 150, 100, 150, 0, 0, 0, 0);
  ASSERT_EQ(OpenPath().PathCount, 4);
  EXPECT_EQ(Vertex(3), (CanvasPoint{200, 150}));
  EXPECT_EQ(Vertex(4), (CanvasPoint{100, 150}));
  EXPECT_TRUE(AllOf(200, 50, 200, 150, 12));
  EXPECT_TRUE(AllOf(100, 150, 200, 150, 12));
}

TEST_F(PathSegments, OtherKindsOnlySetTheColour) {
  canvas->PathSegment(kPathLine, 12, 100, 50, 200, 50, 0, 0, 0, 0);
  const std::vector<uint8_t> before = Snapshot();
  for (int16_t kind : {0, 3, 5, 98, 100, -1}) {
    canvas->PathSegment(kind, static_cast<int16_t>(20 + kind + 1), 1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(platform::GxGetColour(), 20 + kind + 1);
  }
  EXPECT_EQ(OpenPath().PathCount, 2);
  EXPECT_EQ(Changed(before), 0);
}

TEST_F(PathSegments, ArcRunsFromP1ThroughP3ToP2OnItsCircle) {
  canvas->PathSegment(kPathMove, 14, 200, 240, 200, 240, 0, 0, 0, 0);
  canvas->PathSegment(kPathArc, 14, 200, 240, 400, 240, 300, 140, 0, 0);
  ASSERT_GE(OpenPath().PathCount, 5);
  EXPECT_EQ(Vertex(1), (CanvasPoint{200, 240}));
  EXPECT_EQ(Vertex(OpenPath().PathCount), (CanvasPoint{400, 240}));
  for (int k = 1; k <= OpenPath().PathCount; ++k) {
    const CanvasPoint v = Vertex(k);
    EXPECT_NEAR(Distance(v.x, v.y, 300, 240), 100, 1.0) << k;
    EXPECT_LE(v.y, 240) << k;
  }
  ExpectOnCircle(300, 240, 100, [](const Pixel& p) { return p.y <= 241; });
  EXPECT_TRUE(canvas->AtLastPoint(400, 240));
}

TEST_F(PathSegments, ArcGivenEndFirstRunsTheSameWay) {
  canvas->PathSegment(kPathMove, 14, 400, 240, 400, 240, 0, 0, 0, 0);
  // P2 (400, 240) is where the path stands: the arc runs from there.
  canvas->PathSegment(kPathArc, 14, 200, 240, 400, 240, 300, 340, 0, 0);
  EXPECT_EQ(Vertex(OpenPath().PathCount), (CanvasPoint{200, 240}));
  for (int k = 1; k <= OpenPath().PathCount; ++k) EXPECT_GE(Vertex(k).y, 240) << k;
}

TEST_F(PathSegments, StraightArcAddsItsEndsAndAReversalNothing) {
  canvas->PathSegment(kPathArc, 14, 100, 100, 200, 100, 150, 100, 0, 0);
  ASSERT_EQ(OpenPath().PathCount, 2);
  EXPECT_EQ(Vertex(1), (CanvasPoint{100, 100}));
  EXPECT_EQ(Vertex(2), (CanvasPoint{200, 100}));
  // From (200, 100) out to (300, 100) and back to (250, 100): nothing.
  canvas->PathSegment(kPathArc, 14, 200, 100, 250, 100, 300, 100, 0, 0);
  EXPECT_EQ(OpenPath().PathCount, 2);
}

TEST_F(PathSegments, SplineStepsFollowTheLengthOfItsPoints) {
  struct Case {
    CanvasPoint p1, p2, p3, p4;
    int vertices;  // 3 x steps + 1
  };
  // |P1P2| + |P2P3| + |P3P4| = 130 (4 steps a span) and 131 (5 steps).
  const Case cases[] = {
      {{100, 100}, {150, 100}, {150, 140}, {110, 140}, 13},
      {{100, 100}, {150, 100}, {150, 140}, {109, 140}, 16},
      {{100, 100}, {450, 100}, {250, 300}, {100, 300}, 22},
  };
  for (const Case& c : cases) {
    PathReset();
    canvas->PathSegment(kPathSpline, 10, c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y, c.p4.x, c.p4.y);
    EXPECT_EQ(OpenPath().PathCount, c.vertices);
    EXPECT_EQ(Vertex(1), c.p1);
    EXPECT_EQ(Vertex(OpenPath().PathCount), c.p2);
    for (int k = 1; k <= OpenPath().PathCount; ++k) EXPECT_EQ(OpenPath().PathFlags[static_cast<size_t>(k)], 1);
  }
}

TEST_F(PathSegments, SplineMatchesTheDrawnCurve) {
  canvas->PathSegment(kPathSpline, 14, 100, 300, 500, 300, 200, 100, 400, 100);
  const std::vector<uint8_t> path = Snapshot();
  platform::GxSetMode(1);
  canvas->Curve(100, 300, 500, 300, 200, 100, 400, 100, 14, 0);
  // The same samples (the path leaves out one next to each span's start
  // and closes at P2 exactly), so the two lie within a pixel or two.
  int far = 0;
  const std::vector<uint8_t> curve = Snapshot();
  const int w = platform::GxScreenWidth();
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == 0) continue;
    const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
    if (!DrawnNear(x, y, 14, 2)) ++far;
  }
  EXPECT_EQ(far, 0);
  EXPECT_FALSE(curve.empty());
}

TEST_F(PathSegments, ClosedShapeOfLinesAndAnArcFills) {
  // A "D": the straight left side and the arc round the right.
  canvas->PathSegment(kPathLine, 15, 300, 340, 300, 140, 0, 0, 0, 0);
  canvas->PathSegment(kPathArc, 15, 300, 140, 300, 340, 400, 240, 0, 0);
  ASSERT_TRUE(canvas->AtLastPoint(300, 340));
  canvas->ApplyViewport();
  PathFill(5);
  canvas->ResetViewport();
  EXPECT_EQ(Px(350, 240), 5);
  EXPECT_EQ(Px(395, 240), 5);
  EXPECT_EQ(Px(295, 240), 0);
  EXPECT_EQ(Px(405, 240), 0);
}

TEST_F(PathSegments, PathPointMapsTheVertexButRemembersThePointAsPassed) {
  canvas->SetPerspective(640, 480, 20, 10, 660, 10, 660, 490, 20, 490);
  canvas->PerspectiveOn();
  canvas->PathPoint(100, 100, 1);
  canvas->PathPoint(200, 100, 1);
  EXPECT_EQ(Vertex(1), (CanvasPoint{120, 110}));
  EXPECT_EQ(Vertex(2), (CanvasPoint{220, 110}));
  EXPECT_TRUE(canvas->AtLastPoint(200, 100));
  EXPECT_FALSE(canvas->AtLastPoint(220, 110));
  EXPECT_TRUE(AllOf(120, 110, 220, 110, 15));  // drawn in the kit's colour
}

TEST_F(PathSegments, PathPointDrawsInTheViewport) {
  canvas->SetViewport(100, 100, 300, 300);
  GfxSetColour(3);
  canvas->PathPoint(0, 0, 1);
  canvas->PathPoint(50, 0, 0);  // a move: nothing drawn
  canvas->PathPoint(50, 50, 1);
  EXPECT_EQ(Px(100, 100), 0);
  EXPECT_TRUE(AllOf(150, 100, 150, 150, 3));
  ExpectWholeScreenViewport();
}

TEST_F(PathSegments, AtLastPointIsFalseOnAnEmptyPath) {
  EXPECT_FALSE(canvas->AtLastPoint(-1, -1));  // where a reset path stands
  canvas->PathPoint(5, 5, 0);
  EXPECT_TRUE(canvas->AtLastPoint(5, 5));
  PathReset();
  EXPECT_FALSE(canvas->AtLastPoint(5, 5));
}

// ------------------------------------------------------------ NullCanvas

TEST_F(CanvasTest, NullCanvasCurvesDrawAndAddNothing) {
  NullCanvas null;
  Canvas& c = null;
  PathReset();
  c.Arc3(200, 240, 300, 140, 400, 240, 14);
  c.EllipseInQuad(100, 100, 300, 100, 300, 300, 100, 300, 15, 4);
  c.Curve(100, 300, 500, 300, 200, 100, 400, 100, 14, 0);
  c.PathPoint(10, 10, 1);
  c.PathSegment(kPathLine, 12, 100, 50, 200, 50, 0, 0, 0, 0);
  EXPECT_FALSE(c.AtLastPoint(-1, -1));
  EXPECT_EQ(OpenPath().PathCount, 0);
  EXPECT_TRUE(DrawnPixels().empty());
}

}  // namespace
}  // namespace gfxui
