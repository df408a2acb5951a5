#include "platform/gx/keymap.h"

#include <SDL2/SDL_keycode.h>

#include "platform/console/bios_keys.h"
#include "platform/console/cp437.h"

namespace platform {
namespace {

// Scan codes of the extended keys: plain, with Shift, with Ctrl, with Alt.
struct Scans {
  int32_t sdl;
  uint8_t plain, shift, ctrl, alt;
};
constexpr Scans kExtended[] = {
    {SDLK_UP, kScanUp, kScanUp, kScanCtrlUp, kScanAltUp},
    {SDLK_DOWN, kScanDown, kScanDown, kScanCtrlDown, kScanAltDown},
    {SDLK_LEFT, kScanLeft, kScanLeft, kScanCtrlLeft, kScanAltLeft},
    {SDLK_RIGHT, kScanRight, kScanRight, kScanCtrlRight, kScanAltRight},
    {SDLK_HOME, kScanHome, kScanHome, kScanCtrlHome, kScanAltHome},
    {SDLK_END, kScanEnd, kScanEnd, kScanCtrlEnd, kScanAltEnd},
    {SDLK_PAGEUP, kScanPgUp, kScanPgUp, kScanCtrlPgUp, kScanAltPgUp},
    {SDLK_PAGEDOWN, kScanPgDn, kScanPgDn, kScanCtrlPgDn, kScanAltPgDn},
    {SDLK_INSERT, kScanIns, kScanIns, kScanCtrlIns, kScanAltIns},
    {SDLK_DELETE, kScanDel, kScanDel, kScanCtrlDel, kScanAltDel},
    {SDLK_F1, ScanF(1), ScanShiftF(1), ScanCtrlF(1), ScanAltF(1)},
    {SDLK_F2, ScanF(2), ScanShiftF(2), ScanCtrlF(2), ScanAltF(2)},
    {SDLK_F3, ScanF(3), ScanShiftF(3), ScanCtrlF(3), ScanAltF(3)},
    {SDLK_F4, ScanF(4), ScanShiftF(4), ScanCtrlF(4), ScanAltF(4)},
    {SDLK_F5, ScanF(5), ScanShiftF(5), ScanCtrlF(5), ScanAltF(5)},
    {SDLK_F6, ScanF(6), ScanShiftF(6), ScanCtrlF(6), ScanAltF(6)},
    {SDLK_F7, ScanF(7), ScanShiftF(7), ScanCtrlF(7), ScanAltF(7)},
    {SDLK_F8, ScanF(8), ScanShiftF(8), ScanCtrlF(8), ScanAltF(8)},
    {SDLK_F9, ScanF(9), ScanShiftF(9), ScanCtrlF(9), ScanAltF(9)},
    {SDLK_F10, ScanF(10), ScanShiftF(10), ScanCtrlF(10), ScanAltF(10)},
    {SDLK_F11, ScanF(11), ScanShiftF(11), ScanCtrlF(11), ScanAltF(11)},
    {SDLK_F12, ScanF(12), ScanShiftF(12), ScanCtrlF(12), ScanAltF(12)},
};

}  // namespace

bool GxKeyFromPress(int32_t sdlKey, uint16_t mods, BiosKey& key) noexcept {
  const bool shift = (mods & kGxModShift) != 0, ctrl = (mods & kGxModCtrl) != 0, alt = (mods & kGxModAlt) != 0;
  for (const Scans& s : kExtended) {
    if (s.sdl == sdlKey) {
      key = {0, ctrl ? s.ctrl : alt ? s.alt : shift ? s.shift : s.plain};
      return true;
    }
  }
  switch (sdlKey) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      key = ctrl ? BiosKey{kKeyCtrlEnter, kScanEnter} : alt ? BiosKey{0, kScanEnter} : BiosKey{kKeyEnter, kScanEnter};
      return true;
    case SDLK_ESCAPE:
      key = {kKeyEsc, kScanEsc};
      return true;
    case SDLK_BACKSPACE:
      key = ctrl ? BiosKey{kKeyCtrlBackspace, kScanBackspace}
                 : alt ? BiosKey{0, kScanBackspace} : BiosKey{kKeyBackspace, kScanBackspace};
      return true;
    case SDLK_TAB:
      key = ctrl ? BiosKey{0, kScanCtrlTab}
            : alt ? BiosKey{0, kScanAltTab} : shift ? BiosKey{0, kScanShiftTab} : BiosKey{kKeyTab, kScanTab};
      return true;
    default:
      break;
  }
  if (sdlKey >= 'a' && sdlKey <= 'z') {
    const uint8_t scan = ScanOf(static_cast<uint8_t>(sdlKey));
    if (ctrl && !alt) {
      key = {CtrlChar(static_cast<uint8_t>(sdlKey)), scan};
      return true;
    }
    if (alt) {
      key = {0, scan};
      return true;
    }
  }
  if (sdlKey >= '0' && sdlKey <= '9' && alt) {
    key = {0, AltScan(static_cast<uint8_t>(sdlKey))};
    return true;
  }
  return false;
}

std::vector<BiosKey> GxKeysFromText(std::string_view utf8) {
  std::vector<BiosKey> keys;
  while (!utf8.empty()) {
    const Utf8Char u = DecodeUtf8(utf8);
    if (u.length <= 0) break;
    utf8.remove_prefix(static_cast<size_t>(u.length));
    if (!u.valid) continue;
    const int b = UnicodeToCp437(u.cp);
    if (b <= 0 || (b < 32 && u.cp < 32)) continue;  // control characters come as key presses
    keys.push_back(BiosKey{static_cast<uint8_t>(b), b < 128 ? ScanOf(static_cast<uint8_t>(b)) : uint8_t{0}});
  }
  return keys;
}

}  // namespace platform
