// The toolkit's globals that its windows and timed waits share: the
// stacking counter of the window manager and where the BIOS tick count is
// read.
#pragma once
#include <cstdint>

namespace gfxui {

// Every window that is stacked takes the next value.
extern uint16_t ZOrderCounter;

// Reads the BIOS tick count (0040:006C on the PC); the UI layer's timed
// waits go through it.
using TickCountSource = int32_t (*)() noexcept;
extern TickCountSource TickPointer;

// Module start-up: ZOrderCounter 5, the tick pointer at the BIOS count.
void GuiGlobalsInit() noexcept;

}  // namespace gfxui
