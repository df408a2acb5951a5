// Small helpers of the graphical toolkit and the photo program.
#pragma once
#include <cstdint>
#include <string_view>

namespace gfxui {

void ExchangeInts(int16_t& a, int16_t& b) noexcept;
// Whether the point lies in the rectangle, bounds included; the corners may
// come in any order.
bool PointInRect(int16_t px, int16_t py, int16_t x1, int16_t y1, int16_t x2, int16_t y2) noexcept;
// Erases every file that matches a wildcard path ("\KIVOZQ\JPEG\*.GIF");
// errors are ignored.
void DeleteMatching(std::string_view pattern);
// A tone of the PC speaker: the soft failures of the toolkit.
void Tone(int hz, int ms);

}  // namespace gfxui
