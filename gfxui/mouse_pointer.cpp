#include "gfxui/mouse_pointer.h"

#include <algorithm>

#include "gfxui/gfx_helpers.h"
#include "gfxui/screen_services.h"
#include "gfxui/ui_layer.h"
#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/gx/mouse.h"

namespace gfxui {

int16_t PointerKind = 0;
PointerShape PointerShapeBuffer = BuiltinPointerShape(0);
MousePoint MousePlace;
MousePoint DrawnPosition;
uint8_t PointerVisible = 0;
uint8_t SaveUnderEmpty = 1;
uint8_t PointerBuffersMade = 0;
uint8_t MouseStarted = 0;
uint8_t MouseDisabled = 0;
platform::GxImage SaveUnderImage, ComposeImage;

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
      s[static_cast<size_t>(30 * x + y)] = c;
    }
  }
  return s;
}

}  // namespace

const PointerShape& BuiltinPointerShape(int16_t kind) noexcept {
  static const PointerShape hand = Build(kHand), pointing = Build(kPointing), ibeam = Build(kIBeam);
  switch (kind) {
    case 1: return pointing;
    case 2: return ibeam;
    default: return hand;
  }
}

void MousePointerInit() {
  if (NoDisplay == 1) return;
  platform::MouseReset();
  platform::GxMouseInit();
  MouseStarted = 1;
  PointerVisible = 0;
  SetMouseLimits(0, 0, static_cast<int16_t>(Screen().ScreenMaxX - 16), static_cast<int16_t>(Screen().ScreenMaxY - 10));
  SetMousePos(static_cast<int16_t>(Screen().ScreenMaxX / 2), static_cast<int16_t>(Screen().ScreenMaxY / 2));
  if (PointerBuffersMade == 0) {
    if (platform::GxCreateOffscreen(0, SaveUnderImage, Screen().DisplayCode, 16, 16) < 0) Tone(300, 20);
    if (platform::GxCreateOffscreen(0, ComposeImage, Screen().DisplayCode, 16, 16) < 0) Tone(300, 20);
    PointerBuffersMade = 1;
  }
}

void MousePointerDone() {
  if (NoDisplay == 1) return;
  if (PointerBuffersMade != 0) {
    platform::GxFreeOffscreen(SaveUnderImage);
    platform::GxFreeOffscreen(ComposeImage);
    PointerBuffersMade = 0;
  }
  platform::GxMouseReset();
}

void MousePointerUnitInit() noexcept {
  PointerKind = 0;
  SaveUnderEmpty = 1;
  PointerVisible = 0;
  PointerBuffersMade = 0;
}

void SetMousePos(int16_t x, int16_t y) {
  if (NoDisplay == 1) return;
  platform::GxMouseSetPos(x, y);
  MousePlace = MousePoint{x, y};
}

void SetMouseLimits(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (NoDisplay == 1 || MouseStarted == 0) return;
  platform::GxMouseSetRange(x1, y1, x2, y2);
}

int16_t ReadMouse(int16_t& x, int16_t& y) {
  x = 0;
  y = 0;
  if (NoDisplay == 1 || MouseStarted == 0 || MouseDisabled == 1) return 0;
  platform::GxMouseGetPos(x, y);
  const int16_t b = platform::GxMouseButtons();
  return b == 1 || b == 2 ? b : 0;
}

uint8_t PollMouse() {
  if (NoDisplay == 1) return 0;
  const auto result = static_cast<uint8_t>(ReadMouse(MousePlace.x, MousePlace.y));
  if (PointerVisible == 1 && PointerKind != 0 && !(MousePlace == DrawnPosition)) DrawPointer();
  return result;
}

void WaitMouseButtonsUp() {
  if (NoDisplay == 1) return;
  int16_t x = 0, y = 0;
  // Each read after the first waits for input, so the wait costs no time
  // of its own and the window's events keep coming.
  while (ReadMouse(x, y) != 0) platform::WaitForInput(10);
}

void DrawPointer() {
  if (NoDisplay == 1) return;
  const MousePoint m = MousePlace;
  const auto right = static_cast<int16_t>(std::min<int>(m.x + 15, Screen().ScreenMaxX));
  if (SaveUnderEmpty == 0) {
    platform::GxPutImage(SaveUnderImage, 0, DrawnPosition.x, DrawnPosition.y, 0);
  } else {
    SaveUnderEmpty = 0;
  }
  platform::GxGetImage(SaveUnderImage, m.x, m.y, right, static_cast<int16_t>(m.y + 15), 0);
  platform::GxCopyOffscreen(SaveUnderImage, 0, 0, 15, 15, ComposeImage, 0, 0, 0);
  // The shape is laid into the compose image directly, so whatever
  // viewport, clip or write mode the program left in force can neither
  // move nor XOR the pointer.
  if (ComposeImage.pixels != nullptr && ComposeImage.width >= 16 && ComposeImage.height >= 16) {
    for (int x = 0; x < 16; ++x) {
      for (int y = 0; y < 16; ++y) {
        const uint8_t c = PointerShapeBuffer[static_cast<size_t>(30 * x + y)];
        if (c != kPointerTransparent) ComposeImage.pixels[static_cast<size_t>(y * ComposeImage.width + x)] = c;
      }
    }
  }
  platform::GxPutImage(ComposeImage, 0, m.x, m.y, 0);
  DrawnPosition = m;
}

void HidePointer() {
  if (NoDisplay == 1 || PointerKind == 0) return;
  PointerVisible = 0;
  if (SaveUnderEmpty == 0) platform::GxPutImage(SaveUnderImage, 0, DrawnPosition.x, DrawnPosition.y, 1);
  SaveUnderEmpty = 1;
}

void ShowPointer() {
  if (NoDisplay == 1 || PointerKind == 0 || PointerVisible == 1) return;
  PointerVisible = 1;
  SaveUnderEmpty = 1;
  DrawPointer();
}

void SetPointerShape(int16_t kind) {
  if (NoDisplay == 1) return;
  HidePointer();
  PointerShapeBuffer = BuiltinPointerShape(kind);
  ShowPointer();
}

void SetPointerKind(uint8_t kind) {
  if (NoDisplay == 1) return;
  HidePointer();
  PointerKind = kind;
  ShowPointer();
}

}  // namespace gfxui
