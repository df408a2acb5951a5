// The mouse driver (INT 33h) as the programs see it: a position in pixels
// within a range, buttons as bits (bit 0 left, bit 1 right), and queued
// presses and releases, so a click is seen even when its press and release
// arrive together.  Backends feed it: the terminal's mouse reports, the
// graphics window's mouse, scripted events in tests.
#pragma once
#include <cstdint>

namespace platform {

struct MouseButtonEvent {
  int x, y;
  uint8_t buttons;   // the button state after the event
};

// Reset (function 0): returns the number of buttons, 0 when no mouse.
// Range and position go back to their defaults (0..639 x 0..199 centred)
// and the queues are emptied.
int MouseReset() noexcept;
bool MousePresent() noexcept;

void MouseSetRange(int xMin, int yMin, int xMax, int yMax) noexcept;
void MouseSetPosition(int x, int y) noexcept;   // clipped to the range
void MouseGetPosition(int& x, int& y) noexcept;
// The buttons as the program sees them now: each queued press or release
// is taken in turn at one read (the oldest first), so a quick click shows
// as pressed once and then released; with nothing queued, the device's
// current state.
uint8_t MouseButtons() noexcept;

// How a pointing device that knows text cells (a terminal) turns a 0-based
// cell into driver pixels: the middle of the cell at these sizes (default
// 8 x 8), clipped to the range, so that a program dividing the position by
// its own cell size gets the cell back.  The text-mode programs set it to
// match their own cell arithmetic.
void MouseSetCellSize(int width, int height) noexcept;

// Backends: the device moved to a cell or pixel and its buttons are now as
// given.  Each change of the buttons is queued.
void MouseDeviceCell(int col, int row, uint8_t buttons) noexcept;
void MouseDevicePixel(int x, int y, uint8_t buttons) noexcept;
// Whether the device exists (the terminal answers mouse reports).
void MouseDeviceAttached(bool present) noexcept;
// Counts every report of the device (a move or a change of the buttons), so
// that a loop that waits for keys can tell that the mouse wants attention.
uint32_t MouseDeviceReports() noexcept;

}  // namespace platform
