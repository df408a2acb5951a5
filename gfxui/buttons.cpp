/*
 * Turns mouse polls into clicks and draws the button looks. Button::HandleMouse runs the
 * press-and-release states for every kind and calls the virtual DrawPressed, DrawReleased and
 * ClickCode, so a kind changes its look or code without touching the states. Bevelled kinds draw
 * through the Canvas, while IconButton sets up the viewport and pointer itself.
 */
#include "gfxui/buttons.h"

#include "gfxui/gfx_helpers.h"
#include "gfxui/mouse_pointer.h"

namespace gfxui {
namespace {

int16_t I16(int v) { return static_cast<int16_t>(v); }

}  // namespace

Button::Button(gfxui::Canvas* canvas, std::string_view name, int16_t x, int16_t y, int16_t w, int16_t h)
    : X1(x), Y1(y), X2(I16(x + w)), Y2(I16(y + h)), Name(name.substr(0, kButtonNameMax)), Canvas(canvas) {}

bool Button::Inside(int16_t x, int16_t y) const noexcept { return PointInRect(x, y, X1, Y1, X2, Y2); }

// The state lives in Pressed between polls, and each poll makes at most one transition. Dragging
// out with the button held cancels the press; dragging back in, still held, presses again.
int16_t Button::HandleMouse(int16_t buttons, int16_t x, int16_t y) {
  const bool inside = Inside(x, y);
  if (Pressed == 1 && !inside) {
    Pressed = 0;
    DrawReleased();
    return 0;
  }
  if (Pressed == 0 && inside && buttons != 0) {
    Pressed = 1;
    DrawPressed();
    return 0;
  }
  if (Pressed == 1 && inside && buttons == 0) {
    Clicked = 1;
    Pressed = 0;
    DrawReleased();
    return ClickCode();
  }
  return 0;
}

int16_t Button::HitTest(int16_t, int16_t x, int16_t y) { return Inside(x, y) ? HitKind() : 0; }

void Button::OuterBevel(int16_t topLeft, int16_t bottomRight) {
  if (Canvas != nullptr) Canvas->Bevel(1, X1, Y1, X2, Y2, topLeft, bottomRight, 0);
}

void Button::InnerBevel(int16_t topLeft, int16_t bottomRight) {
  if (Canvas != nullptr) Canvas->Bevel(1, I16(X1 + 1), I16(Y1 + 1), I16(X2 - 1), I16(Y2 - 1), topLeft, bottomRight, 0);
}

void RaisedButton::Draw() {
  OuterBevel(8, 15);
  InnerBevel(15, 8);
}
// Only the inner bevel changes with the state; the outer one stays as Draw left it.
void RaisedButton::DrawPressed() { InnerBevel(7, 7); }
void RaisedButton::DrawReleased() { InnerBevel(15, 8); }

void FramedButton::Draw() {
  OuterBevel(0, 0);
  InnerBevel(15, 8);
}
void FramedButton::DrawPressed() { InnerBevel(7, 7); }
void FramedButton::DrawReleased() { InnerBevel(15, 8); }

IconButton::IconButton(gfxui::Canvas* canvas, std::string_view name, const Icon* releasedIcon, const Icon* pressedIcon,
                       int16_t x, int16_t y, int16_t, int16_t)
    : Button(canvas, name, x, y, 15, 15), ReleasedIcon(releasedIcon), PressedIcon(pressedIcon) {}

void IconButton::Show(const Icon* icon) {
  // Leaves before HidePointer, so that each hide below is matched by a show.
  if (icon == nullptr || Canvas == nullptr) return;
  HidePointer();
  Canvas->ApplyViewport();
  DrawIcon(X1, Y1, 0, icon->data());
  Canvas->ResetViewport();
  ShowPointer();
}

void IconButton::Draw() { DrawReleased(); }
void IconButton::DrawPressed() { Show(PressedIcon); }
void IconButton::DrawReleased() { Show(ReleasedIcon); }

}  // namespace gfxui
