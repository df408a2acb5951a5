// Buttons: the clickable rectangles a window holds.  Five kinds share one
// layout and one press-and-release state machine and differ only in their
// look and the codes they report: RaisedButton (grey 3-D), FramedButton
// (3-D in a black frame), IconButton (a pair of Icons), HotArea (invisible)
// and FieldHotArea (invisible, over a template field, whose click the
// window reports as a field click).  A button draws no label; whoever
// places it draws that.
//
// Coordinates are relative to the owning window's client area, which is
// the Canvas viewport while the window is polled or drawn; edges are
// included.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "gfxui/canvas.h"
#include "gfxui/screen_services.h"

namespace gfxui {

constexpr size_t kButtonNameMax = 8;

class Button {
 public:
  virtual ~Button() = default;  // Button.Done: frees, draws nothing
  Button(const Button&) = delete;
  Button& operator=(const Button&) = delete;

  virtual void Draw() {}
  virtual void DrawPressed() {}
  virtual void DrawReleased() {}
  // The label is the caller's: no kind takes a text.
  virtual void SetText(std::string_view) {}
  // One mouse poll: `buttons` is the button state (0 none down), (x, y) the
  // mouse relative to the client area.  Pressed over the rectangle draws the
  // button pressed; released over it while pressed completes a click (1, or
  // 9 for a FieldHotArea, and Clicked becomes 1); leaving it while pressed
  // releases it without a click.  0 when no click completed.
  virtual int16_t HandleMouse(int16_t buttons, int16_t x, int16_t y);
  // The hit kind for the pointer shape over the rectangle (1 a button, 2
  // text), 0 outside; the button state plays no part.
  virtual int16_t HitTest(int16_t buttons, int16_t x, int16_t y);

  // The Clicked field: 1 once a click completed; never cleared.
  int16_t ButtonClicked() const noexcept { return Clicked; }
  bool Inside(int16_t x, int16_t y) const noexcept;

  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::string Name;  // at most 8 characters, stored as given
  uint8_t Pressed = 0;
  int16_t Clicked = 0;
  gfxui::Canvas* Canvas = nullptr;

 protected:
  // The rectangle (x, y)-(x + w, y + h).
  Button(gfxui::Canvas* canvas, std::string_view name, int16_t x, int16_t y, int16_t w, int16_t h);
  // What a completed click reports and what the pointer shows inside.
  virtual int16_t ClickCode() const noexcept { return 1; }
  virtual int16_t HitKind() const noexcept { return 1; }
  // Style-1 bevels on the rectangle and one pixel in.
  void OuterBevel(int16_t topLeft, int16_t bottomRight);
  void InnerBevel(int16_t topLeft, int16_t bottomRight);
};

class RaisedButton : public Button {
 public:
  RaisedButton(gfxui::Canvas* canvas, std::string_view name, int16_t x, int16_t y, int16_t w, int16_t h)
      : Button(canvas, name, x, y, w, h) {}
  void Draw() override;
  void DrawPressed() override;
  void DrawReleased() override;
};

class FramedButton : public Button {
 public:
  FramedButton(gfxui::Canvas* canvas, std::string_view name, int16_t x, int16_t y, int16_t w, int16_t h)
      : Button(canvas, name, x, y, w, h) {}
  void Draw() override;
  void DrawPressed() override;
  void DrawReleased() override;
};

// Its rectangle is always 16 x 16 at (x, y), whatever the width and height;
// the 30 x 30 Icons drawn at its top-left let the window show through their
// transparent pixels.  An Icon that is nullptr (no icon file) draws nothing.
class IconButton : public Button {
 public:
  IconButton(gfxui::Canvas* canvas, std::string_view name, const Icon* releasedIcon, const Icon* pressedIcon,
             int16_t x, int16_t y, int16_t w, int16_t h);
  void Draw() override;
  void DrawPressed() override;
  void DrawReleased() override;

  const Icon* ReleasedIcon = nullptr;
  const Icon* PressedIcon = nullptr;

 private:
  void Show(const Icon* icon);
};

class HotArea : public Button {
 public:
  HotArea(gfxui::Canvas* canvas, std::string_view name, int16_t x, int16_t y, int16_t w, int16_t h)
      : Button(canvas, name, x, y, w, h) {}
};

class FieldHotArea : public HotArea {
 public:
  FieldHotArea(gfxui::Canvas* canvas, std::string_view name, int16_t x, int16_t y, int16_t w, int16_t h)
      : HotArea(canvas, name, x, y, w, h) {}

 protected:
  int16_t ClickCode() const noexcept override { return 9; }
  int16_t HitKind() const noexcept override { return 2; }
};

}  // namespace gfxui
