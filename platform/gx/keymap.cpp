/*
 * Turns SDL key presses and typed UTF-8 text into BIOS key pairs. GxKeyFromPress tries the
 * extended-key table, then the editing keys, then Ctrl and Alt combinations; a false result leaves
 * the character to GxKeysFromText, so one keystroke is not meant to be reported by both. Neither
 * function keeps state between calls.
 */
#include "platform/gx/keymap.h"

#include <SDL2/SDL_keycode.h>

#include "platform/console/bios_keys.h"
#include "platform/console/cp437.h"
#include "platform/console/key_decoder.h"

namespace platform {
namespace {

// The extended keys by their SDL key codes.
struct Scans {
  int32_t sdl;
  ExtendedScans scans;
};
constexpr Scans kExtended[] = {
    {SDLK_UP, kUpScans},              {SDLK_DOWN, kDownScans},          {SDLK_LEFT, kLeftScans},
    {SDLK_RIGHT, kRightScans},        {SDLK_HOME, kHomeScans},          {SDLK_END, kEndScans},
    {SDLK_PAGEUP, kPgUpScans},        {SDLK_PAGEDOWN, kPgDnScans},      {SDLK_INSERT, kInsScans},
    {SDLK_DELETE, kDelScans},         {SDLK_F1, FunctionKeyScans(1)},   {SDLK_F2, FunctionKeyScans(2)},
    {SDLK_F3, FunctionKeyScans(3)},   {SDLK_F4, FunctionKeyScans(4)},   {SDLK_F5, FunctionKeyScans(5)},
    {SDLK_F6, FunctionKeyScans(6)},   {SDLK_F7, FunctionKeyScans(7)},   {SDLK_F8, FunctionKeyScans(8)},
    {SDLK_F9, FunctionKeyScans(9)},   {SDLK_F10, FunctionKeyScans(10)}, {SDLK_F11, FunctionKeyScans(11)},
    {SDLK_F12, FunctionKeyScans(12)},
};

}  // namespace

// `key` is written only when the result is true; on false the caller's value stays as it was.
bool GxKeyFromPress(int32_t sdlKey, uint16_t mods, BiosKey& key) noexcept {
  const bool shift = (mods & kGxModShift) != 0, ctrl = (mods & kGxModCtrl) != 0, alt = (mods & kGxModAlt) != 0;
  for (const Scans& s : kExtended) {
    if (s.sdl == sdlKey) {
      // Character 0 marks an extended key, so the scan code chosen by the modifiers is all that
      // tells these keys apart.
      key = {0, s.scans.With(shift, ctrl, alt)};
      return true;
    }
  }
  switch (sdlKey) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      key = EnterKey(ctrl, alt);
      return true;
    case SDLK_ESCAPE:
      key = {kKeyEsc, kScanEsc};
      return true;
    case SDLK_BACKSPACE:
      key = BackspaceKey(ctrl, alt);
      return true;
    case SDLK_TAB:
      key = TabKey(shift, ctrl, alt);
      return true;
    default:
      break;
  }
  // SDL gives letter keys as lower-case codes whatever Shift does. A letter without Ctrl or Alt
  // falls through to false and arrives as text.
  if (sdlKey >= 'a' && sdlKey <= 'z') {
    const uint8_t scan = ScanOf(static_cast<uint8_t>(sdlKey));
    // Ctrl+Alt is excluded here so that it takes the Alt branch below and yields character 0.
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
    // A length of 0 would never shorten the text, so stopping here keeps the loop finite.
    if (u.length <= 0) break;
    utf8.remove_prefix(static_cast<size_t>(u.length));
    // The bad bytes are already removed, so decoding resumes after them.
    if (!u.valid) continue;
    const int b = UnicodeToCp437(u.cp);
    // Both tests are needed: a byte below 32 is dropped only when the code point is itself a
    // control character, not when a printable one maps there.
    if (b <= 0 || (b < 32 && u.cp < 32)) continue;  // control characters come as key presses
    keys.push_back(BiosKey{static_cast<uint8_t>(b), b < 128 ? ScanOf(static_cast<uint8_t>(b)) : uint8_t{0}});
  }
  return keys;
}

}  // namespace platform
