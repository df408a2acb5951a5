// Windows of the graphics screen: framed, titled, movable rectangles that
// hold up to 80 buttons and 40 template fields, one of which has the
// keyboard focus.  A window draws its own frame and title bar, routes keys
// to the focused field and moves the focus between fields by their places,
// hit-tests the mouse against its buttons and sets the pointer shape, and
// can be dragged by its title bar.  It keeps two saved screen images in
// image slots, the screen under it and its own picture, with which the
// window manager takes windows off the screen and puts them back; a window
// never redraws its contents, which belong to the program that drew them.
//
// A BackdropWindow is a window without frame, title or images that draws
// nothing: its client area is its whole rectangle, so buttons and fields can
// live on the bare screen.
//
// Rectangles are screen pixels, edges included.  Buttons and fields are
// placed relative to the client area (ClientX, ClientY), which is the
// Canvas viewport while the window is drawn or polled.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gfxui/buttons.h"
#include "gfxui/canvas.h"
#include "gfxui/template_field.h"

namespace gfxui {

constexpr int kWindowButtons = 80;
constexpr int kWindowFields = 40;
constexpr size_t kWindowNameMax = 12;
constexpr size_t kWindowTitleMax = 72;
// A framed window's client area lies kFrameInset pixels in from the
// window's left, right and bottom edges and kTitleBarHeight down from its
// top, below the title bar.
constexpr int16_t kFrameInset = 5;
constexpr int16_t kTitleBarHeight = 24;
// Image slots 1..4 are the program's own; windows take theirs from these.
constexpr int16_t kFirstWindowSlot = 5;
constexpr int16_t kLastWindowSlot = 50;

// The next stacking value: a larger one is nearer the viewer.
uint16_t NextZOrder() noexcept;

// The first image slot from 5 to 50 that holds nothing and that no open
// window has taken; 0 (none) when every one is in use, and 50 under
// NoDisplay, where nothing is saved.
int16_t FindFreeImageSlot();
// Every slot free of windows, as the program starts; for a start with no
// window open.
void ResetWindowSlots() noexcept;

class Window {
 public:
  // WindowInit: no place, name or title until Open.
  Window(gfxui::Canvas* canvas, uint8_t modal);
  // WindowDone: disposes of the buttons and fields, puts back the screen
  // under the window and gives its image slots back.
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Sets the rectangles and Z, saves what lies under the window, draws it
  // and saves its picture.
  virtual void Open(std::string_view name, std::string_view title, int16_t x, int16_t y, int16_t w, int16_t h);
  virtual void DrawFrame();
  virtual void DrawTitleActive();
  virtual void DrawTitleInactive();
  // Keep the object in the lowest empty slot.  A full table does not keep
  // it and hands it back (empty when it was kept).
  virtual std::unique_ptr<Button> AddButton(std::unique_ptr<Button> button);
  virtual std::unique_ptr<InputField> AddField(std::unique_ptr<InputField> field);
  // Disposes of the field (its picture stays on the screen).
  virtual void RemoveField(std::string_view name);
  virtual void FocusField(std::string_view name);
  // Only a text starting with "!" changes the field; it is drawn again
  // either way.
  virtual void SetFieldText(std::string_view name, std::string_view text);
  // The key to the focused field, which may move the focus; the field's
  // navigation code.
  virtual int16_t HandleKey(uint8_t key, int16_t kind);
  virtual void RestoreBackground();
  virtual void RestoreImage();
  virtual void SaveBackground();
  virtual void SaveImage();
  // Follows the mouse with a dotted outline while a button is held, then
  // moves the window there.
  virtual void DragOutline();

  // The client area becomes the Canvas viewport.
  void SetClientClip();
  // Cut to (X2 - X1 - 40) div 8 characters (not at all for a window
  // narrower than 40 pixels) and to 72.
  void SetWindowTitle(std::string_view title);
  uint16_t GetZ() const noexcept { return Z; }
  void SetZ(uint16_t z) noexcept { Z = z; }

  // The key upper-cased against the stored names; 1.., 0 when absent.
  int16_t FindButtonIndex(std::string_view name) const;
  int16_t FindFieldIndex(std::string_view name) const;
  int16_t FirstFreeButtonSlot() const noexcept;
  int16_t FirstFreeFieldSlot() const noexcept;
  // Slot 1.. (nullptr when empty or out of range).
  Button* ButtonAt(int16_t slot) const noexcept;
  InputField* FieldAt(int16_t slot) const noexcept;

  // Where the focus would move: the name of that field, or the focused
  // field's own when there is none; empty without a focused field.
  std::string FieldAbove() const;
  std::string FieldBelow() const;
  std::string PreviousField() const;
  std::string NextField() const;

  // One mouse poll: 0 nothing, 1 a button completed a click, 4 the title
  // bar was dragged, 7 a mouse button is down and no button completed a
  // click, 9 a template field's hot area completed a click.  The first
  // form reads the mouse itself; the second takes the button state the
  // caller has just read (with MousePlace), so that no queued press or
  // release is taken from the driver twice in one pass.
  int16_t WindowMouse();
  int16_t WindowMouse(uint8_t buttons);
  // EventButton, which is then emptied.
  std::string TakeEventButton();
  int16_t WindowEventValue() const noexcept { return EventValue; }

  int16_t CurrentPointer = 0;  // the pointer shape this window last set
  std::array<std::unique_ptr<Button>, kWindowButtons> ButtonSlots;  // entry k - 1 is slot k
  std::array<std::unique_ptr<InputField>, kWindowFields> FieldSlots;
  InputField* Focused = nullptr;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int16_t ClientX = 0, ClientY = 0, ClientW = 0, ClientH = 0;
  int16_t OwnImageSlot = 0;    // 0: none
  int16_t BackgroundSlot = 0;  // 0: none
  uint16_t Z = 0;
  std::string Title;
  std::string Name;
  std::string EventButton;
  int16_t EventValue = 0;
  gfxui::Canvas* Canvas = nullptr;
  uint8_t Modal = 0;  // 1: a click on another window is reported and raises nothing

 protected:
  // The title bar's bevel and text in the given colours.
  void DrawTitle(int16_t light, int16_t dark, int16_t fill, int16_t text);
  // The two rectangles of the drag outline with the corner at (x, y).
  void DrawOutline(int16_t x, int16_t y) const;
  // Takes a free image slot for this window and remembers it as taken.
  static int16_t TakeImageSlot();
  static void ReleaseImageSlot(int16_t slot);

 private:
  // The field with that name among all (first slot), or nullptr.
  const InputField* FirstFieldNamed(std::string_view name) const;
};

class BackdropWindow : public Window {
 public:
  // Takes a Z at once: it is opened as the lowest window.
  BackdropWindow(gfxui::Canvas* canvas, uint8_t modal);

  // The rectangle is the client area; nothing is drawn or saved and Z
  // stays.
  void Open(std::string_view name, std::string_view title, int16_t x, int16_t y, int16_t w, int16_t h) override;
  void DrawFrame() override {}
  void DrawTitleActive() override {}
  void DrawTitleInactive() override {}
  void RestoreBackground() override {}
  void RestoreImage() override {}
  void SaveBackground() override {}
  void SaveImage() override {}
  void DragOutline() override {}
};

}  // namespace gfxui
