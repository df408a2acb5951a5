#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

constexpr uint64_t kWait = KeyDecoder::kEscWaitMicros;

std::vector<BiosKey> Keys(const std::vector<TerminalEvent>& events) {
  std::vector<BiosKey> keys;
  for (const TerminalEvent& e : events) {
    EXPECT_EQ(e.kind, TerminalEvent::Key);
    keys.push_back(e.key);
  }
  return keys;
}

std::string Show(const std::vector<BiosKey>& keys) {
  std::string s;
  for (BiosKey k : keys) s += "(" + std::to_string(k.ascii) + "," + std::to_string(k.scan) + ")";
  return s;
}

struct KeyCase {
  const char* bytes;
  std::vector<BiosKey> keys;
};

// Byte sequences of xterm, rxvt and the Linux console, and the BIOS keys
// the programs expect for them.
const KeyCase kKeyCases[] = {
    // Cursor keys, both CSI and SS3 (application mode) forms.
    {"\x1b[A", {{0, 72}}}, {"\x1b[B", {{0, 80}}}, {"\x1b[D", {{0, 75}}}, {"\x1b[C", {{0, 77}}},
    {"\x1bOA", {{0, 72}}}, {"\x1bOB", {{0, 80}}}, {"\x1bOD", {{0, 75}}}, {"\x1bOC", {{0, 77}}},
    {"\x1b[H", {{0, 71}}}, {"\x1b[F", {{0, 79}}}, {"\x1bOH", {{0, 71}}}, {"\x1bOF", {{0, 79}}},
    {"\x1b[1~", {{0, 71}}}, {"\x1b[7~", {{0, 71}}}, {"\x1b[4~", {{0, 79}}}, {"\x1b[8~", {{0, 79}}},
    {"\x1b[2~", {{0, 82}}}, {"\x1b[3~", {{0, 83}}}, {"\x1b[5~", {{0, 73}}}, {"\x1b[6~", {{0, 81}}},
    // Shift leaves cursor keys alone; Ctrl and Alt have their own codes.
    {"\x1b[1;2A", {{0, 72}}},
    {"\x1b[1;5D", {{0, 115}}}, {"\x1b[1;5C", {{0, 116}}}, {"\x1b[1;5H", {{0, 119}}},
    {"\x1b[1;5F", {{0, 117}}}, {"\x1b[5;5~", {{0, 132}}}, {"\x1b[6;5~", {{0, 118}}},
    {"\x1b[1;3A", {{0, 152}}}, {"\x1b[1;3B", {{0, 160}}},
    {"\x1bOd", {{0, 115}}}, {"\x1bOc", {{0, 116}}},        // rxvt Ctrl-arrows
    {"\x1b[5^", {{0, 132}}}, {"\x1b[6^", {{0, 118}}},      // rxvt Ctrl-PgUp/PgDn
    {"\x1b\x1b[A", {{0, 152}}},                            // ESC before a sequence: Alt
    // Function keys.
    {"\x1bOP", {{0, 59}}}, {"\x1bOQ", {{0, 60}}}, {"\x1bOR", {{0, 61}}}, {"\x1bOS", {{0, 62}}},
    {"\x1b[11~", {{0, 59}}}, {"\x1b[12~", {{0, 60}}}, {"\x1b[15~", {{0, 63}}},
    {"\x1b[17~", {{0, 64}}}, {"\x1b[21~", {{0, 68}}},
    {"\x1b[23~", {{0, 133}}}, {"\x1b[24~", {{0, 134}}},
    {"\x1b[[A", {{0, 59}}}, {"\x1b[[E", {{0, 63}}},        // Linux console F1, F5
    {"\x1b[1;2P", {{0, 84}}}, {"\x1b[15;2~", {{0, 88}}}, {"\x1b[21;2~", {{0, 93}}},
    {"\x1b[1;5P", {{0, 94}}}, {"\x1b[21;5~", {{0, 103}}},
    {"\x1b[1;3P", {{0, 104}}}, {"\x1b[21;3~", {{0, 113}}},
    {"\x1b[25~", {{0, 86}}}, {"\x1b[34~", {{0, 93}}},       // rxvt Shift-F3, Shift-F10
    {"\x1bO2P", {{0, 84}}},                                 // old xterm Shift-F1
    // Editing keys.
    {"\t", {{9, 15}}}, {"\x1b[Z", {{0, 15}}}, {"\r", {{13, 28}}}, {"\x1bOM", {{13, 28}}},
    {"\x7f", {{8, 14}}}, {"\x08", {{8, 14}}},
    // Ctrl with letters: the character 1..26 and the letter's scan code.
    {"\x01", {{1, 30}}}, {"\x03", {{3, 46}}}, {"\x11", {{17, 16}}}, {"\x13", {{19, 31}}},
    {"\x1a", {{26, 44}}},
    // Alt with letters and digits.
    {"\x1bq", {{0, 16}}}, {"\x1bp", {{0, 25}}}, {"\x1b" "a", {{0, 30}}}, {"\x1bl", {{0, 38}}},
    {"\x1bz", {{0, 44}}}, {"\x1bm", {{0, 50}}}, {"\x1bX", {{0, 45}}},
    {"\x1b" "1", {{0, 120}}}, {"\x1b" "9", {{0, 128}}}, {"\x1b" "0", {{0, 129}}},
    {"\x1b\x7f", {{0, 14}}},
    // Printable characters with their scan codes.
    {"a", {{'a', 30}}}, {"A", {{'A', 30}}}, {"1", {{'1', 2}}}, {"!", {{'!', 2}}},
    {" ", {{' ', 57}}}, {"~", {{'~', 41}}}, {"/", {{'/', 53}}},
    // UTF-8 becomes CP437; what CP437 cannot show, or shows only as a
    // control byte's glyph, is dropped rather than typed as something else.
    {"\xc3\xa9", {{0x82, 0}}}, {"\xe2\x95\x94", {{0xC9, 0}}}, {"\xe2\x82\xac", {}},
    {"\xe2\x98\xba", {}}, {"\xff" "a", {{'a', 30}}},
    // Several keys in one read.
    {"ab\x1b[Ac", {{'a', 30}, {'b', 48}, {0, 72}, {'c', 46}}},
    // Sequences we do not know vanish whole.
    {"\x1b[99~x", {{'x', 45}}}, {"\x1b[?1;2cx", {{'x', 45}}}, {"\x1b[200~", {}},
    {"\x1b[E", {}}, {"\x1b[<64;3;4M", {}},
};

TEST(KeyDecoder, DecodesTheTable) {
  for (const KeyCase& c : kKeyCases) {
    KeyDecoder d;
    d.Feed(c.bytes, 1000);
    std::vector<BiosKey> keys = Keys(d.Take(1000));
    EXPECT_EQ(Show(keys), Show(c.keys)) << "bytes: " << testing::PrintToString(std::string(c.bytes));
    EXPECT_FALSE(d.Pending()) << testing::PrintToString(std::string(c.bytes));
  }
}

// A terminal's bytes may come in any number of reads, each well within the
// Esc delay of the one before.
TEST(KeyDecoder, DecodesTheTableFedByteByByte) {
  for (const KeyCase& c : kKeyCases) {
    KeyDecoder d;
    std::vector<BiosKey> keys;
    uint64_t t = 1000;
    for (const char* p = c.bytes; *p != 0; ++p, t += 1000) {
      d.Feed(std::string_view(p, 1), t);
      for (BiosKey k : Keys(d.Take(t + 500))) keys.push_back(k);
    }
    EXPECT_EQ(Show(keys), Show(c.keys)) << "bytes: " << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, LoneEscIsTheEscKeyOnlyAfterTheDelay) {
  KeyDecoder d;
  d.Feed("\x1b", 1000);
  EXPECT_TRUE(d.Take(1000).empty());
  EXPECT_TRUE(d.Take(1000 + kWait - 1).empty());
  EXPECT_TRUE(d.Pending());
  EXPECT_EQ(Show(Keys(d.Take(1000 + kWait))), Show({{27, 1}}));
  EXPECT_FALSE(d.Pending());
  // A key after the Esc has gone is a plain key.
  d.Feed("x", 1000 + 2 * kWait);
  EXPECT_EQ(Show(Keys(d.Take(1000 + 2 * kWait))), Show({{'x', 45}}));
}

TEST(KeyDecoder, EscFollowedWithinTheDelayIsAlt) {
  KeyDecoder d;
  d.Feed("\x1b", 1000);
  EXPECT_TRUE(d.Take(1000 + kWait / 2).empty());
  d.Feed("x", 1000 + kWait / 2);
  EXPECT_EQ(Show(Keys(d.Take(1000 + kWait / 2))), Show({{0, 45}}));
}

TEST(KeyDecoder, WhatIsLeftWhenTheDelayRunsOut) {
  struct Case {
    const char* bytes;
    std::vector<BiosKey> keys;
  } cases[] = {
      {"\x1b\x1b", {{27, 1}, {27, 1}}},  // Esc pressed twice
      {"\x1b[", {{0, 26}}},              // Alt-[
      {"\x1bO", {{0, 24}}},              // Alt-O
      {"\x1b[1;", {}},                   // a sequence broken off
      {"\x1b[<0;12", {}},
      {"\xc3", {}},                      // half a UTF-8 character
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    d.Feed(c.bytes, 1000);
    EXPECT_TRUE(d.Take(1000).empty()) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(Show(Keys(d.Take(1000 + kWait))), Show(c.keys)) << testing::PrintToString(std::string(c.bytes));
    EXPECT_FALSE(d.Pending());
    // Nothing of it lingers to spoil the next key.
    d.Feed("a", 5 * kWait);
    EXPECT_EQ(Show(Keys(d.Take(5 * kWait))), Show({{'a', 30}}));
  }
}

TEST(KeyDecoder, SequenceSplitAcrossReadsWaitsForItsEnd) {
  KeyDecoder d;
  d.Feed("\x1b[1;", 1000);
  EXPECT_TRUE(d.Take(1000 + 10000).empty());
  d.Feed("5C", 1000 + 20000);
  EXPECT_EQ(Show(Keys(d.Take(1000 + 20000))), Show({{0, 116}}));
  // UTF-8 split in the middle of a character.
  d.Feed("\xc3", 100000);
  EXPECT_TRUE(d.Take(100000).empty());
  d.Feed("\xa9", 101000);
  EXPECT_EQ(Show(Keys(d.Take(101000))), Show({{0x82, 0}}));
}

std::string X10(int code, int col1, int row1) {
  return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(32 + col1) +
         static_cast<char>(32 + row1);
}

std::string ShowEvents(const std::vector<TerminalEvent>& events) {
  std::string s;
  for (const TerminalEvent& e : events) {
    if (e.kind == TerminalEvent::Key)
      s += "key(" + std::to_string(e.key.ascii) + "," + std::to_string(e.key.scan) + ")";
    else
      s += "mouse(" + std::to_string(e.col) + "," + std::to_string(e.row) + "," + std::to_string(e.buttons) + ")";
  }
  return s;
}

TEST(KeyDecoder, MouseReports) {
  struct Case {
    std::string bytes;
    const char* events;  // mouse(0-based col, row, buttons held after it)
  } cases[] = {
      // A click whose press and release come in one read: both are seen.
      {"\x1b[<0;11;6M\x1b[<0;11;6m", "mouse(10,5,1)mouse(10,5,0)"},
      {X10(0, 11, 6) + X10(3, 11, 6), "mouse(10,5,1)mouse(10,5,0)"},
      {"\x1b[<2;1;1M\x1b[<2;1;1m", "mouse(0,0,2)mouse(0,0,0)"},
      {X10(2, 80, 50), "mouse(79,49,2)"},
      // Both buttons, released one at a time.
      {"\x1b[<0;5;5M\x1b[<2;5;5M\x1b[<0;5;5m\x1b[<2;5;5m",
       "mouse(4,4,1)mouse(4,4,3)mouse(4,4,2)mouse(4,4,0)"},
      // Dragging with the left button, moving with none.
      {"\x1b[<0;5;5M\x1b[<32;6;5M\x1b[<0;6;5m", "mouse(4,4,1)mouse(5,4,1)mouse(5,4,0)"},
      {"\x1b[<35;20;3M", "mouse(19,2,0)"},
      {X10(35, 20, 3), "mouse(19,2,0)"},
      // The wheel and the middle button are not the programs' business.
      {"\x1b[<64;5;5M\x1b[<65;5;5M\x1b[<1;5;5M\x1b[<1;5;5m", ""},
      {X10(64, 5, 5) + X10(1, 5, 5), ""},
      // Keys around a report stay keys.
      {"a\x1b[<0;2;3Mb", "key(97,30)mouse(1,2,1)key(98,48)"},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    d.Feed(c.bytes, 1000);
    EXPECT_EQ(ShowEvents(d.Take(1000)), c.events) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, MouseReportSplitAcrossReads) {
  KeyDecoder d;
  const std::string report = X10(0, 11, 6);
  d.Feed(report.substr(0, 4), 1000);
  EXPECT_TRUE(d.Take(1000).empty());
  d.Feed(report.substr(4), 2000);
  EXPECT_EQ(ShowEvents(d.Take(2000)), "mouse(10,5,1)");
}

}  // namespace
}  // namespace platform
