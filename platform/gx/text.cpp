/*
 * Draws strings from fixed bitmap tables, one pixel at a time, using the font, position and
 * colours held in the kit's shared draw state.
 */
#include "platform/gx/text.h"

#include "platform/gx/kit.h"
#include "platform/gx/rom_font.h"

namespace platform {
namespace {

const uint8_t* Table(int16_t font, int& height) noexcept {
  switch (font) {
    case kGxRomFont8x8: height = 8; return kRomFont8x8;
    case kGxRomFont8x14: height = 14; return kRomFont8x14;
    default: height = 16; return kRomFont8x16;
  }
}

}  // namespace

// An unknown font is refused before anything is stored, so the earlier font and transparency stay
// in force.
int16_t GxSetRomFont(int16_t font, int16_t transparent) noexcept {
  if (font != kGxRomFont8x8 && font != kGxRomFont8x14 && font != kGxRomFont8x16) return kGxErrParam;
  gx_internal::DrawState& st = gx_internal::State();
  st.romFont = font;
  st.romTransparent = transparent != 0;
  return kGxOk;
}

int GxRomFontHeight() noexcept {
  int h = 0;
  Table(gx_internal::State().romFont, h);
  return h;
}

int16_t GxOutText(std::string_view text) noexcept {
  gx_internal::DrawState& st = gx_internal::State();
  const gx_internal::Surface s = gx_internal::DrawSurface();
  if (!s.Valid()) return kGxErrNotGraphics;
  const gx_internal::Clip c = gx_internal::DrawClip(s);
  int height = 0;
  const uint8_t* table = Table(st.romFont, height);
  for (char ch : text) {
    // The cast keeps codes from 128 up from indexing before the table where char is signed; code
    // 65 at height 16 starts at byte 1040.
    const uint8_t* glyph = table + static_cast<uint8_t>(ch) * height;
    const int x0 = st.curX + st.vx1, y0 = st.curY + st.vy1;
    for (int r = 0; r < height; ++r) {
      for (int b = 0; b < 8; ++b) {
        if ((glyph[r] & (0x80 >> b)) != 0) {
          gx_internal::Plot(s, c, x0 + b, y0 + r, st.colour, st.writeMode);
        } else if (!st.romTransparent) {
          // Background pixels go through the write mode too.
          gx_internal::Plot(s, c, x0 + b, y0 + r, st.fillBack, st.writeMode);
        }
      }
    }
    // Only the column advances: nothing wraps, and control codes draw as glyphs.
    st.curX += 8;
  }
  if (s.screen) gx_internal::ScreenChanged();
  return kGxOk;
}

}  // namespace platform
