// The arithmetic the Canvas shares with its curve drawing: the bilinear map
// of a plane into a quadrilateral, values with two decimals held as 32-bit
// integers scaled by 100, and distances and directions between points.
#pragma once
#include <cstdint>

namespace gfxui {

struct CanvasPoint {
  int16_t x = 0, y = 0;
  bool operator==(const CanvasPoint&) const = default;
};

// The point (u, v) of a du x dv plane mapped into the quadrilateral P1 (the
// plane's top-left corner), P2 (top-right), P3 (bottom-right), P4
// (bottom-left).  (0, 0) is P1 exactly; a size of 0 is taken as 1.  Both
// interpolation steps round to the nearest integer, halves to even.
CanvasPoint QuadMapPoint(CanvasPoint p1, CanvasPoint p2, CanvasPoint p3, CanvasPoint p4, int16_t u, int16_t v,
                         int16_t du, int16_t dv) noexcept;

// The fixed-point helpers.  Results that leave 32 bits wrap as 32-bit
// integers do; nothing here traps.
void Scale100Var(int32_t& v) noexcept;
int32_t Mul100(int32_t v) noexcept;
int32_t RealToFixed100(double r) noexcept;       // Round(r x 100)
int32_t Div100(int32_t v) noexcept;              // toward zero
int32_t MulDiv100(int32_t a, int32_t b) noexcept;  // a x b div 100, the product in 64 bits
// (a div b) x 100, the quotient truncated before the scaling; 0 when b is 0.
int32_t Ratio100(int32_t a, int32_t b) noexcept;

float PointDistance(CanvasPoint p1, CanvasPoint p2) noexcept;
// The direction from p1 to p2 in radians, 0 <= angle < 2 pi, from +x toward
// +y (clockwise on the screen).  A difference of 0 counts as 0.001, so two
// equal points give pi / 4.
float PointAngle(CanvasPoint p1, CanvasPoint p2) noexcept;
// The point at the angle and radius from the centre, rounded.
void PolarPoint(CanvasPoint centre, double angle, double radius, int16_t& x, int16_t& y) noexcept;

// Round to the nearest integer, halves to even, held in 16 bits (values
// beyond are held at the nearest end).
int16_t RoundToInt16(double v) noexcept;

}  // namespace gfxui
