#include "platform/gx/keymap.h"

#include <SDL2/SDL_keycode.h>

#include "platform/console/cp437.h"

namespace platform {
namespace {

// Scan codes of the extended keys: plain, with Shift, with Ctrl, with Alt.
struct Scans {
  int32_t sdl;
  uint8_t plain, shift, ctrl, alt;
};
constexpr Scans kExtended[] = {
    {SDLK_UP, 72, 72, 141, 152},     {SDLK_DOWN, 80, 80, 145, 160},   {SDLK_LEFT, 75, 75, 115, 155},
    {SDLK_RIGHT, 77, 77, 116, 157},  {SDLK_HOME, 71, 71, 119, 151},   {SDLK_END, 79, 79, 117, 159},
    {SDLK_PAGEUP, 73, 73, 132, 153}, {SDLK_PAGEDOWN, 81, 81, 118, 161}, {SDLK_INSERT, 82, 82, 146, 162},
    {SDLK_DELETE, 83, 83, 147, 163}, {SDLK_F1, 59, 84, 94, 104},      {SDLK_F2, 60, 85, 95, 105},
    {SDLK_F3, 61, 86, 96, 106},      {SDLK_F4, 62, 87, 97, 107},      {SDLK_F5, 63, 88, 98, 108},
    {SDLK_F6, 64, 89, 99, 109},      {SDLK_F7, 65, 90, 100, 110},     {SDLK_F8, 66, 91, 101, 111},
    {SDLK_F9, 67, 92, 102, 112},     {SDLK_F10, 68, 93, 103, 113},    {SDLK_F11, 133, 135, 137, 139},
    {SDLK_F12, 134, 136, 138, 140},
};

// The scan code of a printable ASCII character on the US keyboard.
uint8_t UsScan(uint8_t c) noexcept {
  static constexpr char kRows[][14] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  static constexpr char kShifted[][14] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  static constexpr uint8_t kFirst[] = {2, 16, 30, 44};
  if (c == ' ') return 57;
  if (c == '\\' || c == '|') return 43;
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; kRows[r][i] != 0; ++i) {
      if (c == static_cast<uint8_t>(kRows[r][i]) || c == static_cast<uint8_t>(kShifted[r][i]))
        return static_cast<uint8_t>(kFirst[r] + i);
    }
  }
  return 0;
}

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
      key = ctrl ? BiosKey{10, 28} : alt ? BiosKey{0, 28} : BiosKey{13, 28};
      return true;
    case SDLK_ESCAPE:
      key = {27, 1};
      return true;
    case SDLK_BACKSPACE:
      key = ctrl ? BiosKey{127, 14} : alt ? BiosKey{0, 14} : BiosKey{8, 14};
      return true;
    case SDLK_TAB:
      key = ctrl ? BiosKey{0, 148} : alt ? BiosKey{0, 165} : shift ? BiosKey{0, 15} : BiosKey{9, 15};
      return true;
    default:
      break;
  }
  if (sdlKey >= 'a' && sdlKey <= 'z') {
    const uint8_t scan = UsScan(static_cast<uint8_t>(sdlKey));
    if (ctrl && !alt) {
      key = {static_cast<uint8_t>(sdlKey - 'a' + 1), scan};
      return true;
    }
    if (alt) {
      key = {0, scan};
      return true;
    }
  }
  if (sdlKey >= '0' && sdlKey <= '9' && alt) {
    key = {0, static_cast<uint8_t>(UsScan(static_cast<uint8_t>(sdlKey)) + 118)};  // Alt-1 is 120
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
    keys.push_back(BiosKey{static_cast<uint8_t>(b), b < 128 ? UsScan(static_cast<uint8_t>(b)) : uint8_t{0}});
  }
  return keys;
}

}  // namespace platform
