#include "platform/console/bios_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Every program and test names the keys by these; the numbers here are the
// PC BIOS's, written once as it documents them.
TEST(BiosKeys, TheNamesAreTheBiosCodes) {
  struct Code {
    const char* name;
    int value, bios;
  } codes[] = {
      {"Backspace", kKeyBackspace, 8}, {"Tab", kKeyTab, 9}, {"Ctrl-Enter", kKeyCtrlEnter, 10},
      {"Enter", kKeyEnter, 13}, {"Esc", kKeyEsc, 27}, {"Ctrl-Backspace", kKeyCtrlBackspace, 127},
      {"scan Esc", kScanEsc, 1}, {"scan Backspace", kScanBackspace, 14}, {"scan Tab", kScanTab, 15},
      {"scan Shift-Tab", kScanShiftTab, 15}, {"scan Enter", kScanEnter, 28}, {"scan Space", kScanSpace, 57},
      {"Ctrl-Tab", kScanCtrlTab, 148}, {"Alt-Tab", kScanAltTab, 165},
      {"Home", kScanHome, 71}, {"Up", kScanUp, 72}, {"PgUp", kScanPgUp, 73}, {"Left", kScanLeft, 75},
      {"Right", kScanRight, 77}, {"End", kScanEnd, 79}, {"Down", kScanDown, 80}, {"PgDn", kScanPgDn, 81},
      {"Ins", kScanIns, 82}, {"Del", kScanDel, 83},
      {"Ctrl-Left", kScanCtrlLeft, 115}, {"Ctrl-Right", kScanCtrlRight, 116}, {"Ctrl-End", kScanCtrlEnd, 117},
      {"Ctrl-PgDn", kScanCtrlPgDn, 118}, {"Ctrl-Home", kScanCtrlHome, 119}, {"Ctrl-PgUp", kScanCtrlPgUp, 132},
      {"Ctrl-Up", kScanCtrlUp, 141}, {"Ctrl-Down", kScanCtrlDown, 145}, {"Ctrl-Ins", kScanCtrlIns, 146},
      {"Ctrl-Del", kScanCtrlDel, 147},
      {"Alt-Home", kScanAltHome, 151}, {"Alt-Up", kScanAltUp, 152}, {"Alt-PgUp", kScanAltPgUp, 153},
      {"Alt-Left", kScanAltLeft, 155}, {"Alt-Right", kScanAltRight, 157}, {"Alt-End", kScanAltEnd, 159},
      {"Alt-Down", kScanAltDown, 160}, {"Alt-PgDn", kScanAltPgDn, 161}, {"Alt-Ins", kScanAltIns, 162},
      {"Alt-Del", kScanAltDel, 163},
      {"F1", ScanF(1), 59}, {"F5", ScanF(5), 63}, {"F10", ScanF(10), 68}, {"F11", ScanF(11), 133},
      {"F12", ScanF(12), 134},
      {"Shift-F1", ScanShiftF(1), 84}, {"Shift-F10", ScanShiftF(10), 93}, {"Shift-F11", ScanShiftF(11), 135},
      {"Shift-F12", ScanShiftF(12), 136},
      {"Ctrl-F1", ScanCtrlF(1), 94}, {"Ctrl-F10", ScanCtrlF(10), 103}, {"Ctrl-F11", ScanCtrlF(11), 137},
      {"Ctrl-F12", ScanCtrlF(12), 138},
      {"Alt-F1", ScanAltF(1), 104}, {"Alt-F10", ScanAltF(10), 113}, {"Alt-F11", ScanAltF(11), 139},
      {"Alt-F12", ScanAltF(12), 140},
  };
  for (const Code& c : codes) EXPECT_EQ(c.value, c.bios) << c.name;
}

TEST(BiosKeys, ScanCodesOfTheTypingKeys) {
  struct Case {
    char c;
    int scan;
  } cases[] = {
      {'1', 2}, {'!', 2}, {'9', 10}, {'0', 11}, {'-', 12}, {'=', 13}, {'+', 13},
      {'q', 16}, {'Q', 16}, {'p', 25}, {'[', 26}, {']', 27}, {'}', 27},
      {'a', 30}, {'A', 30}, {'l', 38}, {';', 39}, {'\'', 40}, {'`', 41}, {'~', 41},
      {'z', 44}, {'m', 50}, {'/', 53}, {'?', 53}, {'\\', 43}, {'|', 43}, {' ', 57},
      {'e', 18}, {'s', 31}, {'u', 22}, {'f', 33}, {'d', 32}, {'n', 49}, {'x', 45},
      {'\t', 0}, {'\x7f', 0}, {'\0', 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanOf(static_cast<uint8_t>(c.c)), c.scan) << std::string(1, c.c);
}

TEST(BiosKeys, AltAndCtrlWithLettersAndDigits) {
  EXPECT_EQ(AltScan('a'), 30);
  EXPECT_EQ(AltScan('X'), 45);
  EXPECT_EQ(AltScan('1'), 120);
  EXPECT_EQ(AltScan('9'), 128);
  EXPECT_EQ(AltScan('0'), 129);
  EXPECT_EQ(AltScan('-'), 130);
  EXPECT_EQ(AltScan('='), 131);
  EXPECT_EQ(AltScan('/'), 53);
  EXPECT_EQ(CtrlChar('a'), 1);
  EXPECT_EQ(CtrlChar('C'), 3);
  EXPECT_EQ(CtrlChar('z'), 26);
}

}  // namespace
}  // namespace platform
