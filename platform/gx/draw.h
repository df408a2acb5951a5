// The graphics kit's drawing operations.  Coordinates are relative to the
// viewport's origin; every pixel goes through the clip region and the write
// mode, onto the screen or the off-screen image drawing is directed to.
#pragma once
#include <cstdint>

namespace platform {

// The current position, and a line from it in the current colour and line
// style; the position moves to the line's end.
int16_t GxMoveTo(int16_t x, int16_t y) noexcept;
int16_t GxLineTo(int16_t x, int16_t y) noexcept;
int16_t GxPutPixel(int16_t x, int16_t y, int16_t colour) noexcept;
// The colour of a pixel of the surface drawn on, -1 outside it.
int16_t GxGetPixel(int16_t x, int16_t y) noexcept;

constexpr int16_t kGxOutline = 1;
constexpr int16_t kGxFilled = 2;

// A rectangle (corners in any order): its outline in the current colour and
// line style, or filled with the fill style.  Every pixel is drawn once,
// so an XOR box drawn twice leaves no trace.
int16_t GxBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t kind) noexcept;
// A closed polygon of `count` points (x, y pairs): its outline, or filled
// with the fill style, edges included, every pixel once.
int16_t GxPolygon(const int16_t* points, int16_t count, int16_t kind);
// Fills with the fill style the region around (x, y) that reaches, through
// neighbours left, right, up and down, as far as pixels of the bounding
// colour or the clip.
int16_t GxFloodFill(int16_t x, int16_t y, int16_t border);

}  // namespace platform
