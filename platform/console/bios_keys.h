// The keys as the BIOS keyboard hands them to the programs: each key a
// (character, scan code) pair (BiosKey).  A key that types a character
// gives that character with the scan code of its key; an extended key (the
// cursor and editing keys, the function keys, Alt with a letter or digit,
// Shift-Tab) gives character 0 and a scan code of its own, most of them with
// another code under Shift, Ctrl or Alt.  The programs test the character of
// an ordinary key and the scan code of an extended one, by these names; the
// key decoders make the pairs from the same names.
#pragma once
#include <cstdint>

namespace platform {

// The characters of the keys that type a control character.
constexpr uint8_t kKeyBackspace = 0x08;
constexpr uint8_t kKeyTab = 0x09;
constexpr uint8_t kKeyCtrlEnter = 0x0A;      // a line feed
constexpr uint8_t kKeyEnter = 0x0D;
constexpr uint8_t kKeyEsc = 0x1B;
constexpr uint8_t kKeyCtrlBackspace = 0x7F;

// The scan codes of the keys that type them, and of Space.
constexpr uint8_t kScanEsc = 1;
constexpr uint8_t kScanBackspace = 14;
constexpr uint8_t kScanTab = 15;             // Shift-Tab too, with character 0
constexpr uint8_t kScanShiftTab = kScanTab;
constexpr uint8_t kScanEnter = 28;
constexpr uint8_t kScanSpace = 57;
constexpr uint8_t kScanCtrlTab = 148;
constexpr uint8_t kScanAltTab = 165;

// The cursor and editing keys; Shift leaves them as they are.
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPgUp = 73;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPgDn = 81;
constexpr uint8_t kScanIns = 82;
constexpr uint8_t kScanDel = 83;

constexpr uint8_t kScanCtrlLeft = 115;
constexpr uint8_t kScanCtrlRight = 116;
constexpr uint8_t kScanCtrlEnd = 117;
constexpr uint8_t kScanCtrlPgDn = 118;
constexpr uint8_t kScanCtrlHome = 119;
constexpr uint8_t kScanCtrlPgUp = 132;
constexpr uint8_t kScanCtrlUp = 141;
constexpr uint8_t kScanCtrlDown = 145;
constexpr uint8_t kScanCtrlIns = 146;
constexpr uint8_t kScanCtrlDel = 147;

constexpr uint8_t kScanAltHome = 151;
constexpr uint8_t kScanAltUp = 152;
constexpr uint8_t kScanAltPgUp = 153;
constexpr uint8_t kScanAltLeft = 155;
constexpr uint8_t kScanAltRight = 157;
constexpr uint8_t kScanAltEnd = 159;
constexpr uint8_t kScanAltDown = 160;
constexpr uint8_t kScanAltPgDn = 161;
constexpr uint8_t kScanAltIns = 162;
constexpr uint8_t kScanAltDel = 163;

// The function keys F1 to F12 (n), alone and with Shift, Ctrl or Alt.  F1
// to F10 lie in four runs of ten; F11 and F12 came with the enhanced
// keyboard and lie in pairs above them.
constexpr uint8_t kScanF1 = 59, kScanShiftF1 = 84, kScanCtrlF1 = 94, kScanAltF1 = 104;
constexpr uint8_t kScanF11 = 133, kScanShiftF11 = 135, kScanCtrlF11 = 137, kScanAltF11 = 139;
constexpr uint8_t FunctionScan(uint8_t f1, uint8_t f11, int n) noexcept {
  return static_cast<uint8_t>(n <= 10 ? f1 + n - 1 : f11 + n - 11);
}
constexpr uint8_t ScanF(int n) noexcept { return FunctionScan(kScanF1, kScanF11, n); }
constexpr uint8_t ScanShiftF(int n) noexcept { return FunctionScan(kScanShiftF1, kScanShiftF11, n); }
constexpr uint8_t ScanCtrlF(int n) noexcept { return FunctionScan(kScanCtrlF1, kScanCtrlF11, n); }
constexpr uint8_t ScanAltF(int n) noexcept { return FunctionScan(kScanAltF1, kScanAltF11, n); }

// An extended key's scan codes alone and with Shift, Ctrl or Alt, as the
// key decoders look them up.
struct ExtendedScans {
  uint8_t plain, shift, ctrl, alt;
  // With the modifiers held: Ctrl wins over Alt, Alt over Shift.
  constexpr uint8_t With(bool withShift, bool withCtrl, bool withAlt) const noexcept {
    return withCtrl ? ctrl : withAlt ? alt : withShift ? shift : plain;
  }
};
constexpr ExtendedScans kUpScans{kScanUp, kScanUp, kScanCtrlUp, kScanAltUp};
constexpr ExtendedScans kDownScans{kScanDown, kScanDown, kScanCtrlDown, kScanAltDown};
constexpr ExtendedScans kLeftScans{kScanLeft, kScanLeft, kScanCtrlLeft, kScanAltLeft};
constexpr ExtendedScans kRightScans{kScanRight, kScanRight, kScanCtrlRight, kScanAltRight};
constexpr ExtendedScans kHomeScans{kScanHome, kScanHome, kScanCtrlHome, kScanAltHome};
constexpr ExtendedScans kEndScans{kScanEnd, kScanEnd, kScanCtrlEnd, kScanAltEnd};
constexpr ExtendedScans kPgUpScans{kScanPgUp, kScanPgUp, kScanCtrlPgUp, kScanAltPgUp};
constexpr ExtendedScans kPgDnScans{kScanPgDn, kScanPgDn, kScanCtrlPgDn, kScanAltPgDn};
constexpr ExtendedScans kInsScans{kScanIns, kScanIns, kScanCtrlIns, kScanAltIns};
constexpr ExtendedScans kDelScans{kScanDel, kScanDel, kScanCtrlDel, kScanAltDel};
constexpr ExtendedScans FunctionKeyScans(int n) noexcept {
  return {ScanF(n), ScanShiftF(n), ScanCtrlF(n), ScanAltF(n)};
}

// The scan code of the key that types a printable ASCII character on the
// US keyboard (either case, shifted or not), 0 for none.  Alt with a letter
// gives character 0 with this code; Ctrl with a letter gives CtrlChar with
// it, and the plain key its character with it.
constexpr uint8_t ScanOf(uint8_t c) noexcept {
  constexpr char kRows[][14] = {
      "1234567890-=",  // scan 2..13
      "qwertyuiop[]",  // 16..27
      "asdfghjkl;'`",  // 30..41
      "zxcvbnm,./",    // 44..53
  };
  constexpr char kShifted[][14] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  constexpr uint8_t kFirst[] = {2, 16, 30, 44};
  if (c == ' ') return kScanSpace;
  if (c == '\\' || c == '|') return 43;
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; kRows[r][i] != 0; ++i) {
      if (c == static_cast<uint8_t>(kRows[r][i]) || c == static_cast<uint8_t>(kShifted[r][i]))
        return static_cast<uint8_t>(kFirst[r] + i);
    }
  }
  return 0;
}

// The scan code of Alt with a printable key: a letter's own, the top row's
// (Alt-1 to Alt-0, Alt-minus, Alt-=) 120 to 131; character 0 goes with it.
constexpr uint8_t AltScan(uint8_t c) noexcept {
  const uint8_t scan = ScanOf(c);
  return scan >= ScanOf('1') && scan <= ScanOf('=') ? static_cast<uint8_t>(scan + 118) : scan;
}

// The character of Ctrl with a letter, 1 to 26 (either case).
constexpr uint8_t CtrlChar(uint8_t letter) noexcept { return static_cast<uint8_t>(letter & 0x1F); }

}  // namespace platform
