/*
 * Pure arithmetic with no shared state: functions compute in double or in 64 bits and narrow only
 * at the end. Real results are held at the nearest 16- or 32-bit end, while integer results that
 * can grow past 32 bits wrap through Wrap32. RoundToInt16 is the common last step of the point
 * functions, so they agree on how halves fall.
 */
#include "gfxui/canvas_geometry.h"

#include <cmath>
#include <cstdlib>

namespace gfxui {
namespace {

int32_t Wrap32(int64_t v) noexcept { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

int16_t RoundToInt16(double v) noexcept {
  // NaN must go first, as it fails both range tests below. The ends are tested before the cast
  // because converting a double outside the target's range is undefined. In the default rounding
  // mode 2.5 gives 2 and 3.5 gives 4.
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(v);
  if (r >= 32767.0) return 32767;
  if (r <= -32768.0) return -32768;
  return static_cast<int16_t>(r);
}

CanvasPoint QuadMapPoint(CanvasPoint p1, CanvasPoint p2, CanvasPoint p3, CanvasPoint p4, int16_t u, int16_t v,
                         int16_t du, int16_t dv) noexcept {
  if (u == 0 && v == 0) return p1;
  const double su = du == 0 ? 1 : du, sv = dv == 0 ? 1 : dv;
  // The product before the division, so that whole halves stay exact.
  auto along = [](double from, double to, double t, double size) { return from + (to - from) * t / size; };
  // Finds the point at u on the top edge (a) and on the bottom edge (b), then goes from a to b by
  // v. Rounding a and b first is part of the result: an edge from 0 to 5 with u = 1 of 2 gives
  // 2.5, which enters the second step as 2.
  const double ax = RoundToInt16(along(p1.x, p2.x, u, su)), ay = RoundToInt16(along(p1.y, p2.y, u, su));
  const double bx = RoundToInt16(along(p4.x, p3.x, u, su)), by = RoundToInt16(along(p4.y, p3.y, u, su));
  return {RoundToInt16(along(ax, bx, v, sv)), RoundToInt16(along(ay, by, v, sv))};
}

void Scale100Var(int32_t& v) noexcept { v = Mul100(v); }
int32_t Mul100(int32_t v) noexcept { return Wrap32(static_cast<int64_t>(v) * 100); }

int32_t RealToFixed100(double r) noexcept {
  const double x = std::nearbyint(r * 100.0);
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(x);
}

int32_t Div100(int32_t v) noexcept { return v / 100; }
int32_t MulDiv100(int32_t a, int32_t b) noexcept { return Wrap32(static_cast<int64_t>(a) * b / 100); }

int32_t Ratio100(int32_t a, int32_t b) noexcept {
  if (b == 0) return 0;
  // The division is done on whole numbers first, so 7 and 2 give 300, not 350.
  return Wrap32(static_cast<int64_t>(a) / b * 100);
}

float PointDistance(CanvasPoint p1, CanvasPoint p2) noexcept {
  const double dx = std::abs(p1.x - p2.x), dy = std::abs(p1.y - p2.y);
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float PointAngle(CanvasPoint p1, CanvasPoint p2) noexcept {
  constexpr double kHalfPi = 1.570796, kPi = 3.1415927, kThreeHalfPi = 4.712388;
  double dx = p2.x - p1.x, dy = p2.y - p1.y;
  // Keeps the divisors below away from zero. The price is a tiny tilt: from (0, 0) to (5, 0) the
  // angle is about 0.0002, not 0.
  if (dx == 0) dx = 0.001;
  if (dy == 0) dy = 0.001;
  double a;
  if (dx >= 0 && dy >= 0) {
    a = dx >= dy ? std::atan(dy / dx) : kHalfPi - std::atan(dx / dy);
  } else if (dx < 0 && dy >= 0) {
    a = kHalfPi + std::atan(-dx / dy);
  } else if (dx < 0) {
    a = dx >= dy ? kPi + std::atan(-dy / -dx) : kThreeHalfPi - std::atan(-dx / -dy);
  } else {
    a = kThreeHalfPi + std::atan(dx / -dy);
  }
  return static_cast<float>(a);
}

void PolarPoint(CanvasPoint centre, double angle, double radius, int16_t& x, int16_t& y) noexcept {
  x = RoundToInt16(centre.x + std::cos(angle) * radius);
  y = RoundToInt16(centre.y + std::sin(angle) * radius);
}

}  // namespace gfxui
