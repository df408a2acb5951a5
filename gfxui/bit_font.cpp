#include "gfxui/bit_font.h"

#include "platform/dos/file.h"

namespace gfxui {

const BitFontMetrics* FindBitFontMetrics(std::string_view upperName) noexcept {
  for (const BitFontMetrics& m : kKnownBitFonts) {
    if (m.name == upperName) return &m;
  }
  return nullptr;
}

int ReadBitFontFile(std::string_view dosPath, BitFontGlyphs& glyphs) {
  // Read into a scratch record first: a font that fails to load must leave
  // the one in use whole.
  BitFontGlyphs scratch{};
  platform::RecordFile file(kBitFontBytes);
  int error = file.Open(dosPath, platform::DosFile::Mode::Read);
  if (error != 0) return error;
  error = file.Read(scratch.data());
  const int closed = file.Close();
  if (error == 0) error = closed;
  if (error == 0) glyphs = scratch;
  return error;
}

uint8_t GlyphRow(const BitFontGlyphs& glyphs, int code, int row) noexcept {
  if (code < kBitFontFirstCode || code > kBitFontLastCode || row < 0 || row >= kBitFontGlyphBytes) return 0;
  return glyphs[static_cast<size_t>((code - kBitFontFirstCode) * kBitFontGlyphBytes + row)];
}

}  // namespace gfxui
