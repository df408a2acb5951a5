// make_rom_font: writes platform/gx_rom_font.cpp, the graphics kit's ROM
// fonts of 8 x 8, 8 x 14 and 8 x 16 pixels in code page 437 order, from
// three Linux console fonts (PSF 1 or 2, uncompressed, with a Unicode
// table).  Each character is looked up by its Unicode code point, then by a
// look-alike; one that a font lacks is taken from the nearest other size,
// stretched or squeezed row by row; the report on stderr says which.  The
// box-drawing, shade and block characters are drawn from their geometry.
//
//   make_rom_font 8x8.psf 8x14.psf 8x16.psf "source note" > gx_rom_font.cpp
//
// tools/make_rom_font.sh fetches the fonts from Debian and runs it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/console/cp437.h"

namespace {

struct Font {
  std::string name;
  int height = 0;
  std::vector<std::vector<uint8_t>> glyphs;   // one byte a row, bit 7 leftmost
  std::map<char32_t, size_t> byCode;
};

uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

bool Load(const std::string& path, Font& f) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  f.name = path.substr(path.find_last_of('/') + 1);
  size_t glyphCount = 0, charSize = 0, offset = 0;
  bool psf2 = false, table = false;
  if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0x36 && static_cast<uint8_t>(b[1]) == 0x04) {
    const auto mode = static_cast<uint8_t>(b[2]);
    charSize = static_cast<uint8_t>(b[3]);
    glyphCount = (mode & 1) ? 512 : 256;
    table = (mode & 6) != 0;
    offset = 4;
    f.height = static_cast<int>(charSize);
  } else if (b.size() >= 32 && Le32(b, 0) == 0x864ab572u) {
    psf2 = true;
    offset = Le32(b, 8);
    table = (Le32(b, 12) & 1) != 0;
    glyphCount = Le32(b, 16);
    charSize = Le32(b, 20);
    f.height = static_cast<int>(Le32(b, 24));
    if (Le32(b, 28) != 8) {
      std::fprintf(stderr, "%s: not 8 pixels wide\n", path.c_str());
      return false;
    }
  } else {
    std::fprintf(stderr, "%s: not a PSF font (uncompress it first)\n", path.c_str());
    return false;
  }
  if (b.size() < offset + glyphCount * charSize || !table) {
    std::fprintf(stderr, "%s: short, or no Unicode table\n", path.c_str());
    return false;
  }
  for (size_t g = 0; g < glyphCount; ++g) {
    const size_t at = offset + g * charSize;
    f.glyphs.emplace_back(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + static_cast<size_t>(f.height)));
  }
  size_t p = offset + glyphCount * charSize;
  for (size_t g = 0; g < glyphCount && p < b.size(); ++g) {
    bool inSequence = false;
    if (!psf2) {
      for (; p + 1 < b.size(); p += 2) {
        const unsigned u = static_cast<uint8_t>(b[p]) | static_cast<uint8_t>(b[p + 1]) << 8;
        if (u == 0xFFFF) { p += 2; break; }
        if (u == 0xFFFE) inSequence = true;
        if (!inSequence) f.byCode.emplace(u, g);
      }
    } else {
      while (p < b.size()) {
        const auto c = static_cast<uint8_t>(b[p]);
        if (c == 0xFF) { ++p; break; }
        if (c == 0xFE) { inSequence = true; ++p; continue; }
        const platform::Utf8Char u = platform::DecodeUtf8(std::string_view(b).substr(p));
        p += static_cast<size_t>(u.length > 0 ? u.length : 1);
        if (!inSequence && u.valid) f.byCode.emplace(u.cp, g);
      }
    }
  }
  return true;
}

// Look-alikes for code page 437 pictures a console font may hold under
// another code point.
const std::map<char32_t, std::vector<char32_t>> kAlike = {
    {0x25BA, {0x25B6, 0x25B8}},   // black right-pointing pointer
    {0x25C4, {0x25C0, 0x25C2}},   // black left-pointing pointer
    {0x2302, {0x2206}},           // house
    {0x03B2, {0x00DF}},           // CP437 E1h: beta, shown as sharp s
    {0x00DF, {0x03B2}},
    {0x03BC, {0x00B5}},
    {0x00B5, {0x03BC}},
    {0x2126, {0x03A9}},
    {0x03A9, {0x2126}},
    {0x2208, {0x03B5}},
    {0x03B5, {0x2208}},
};

// A font's glyph for the code point; an empty one (some fonts leave a
// character they list blank) counts as none.
const std::vector<uint8_t>* Glyph(const Font& f, char32_t cp) {
  auto it = f.byCode.find(cp);
  if (it == f.byCode.end()) return nullptr;
  const std::vector<uint8_t>& g = f.glyphs[it->second];
  for (uint8_t row : g) {
    if (row != 0) return &g;
  }
  return nullptr;
}

const std::vector<uint8_t>* Find(const Font& f, char32_t cp) {
  if (const std::vector<uint8_t>* g = Glyph(f, cp)) return g;
  auto alike = kAlike.find(cp);
  if (alike != kAlike.end()) {
    for (char32_t a : alike->second) {
      if (const std::vector<uint8_t>* g = Glyph(f, a)) return g;
    }
  }
  return nullptr;
}

std::vector<uint8_t> Resize(const std::vector<uint8_t>& g, int to) {
  std::vector<uint8_t> out(static_cast<size_t>(to));
  const int from = static_cast<int>(g.size());
  // Each row takes the source row under its middle.
  for (int r = 0; r < to; ++r) out[static_cast<size_t>(r)] = g[static_cast<size_t>((2 * r + 1) * from / (2 * to))];
  return out;
}

// The box-drawing characters B3h..DAh by their arms (up, down, left,
// right: 0 none, 1 single, 2 double).  The console fonts draw double lines
// as single ones, so these are drawn from their geometry instead, in the
// VGA's manner: single verticals two pixels wide in columns 3 and 4,
// doubles in columns 1-2 and 4-5; horizontals one row high.
struct Arms {
  int code, up, down, left, right;
};
constexpr Arms kBoxes[] = {
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0}, {0xB7, 0, 2, 1, 0},
    {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0},
    {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1},
    {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
    {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2}, {0xCB, 0, 2, 2, 2},
    {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2}, {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1},
    {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1}, {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2},
    {0xD6, 0, 2, 0, 1}, {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
};

std::vector<uint8_t> Box(const Arms& a, int h) {
  // Rows of the horizontals: the single one, and the pair of a double.
  const int single = h == 8 ? 3 : h / 2 - 1;
  const int d1 = h == 8 ? 2 : single - 2, d2 = h == 8 ? 4 : single;
  const int v = std::max(a.up, a.down), hz = std::max(a.left, a.right);
  // The junction: where the vertical and the horizontal structures meet.
  const int jl = v == 2 ? 1 : v == 1 ? 3 : 0, jr = v == 2 ? 5 : v == 1 ? 4 : 7;
  const int jt = hz == 2 ? d1 : hz == 1 ? single : 0, jb = hz == 2 ? d2 : hz == 1 ? single : h - 1;
  std::vector<std::vector<bool>> px(static_cast<size_t>(h), std::vector<bool>(8, false));
  auto fill = [&](int x1, int x2, int y1, int y2, bool on) {
    for (int y = std::max(y1, 0); y <= std::min(y2, h - 1); ++y)
      for (int x = std::max(x1, 0); x <= std::min(x2, 7); ++x) px[static_cast<size_t>(y)][static_cast<size_t>(x)] = on;
  };
  // Each arm as a solid band from its edge through the junction ...
  auto vband = [&](int type, int y1, int y2) { fill(type == 2 ? 1 : 3, type == 2 ? 5 : 4, y1, y2, true); };
  auto hband = [&](int type, int x1, int x2) {
    if (type == 2) fill(x1, x2, d1, d2, true);
    else fill(x1, x2, single, single, true);
  };
  if (a.up) vband(a.up, 0, jb);
  if (a.down) vband(a.down, jt, h - 1);
  if (a.left) hband(a.left, 0, jr);
  if (a.right) hband(a.right, jl, 7);
  // ... then the gap of each double arm cleared up to the lines it meets.
  const int gapCol = 3, gapRow = d1 + 1;
  if (a.up == 2) fill(gapCol, gapCol, 0, hz == 2 ? d2 - 1 : hz == 1 ? single - 1 : h - 1, false);
  if (a.down == 2) fill(gapCol, gapCol, hz == 2 ? d1 + 1 : hz == 1 ? single + 1 : 0, h - 1, false);
  if (a.left == 2) fill(0, v == 2 ? 3 : v == 1 ? 2 : 7, gapRow, gapRow, false);
  if (a.right == 2) fill(v == 2 ? 3 : v == 1 ? 5 : 0, 7, gapRow, gapRow, false);
  std::vector<uint8_t> g(static_cast<size_t>(h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 8; ++x)
      if (px[static_cast<size_t>(y)][static_cast<size_t>(x)]) g[static_cast<size_t>(y)] |= static_cast<uint8_t>(0x80 >> x);
  return g;
}

// The shades and blocks B0h..B2h and DBh..DFh, also drawn rather than
// taken, so that the halves meet exactly at every height.
bool Block(int code, int h, std::vector<uint8_t>& g) {
  g.assign(static_cast<size_t>(h), 0);
  for (int r = 0; r < h; ++r) {
    uint8_t& row = g[static_cast<size_t>(r)];
    switch (code) {
      case 0xB0: row = r % 2 ? 0x88 : 0x22; break;
      case 0xB1: row = r % 2 ? 0xAA : 0x55; break;
      case 0xB2: row = r % 2 ? 0x77 : 0xDD; break;
      case 0xDB: row = 0xFF; break;
      case 0xDC: row = r >= h / 2 ? 0xFF : 0x00; break;
      case 0xDD: row = 0xF0; break;
      case 0xDE: row = 0x0F; break;
      case 0xDF: row = r < h / 2 ? 0xFF : 0x00; break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_rom_font 8x8.psf 8x14.psf 8x16.psf \"source note\"\n");
    return 2;
  }
  Font fonts[3];
  const int heights[3] = {8, 14, 16};
  for (int i = 0; i < 3; ++i) {
    if (!Load(argv[i + 1], fonts[i])) return 1;
    if (fonts[i].height != heights[i]) {
      std::fprintf(stderr, "%s: %d rows, expected %d\n", argv[i + 1], fonts[i].height, heights[i]);
      return 1;
    }
  }
  std::vector<uint8_t> table[3];
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 256; ++c) {
      const char32_t cp = platform::Cp437ToUnicode(static_cast<uint8_t>(c));
      std::vector<uint8_t> g(static_cast<size_t>(heights[i]), 0);
      const Arms* box = nullptr;
      for (const Arms& a : kBoxes) {
        if (a.code == c) box = &a;
      }
      if (box != nullptr) {
        g = Box(*box, heights[i]);
      } else if (Block(c, heights[i], g)) {
      } else if (c != 0 && c != 32 && c != 255) {
        if (const std::vector<uint8_t>* own = Find(fonts[i], cp)) {
          g = *own;
        } else {
          // The nearest other size that has it.
          const int order[3][2] = {{1, 2}, {2, 0}, {1, 0}};
          bool found = false;
          for (int o : order[i]) {
            if (const std::vector<uint8_t>* other = Find(fonts[o], cp)) {
              g = Resize(*other, heights[i]);
              std::fprintf(stderr, "8x%d: %02X (U+%04X) from the 8x%d font\n", heights[i], c, static_cast<unsigned>(cp), heights[o]);
              found = true;
              break;
            }
          }
          if (!found) std::fprintf(stderr, "8x%d: %02X (U+%04X) left blank\n", heights[i], c, static_cast<unsigned>(cp));
        }
      }
      table[i].insert(table[i].end(), g.begin(), g.end());
    }
  }
  std::printf("// Generated by tools/make_rom_font from the Linux console fonts\n// %s, %s and %s.\n",
              fonts[0].name.c_str(), fonts[1].name.c_str(), fonts[2].name.c_str());
  for (std::string note = argv[4]; !note.empty();) {
    const size_t eol = note.find('\n');
    std::printf("//%s%s\n", note.substr(0, eol).empty() ? "" : " ", note.substr(0, eol).c_str());
    note = eol == std::string::npos ? std::string() : note.substr(eol + 1);
  }
  std::printf("// Do not edit: run tools/make_rom_font.sh again.\n");
  std::printf("#include \"platform/gx_rom_font.h\"\n\nnamespace platform {\n");
  const char* names[3] = {"kRomFont8x8", "kRomFont8x14", "kRomFont8x16"};
  for (int i = 0; i < 3; ++i) {
    std::printf("\nconst uint8_t %s[256 * %d] = {\n", names[i], heights[i]);
    for (int c = 0; c < 256; ++c) {
      std::printf("    ");
      for (int r = 0; r < heights[i]; ++r) std::printf("0x%02X,%s", table[i][static_cast<size_t>(c * heights[i] + r)], r + 1 < heights[i] ? " " : "");
      std::printf("  // %02X\n", c);
    }
    std::printf("};\n");
  }
  std::printf("\n}  // namespace platform\n");
  return 0;
}
