#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/bios_keys.h"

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
    {"\x1b[A", {{0, kScanUp}}}, {"\x1b[B", {{0, kScanDown}}},
    {"\x1b[D", {{0, kScanLeft}}}, {"\x1b[C", {{0, kScanRight}}},
    {"\x1bOA", {{0, kScanUp}}}, {"\x1bOB", {{0, kScanDown}}},
    {"\x1bOD", {{0, kScanLeft}}}, {"\x1bOC", {{0, kScanRight}}},
    {"\x1b[H", {{0, kScanHome}}}, {"\x1b[F", {{0, kScanEnd}}},
    {"\x1bOH", {{0, kScanHome}}}, {"\x1bOF", {{0, kScanEnd}}},
    {"\x1b[1~", {{0, kScanHome}}}, {"\x1b[7~", {{0, kScanHome}}},
    {"\x1b[4~", {{0, kScanEnd}}}, {"\x1b[8~", {{0, kScanEnd}}},
    {"\x1b[2~", {{0, kScanIns}}}, {"\x1b[3~", {{0, kScanDel}}},
    {"\x1b[5~", {{0, kScanPgUp}}}, {"\x1b[6~", {{0, kScanPgDn}}},
    // Shift leaves cursor keys alone; Ctrl and Alt have their own codes.
    {"\x1b[1;2A", {{0, kScanUp}}},
    {"\x1b[1;5D", {{0, kScanCtrlLeft}}}, {"\x1b[1;5C", {{0, kScanCtrlRight}}},
    {"\x1b[1;5H", {{0, kScanCtrlHome}}}, {"\x1b[1;5F", {{0, kScanCtrlEnd}}},
    {"\x1b[5;5~", {{0, kScanCtrlPgUp}}}, {"\x1b[6;5~", {{0, kScanCtrlPgDn}}},
    {"\x1b[1;3A", {{0, kScanAltUp}}}, {"\x1b[1;3B", {{0, kScanAltDown}}},
    {"\x1bOd", {{0, kScanCtrlLeft}}}, {"\x1bOc", {{0, kScanCtrlRight}}},  // rxvt Ctrl-arrows
    {"\x1b[5^", {{0, kScanCtrlPgUp}}}, {"\x1b[6^", {{0, kScanCtrlPgDn}}},  // rxvt Ctrl-PgUp/PgDn
    {"\x1b\x1b[A", {{0, kScanAltUp}}},                                     // ESC before a sequence: Alt
    // Function keys.
    {"\x1bOP", {{0, ScanF(1)}}}, {"\x1bOQ", {{0, ScanF(2)}}}, {"\x1bOR", {{0, ScanF(3)}}}, {"\x1bOS", {{0, ScanF(4)}}},
    {"\x1b[11~", {{0, ScanF(1)}}}, {"\x1b[12~", {{0, ScanF(2)}}}, {"\x1b[15~", {{0, ScanF(5)}}},
    {"\x1b[17~", {{0, ScanF(6)}}}, {"\x1b[21~", {{0, ScanF(10)}}},
    {"\x1b[23~", {{0, ScanF(11)}}}, {"\x1b[24~", {{0, ScanF(12)}}},
    {"\x1b[[A", {{0, ScanF(1)}}}, {"\x1b[[E", {{0, ScanF(5)}}},  // Linux console F1, F5
    {"\x1b[1;2P", {{0, ScanShiftF(1)}}}, {"\x1b[15;2~", {{0, ScanShiftF(5)}}}, {"\x1b[21;2~", {{0, ScanShiftF(10)}}},
    {"\x1b[1;5P", {{0, ScanCtrlF(1)}}}, {"\x1b[21;5~", {{0, ScanCtrlF(10)}}},
    {"\x1b[1;3P", {{0, ScanAltF(1)}}}, {"\x1b[21;3~", {{0, ScanAltF(10)}}},
    {"\x1b[25~", {{0, ScanShiftF(3)}}}, {"\x1b[34~", {{0, ScanShiftF(10)}}},  // rxvt Shift-F3, Shift-F10
    {"\x1bO2P", {{0, ScanShiftF(1)}}},                                        // old xterm Shift-F1
    // Editing keys.
    {"\t", {{kKeyTab, kScanTab}}}, {"\x1b[Z", {{0, kScanShiftTab}}},
    {"\r", {{kKeyEnter, kScanEnter}}}, {"\x1bOM", {{kKeyEnter, kScanEnter}}},
    {"\x7f", {{kKeyBackspace, kScanBackspace}}}, {"\x08", {{kKeyBackspace, kScanBackspace}}},
    // Ctrl with letters: the character 1..26 and the letter's scan code.
    {"\x01", {{CtrlChar('a'), ScanOf('a')}}}, {"\x03", {{CtrlChar('c'), ScanOf('c')}}},
    {"\x11", {{CtrlChar('q'), ScanOf('q')}}}, {"\x13", {{CtrlChar('s'), ScanOf('s')}}},
    {"\x1a", {{CtrlChar('z'), ScanOf('z')}}},
    // Alt with letters and digits.
    {"\x1bq", {{0, AltScan('q')}}}, {"\x1bp", {{0, AltScan('p')}}}, {"\x1b" "a", {{0, AltScan('a')}}},
    {"\x1bl", {{0, AltScan('l')}}}, {"\x1bz", {{0, AltScan('z')}}}, {"\x1bm", {{0, AltScan('m')}}},
    {"\x1bX", {{0, AltScan('x')}}},
    {"\x1b" "1", {{0, AltScan('1')}}}, {"\x1b" "9", {{0, AltScan('9')}}}, {"\x1b" "0", {{0, AltScan('0')}}},
    {"\x1b\x7f", {{0, kScanBackspace}}},
    // Printable characters with their scan codes.
    {"a", {{'a', ScanOf('a')}}}, {"A", {{'A', ScanOf('a')}}}, {"1", {{'1', ScanOf('1')}}}, {"!", {{'!', ScanOf('1')}}},
    {" ", {{' ', kScanSpace}}}, {"~", {{'~', ScanOf('`')}}}, {"/", {{'/', ScanOf('/')}}},
    // UTF-8 becomes CP437; what CP437 cannot show, or shows only as a
    // control byte's glyph, is dropped rather than typed as something else.
    {"\xc3\xa9", {{0x82, 0}}}, {"\xe2\x95\x94", {{0xC9, 0}}}, {"\xe2\x82\xac", {}},
    {"\xe2\x98\xba", {}}, {"\xff" "a", {{'a', ScanOf('a')}}},
    // Several keys in one read.
    {"ab\x1b[Ac", {{'a', ScanOf('a')}, {'b', ScanOf('b')}, {0, kScanUp}, {'c', ScanOf('c')}}},
    // Sequences we do not know vanish whole.
    {"\x1b[99~x", {{'x', ScanOf('x')}}}, {"\x1b[?1;2cx", {{'x', ScanOf('x')}}}, {"\x1b[200~", {}},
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
  EXPECT_EQ(Show(Keys(d.Take(1000 + kWait))), Show({{kKeyEsc, kScanEsc}}));
  EXPECT_FALSE(d.Pending());
  // A key after the Esc has gone is a plain key.
  d.Feed("x", 1000 + 2 * kWait);
  EXPECT_EQ(Show(Keys(d.Take(1000 + 2 * kWait))), Show({{'x', ScanOf('x')}}));
}

TEST(KeyDecoder, EscFollowedWithinTheDelayIsAlt) {
  KeyDecoder d;
  d.Feed("\x1b", 1000);
  EXPECT_TRUE(d.Take(1000 + kWait / 2).empty());
  d.Feed("x", 1000 + kWait / 2);
  EXPECT_EQ(Show(Keys(d.Take(1000 + kWait / 2))), Show({{0, AltScan('x')}}));
}

TEST(KeyDecoder, WhatIsLeftWhenTheDelayRunsOut) {
  struct Case {
    const char* bytes;
    std::vector<BiosKey> keys;
  } cases[] = {
      {"\x1b\x1b", {{kKeyEsc, kScanEsc}, {kKeyEsc, kScanEsc}}},  // Esc pressed twice
      {"\x1b[", {{0, AltScan('[')}}},                             // Alt-[
      {"\x1bO", {{0, AltScan('o')}}},                             // Alt-O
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
    EXPECT_EQ(Show(Keys(d.Take(5 * kWait))), Show({{'a', ScanOf('a')}}));
  }
}

TEST(KeyDecoder, SequenceSplitAcrossReadsWaitsForItsEnd) {
  KeyDecoder d;
  d.Feed("\x1b[1;", 1000);
  EXPECT_TRUE(d.Take(1000 + 10000).empty());
  d.Feed("5C", 1000 + 20000);
  EXPECT_EQ(Show(Keys(d.Take(1000 + 20000))), Show({{0, kScanCtrlRight}}));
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
