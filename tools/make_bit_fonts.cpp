// make_bit_fonts: writes the toolkit's three BitFont files in code page 437
// order, each one record of 4460 bytes (223 glyphs for codes 32..254, 20
// bytes each, a byte a row, bit 0 the leftmost pixel):
//   SYS_8X16.BIT  8 x 16: the graphics kit's own 8 x 16 ROM font
//                 (platform/gx_rom_font.cpp, from the VGA console font), so
//                 window titles match the text drawn in the ROM font;
//   SYS_7X16.BIT  7 x 16: the 7 x 14 "fixed" console font, one blank row
//                 above and below;
//   TINY_6X6.BIT  6 x 6 (7 rows drawn): the X11 "misc-fixed" 5 x 7 font.
// A character a font lacks, and the box-drawing, shade and block characters
// (whose lines must meet across cells of the new width), come from the ROM
// fonts, cut or squeezed to the cell; the report on stderr lists them.
//
//   make_bit_fonts Uni2-Fixed14.psf 5x7.pcf OUTDIR
//
// tools/make_bit_fonts.sh fetches the fonts from Debian and runs it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/console/cp437.h"
#include "platform/gx/rom_font.h"

namespace {

constexpr int kGlyphBytes = 20, kFirst = 32, kLast = 254;

// A glyph as rows of pixels, bit 7 of each byte the leftmost (the console
// fonts' order); at most 8 columns.
using Rows = std::vector<uint8_t>;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint8_t U8(const std::string& b, size_t at) { return at < b.size() ? static_cast<uint8_t>(b[at]) : 0; }

uint32_t Get(const std::string& b, size_t at, int bytes, bool msb) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    const uint32_t byte = U8(b, at + static_cast<size_t>(i));
    v |= msb ? byte << (8 * (bytes - 1 - i)) : byte << (8 * i);
  }
  return v;
}

// ---------------------------------------------------------------- PSF

struct PsfFont {
  int height = 0;
  std::vector<Rows> glyphs;
  std::map<char32_t, size_t> byCode;
};

// PSF 1 with its Unicode table (the Uni2 console fonts are of this kind).
bool LoadPsf(const std::string& path, PsfFont& f) {
  const std::string b = ReadAll(path);
  if (b.size() < 4 || U8(b, 0) != 0x36 || U8(b, 1) != 0x04 || (U8(b, 2) & 6) == 0) {
    std::fprintf(stderr, "%s: not a PSF 1 font with a Unicode table (uncompress it first)\n", path.c_str());
    return false;
  }
  const size_t count = (U8(b, 2) & 1) ? 512 : 256;
  f.height = U8(b, 3);
  size_t p = 4 + count * static_cast<size_t>(f.height);
  if (b.size() < p) {
    std::fprintf(stderr, "%s: short\n", path.c_str());
    return false;
  }
  for (size_t g = 0; g < count; ++g) {
    const size_t at = 4 + g * static_cast<size_t>(f.height);
    f.glyphs.emplace_back(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + f.height);
  }
  for (size_t g = 0; g < count && p + 1 < b.size(); ++g) {
    bool sequence = false;
    for (; p + 1 < b.size(); p += 2) {
      const unsigned u = U8(b, p) | U8(b, p + 1) << 8;
      if (u == 0xFFFF) {
        p += 2;
        break;
      }
      if (u == 0xFFFE) sequence = true;
      if (!sequence) f.byCode.emplace(u, g);
    }
  }
  return true;
}

// ---------------------------------------------------------------- PCF

struct PcfGlyph {
  int lsb = 0, rsb = 0, ascent = 0, descent = 0;
  std::vector<std::vector<bool>> px;  // rows of ascent + descent, columns rsb - lsb
};

struct PcfFont {
  int ascent = 0, descent = 0;
  std::vector<PcfGlyph> glyphs;
  std::map<char32_t, size_t> byCode;
};

// The X11 compiled font format: the metrics, bitmaps, encodings and
// accelerator tables are all that is needed here.
bool LoadPcf(const std::string& path, PcfFont& f) {
  const std::string b = ReadAll(path);
  if (b.size() < 8 || b.compare(0, 4, "\1fcp") != 0) {
    std::fprintf(stderr, "%s: not a PCF font (uncompress it first)\n", path.c_str());
    return false;
  }
  struct Table {
    uint32_t type, format, size, offset;
  };
  std::map<uint32_t, Table> tables;
  const uint32_t n = Get(b, 4, 4, false);
  for (uint32_t i = 0; i < n; ++i) {
    const size_t at = 8 + 16 * static_cast<size_t>(i);
    Table t{Get(b, at, 4, false), Get(b, at + 4, 4, false), Get(b, at + 8, 4, false), Get(b, at + 12, 4, false)};
    tables[t.type] = t;
  }
  constexpr uint32_t kAccel = 2, kMetrics = 4, kBitmaps = 8, kEncodings = 32, kBdfAccel = 256;
  if (!tables.count(kMetrics) || !tables.count(kBitmaps) || !tables.count(kEncodings) ||
      (!tables.count(kAccel) && !tables.count(kBdfAccel))) {
    std::fprintf(stderr, "%s: tables missing\n", path.c_str());
    return false;
  }
  auto msbOf = [](uint32_t format) { return (format & 4) != 0; };
  {
    const Table& t = tables.count(kBdfAccel) ? tables[kBdfAccel] : tables[kAccel];
    const uint32_t format = Get(b, t.offset, 4, false);
    f.ascent = static_cast<int32_t>(Get(b, t.offset + 12, 4, msbOf(format)));
    f.descent = static_cast<int32_t>(Get(b, t.offset + 16, 4, msbOf(format)));
  }
  {
    const Table& t = tables[kMetrics];
    const uint32_t format = Get(b, t.offset, 4, false);
    const bool msb = msbOf(format);
    if ((format & 0xFFFFFF00u) == 0x100) {
      const uint32_t count = Get(b, t.offset + 4, 2, msb);
      for (uint32_t i = 0; i < count; ++i) {
        const size_t at = t.offset + 6 + 5 * static_cast<size_t>(i);
        PcfGlyph g;
        g.lsb = U8(b, at) - 0x80, g.rsb = U8(b, at + 1) - 0x80, g.ascent = U8(b, at + 3) - 0x80, g.descent = U8(b, at + 4) - 0x80;
        f.glyphs.push_back(g);
      }
    } else {
      const uint32_t count = Get(b, t.offset + 4, 4, msb);
      for (uint32_t i = 0; i < count; ++i) {
        const size_t at = t.offset + 8 + 12 * static_cast<size_t>(i);
        auto s16 = [&](size_t k) { return static_cast<int16_t>(Get(b, at + 2 * k, 2, msb)); };
        PcfGlyph g;
        g.lsb = s16(0), g.rsb = s16(1), g.ascent = s16(3), g.descent = s16(4);
        f.glyphs.push_back(g);
      }
    }
  }
  {
    const Table& t = tables[kBitmaps];
    const uint32_t format = Get(b, t.offset, 4, false);
    const bool msbBytes = msbOf(format), msbBits = (format & 8) != 0;
    const size_t pad = size_t{1} << (format & 3), unit = size_t{1} << ((format >> 4) & 3);
    const uint32_t count = Get(b, t.offset + 4, 4, msbBytes);
    if (count != f.glyphs.size()) {
      std::fprintf(stderr, "%s: %u bitmaps for %zu metrics\n", path.c_str(), count, f.glyphs.size());
      return false;
    }
    const size_t data = t.offset + 8 + 4 * static_cast<size_t>(count) + 16;
    for (uint32_t i = 0; i < count; ++i) {
      PcfGlyph& g = f.glyphs[i];
      const size_t at = data + Get(b, t.offset + 8 + 4 * static_cast<size_t>(i), 4, msbBytes);
      const int w = g.rsb - g.lsb, h = g.ascent + g.descent;
      const size_t stride = (static_cast<size_t>(std::max(w, 0) + 7) / 8 + pad - 1) / pad * pad;
      for (int r = 0; r < h; ++r) {
        std::vector<bool> row(static_cast<size_t>(std::max(w, 0)));
        for (int c = 0; c < w; ++c) {
          size_t byte = static_cast<size_t>(c / 8);
          // Bytes in a scan unit come in the byte order when it is not the
          // bit order.
          if (msbBytes != msbBits && unit > 1) byte = byte / unit * unit + (unit - 1 - byte % unit);
          const uint8_t v = U8(b, at + static_cast<size_t>(r) * stride + byte);
          row[static_cast<size_t>(c)] = msbBits ? (v >> (7 - c % 8)) & 1 : (v >> (c % 8)) & 1;
        }
        g.px.push_back(row);
      }
    }
  }
  {
    const Table& t = tables[kEncodings];
    const uint32_t format = Get(b, t.offset, 4, false);
    const bool msb = msbOf(format);
    const int firstCol = static_cast<int16_t>(Get(b, t.offset + 4, 2, msb));
    const int lastCol = static_cast<int16_t>(Get(b, t.offset + 6, 2, msb));
    const int firstRow = static_cast<int16_t>(Get(b, t.offset + 8, 2, msb));
    const int lastRow = static_cast<int16_t>(Get(b, t.offset + 10, 2, msb));
    size_t at = t.offset + 14;
    for (int row = firstRow; row <= lastRow; ++row) {
      for (int col = firstCol; col <= lastCol; ++col, at += 2) {
        const uint32_t index = Get(b, at, 2, msb);
        if (index != 0xFFFF && index < f.glyphs.size()) f.byCode.emplace(static_cast<char32_t>(row * 256 + col), index);
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------- cells

// A cell of w x h pixels.
struct Cell {
  int w, h;
  std::vector<std::vector<bool>> px;
  Cell(int width, int height) : w(width), h(height), px(static_cast<size_t>(height), std::vector<bool>(static_cast<size_t>(width))) {}
  void Set(int x, int y) {
    if (x >= 0 && x < w && y >= 0 && y < h) px[static_cast<size_t>(y)][static_cast<size_t>(x)] = true;
  }
  bool Empty() const {
    for (const auto& row : px)
      for (bool p : row)
        if (p) return false;
    return true;
  }
};

// A ROM font glyph (bit 7 leftmost) squeezed or cut into the cell: every
// source pixel lands on the cell pixel under it, so no line is lost.
Cell FromRom(const uint8_t* glyph, int rows, int w, int h, bool squeezeColumns) {
  Cell c(w, h);
  for (int r = 0; r < rows; ++r)
    for (int x = 0; x < 8; ++x)
      if (glyph[r] & (0x80 >> x)) c.Set(squeezeColumns ? x * w / 8 : x, r * h / rows);
  return c;
}

bool BoxOrBlock(int code) { return code >= 0xB0 && code <= 0xDF; }

// The look-alikes code page 437 may be shown by.
const std::map<char32_t, std::vector<char32_t>> kAlike = {
    {0x03B2, {0x00DF}}, {0x00DF, {0x03B2}}, {0x03BC, {0x00B5}}, {0x00B5, {0x03BC}}, {0x2126, {0x03A9}},
    {0x03A9, {0x2126}}, {0x2208, {0x03B5}}, {0x03B5, {0x2208}}, {0x2302, {0x2206}},
};

template <class Font>
const size_t* Lookup(const Font& f, char32_t cp) {
  auto it = f.byCode.find(cp);
  if (it != f.byCode.end()) return &it->second;
  auto alike = kAlike.find(cp);
  if (alike == kAlike.end()) return nullptr;
  for (char32_t a : alike->second) {
    it = f.byCode.find(a);
    if (it != f.byCode.end()) return &it->second;
  }
  return nullptr;
}

std::vector<uint8_t> Record(const std::vector<Cell>& cells) {
  std::vector<uint8_t> out;
  for (const Cell& c : cells) {
    std::array<uint8_t, kGlyphBytes> g{};
    for (int r = 0; r < c.h && r < kGlyphBytes; ++r)
      for (int x = 0; x < c.w && x < 8; ++x)
        if (c.px[static_cast<size_t>(r)][static_cast<size_t>(x)]) g[static_cast<size_t>(r)] |= static_cast<uint8_t>(1 << x);
    out.insert(out.end(), g.begin(), g.end());
  }
  return out;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out || bytes.size() != 4460) {
    std::fprintf(stderr, "%s: could not be written\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_bit_fonts Uni2-Fixed14.psf 5x7.pcf OUTDIR\n");
    return 2;
  }
  PsfFont fixed;
  PcfFont tiny;
  if (!LoadPsf(argv[1], fixed) || !LoadPcf(argv[2], tiny)) return 1;
  if (fixed.height != 14 || tiny.ascent + tiny.descent != 7) {
    std::fprintf(stderr, "expected a 14-row and a 7-row font, got %d and %d rows\n", fixed.height, tiny.ascent + tiny.descent);
    return 1;
  }
  const std::string dir = argv[3];
  std::vector<Cell> sys8, sys7, tiny6;
  for (int code = kFirst; code <= kLast; ++code) {
    const uint8_t* rom16 = platform::kRomFont8x16 + code * 16;
    const uint8_t* rom8 = platform::kRomFont8x8 + code * 8;
    const char32_t cp = platform::Cp437ToUnicode(static_cast<uint8_t>(code));
    sys8.push_back(FromRom(rom16, 16, 8, 16, false));

    Cell c7(7, 16);
    const size_t* g7 = BoxOrBlock(code) ? nullptr : Lookup(fixed, cp);
    if (g7 != nullptr) {
      const Rows& rows = fixed.glyphs[*g7];
      for (int r = 0; r < 14; ++r)
        for (int x = 0; x < 7; ++x)
          if (rows[static_cast<size_t>(r)] & (0x80 >> x)) c7.Set(x, r + 1);
    }
    if (g7 == nullptr || (c7.Empty() && code != 32)) {
      c7 = FromRom(rom16, 16, 7, 16, false);
      if (!BoxOrBlock(code)) std::fprintf(stderr, "7x16: %02X (U+%04X) from the 8x16 ROM font\n", code, static_cast<unsigned>(cp));
    }
    sys7.push_back(c7);

    Cell c6(6, 7);
    const size_t* g6 = BoxOrBlock(code) ? nullptr : Lookup(tiny, cp);
    if (g6 != nullptr) {
      const PcfGlyph& g = tiny.glyphs[*g6];
      for (size_t r = 0; r < g.px.size(); ++r)
        for (size_t x = 0; x < g.px[r].size(); ++x)
          if (g.px[r][x]) c6.Set(g.lsb + static_cast<int>(x), tiny.ascent - g.ascent + static_cast<int>(r));
    }
    if (g6 == nullptr || (c6.Empty() && code != 32)) {
      c6 = FromRom(rom8, 8, 6, 7, true);
      if (!BoxOrBlock(code)) std::fprintf(stderr, "6x6: %02X (U+%04X) from the 8x8 ROM font\n", code, static_cast<unsigned>(cp));
    }
    tiny6.push_back(c6);
  }
  if (!Write(dir + "/SYS_8X16.BIT", Record(sys8)) || !Write(dir + "/SYS_7X16.BIT", Record(sys7)) ||
      !Write(dir + "/TINY_6X6.BIT", Record(tiny6)))
    return 1;
  return 0;
}
