// The UI layer's settings that every drawing module of the toolkit reads.
#pragma once
#include <cstdint>
#include <string>

namespace gfxui {

// 1 makes every drawing operation of the toolkit do nothing.  Nothing in
// the programs sets it; tests do.
extern uint8_t NoDisplay;
// The folder prefix (ending in "\" when set) of the ".BIT" font files and of
// "ZQWIN.ICO"; empty: the current folder.
extern std::string DataDir;

// 1 graphics (set when the UI starts); any other value selects the text
// forms of the dialogs, and the window manager then leaves the mouse alone.
extern int16_t OutputMode;
int16_t UiOutputMode() noexcept;

}  // namespace gfxui
