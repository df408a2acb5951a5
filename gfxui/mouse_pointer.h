// The software mouse pointer of the graphics screen: a 16 x 16 picture
// drawn over the screen, with the pixels it covers kept in a save-under
// image and put back before it moves or anything is drawn near it.  The
// mouse itself is read through the graphics kit.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gx/kit.h"

namespace gfxui {

struct MousePoint {
  int16_t x = 0, y = 0;
  bool operator==(const MousePoint&) const = default;
};

// A pointer picture, laid out like an Icon (byte 30 x + y); only the
// top-left 16 x 16 is drawn, and only index 16 is transparent.
using PointerShape = std::array<uint8_t, 900>;
constexpr uint8_t kPointerTransparent = 16;

// The compiled-in shapes: 0 the open hand, 1 the pointing hand (buttons),
// 2 the text I-beam.
const PointerShape& BuiltinPointerShape(int16_t kind) noexcept;

// The pointer's state, its members at the values the program starts with.
struct MousePointerState {
  int16_t PointerKind = 0;                                   // 0: no pointer is drawn
  PointerShape PointerShapeBuffer = BuiltinPointerShape(0);  // the current picture
  MousePoint MousePlace;     // the mouse as PollMouse last read it
  MousePoint DrawnPosition;  // where the pointer was last drawn
  uint8_t PointerVisible = 0;
  uint8_t SaveUnderEmpty = 1;  // nothing under the pointer to put back
  uint8_t PointerBuffersMade = 0;
  uint8_t MouseStarted = 0;
  uint8_t MouseDisabled = 0;  // 1: ReadMouse reports nothing (nothing sets it)
  platform::GxImage SaveUnderImage, ComposeImage;
};

MousePointerState& MousePointer() noexcept;
// Puts the state back as the program starts with it.  The two images are
// forgotten, not freed: MousePointerDone frees them.
void ResetMousePointer() noexcept;

// Resets the driver, starts the kit's mouse, limits it to the screen less
// the pointer's size, centres it and makes the pointer's two images once.
// Called after every display mode change.
void MousePointerInit();
void MousePointerDone();
void MousePointerUnitInit() noexcept;

void SetPointerShape(int16_t kind);   // 1 button, 2 text, anything else the default
void SetPointerKind(uint8_t kind);
void ShowPointer();
void HidePointer();
void DrawPointer();

// The mouse position and the buttons: 1 left alone, 2 right alone, 0 for
// none or both.
int16_t ReadMouse(int16_t& x, int16_t& y);
// ReadMouse into MousePlace; a shown pointer follows the mouse.
uint8_t PollMouse();
// Until no button is held, waiting for input between reads.
void WaitMouseButtonsUp();
void SetMousePos(int16_t x, int16_t y);
void SetMouseLimits(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace gfxui
