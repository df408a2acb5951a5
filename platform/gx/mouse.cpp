/*
 * Puts an installed flag in front of the console mouse driver: GxMouseInit sets it, and until then
 * the other calls do nothing useful.
 */
#include "platform/gx/mouse.h"

#include "platform/console/mouse.h"
#include "platform/gx/kit.h"
#include "platform/gx/window.h"

namespace platform {
namespace {
bool g_installed = false;
}  // namespace

int16_t GxMouseInit() noexcept {
  // Pending window events are taken before asking whether a mouse is present.
  GxPumpEvents();
  if (!MousePresent()) {
    g_installed = false;
    return kGxErrNoMouse;
  }
  g_installed = true;
  return kGxOk;
}

int16_t GxMouseReset() noexcept {
  g_installed = false;
  return kGxOk;
}

int16_t GxMouseButtons() noexcept {
  if (!g_installed) return 0;
  GxPumpEvents();
  // Bits above left and right are dropped.
  return MouseButtons() & 3;
}

int16_t GxMouseGetPos(int16_t& x, int16_t& y) noexcept {
  // Cleared first, so the outputs are defined even on failure.
  x = 0;
  y = 0;
  if (!g_installed) return kGxErrNoMouse;
  GxPumpEvents();
  int px = 0, py = 0;
  MouseGetPosition(px, py);
  x = static_cast<int16_t>(px);
  y = static_cast<int16_t>(py);
  return kGxOk;
}

int16_t GxMouseSetPos(int16_t x, int16_t y) noexcept {
  if (!g_installed) return kGxErrNoMouse;
  MouseSetPosition(x, y);
  int px = 0, py = 0;
  // The window pointer follows the position the driver reports back, which may differ from the one
  // requested.
  MouseGetPosition(px, py);
  GxWarpPointer(px, py);
  return kGxOk;
}

int16_t GxMouseSetRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2) noexcept {
  if (!g_installed) return kGxErrNoMouse;
  MouseSetRange(x1, y1, x2, y2);
  return kGxOk;
}

}  // namespace platform
