// The toolkit's globals that its windows and timed waits share: the
// stacking counter of the window manager and where the BIOS tick count is
// read.
#pragma once
#include <cstdint>

#include "platform/pc/bios_tick.h"

namespace gfxui {

// Reads the BIOS tick count (0040:006C on the PC); the UI layer's timed
// waits go through it.
using TickCountSource = int32_t (*)() noexcept;

struct GuiGlobalsState {
  // Every window that is stacked takes the next value.
  uint16_t ZOrderCounter = 5;
  TickCountSource TickPointer = platform::BiosTickCount;
};

GuiGlobalsState& GuiGlobals() noexcept;
// Module start-up: ZOrderCounter 5, the tick pointer at the BIOS count,
// the whole state as the program starts with it.
void GuiGlobalsInit() noexcept;

}  // namespace gfxui
