#include "platform/console/mouse.h"

#include <algorithm>
#include <deque>

namespace platform {
namespace {

// A program that never reads the buttons must not make the queue grow
// without end; past this many changes the oldest are dropped.
constexpr size_t kMaxQueued = 64;

struct Driver {
  bool attached = false;
  int xMin = 0, yMin = 0, xMax = 639, yMax = 199;
  int x = 320, y = 100;
  uint8_t buttons = 0;          // what the device holds now
  std::deque<uint8_t> changes;  // button states not yet read
  int cellW = 8, cellH = 8;
  uint32_t reports = 0;
};
Driver g_mouse;

void Clip() noexcept {
  g_mouse.x = std::clamp(g_mouse.x, g_mouse.xMin, g_mouse.xMax);
  g_mouse.y = std::clamp(g_mouse.y, g_mouse.yMin, g_mouse.yMax);
}

}  // namespace

int MouseReset() noexcept {
  g_mouse.xMin = 0, g_mouse.yMin = 0, g_mouse.xMax = 639, g_mouse.yMax = 199;
  g_mouse.x = 320, g_mouse.y = 100;
  g_mouse.changes.clear();
  return g_mouse.attached ? 2 : 0;
}

bool MousePresent() noexcept { return g_mouse.attached; }

void MouseSetRange(int xMin, int yMin, int xMax, int yMax) noexcept {
  g_mouse.xMin = std::min(xMin, xMax);
  g_mouse.xMax = std::max(xMin, xMax);
  g_mouse.yMin = std::min(yMin, yMax);
  g_mouse.yMax = std::max(yMin, yMax);
  Clip();
}

void MouseSetPosition(int x, int y) noexcept {
  g_mouse.x = x;
  g_mouse.y = y;
  Clip();
}

void MouseGetPosition(int& x, int& y) noexcept {
  x = g_mouse.x;
  y = g_mouse.y;
}

uint8_t MouseButtons() noexcept {
  if (g_mouse.changes.empty()) return g_mouse.buttons;
  uint8_t b = g_mouse.changes.front();
  g_mouse.changes.pop_front();
  return b;
}

void MouseSetCellSize(int width, int height) noexcept {
  g_mouse.cellW = std::max(width, 1);
  g_mouse.cellH = std::max(height, 1);
}

void MouseDeviceCell(int col, int row, uint8_t buttons) noexcept {
  // The middle of the cell, so that a program dividing by its own cell size
  // gets the cell back whichever way it rounds.
  MouseDevicePixel(col * g_mouse.cellW + g_mouse.cellW / 2, row * g_mouse.cellH + g_mouse.cellH / 2,
                   buttons);
}

void MouseDevicePixel(int x, int y, uint8_t buttons) noexcept {
  ++g_mouse.reports;
  MouseSetPosition(x, y);
  buttons &= 3;
  if (buttons == g_mouse.buttons) return;
  g_mouse.buttons = buttons;
  try {
    if (g_mouse.changes.size() >= kMaxQueued) g_mouse.changes.pop_front();
    g_mouse.changes.push_back(buttons);
  } catch (...) {
    // Out of memory: the current state is still right.
  }
}

void MouseDeviceAttached(bool present) noexcept { g_mouse.attached = present; }

uint32_t MouseDeviceReports() noexcept { return g_mouse.reports; }

}  // namespace platform
