/*
 * Reads the mouse and keeps a picture moving with it, all through the state in g_pointer.
 * PollMouse stores the position and, when a shown pointer has moved, calls DrawPointer, which puts
 * back the old pixels, saves the new ones and lays the shape over a copy of them. SaveUnderEmpty
 * tells whether there are saved pixels to put back. HidePointer and ShowPointer bracket each
 * change of shape or kind. MousePointerInit makes the two images the drawing works in, so it comes
 * before the first draw.
 */
#include "gfxui/mouse_pointer.h"

#include <algorithm>

#include "gfxui/gfx_helpers.h"
#include "gfxui/screen_services.h"
#include "gfxui/ui_layer.h"
#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/gx/mouse.h"

namespace gfxui {

namespace {

// Pictures, 16 rows of 16: '#' black 0, 'w' white 15, 'g' grey 7,
// 'd' dark grey 8, blank transparent.
using Picture = const char* const[16];
Picture kHand = {
    "     #  #  #    ",
    "    #w##w##w#   ",
    "    #w##w##w# # ",
    "  # #w##w##w##w#",
    " #w##w##w##w##w#",
    " #w##w##w##w##w#",
    " #w##wggwggwggw#",
    " #wgggggggggggw#",
    " #wgggggggggggd#",
    " #wggggggggggd# ",
    "  #wgggggggggd# ",
    "  #wggggggggdd# ",
    "   #wgggggggd#  ",
    "   #wggggggdd#  ",
    "    #wdddddd#   ",
    "    ########    ",
};
Picture kPointing = {
    "     ##         ",
    "    #ww#        ",
    "    #wg#        ",
    "    #wg#        ",
    "    #wg###      ",
    "    #wg#ww###   ",
    "  ###wg#wg#ww## ",
    " #ww#wg#wg#wg#w#",
    " #wg#wggwggwggw#",
    " #wggggggggggwd#",
    "  #wggggggggggd#",
    "  #wgggggggggd# ",
    "   #wggggggggd# ",
    "   #wgggggggd#  ",
    "    #wddddddd#  ",
    "    #########   ",
};
Picture kIBeam = {
    "#########       ",
    "    #           ",
    "    #           ",
    "    #           ",
    "    #           ",
    "    #           ",
    "    #           ",
    "    #           ",
    "    #           ",
    "    #           ",
    "    #           ",
    "    #           ",
    "    #           ",
    "#########       ",
    "                ",
    "                ",
};

PointerShape Build(Picture rows) noexcept {
  PointerShape s;
  // Index 0 is black, so cells the picture leaves blank have to hold 16 to stay see-through.
  s.fill(kPointerTransparent);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16 && rows[y][x] != '\0'; ++x) {
      uint8_t c = kPointerTransparent;
      switch (rows[y][x]) {
        case '#': c = 0; break;
        case 'w': c = 15; break;
        case 'g': c = 7; break;
        case 'd': c = 8; break;
        default: break;
      }
      // Rows are read across but stored by column, 30 bytes apart: x = 2, y = 3 goes to byte 63,
      // and the last cell, x = y = 15, to 465.
      s[static_cast<size_t>(30 * x + y)] = c;
    }
  }
  return s;
}

MousePointerState g_pointer;

}  // namespace

MousePointerState& MousePointer() noexcept { return g_pointer; }

void ResetMousePointer() noexcept { g_pointer = MousePointerState{}; }

const PointerShape& BuiltinPointerShape(int16_t kind) noexcept {
  // Built on the first call, not as globals: the initializer of MousePointerState calls in here
  // during static initialization and must find the shapes ready.
  static const PointerShape hand = Build(kHand), pointing = Build(kPointing), ibeam = Build(kIBeam);
  switch (kind) {
    case 1: return pointing;
    case 2: return ibeam;
    default: return hand;
  }
}

void MousePointerInit() {
  if (UiLayer().NoDisplay == 1) return;
  platform::MouseReset();
  platform::GxMouseInit();
  // Set before the limits below, because SetMouseLimits does nothing while it is 0.
  g_pointer.MouseStarted = 1;
  g_pointer.PointerVisible = 0;
  const ScreenServicesState& screen = Screen();
  SetMouseLimits(0, 0, static_cast<int16_t>(screen.ScreenMaxX - 16), static_cast<int16_t>(screen.ScreenMaxY - 10));
  SetMousePos(static_cast<int16_t>(screen.ScreenMaxX / 2), static_cast<int16_t>(screen.ScreenMaxY / 2));
  if (g_pointer.PointerBuffersMade == 0) {
    if (platform::GxCreateOffscreen(0, g_pointer.SaveUnderImage, screen.DisplayCode, 16, 16) < 0) Tone(300, 20);
    if (platform::GxCreateOffscreen(0, g_pointer.ComposeImage, screen.DisplayCode, 16, 16) < 0) Tone(300, 20);
    g_pointer.PointerBuffersMade = 1;
  }
}

void MousePointerDone() {
  if (UiLayer().NoDisplay == 1) return;
  if (g_pointer.PointerBuffersMade != 0) {
    platform::GxFreeOffscreen(g_pointer.SaveUnderImage);
    platform::GxFreeOffscreen(g_pointer.ComposeImage);
    g_pointer.PointerBuffersMade = 0;
  }
  platform::GxMouseReset();
}

// Belongs before MousePointerInit: it clears PointerBuffersMade without freeing, and
// MousePointerDone frees the images only while that flag is set.
void MousePointerUnitInit() noexcept {
  g_pointer.PointerKind = 0;
  g_pointer.SaveUnderEmpty = 1;
  g_pointer.PointerVisible = 0;
  g_pointer.PointerBuffersMade = 0;
}

void SetMousePos(int16_t x, int16_t y) {
  if (UiLayer().NoDisplay == 1) return;
  platform::GxMouseSetPos(x, y);
  g_pointer.MousePlace = MousePoint{x, y};
}

void SetMouseLimits(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (UiLayer().NoDisplay == 1 || g_pointer.MouseStarted == 0) return;
  platform::GxMouseSetRange(x1, y1, x2, y2);
}

int16_t ReadMouse(int16_t& x, int16_t& y) {
  // Cleared first, so a mouse that is not read reports 0, 0. PollMouse passes MousePlace itself,
  // which then becomes 0, 0 too.
  x = 0;
  y = 0;
  if (UiLayer().NoDisplay == 1 || g_pointer.MouseStarted == 0 || g_pointer.MouseDisabled == 1) return 0;
  platform::GxMouseGetPos(x, y);
  const int16_t b = platform::GxMouseButtons();
  return b == 1 || b == 2 ? b : 0;
}

uint8_t PollMouse() {
  if (UiLayer().NoDisplay == 1) return 0;
  MousePointerState& p = g_pointer;
  const auto result = static_cast<uint8_t>(ReadMouse(p.MousePlace.x, p.MousePlace.y));
  if (p.PointerVisible == 1 && p.PointerKind != 0 && !(p.MousePlace == p.DrawnPosition)) DrawPointer();
  return result;
}

void WaitMouseButtonsUp() {
  if (UiLayer().NoDisplay == 1) return;
  int16_t x = 0, y = 0;
  // Each read after the first waits for input, so the wait costs no time
  // of its own and the window's events keep coming.
  while (ReadMouse(x, y) != 0) platform::WaitForInput(10);
}

void DrawPointer() {
  if (UiLayer().NoDisplay == 1) return;
  MousePointerState& p = g_pointer;
  const MousePoint m = p.MousePlace;
  // The columns saved stop at the screen's edge: with ScreenMaxX = 639 and the mouse at 630, right
  // is 639, not 645.
  const auto right = static_cast<int16_t>(std::min<int>(m.x + 15, Screen().ScreenMaxX));
  // The old pixels go back before the new ones are read. Where the two places overlap, the
  // save-under image would otherwise pick up parts of the pointer and later leave them on the
  // screen.
  if (p.SaveUnderEmpty == 0) {
    platform::GxPutImage(p.SaveUnderImage, 0, p.DrawnPosition.x, p.DrawnPosition.y, 0);
  } else {
    p.SaveUnderEmpty = 0;
  }
  platform::GxGetImage(p.SaveUnderImage, m.x, m.y, right, static_cast<int16_t>(m.y + 15), 0);
  // The shape goes onto a copy, so the save-under image keeps the bare background for the next
  // move or hide.
  platform::GxCopyOffscreen(p.SaveUnderImage, 0, 0, 15, 15, p.ComposeImage, 0, 0, 0);
  // The shape is laid into the compose image directly, so whatever
  // viewport, clip or write mode the program left in force can neither
  // move nor XOR the pointer.
  platform::GxImage& compose = p.ComposeImage;
  if (compose.pixels != nullptr && compose.width >= 16 && compose.height >= 16) {
    for (int x = 0; x < 16; ++x) {
      for (int y = 0; y < 16; ++y) {
        const uint8_t c = p.PointerShapeBuffer[static_cast<size_t>(30 * x + y)];
        if (c != kPointerTransparent) compose.pixels[static_cast<size_t>(y * compose.width + x)] = c;
      }
    }
  }
  // The picture's top-left corner lands on the mouse position; no hot spot is subtracted for any
  // shape.
  platform::GxPutImage(compose, 0, m.x, m.y, 0);
  p.DrawnPosition = m;
}

void HidePointer() {
  if (UiLayer().NoDisplay == 1 || g_pointer.PointerKind == 0) return;
  g_pointer.PointerVisible = 0;
  // A second hide finds nothing saved and leaves the screen alone; putting the pixels back again
  // would cover what was drawn since.
  if (g_pointer.SaveUnderEmpty == 0) {
    platform::GxPutImage(g_pointer.SaveUnderImage, 0, g_pointer.DrawnPosition.x, g_pointer.DrawnPosition.y, 1);
  }
  g_pointer.SaveUnderEmpty = 1;
}

void ShowPointer() {
  // A pointer already shown must stop here: marking the save-under empty and drawing again would
  // save the pointer's own picture as background.
  if (UiLayer().NoDisplay == 1 || g_pointer.PointerKind == 0 || g_pointer.PointerVisible == 1) return;
  g_pointer.PointerVisible = 1;
  g_pointer.SaveUnderEmpty = 1;
  DrawPointer();
}

void SetPointerShape(int16_t kind) {
  if (UiLayer().NoDisplay == 1) return;
  HidePointer();
  g_pointer.PointerShapeBuffer = BuiltinPointerShape(kind);
  ShowPointer();
}

void SetPointerKind(uint8_t kind) {
  if (UiLayer().NoDisplay == 1) return;
  // Hidden under the old kind, because HidePointer returns early for kind 0: storing 0 first would
  // leave the picture on the screen.
  HidePointer();
  g_pointer.PointerKind = kind;
  ShowPointer();
}

}  // namespace gfxui
