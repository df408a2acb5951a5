// Text in the graphics kit's ROM fonts (code page 437): drawn at the
// current position, which moves on by 8 pixels a character.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

constexpr int16_t kGxRomFont8x8 = 1;
constexpr int16_t kGxRomFont8x14 = 2;
constexpr int16_t kGxRomFont8x16 = 6;

// A font and whether glyphs are drawn opaque (0: the cell's clear pixels in
// the fill back colour) or transparent (1: only the set pixels).
int16_t GxSetRomFont(int16_t font, int16_t transparent) noexcept;
// The height of the ROM font in use.
int GxRomFontHeight() noexcept;
// The text's set pixels in the current colour, through the clip and the
// write mode, with its top-left at the current position.
int16_t GxOutText(std::string_view text) noexcept;

}  // namespace platform
