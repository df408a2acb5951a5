// The graphics kit's mouse, over the mouse driver (platform/mouse.h).  The
// kit's event handler is its own: every read first takes the window's
// pending events, so a loop that only polls the mouse sees it move.
#pragma once
#include <cstdint>

namespace platform {

// Installs the kit's handler: negative when there is no mouse.
int16_t GxMouseInit() noexcept;
// Removes it; reads give (0, 0) and no buttons until the next GxMouseInit.
int16_t GxMouseReset() noexcept;
// The buttons as bits, 1 left and 2 right (3 both), each queued press and
// release seen in turn.
int16_t GxMouseButtons() noexcept;
int16_t GxMouseGetPos(int16_t& x, int16_t& y) noexcept;
// Moves the driver's position (and the window's pointer with it).
int16_t GxMouseSetPos(int16_t x, int16_t y) noexcept;
int16_t GxMouseSetRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2) noexcept;

}  // namespace platform
