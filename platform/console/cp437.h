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
// Code points below 80h map to themselves (a tab or a line end in UTF-8
// text stays one); the glyphs of the control bytes map to those bytes.
int UnicodeToCp437(char32_t cp) noexcept;

// One UTF-8 sequence from the start of `text`: `length` bytes make the code
// point `cp`.  A malformed byte (stray continuation, overlong form,
// surrogate, beyond U+10FFFF) is length 1 with valid false; a text that
// ends inside a sequence is length 0 (more bytes are needed).
struct Utf8Char {
  char32_t cp = 0;
  int length = 0;
  bool valid = false;
};
Utf8Char DecodeUtf8(std::string_view text) noexcept;

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

std::string Cp437ToUtf8(std::string_view text);

// Each code point without a CP437 byte becomes `replacement`; a malformed
// sequence counts as one such code point per byte.
std::string Utf8ToCp437(std::string_view text, char replacement = '?');

}  // namespace platform
