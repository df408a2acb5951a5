#include "gfxui/canvas_curves.h"

#include <cmath>
#include <utility>
#include <vector>

#include "gfxui/canvas.h"
#include "gfxui/draw_wrappers.h"
#include "gfxui/mouse_pointer.h"
#include "gfxui/open_path.h"

namespace gfxui {

namespace {

// The constants the arc geometry was tuned with.
constexpr double kPi = 3.1415927;
constexpr double kTwoPi = 6.2831855;

int16_t Clamp16(int64_t v) noexcept {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(v);
}

// Larger circles keep fewer of their points, so that every table fits.
int ThinningClass(int r) noexcept {
  if (r >= 0 && r <= 5) return 2;
  if (r >= 6 && r <= 50) return 3;
  if (r >= 51 && r <= 120) return 4;
  if (r >= 121 && r <= 280) return 5;
  return 9;
}

CanvasPoint ChordMiddle(CanvasPoint p, CanvasPoint q) noexcept {
  return {static_cast<int16_t>((p.x + q.x) / 2), static_cast<int16_t>((p.y + q.y) / 2)};
}

// The first table entry nearest to p by |dx| + |dy|, when it is nearer than
// 100; 0 when none is.
int NearestEntry(CanvasPoint p) noexcept {
  const CirclePointList& table = CanvasModule().CirclePointTable;
  int best = 0;
  int bestDistance = 100;
  for (int k = 1; k <= table.count; ++k) {
    const CanvasPoint q = table.points[static_cast<size_t>(k)];
    const int d = std::abs(q.x - p.x) + std::abs(q.y - p.y);
    if (d < bestDistance) {
      best = k;
      bestDistance = d;
    }
  }
  return best;
}

// How an arc through three points is drawn.  Nearly straight or tiny
// arcs become the chord; a near-reversal may draw nothing; otherwise the
// arc follows the table of its circle from beside P1 to beside P3.
struct ArcWay {
  enum class Kind { Straight, Nothing, Circle };
  Kind kind = Kind::Straight;
  CanvasPoint middle;            // the middle of the arc (Circle)
  std::vector<CanvasPoint> via;  // the table entries between the ends (Circle)
};

ArcWay TraceArc(CanvasPoint p1, CanvasPoint p2, CanvasPoint p3) {
  ArcWay way;
  const double a = PointAngle(p1, p2), b = PointAngle(p2, p3), c = PointAngle(p2, p1);
  const double d12 = PointDistance(p2, p3), d01 = PointDistance(p1, p2), d20 = PointDistance(p3, p1);
  double e = c - b;
  const double f = std::fabs(b - a);  // the turn at P2
  if (p1 == p2 || p2 == p3 || p1 == p3 || f < 0.07 || d01 <= 4 || d20 <= 4 || d12 <= 4) return way;
  if (f > 3.05 && f < 3.25 && (d12 < d01 || (d12 > d01 && d20 > 15))) {
    way.kind = ArcWay::Kind::Nothing;
    return way;
  }

  // The circle through the three points: its radius from the chord P1P3
  // and the turn, its centre at the angle v from the chord P1P2, on
  // whichever side puts P3 on the circle.
  const double r = std::fabs(d20 / std::sin(f) / 2);
  const double t = (2 * r + d01) / 2, u = t - r;
  const double v = 2 * std::atan(std::sqrt(std::fabs((t - d01) * u / (t * u))));
  if (e < 0) e += kTwoPi;
  CanvasPoint centre;
  PolarPoint(p1, a + v, r, centre.x, centre.y);
  if (std::fabs(PointDistance(centre, p3) - r) > 1.0) {
    double w = a - v;
    if (w < 0) w += kTwoPi;
    PolarPoint(p1, w, r, centre.x, centre.y);
  }
  // A circle too large for a table (nearly straight points just above the
  // turn threshold, or a reversal) is drawn as its chord.
  if (!(r < 32767.5)) return way;
  CirclePoints(centre, RoundToInt16(r));

  // The middle lies halfway round the arc from P1, in the arc's direction
  // (the line from the chord's middle through the centre has no direction
  // for a half circle, whose chord passes through the centre).
  const double from = PointAngle(centre, p1), to = PointAngle(centre, p3);
  const bool down = e <= kPi;  // the angle grows from P1 to P3
  double sweep = down ? to - from : from - to;
  if (sweep < 0) sweep += kTwoPi;
  PolarPoint(centre, down ? from + sweep / 2 : from - sweep / 2, r, way.middle.x, way.middle.y);

  const int i1 = NearestEntry(p1), i3 = NearestEntry(p3);
  // The table's points are too far apart to find the ends on: the chord.
  if (i1 == 0 || i3 == 0) return way;
  way.kind = ArcWay::Kind::Circle;
  if (i1 == i3) return way;
  const CirclePointList& table = CanvasModule().CirclePointTable;
  const int count = table.count;
  // The table holds each point where two octants meet twice; the walk ends
  // at whichever copy of P3's entry it meets first.
  const CanvasPoint last = table.points[static_cast<size_t>(i3)];
  int k = down ? i1 - 1 : i1 + 1;
  if (k < 1) k = count;
  // Every step lands in 1..count, so i3 is reached within one round.
  for (int guard = 0; k != i3 && guard <= count + 1; ++guard) {
    const CanvasPoint q = table.points[static_cast<size_t>(k)];
    if (q == last) break;
    way.via.push_back(q);
    if (down) {
      if (--k < 1) k = count;
    } else {
      if (++k > count) k = 1;
    }
  }
  return way;
}

// The samples of the uniform cubic B-spline from P1 to P2 with the inner
// control points P3 and P4: three spans of steps + 1 samples each, span by
// span, computed in values with two decimals.
struct SplineSamples {
  int steps = 4;
  std::vector<CanvasPoint> points;  // span i (from 0), sample j at i x (steps + 1) + j
};

SplineSamples SampleSpline(CanvasPoint p1, CanvasPoint p2, CanvasPoint p3, CanvasPoint p4) {
  SplineSamples out;
  const double length = std::round(static_cast<double>(PointDistance(p1, p2)) + PointDistance(p2, p3) +
                                   PointDistance(p3, p4));
  out.steps = length <= 130 ? 4 : length <= 400 ? 5 : 7;
  const int s = out.steps;
  out.points.resize(static_cast<size_t>(3 * (s + 1)));
  // The outer control points make the curve start at P1 and end at P2.
  auto coordinate = [&](int16_t v1, int16_t v2, int16_t v3, int16_t v4, bool isX) {
    const int32_t q[6] = {Mul100(2 * v1 - v3), Mul100(v1), Mul100(v3), Mul100(v4), Mul100(v2), Mul100(2 * v2 - v4)};
    for (int i = 1; i <= 3; ++i) {
      const int32_t c0 = q[i - 1], c1 = q[i], c2 = q[i + 1], c3 = q[i + 2];
      const int32_t A = Ratio100(MulDiv100(300, c1 - c2) + MulDiv100(-100, c0) + c3, 600);
      const int32_t B = Ratio100(c0 - MulDiv100(200, c1) + c2, 200);
      const int32_t C = Ratio100(c2 - c0, 200);
      const int32_t D = Ratio100(MulDiv100(400, c1) + c0 + c2, 600);
      for (int j = 0; j <= s; ++j) {
        const int32_t t = RealToFixed100(static_cast<double>(j) / s);
        const int32_t value = Div100(MulDiv100(MulDiv100(MulDiv100(A, t) + B, t) + C, t) + D);
        CanvasPoint& point = out.points[static_cast<size_t>((i - 1) * (s + 1) + j)];
        (isX ? point.x : point.y) = Clamp16(value);
      }
    }
  };
  coordinate(p1.x, p2.x, p3.x, p4.x, true);
  coordinate(p1.y, p2.y, p3.y, p4.y, false);
  return out;
}

}  // namespace

void CirclePoints(CanvasPoint centre, int16_t radius, int16_t) noexcept {
  const int r = radius;
  int step = ((628 * r) / 100) / 8 / ThinningClass(r);
  if (r < 8) step = 2;
  // One octant's points relative to the centre, point 1 first.
  constexpr int kOctantMax = kCirclePointMax / 8;
  int xs[kOctantMax], ys[kOctantMax];
  int n = 1;
  xs[0] = 0;
  ys[0] = r;
  int x = 0, y = r, d = 1 - r, counter = 0;
  while (y > x) {
    if (d < 0) {
      d += 2 * x + 3;
      ++x;
    } else {
      d += 2 * (x - y) + 5;
      ++x;
      --y;
    }
    if (++counter > step) {
      if (n < kOctantMax) {
        xs[n] = x;
        ys[n] = y;
        ++n;
      }
      counter = 0;
    }
  }
  CirclePointList& table = CanvasModule().CirclePointTable;
  const int cx = centre.x, cy = centre.y;
  size_t e = 1;
  for (int octant = 0; octant < 8; ++octant) {
    for (int i = 0; i < n; ++i) {
      const int p = octant % 2 == 0 ? i : n - 1 - i;
      const int px = xs[p], py = ys[p];
      int ox = 0, oy = 0;
      switch (octant) {
        case 0: ox = cx + px, oy = cy + py; break;
        case 1: ox = cx + py, oy = cy + px; break;
        case 2: ox = cx + py, oy = cy - px; break;
        case 3: ox = cx + px, oy = cy - py; break;
        case 4: ox = cx - px, oy = cy - py; break;
        case 5: ox = cx - py, oy = cy - px; break;
        case 6: ox = cx - py, oy = cy + px; break;
        default: ox = cx - px, oy = cy + py; break;
      }
      table.points[e++] = CanvasPoint{Clamp16(ox), Clamp16(oy)};
    }
  }
  table.count = static_cast<int16_t>(8 * n - 1);
}

void Canvas::Arc3(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t colour) {
  HidePointer();
  ApplyViewport();
  ApplyLineStyle();
  GfxSetColour(colour);
  const CanvasPoint p1{x1, y1}, p3{x3, y3};
  const ArcWay way = TraceArc(p1, CanvasPoint{x2, y2}, p3);
  switch (way.kind) {
    case ArcWay::Kind::Straight:
      // The chord as passed: a straight arc is not bent by the perspective.
      GfxLine(x1, y1, x3, y3);
      ArcMidPoint = ChordMiddle(p1, p3);
      PolarPoint(p3, PointAngle(p3, p1), 5, ArcTipPoint.x, ArcTipPoint.y);
      break;
    case ArcWay::Kind::Nothing:
      break;
    case ArcWay::Kind::Circle: {
      ArcMidPoint = way.middle;
      ArcTipPoint = p1;
      int16_t x = x1, y = y1;
      MapPoint(x, y);
      GfxMoveTo(x, y);
      for (const CanvasPoint& q : way.via) {
        ArcTipPoint = q;
        x = q.x;
        y = q.y;
        MapPoint(x, y);
        GfxLineTo(x, y);
      }
      x = x3;
      y = y3;
      MapPoint(x, y);
      GfxLineTo(x, y);
      break;
    }
  }
  ResetLineStyle();
  ResetViewport();
  ShowPointer();
}

void Canvas::EllipseInQuad(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
                           int16_t y4, int16_t lineColour, int16_t fillColour) {
  HidePointer();
  PathReset();
  const CanvasPoint p1{x1, y1}, p2{x2, y2}, p3{x3, y3}, p4{x4, y4};
  CirclePoints(CanvasPoint{100, 100}, 100);
  // The vertices are collected without drawing: the outline is drawn once,
  // below, in the line colour and style, so that no line in whatever colour
  // the kit held shows between the dots of a dotted outline.
  const CirclePointList& table = CanvasModule().CirclePointTable;
  OpenPathState& path = OpenPath();
  for (int k = 1; k <= table.count + 1; ++k) {
    const CanvasPoint e = table.points[static_cast<size_t>(k)];
    CanvasPoint q = QuadMapPoint(p1, p2, p3, p4, e.x, e.y, 200, 200);
    path.PathLastX = q.x;
    path.PathLastY = q.y;
    MapPoint(q.x, q.y);
    PathAdd(q.x, q.y, 1);
  }
  ApplyViewport();
  ApplyLineStyle();
  if (fillColour != kNoFill) PathFill(fillColour);
  PathDraw(lineColour);
  ResetLineStyle();
  ResetViewport();
  ShowPointer();
}

void Canvas::Curve(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4, int16_t y4,
                   int16_t colour, int16_t) {
  HidePointer();
  ApplyViewport();
  ApplyLineStyle();
  GfxSetColour(colour);
  MapPoint(x1, y1);
  MapPoint(x2, y2);
  MapPoint(x3, y3);
  MapPoint(x4, y4);
  const SplineSamples spline = SampleSpline({x1, y1}, {x2, y2}, {x3, y3}, {x4, y4});
  bool first = true;
  for (const CanvasPoint& q : spline.points) {
    if (first) {
      GfxMoveTo(q.x, q.y);
      first = false;
    } else {
      GfxLineTo(q.x, q.y);
    }
  }
  ResetLineStyle();
  ResetViewport();
  ShowPointer();
}

void Canvas::PathPoint(int16_t x, int16_t y, uint8_t draw) {
  OpenPathState& path = OpenPath();
  path.PathLastX = x;
  path.PathLastY = y;
  MapPoint(x, y);
  if (path.PathCount > 0 && draw == 1) {
    const PathVertex last = path.PathPoints[path.PathCount];
    ApplyViewport();
    GfxLine(x, y, last.x, last.y);
    ResetViewport();
  }
  PathAdd(x, y, draw);
}

bool Canvas::AtLastPoint(int16_t x, int16_t y) {
  const OpenPathState& path = OpenPath();
  return x == path.PathLastX && y == path.PathLastY && path.PathCount > 0;
}

void Canvas::PathSegment(int16_t kind, int16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                         int16_t y3, int16_t x4, int16_t y4) {
  GfxSetColour(colour);
  switch (kind) {
    case kPathMove:
    case kPathLine: {
      const uint8_t flag = kind == kPathLine ? 1 : 0;
      if (OpenPath().PathCount == 0) {
        PathPoint(x1, y1, flag);
        PathPoint(x2, y2, flag);
        break;
      }
      // A segment given end first still continues from where the path is.
      if (AtLastPoint(x2, y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
      }
      PathPoint(x2, y2, flag);
      break;
    }
    case kPathArc: {
      if (AtLastPoint(x2, y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
      }
      // From P1 through the middle point P3 to the end point P2.
      const CanvasPoint start{x1, y1}, middle{x3, y3}, end{x2, y2};
      const ArcWay way = TraceArc(start, middle, end);
      if (way.kind == ArcWay::Kind::Nothing) break;
      PathPoint(start.x, start.y, 1);
      for (const CanvasPoint& q : way.via) PathPoint(q.x, q.y, 1);
      PathPoint(end.x, end.y, 1);
      break;
    }
    case kPathSpline: {
      const SplineSamples spline = SampleSpline({x1, y1}, {x2, y2}, {x3, y3}, {x4, y4});
      const int s = spline.steps;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j <= s; ++j) {
          if (i == 0 && j == 0) {
            PathPoint(x1, y1, 1);
            continue;
          }
          // The sample after each span's start repeats or crowds it.
          if ((i == 0 && j == 1) || (i > 0 && j == 0)) continue;
          const CanvasPoint q = spline.points[static_cast<size_t>(i * (s + 1) + j)];
          if (!AtLastPoint(q.x, q.y)) PathPoint(q.x, q.y, 1);
        }
      }
      PathPoint(x2, y2, 1);
      break;
    }
    default:
      break;
  }
}

}  // namespace gfxui
