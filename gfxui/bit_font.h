// The BitFont: the toolkit's small bitmap fonts, kept in ".BIT" files.  A
// file is one record of 4460 bytes and nothing else: 223 glyphs for the
// codes 32..254, 20 bytes each, a byte a pixel row (top row first), bit 0
// the leftmost of 8 columns.  Width and height are not in the file; they
// follow from the font's name.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gfxui {

constexpr int kBitFontBytes = 4460;
constexpr int kBitFontGlyphBytes = 20;
constexpr int kBitFontFirstCode = 32;
constexpr int kBitFontLastCode = 254;

using BitFontGlyphs = std::array<uint8_t, kBitFontBytes>;

struct BitFont {
  std::string name;  // the title font keeps at most 12 characters, the Canvas's font 8
  BitFontGlyphs glyphs{};
  int16_t advance = 0;
  int16_t height = 0;
};

// The fonts whose metrics the name gives.
struct BitFontMetrics {
  std::string_view name;
  int16_t kind, advance, height;
};
constexpr std::array<BitFontMetrics, 3> kKnownBitFonts = {{
    {"SYS_8X16", 0, 8, 16},
    {"SYS_7X16", 1, 7, 16},
    {"TINY_6X6", 2, 6, 6},
}};
// The metrics of an upper-case name, or nullptr for a name not in the table.
const BitFontMetrics* FindBitFontMetrics(std::string_view upperName) noexcept;

// Reads the record of a BitFont file (a DOS path) into `glyphs`; 0 or the
// DOS error (100 for a file shorter than a record).  On an error `glyphs`
// is left exactly as it was.  A longer file gives its first record.
int ReadBitFontFile(std::string_view dosPath, BitFontGlyphs& glyphs);

// Row `row` of the glyph for `code`; 0 for codes and rows the file has no
// byte for (below 32, 255, rows 20 and beyond), so a drawer can never read
// outside the record.
uint8_t GlyphRow(const BitFontGlyphs& glyphs, int code, int row) noexcept;

}  // namespace gfxui
