/*
 * Draws strings character by character, either in the platform's ROM font or pixel by pixel from a
 * loaded bitmap font. LoadFont fills the Font state whose advance, height and glyphs the drawing
 * then reads. For coloured text, OutColourCodedText cuts the string at its braces, hands each
 * piece to OutText and lets ColourCodeColour change the colour in between.
 */
#include "gfxui/canvas_text.h"

#include <string>

#include "gfxui/draw_wrappers.h"
#include "gfxui/ui_layer.h"
#include "platform/gx/draw.h"
#include "platform/gx/kit.h"
#include "platform/gx/text.h"
#include "textui/strings.h"

namespace gfxui {
namespace {

constexpr size_t kStringMax = 255;

int16_t I16(int v) { return static_cast<int16_t>(v); }

// A solid box in the back colour; nothing when the font has no height or
// width, where the corners would come the wrong way round.
void FillCell(int x1, int y1, int x2, int y2, int16_t backColour) {
  if (x2 < x1 || y2 < y1) return;
  GfxSetFill(1, backColour);
  GfxBar(I16(x1), I16(y1), I16(x2), I16(y2));
}

}  // namespace

void Canvas::LoadFont(std::string_view name) {
  const std::string upper = textui::UpperCase(name);
  if (upper == Font.name) return;
  // A failed read returns before the name changes, so asking for the same font again retries the
  // file.
  if (ReadBitFontFile(UiLayer().DataDir + std::string(name) + ".BIT", Font.glyphs) != 0) return;
  Font.name = upper.substr(0, kCanvasFontNameMax);
  // A name the table does not know keeps the metrics of the font before.
  if (const BitFontMetrics* m = FindBitFontMetrics(Font.name)) {
    FontKind = m->kind;
    Font.advance = m->advance;
    Font.height = m->height;
  }
}

void Canvas::OutText(std::string_view text, int16_t x, int16_t y, int16_t colour, int16_t backColour) {
  const int advance = Font.advance, height = Font.height;
  HideMouseNear(x, y, I16(x + static_cast<int>(text.size()) * advance), I16(y + height));
  ApplyViewport();
  int cx = x;
  for (char ch : text) {
    const auto code = static_cast<uint8_t>(ch);
    if (code == 8) {
      // The viewport again: a ROM-font character before has reset it.
      ApplyViewport();
      // Backspace clears the cell to the left and steps back into it: with advance 8 and cx 40,
      // columns 31 to 40 are filled and cx becomes 32.
      FillCell(cx - advance - 1, y, cx, y + height - 1, backColour);
      cx -= advance;
    } else if (UseRomFont == 1 || (height == 16 && advance == 8)) {
      const bool opaque = UseRomFont == 1;
      platform::GxSetRomFont(platform::kGxRomFont8x16, opaque ? 0 : 1);
      platform::GxMoveTo(I16(cx), y);
      platform::GxSetColour(colour);
      platform::GxSetFillBackColour(backColour);
      ApplyViewport();
      if (opaque && code == ' ') {
        FillCell(cx, y, cx + advance - 1, y + height - 1, backColour);
      } else {
        platform::GxOutText(std::string_view(&ch, 1));
      }
      ResetViewport();
      cx += advance;
    } else {
      // A code without a glyph draws nothing but still takes up one advance.
      CanvasDrawGlyph(*this, code, I16(cx), y, colour);
      cx += advance;
    }
  }
  ResetViewport();
  ShowMouse();
}

void CanvasDrawGlyph(const Canvas& canvas, int16_t code, int16_t x, int16_t y, int16_t colour) {
  if (code < kBitFontFirstCode || code > kBitFontLastCode) return;
  GfxSetDrawMode(0);
  // The second bound keeps the row inside the glyph's bytes when the font is tall.
  for (int r = 0; r <= canvas.Font.height && r < kBitFontGlyphBytes; ++r) {
    const uint8_t bits = GlyphRow(canvas.Font.glyphs, code, r);
    for (int c = 0; c < 8; ++c) {
      // Bit 0 is the leftmost column: a row of 0x05 sets the pixels at x and x + 2.
      if ((bits >> c) & 1) platform::GxPutPixel(I16(x + c), I16(y + r), colour);
    }
  }
}

std::string StripBraceCodes(std::string_view text) {
  std::string s(text);
  for (size_t a = s.find('{'); a != std::string::npos; a = s.find('{', a)) {
    const size_t b = s.find('}', a);
    // The search resumes at the same index, because the erase moves the following text there:
    // "a{1}{2}b" becomes "a{2}b", then "ab".
    s.erase(a, b == std::string::npos ? 1 : b - a + 1);
  }
  // Cut last, so removed codes do not count toward the limit.
  if (s.size() > kStringMax) s.resize(kStringMax);
  return s;
}

bool ColourCodeColour(std::string_view code, int16_t saved, int16_t& colour) {
  code = code.substr(0, kColourCodeMax);
  if (code.empty() || !(code[0] == '*' || (code[0] >= '0' && code[0] <= '9'))) return false;
  if (code == "*") {
    colour = saved;
    return true;
  }
  const int16_t n = textui::TextToInt(code);
  // A result of 0 is accepted only from exactly "0"; other codes that convert to 0 give 15.
  colour = n == 0 && code != "0" ? 15 : n;
  return true;
}

void OutColourCodedText(Canvas& canvas, std::string_view text, int16_t x, int16_t y, int16_t colour,
                        int16_t backColour) {
  if (text.empty()) return;
  // Kept because the code callback overwrites `colour`, and "{*}" needs the starting value.
  const int16_t saved = colour;
  int cx = x;
  SplitColourCodes(
      text,
      [&](std::string_view segment) {
        if (!segment.empty()) canvas.OutText(segment, I16(cx), y, colour, backColour);
        // With x 10 and advance 8, "ab{4}cd" draws "ab" at 10 and "cd" at 26 in colour 4.
        cx += canvas.Font.advance * static_cast<int>(segment.size());
      },
      [&](std::string_view code) { ColourCodeColour(code, saved, colour); });
}

}  // namespace gfxui
