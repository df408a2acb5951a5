#include "gfxui/title_font.h"

#include <string>

#include "gfxui/draw_wrappers.h"
#include "gfxui/gfx_helpers.h"
#include "gfxui/ui_layer.h"
#include "platform/gx/draw.h"

namespace gfxui {

BitFont TitleFont;

void LoadBitFont(std::string_view name) {
  if (ReadBitFontFile(DataDir + std::string(name) + ".BIT", TitleFont.glyphs) != 0) Tone(300, 20);
  TitleFont.name = std::string(name.substr(0, 12));
  TitleFont.advance = 8;
  TitleFont.height = 16;
}

void DrawGlyph(int16_t code, int16_t x, int16_t y, int16_t colour) {
  // The file holds codes 32..254 only: 255 would read past its end.
  if (code < kBitFontFirstCode || code > kBitFontLastCode) return;
  GfxSetDrawMode(0);
  for (int r = 0; r <= TitleFont.height && r < kBitFontGlyphBytes; ++r) {
    const uint8_t bits = GlyphRow(TitleFont.glyphs, code, r);
    for (int c = 0; c < 8; ++c) {
      if ((bits >> c) & 1)
        platform::GxPutPixel(static_cast<int16_t>(x - 1 + c), static_cast<int16_t>(y - 1 + r), colour);
    }
  }
}

void DrawBitText(std::string_view text, int16_t x, int16_t y, int16_t colour, int16_t backColour) {
  if (NoDisplay == 1) return;
  for (char ch : text) {
    if (ch == 8) {
      GfxSetFill(1, backColour);
      GfxBar(static_cast<int16_t>(x - TitleFont.advance - 1), y, x, static_cast<int16_t>(y + TitleFont.height - 1));
      x = static_cast<int16_t>(x - TitleFont.advance);
    } else {
      DrawGlyph(static_cast<uint8_t>(ch), x, y, colour);
      x = static_cast<int16_t>(x + TitleFont.advance);
    }
  }
}

}  // namespace gfxui
