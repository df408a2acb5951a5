// Where the graphics kit's frame buffer is shown: an SDL2 window when there
// is a display, otherwise nowhere (the frame stays in memory, for tests and
// for machines without one).  The window opens when a graphics mode is set
// and closes in text mode; its keys go into the console's key queue and its
// mouse into the mouse driver, and every console wait shows the frame and
// takes the window's events (platform::WindowInput).
#pragma once
#include <string>

namespace platform {

enum class GxPresentation {
  Auto,     // a window when DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER is set
  Memory,   // never a window
  Window,   // a window, whatever the environment says
};
// Takes effect at the next mode set.
void GxSetPresentation(GxPresentation presentation) noexcept;
bool GxWindowOpen() noexcept;
// Whether a graphics mode set can show the screen as it is asked to: true
// when it is kept in memory; otherwise the display must answer.  When it
// does not, `reason` says why in a few words ("DISPLAY is not set", or what
// the display system said).
bool GxDisplayAvailable(std::string& reason);
void GxSetWindowTitle(const std::string& title);

// Shows the frame now when it changed (waits do it anyway).
void GxPresent() noexcept;
// Takes the window's pending events without waiting.
void GxPumpEvents() noexcept;
// Puts the window's pointer at a frame pixel while the pointer is over the
// window, so that the driver's position and the pointer agree.
void GxWarpPointer(int x, int y) noexcept;

// Called by the kit after a mode was set or left: opens, resizes or closes
// the window.
void GxWindowFollowMode();

}  // namespace platform
