// The PC's code page 437, in which every text of the DOS programs and their
// data files is held.  The terminal shows it as Unicode; input and shipped
// sources in UTF-8 come back to it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The glyph a PC screen shows for a character byte, control bytes included
// (1 is a smiling face, 7 a bullet, 7Fh a house).
char32_t Cp437ToUnicode(uint8_t ch) noexcept;

// The byte that shows the code point, or -1 when code page 437 has none.
// Code points below 80h other than the controls map to themselves.
int UnicodeToCp437(char32_t cp) noexcept;

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

std::string Cp437ToUtf8(std::string_view text);

// Each code point without a CP437 byte becomes `replacement`; a malformed
// sequence counts as one such code point per byte.
std::string Utf8ToCp437(std::string_view text, char replacement = '?');

}  // namespace platform
