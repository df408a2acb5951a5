/*
 * Holds one font for the whole program and draws text with it pixel by pixel. LoadBitFont fills
 * the font, and DrawBitText then moves along by its advance and leaves each printed character to
 * DrawGlyph.
 */
#include "gfxui/title_font.h"

#include <string>

#include "gfxui/draw_wrappers.h"
#include "gfxui/gfx_helpers.h"
#include "gfxui/ui_layer.h"
#include "platform/gx/draw.h"

namespace gfxui {

namespace {

BitFont g_titleFont;

}  // namespace

BitFont& TitleFont() noexcept { return g_titleFont; }

void ResetTitleFont() noexcept { g_titleFont = BitFont{}; }

void LoadBitFont(std::string_view name) {
  if (ReadBitFontFile(UiLayer().DataDir + std::string(name) + ".BIT", g_titleFont.glyphs) != 0) Tone(300, 20);
  g_titleFont.name = std::string(name.substr(0, 12));
  g_titleFont.advance = 8;
  g_titleFont.height = 16;
}

void DrawGlyph(int16_t code, int16_t x, int16_t y, int16_t colour) {
  // The file holds codes 32..254 only: 255 would read past its end.
  if (code < kBitFontFirstCode || code > kBitFontLastCode) return;
  GfxSetDrawMode(0);
  for (int r = 0; r <= g_titleFont.height && r < kBitFontGlyphBytes; ++r) {
    // Bit 0 is the leftmost pixel: a row of 0x03 sets x - 1 and x.
    const uint8_t bits = GlyphRow(g_titleFont.glyphs, code, r);
    for (int c = 0; c < 8; ++c) {
      if ((bits >> c) & 1)
        platform::GxPutPixel(static_cast<int16_t>(x - 1 + c), static_cast<int16_t>(y - 1 + r), colour);
    }
  }
}

void DrawBitText(std::string_view text, int16_t x, int16_t y, int16_t colour, int16_t backColour) {
  if (UiLayer().NoDisplay == 1) return;
  for (char ch : text) {
    if (ch == 8) {
      GfxSetFill(1, backColour);
      // With x = 100 and an advance of 8 the bar covers 91 to 100, and the position goes back to
      // 92.
      GfxBar(static_cast<int16_t>(x - g_titleFont.advance - 1), y, x, static_cast<int16_t>(y + g_titleFont.height - 1));
      x = static_cast<int16_t>(x - g_titleFont.advance);
    } else {
      // Without the cast, codes above 127 could turn negative where char is signed, and DrawGlyph
      // would drop them.
      DrawGlyph(static_cast<uint8_t>(ch), x, y, colour);
      x = static_cast<int16_t>(x + g_titleFont.advance);
    }
  }
}

}  // namespace gfxui
