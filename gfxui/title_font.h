// The screen services' own bitmap font, in which windows draw their titles
// (a BitFont file, "SYS_8X16.BIT", always taken as 8 x 16).
#pragma once
#include <cstdint>
#include <string_view>

#include "gfxui/bit_font.h"

namespace gfxui {

BitFont& TitleFont() noexcept;
// An empty font, as the program starts with it.
void ResetTitleFont() noexcept;

// Reads DataDir + name + ".BIT".  A file that cannot be read sounds a tone
// and leaves the old glyphs; the name is taken in any case, the advance is
// 8 and the height 16.
void LoadBitFont(std::string_view name);
// One glyph with its top-left at (x - 1, y - 1), rows 0 to height, set bits
// in `colour`; codes below 32 and 255 draw nothing.
void DrawGlyph(int16_t code, int16_t x, int16_t y, int16_t colour);
// A text glyph by glyph; character 8 erases the cell before the position in
// the back colour and steps back.
void DrawBitText(std::string_view text, int16_t x, int16_t y, int16_t colour, int16_t backColour);

}  // namespace gfxui
