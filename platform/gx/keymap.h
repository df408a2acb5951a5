// The keys of the graphics window as the BIOS keyboard gives them: SDL's key
// presses and typed text become (character, scan code) pairs.  Keys that
// type text come through the text (so a keyboard layout and dead keys work);
// the others come through their key press.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/console/console.h"

namespace platform {

// Modifier bits as SDL gives them (KMOD_SHIFT, KMOD_CTRL, KMOD_LALT).
constexpr uint16_t kGxModShift = 0x0003;
constexpr uint16_t kGxModCtrl = 0x00C0;
constexpr uint16_t kGxModAlt = 0x0100;  // the left Alt: the right one is AltGr on many layouts

// A key press (SDL key code and modifiers): true and the key when the press
// stands for a key of its own (cursor and function keys, Enter, Esc, Tab,
// Backspace, Ctrl or Alt with a letter or digit); false when it types text
// or means nothing to the BIOS.
bool GxKeyFromPress(int32_t sdlKey, uint16_t mods, BiosKey& key) noexcept;
// Typed text (UTF-8): one key per character that code page 437 has.
std::vector<BiosKey> GxKeysFromText(std::string_view utf8);

}  // namespace platform
