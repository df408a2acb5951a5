// What the Canvas's curve drawing shares: the table of points on a circle
// that arcs and ellipses are walked along, and the segment kinds of the
// open path.  The operations themselves are Canvas members (canvas.h),
// defined in canvas_curves.cpp.
#pragma once
#include <array>
#include <cstdint>

#include "gfxui/canvas_geometry.h"

namespace gfxui {

// Eight octants of at most 12 points each.
constexpr int kCirclePointMax = 96;

// Entries 1..count are the drawing order round the circle, from below the
// centre through the right, the top and the left back to the bottom
// (entry 0 is not used); entry count + 1, a copy of entry 1, closes it.
// The one table, CirclePointTable, is the Canvas module's (canvas.h).
struct CirclePointList {
  std::array<CanvasPoint, kCirclePointMax + 1> points{};
  int16_t count = 0;
};

// Rebuilds CirclePointTable for a circle: a midpoint circle, thinned the
// more the larger the radius (at most 9 points an octant).  Points that
// would leave 16 bits are held at the nearest end.  The third argument has
// no effect.
void CirclePoints(CanvasPoint centre, int16_t radius, int16_t spare = 0) noexcept;

// PathSegment kinds; any other kind only sets the colour.
constexpr int16_t kPathMove = 99;
constexpr int16_t kPathLine = 1;
constexpr int16_t kPathArc = 2;
constexpr int16_t kPathSpline = 7;

// EllipseInQuad's colour for "no fill".
constexpr int16_t kNoFill = 255;

}  // namespace gfxui
