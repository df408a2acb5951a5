#include "platform/console/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

TEST(Cp437, EveryByteHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    const char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " shares its glyph";
    EXPECT_EQ(UnicodeToCp437(cp), b) << "byte " << b;
    // A glyph never is a control character of its own.
    EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << "byte " << b;
  }
  // Byte 0 shows blank; a typed space is byte 20h.
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
}

TEST(Cp437, KnownGlyphs) {
  const std::pair<uint8_t, char32_t> known[] = {
      {0x01, 0x263A}, {0x07, 0x2022}, {0x0A, 0x25D9}, {0x1B, 0x2190}, {0x1F, 0x25BC},
      {0x7F, 0x2302}, {0x80, 0x00C7}, {0x82, 0x00E9}, {0x9E, 0x20A7}, {0xB0, 0x2591},
      {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xE6, 0x00B5},
      {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (auto [b, cp] : known) EXPECT_EQ(Cp437ToUnicode(b), cp) << "byte " << int(b);
}

TEST(Cp437, TextRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp437ToUtf8(all);
  EXPECT_EQ(Utf8ToCp437(utf8), all);
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB caf\x82"), "╔═╗ café");
}

TEST(Cp437, Utf8WithoutACp437Byte) {
  const std::pair<std::string, std::string> cases[] = {
      {"line\ttab\r\n", "line\ttab\r\n"},   // ASCII controls stay as they are
      {"caf\xc3\xa9", "caf\x82"},
      {"\xe2\x82\xac", "?"},                // the euro sign: none in CP437
      {"\xce\xb2\xce\xbc", "\xE1\xE6"},     // Greek beta and mu: the PC's glyphs
      {"a\xc3", "a?"},                       // cut off inside a character
      {"\xc0\xaf", "??"},                    // overlong form of '/'
      {"\xed\xa0\x80", "???"},               // a surrogate
      {"\xf4\x90\x80\x80", "????"},          // beyond U+10FFFF
      {"\x80x", "?x"},                       // stray continuation byte
      {"\xf0\x9f\x98\x80", "?"},             // an emoji is one character
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Utf8ToCp437(in), out) << testing::PrintToString(in);
  EXPECT_EQ(Utf8ToCp437("\xe2\x82\xac", '#'), "#");
}

TEST(Cp437, DecodeUtf8TellsIncompleteFromMalformed) {
  EXPECT_EQ(DecodeUtf8("").length, 0);
  EXPECT_EQ(DecodeUtf8("\xe2\x95").length, 0);  // needs one more byte
  Utf8Char bad = DecodeUtf8("\xe2x");
  EXPECT_EQ(bad.length, 1);
  EXPECT_FALSE(bad.valid);
  Utf8Char box = DecodeUtf8("\xe2\x95\x94rest");
  EXPECT_TRUE(box.valid);
  EXPECT_EQ(box.length, 3);
  EXPECT_EQ(box.cp, 0x2554u);
}

TEST(Cp437, AppendUtf8ReplacesWhatIsNoCharacter) {
  std::string s;
  AppendUtf8(s, 0xD800);
  AppendUtf8(s, 0x110000);
  EXPECT_EQ(s, "\xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace
}  // namespace platform
