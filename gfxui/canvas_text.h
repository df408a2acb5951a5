// Text on the graphics screen: the Canvas's BitFont and OutText (declared
// with the Canvas), one glyph of its font, and the colour codes of the UI
// texts: "{n}" switches the drawing colour to n, "{*}" returns to the
// colour the drawing began with, a code that starts with a digit or "*" but
// is not a number gives colour 15, and any other code is removed without
// effect.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "gfxui/canvas.h"

namespace gfxui {

// One glyph of the Canvas's font with its top-left at (x, y) in the kit's
// viewport: rows 0 to the font's height, set bits in `colour`, clear bits
// untouched.  Codes below 32 and 255 (which the file has no glyph for) draw
// nothing.
void CanvasDrawGlyph(const Canvas& canvas, int16_t code, int16_t x, int16_t y, int16_t colour);

// The text without its runs from a "{" to the next "}" after it; a "{"
// with no "}" after it goes alone.  So the result is what DrawText shows.
// At most 255 characters.
std::string StripBraceCodes(std::string_view text);

constexpr size_t kColourSegmentMax = 120;
constexpr size_t kColourCodeMax = 12;

// A text with colour codes taken apart, in order: the plain text before
// each "{" (its first 120 characters, perhaps none) to `segment`, then,
// when a "}" follows, the code between them (its first 12 characters) to
// `code`; a "{" with no "}" after it is dropped and the rest stays text.
// What follows the last "{" goes to `segment` whole unless it is empty.
template <class Segment, class Code>
void SplitColourCodes(std::string_view text, Segment&& segment, Code&& code) {
  for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{')) {
    segment(text.substr(0, std::min(open, kColourSegmentMax)));
    text.remove_prefix(open + 1);
    const size_t close = text.find('}');
    if (close == std::string_view::npos) continue;
    code(text.substr(0, std::min(close, kColourCodeMax)));
    text.remove_prefix(close + 1);
  }
  if (!text.empty()) segment(text);
}

// The colour a code (the text between the braces, at most 12 characters)
// selects, given the colour at the start of the drawing: true with
// `colour` set, or false for a code that changes nothing (empty, or not
// starting with a digit or "*").  "0" selects 0.
bool ColourCodeColour(std::string_view code, int16_t saved, int16_t& colour);

// A text with colour codes drawn with OutText, segment by segment, starting
// in `colour` on `backColour`: each segment before a "{" (at most 120
// characters of it) at the current x, which then moves on by the font's
// advance for each character drawn, so codes take no width.  The colour
// never outlasts the call.  An empty text draws nothing.
void OutColourCodedText(Canvas& canvas, std::string_view text, int16_t x, int16_t y, int16_t colour,
                        int16_t backColour);

}  // namespace gfxui
