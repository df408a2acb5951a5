/*
 * Implements framed, titled windows: stacking order, saved screen pictures, buttons, input fields,
 * keyboard focus, mouse polling and dragging. Open fixes the rectangles, saves the screen
 * underneath, draws, then saves the window's own picture; a drag and the destructor rely on those
 * pictures to put the screen back. Keys go to the focused field, whose navigation code picks a
 * neighbouring field by position, while a mouse poll either starts a drag or is offered to the
 * buttons in client coordinates. All windows share the Z counter, the table of taken image slots
 * and the Canvas viewport, so a window sets the viewport to its own client area before it polls or
 * draws its active title. The backdrop window at the end keeps the fields and buttons but has no
 * pictures.
 */
#include "gfxui/window.h"

#include <algorithm>
#include <cstdlib>

#include "gfxui/draw_wrappers.h"
#include "gfxui/gfx_helpers.h"
#include "gfxui/gui_globals.h"
#include "gfxui/image_slots.h"
#include "gfxui/mouse_pointer.h"
#include "gfxui/screen_services.h"
#include "gfxui/title_font.h"
#include "gfxui/ui_layer.h"
#include "platform/console/console.h"
#include "textui/strings.h"

namespace gfxui {
namespace {

// Sums and differences of int16_t values are computed as int, so each result stored as a
// coordinate is narrowed here explicitly.
int16_t I16(int v) { return static_cast<int16_t>(v); }

// Slots handed to open windows.  A slot whose save failed holds nothing
// and would look free, and a second window (or the same window's second
// image) would then share it; so a slot stays taken until its window
// closes.
std::array<uint8_t, kImageSlots + 1> g_slotTaken{};

// Rows and places of fields are compared against these bounds.
constexpr int16_t kFieldBound = 1024;

// The title bar, right of the close box and down to kTitleBottom; the
// title's text in it, which leaves kTitleRoom pixels of the width to the
// frame, the close box and the margins; and the strip a press drags the
// window by, which ends kDragStripGap pixels above the client area.
constexpr int16_t kTitleLeft = 24, kTitleBottom = 22;
constexpr int16_t kTitleTextX = 35, kTitleTextY = 8;
constexpr int kTitleRoom = 40, kTitleCharWidth = 8;
// With a 24-pixel title bar the strip reaches down to Y1 + 18, so a press on the lowest pixels of
// the bar does not start a drag.
constexpr int16_t kDragStripGap = 6;

}  // namespace

// One counter serves every window, so whichever window was stamped last has the larger value and
// lies in front.
uint16_t NextZOrder() noexcept { return ++GuiGlobals().ZOrderCounter; }

// Clears only the marks of windows. A slot that still holds a saved image is passed over by
// FindFreeImageSlot all the same.
void ResetWindowSlots() noexcept { g_slotTaken.fill(0); }

int16_t FindFreeImageSlot() {
  if (UiLayer().NoDisplay == 1) return kLastWindowSlot;
  const ImageSlotTableState& slots = ImageSlotTable();
  for (int16_t s = kFirstWindowSlot; s <= kLastWindowSlot; ++s) {
    const auto i = static_cast<size_t>(s);
    if (slots.ImageSlots[i].saved == 0 && g_slotTaken[i] == 0) return s;
  }
  // Handing out a slot that another window keeps its picture in would bring
  // that window back with the wrong picture; without a slot this window's
  // images are simply not kept.
  return 0;
}

// Under NoDisplay every caller is given the same slot number, so it is not marked as taken there.
int16_t Window::TakeImageSlot() {
  const int16_t s = FindFreeImageSlot();
  if (UiLayer().NoDisplay == 0 && s != 0) g_slotTaken[static_cast<size_t>(s)] = 1;
  return s;
}

// Slot 0, meaning none, and numbers beyond the table are ignored, so a window that never got a
// slot can release it without a test of its own.
void Window::ReleaseImageSlot(int16_t slot) {
  if (slot < 1 || slot > kImageSlots) return;
  if (UiLayer().NoDisplay == 0) FreeImageSlot(slot);
  g_slotTaken[static_cast<size_t>(slot)] = 0;
}

// ------------------------------------------------------------ life

Window::Window(gfxui::Canvas* canvas, uint8_t modal) : Canvas(canvas), Modal(modal) {}

// The focus is dropped before the fields it points into are destroyed. The screen is put back
// while BackgroundSlot still holds its image; only afterwards are both slots released for other
// windows.
Window::~Window() {
  Focused = nullptr;
  for (auto& b : ButtonSlots) b.reset();
  for (auto& f : FieldSlots) f.reset();
  // Called here as this class's own operation: a BackdropWindow never
  // took a slot, so for it this restores nothing.
  if (UiLayer().NoDisplay == 0 && BackgroundSlot != 0) Window::RestoreBackground();
  ReleaseImageSlot(OwnImageSlot);
  ReleaseImageSlot(BackgroundSlot);
  OwnImageSlot = BackgroundSlot = 0;
}

// The order matters. X2 must be set before the title, which is cut to the window's width; the
// background must be saved before the frame covers it; and the window's own picture is taken last,
// when frame and title are on the screen.
void Window::Open(std::string_view name, std::string_view title, int16_t x, int16_t y, int16_t w, int16_t h) {
  Name = std::string(name.substr(0, kWindowNameMax));
  X1 = x;
  Y1 = y;
  X2 = I16(x + w);
  Y2 = I16(y + h);
  SetWindowTitle(title);
  ClientX = I16(x + kFrameInset);
  ClientY = I16(y + kTitleBarHeight);
  // For x = 100 and w = 300, ClientX is 105 and X2 is 400, so ClientW is 395 - 105 = 290, five
  // pixels in on either side.
  ClientW = I16((X2 - kFrameInset) - ClientX);
  ClientH = I16((Y2 - kFrameInset) - ClientY);
  SetClientClip();
  Z = NextZOrder();
  BackgroundSlot = TakeImageSlot();
  SaveBackground();
  DrawFrame();
  DrawTitleActive();
  OwnImageSlot = TakeImageSlot();
  SaveImage();
}

// The far corner is the client origin plus its size, so for a framed window it falls on X2 - 5, Y2
// - 5. Without a Canvas the call does nothing.
void Window::SetClientClip() {
  if (Canvas != nullptr) Canvas->SetViewport(ClientX, ClientY, I16(ClientX + ClientW), I16(ClientY + ClientH));
}

void Window::SetWindowTitle(std::string_view title) {
  // A window 200 pixels wide has room for 160 / 8 = 20 characters; one of 640 has room for 75 and
  // is held to 72. Below 40 pixels the unsigned cast turns the negative width into a large number,
  // so only the limit of 72 applies.
  const auto room = static_cast<uint16_t>(X2 - X1 - kTitleRoom) / kTitleCharWidth;
  title = title.substr(0, std::min<size_t>(room, kWindowTitleMax));
  Title = std::string(title);
}

// ------------------------------------------------------------ look

void Window::DrawFrame() {
  if (UiLayer().NoDisplay == 1) return;
  // The pointer is hidden while the screen under it is drawn or saved, so that it neither spoils
  // the drawing nor ends up in a saved picture. The same bracket recurs in the drawing and image
  // methods below.
  HidePointer();
  DrawBevel(5, X1, Y1, X2, Y2, 7, 0, 0);
  ShowPointer();
}

void Window::DrawTitle(int16_t light, int16_t dark, int16_t fill, int16_t text) {
  if (UiLayer().NoDisplay == 1) return;
  HidePointer();
  DrawBevel(2, I16(X1 + kTitleLeft), I16(Y1 + kFrameInset), I16(X2 - kFrameInset), I16(Y1 + kTitleBottom),
            light, dark, fill);
  DrawBitText(Title, I16(X1 + kTitleTextX), I16(Y1 + kTitleTextY), text, 9);
  ShowPointer();
}

void Window::DrawTitleActive() {
  // Drawing the title as active also points the Canvas at this window, so later output lands in
  // its client area. The inactive form leaves the viewport alone.
  SetClientClip();
  DrawTitle(11, 1, 9, 15);
}

void Window::DrawTitleInactive() { DrawTitle(15, 8, 7, 0); }

// ------------------------------------------------------------ images

void Window::SaveBackground() {
  if (UiLayer().NoDisplay == 1 || BackgroundSlot == 0) return;
  HidePointer();
  SaveImageSlot(1, X1, Y1, X2, Y2, BackgroundSlot);
  ShowPointer();
}

// Copies whatever the screen shows inside the window's rectangle at this moment, including what
// the program has drawn there since Open.
void Window::SaveImage() {
  if (UiLayer().NoDisplay == 1 || OwnImageSlot == 0) return;
  HidePointer();
  SaveImageSlot(1, X1, Y1, X2, Y2, OwnImageSlot);
  ShowPointer();
}

// The picture goes back at the current X1, Y1, so this must run before those change.
void Window::RestoreBackground() {
  if (UiLayer().NoDisplay == 1 || BackgroundSlot == 0) return;
  HidePointer();
  RestoreImageSlot(1, X1, Y1, BackgroundSlot);
  ShowPointer();
}

void Window::RestoreImage() {
  if (UiLayer().NoDisplay == 1 || OwnImageSlot == 0) return;
  HidePointer();
  RestoreImageSlot(1, X1, Y1, OwnImageSlot);
  ShowPointer();
}

// ------------------------------------------------------------ buttons and fields

std::unique_ptr<Button> Window::AddButton(std::unique_ptr<Button> button) {
  // Ownership passes to the window only when a slot is free. A returned non-null pointer means the
  // table was full and the caller still owns the object.
  const int16_t s = FirstFreeButtonSlot();
  if (s == 0 || button == nullptr) return button;
  ButtonSlots[static_cast<size_t>(s - 1)] = std::move(button);
  return nullptr;
}

std::unique_ptr<InputField> Window::AddField(std::unique_ptr<InputField> field) {
  const int16_t s = FirstFreeFieldSlot();
  if (s == 0 || field == nullptr) return field;
  FieldSlots[static_cast<size_t>(s - 1)] = std::move(field);
  return nullptr;
}

int16_t Window::FindButtonIndex(std::string_view name) const {
  // Only the asked name is upper-cased, so a button stored with lower-case letters cannot be
  // found. With duplicate names the lowest slot wins.
  const std::string key = textui::UpperCase(name);
  for (int i = 0; i < kWindowButtons; ++i) {
    if (ButtonSlots[static_cast<size_t>(i)] != nullptr && ButtonSlots[static_cast<size_t>(i)]->Name == key) return I16(i + 1);
  }
  return 0;
}

int16_t Window::FindFieldIndex(std::string_view name) const {
  const std::string key = textui::UpperCase(name);
  for (int i = 0; i < kWindowFields; ++i) {
    if (FieldSlots[static_cast<size_t>(i)] != nullptr && FieldSlots[static_cast<size_t>(i)]->Name == key) return I16(i + 1);
  }
  return 0;
}

int16_t Window::FirstFreeButtonSlot() const noexcept {
  for (int i = 0; i < kWindowButtons; ++i) {
    if (ButtonSlots[static_cast<size_t>(i)] == nullptr) return I16(i + 1);
  }
  return 0;
}

int16_t Window::FirstFreeFieldSlot() const noexcept {
  for (int i = 0; i < kWindowFields; ++i) {
    if (FieldSlots[static_cast<size_t>(i)] == nullptr) return I16(i + 1);
  }
  return 0;
}

// Since a failed search gives 0 and slot 0 gives nullptr, FieldAt(FindFieldIndex(name)) can be
// used as a lookup by name that needs a single null test.
Button* Window::ButtonAt(int16_t slot) const noexcept {
  return slot >= 1 && slot <= kWindowButtons ? ButtonSlots[static_cast<size_t>(slot - 1)].get() : nullptr;
}

InputField* Window::FieldAt(int16_t slot) const noexcept {
  return slot >= 1 && slot <= kWindowFields ? FieldSlots[static_cast<size_t>(slot - 1)].get() : nullptr;
}

void Window::RemoveField(std::string_view name) {
  const int16_t s = FindFieldIndex(name);
  if (s == 0) return;
  std::unique_ptr<InputField>& slot = FieldSlots[static_cast<size_t>(s - 1)];
  // The field that goes, not a name that matches it: the focus must never
  // be left on a disposed field, whatever the case of the name asked.
  if (Focused == slot.get()) Focused = nullptr;
  slot.reset();
}

// An unknown name leaves the focus where it was. The old field is drawn unfocused before the
// pointer moves, while it can still be reached.
void Window::FocusField(std::string_view name) {
  InputField* f = FieldAt(FindFieldIndex(name));
  if (f == nullptr) return;
  if (Focused != nullptr) Focused->DrawUnfocused();
  Focused = f;
  Focused->DrawFocused();
}

void Window::SetFieldText(std::string_view name, std::string_view text) {
  InputField* f = FieldAt(FindFieldIndex(name));
  if (f == nullptr) return;
  f->SetText(text);
  if (f == Focused) {
    f->DrawFocused();
  } else {
    f->DrawUnfocused();
  }
}

int16_t Window::HandleKey(uint8_t key, int16_t kind) {
  if (Focused == nullptr) return 0;
  // The field handles the key first and answers with a code; only navigation codes make the window
  // look for a neighbour.
  const int16_t nav = Focused->HandleKey(key, kind);
  std::string target;
  switch (nav) {
    case kNavUp: target = FieldAbove(); break;
    case kNavDown: target = FieldBelow(); break;
    case kNavPrevious: target = PreviousField(); break;
    case kNavNext: target = NextField(); break;
    default: break;
  }
  // The search methods answer with the focused field's own name when there is nowhere to go, and
  // comparing names avoids a needless change of focus.
  if (nav >= kNavDown && nav <= kNavPrevious && target != Focused->Name) FocusField(target);
  // Any non-zero code draws the field that now has the focus, whether or not it changed.
  if (nav != 0 && Focused != nullptr) Focused->DrawFocused();
  return nav;
}

// ------------------------------------------------------------ choosing the next field

const InputField* Window::FirstFieldNamed(std::string_view name) const {
  for (const auto& f : FieldSlots) {
    if (f != nullptr && f->Name == name) return f.get();
  }
  return nullptr;
}

namespace {

// The field of `row` nearest to x0 (the first on ties), or `fallback`.
template <typename Slots>
std::string NearestOnRow(const Slots& slots, int row, int x0, const std::string& fallback) {
  int best = kFieldBound;
  std::string name = fallback;
  for (const auto& f : slots) {
    if (f == nullptr || f->Y != row) continue;
    // With fields at X 10 and 100 and x0 = 70, the distances are 60 and 30, so the second is
    // chosen.
    const int d = std::abs(f->X - x0);
    if (d < best) {
      best = d;
      name = f->Name;
    }
  }
  return name;
}

}  // namespace

std::string Window::FieldAbove() const {
  if (Focused == nullptr) return {};
  const int y0 = Focused->Y;
  // With rows 20, 60 and 100 and the focus on 100, the scan settles on 60. Row 0 is the starting
  // value, so fields there are still reached when no row lies between; if row 0 is empty too, the
  // focused field's own name comes back.
  int row = 0;
  for (const auto& f : FieldSlots) {
    if (f != nullptr && f->Y > 0 && f->Y < y0 && f->Y > row) row = f->Y;
  }
  return NearestOnRow(FieldSlots, row, Focused->X, Focused->Name);
}

std::string Window::FieldBelow() const {
  if (Focused == nullptr) return {};
  const int y0 = Focused->Y;
  // The bound doubles as "no row found": no field below leaves row at 1024, and the focused
  // field's name is the fallback.
  int row = kFieldBound;
  for (const auto& f : FieldSlots) {
    if (f != nullptr && f->Y > y0 && f->Y < kFieldBound && f->Y < row) row = f->Y;
  }
  return NearestOnRow(FieldSlots, row, Focused->X, Focused->Name);
}

std::string Window::PreviousField() const {
  if (Focused == nullptr) return {};
  const int x0 = Focused->X, y0 = Focused->Y;
  // The nearest field to the left on the focused row.
  int best = 0;
  std::string name;
  bool found = false;
  for (const auto& f : FieldSlots) {
    if (f != nullptr && f->Y == y0 && f->X > 0 && f->X < x0 && f->X > best) {
      best = f->X;
      name = f->Name;
      found = true;
    }
  }
  if (found) return name;
  // Else the last field of the row above.
  name = FieldAbove();
  // FieldAbove gives the nearest field of that row, but moving back should land on its right end,
  // so the name is used only to learn the row. With A (10,20), B (100,20) and C (10,60), going
  // back from C finds A above and then picks B.
  const InputField* first = FirstFieldNamed(name);
  const int row = first != nullptr ? first->Y : y0;
  best = 0;
  for (const auto& f : FieldSlots) {
    if (f != nullptr && f->Y == row && f->X > best) {
      best = f->X;
      name = f->Name;
    }
  }
  // An unchanged row means FieldAbove found nothing higher, and the search wraps: in the same
  // example, going back from A ends on C.
  if (row != y0) return name;
  // Nothing above: the last field of the last row.
  int lastRow = 0;
  for (const auto& f : FieldSlots) {
    if (f != nullptr && f->Y > lastRow) lastRow = f->Y;
  }
  best = 0;
  for (const auto& f : FieldSlots) {
    // Accepting an equal X lets a field at X 0 count, and among fields at the same place the later
    // slot wins.
    if (f != nullptr && f->Y == lastRow && f->X >= best) {
      best = f->X;
      name = f->Name;
    }
  }
  return name;
}

// Mirror of PreviousField: the nearest field to the right, else the leftmost of the row below,
// else the leftmost of the first row. With A (10,20), B (100,20) and C (10,60), repeated calls go
// from A to B, to C and back to A.
std::string Window::NextField() const {
  if (Focused == nullptr) return {};
  const int x0 = Focused->X, y0 = Focused->Y;
  int best = kFieldBound;
  std::string name;
  bool found = false;
  for (const auto& f : FieldSlots) {
    if (f != nullptr && f->Y == y0 && f->X > x0 && f->X < kFieldBound && f->X < best) {
      best = f->X;
      name = f->Name;
      found = true;
    }
  }
  if (found) return name;
  name = FieldBelow();
  const InputField* first = FirstFieldNamed(name);
  const int row = first != nullptr ? first->Y : y0;
  best = kFieldBound;
  for (const auto& f : FieldSlots) {
    if (f != nullptr && f->Y == row && f->X < best) {
      best = f->X;
      name = f->Name;
    }
  }
  if (row != y0) return name;
  int firstRow = kFieldBound;
  for (const auto& f : FieldSlots) {
    if (f != nullptr && f->Y < firstRow) firstRow = f->Y;
  }
  best = kFieldBound;
  for (const auto& f : FieldSlots) {
    if (f != nullptr && f->Y == firstRow && f->X <= best) {
      best = f->X;
      name = f->Name;
    }
  }
  return name;
}

// ------------------------------------------------------------ mouse

int16_t Window::WindowMouse() { return WindowMouse(PollMouse()); }

// The caller must have polled the mouse just before, since the position is read from MousePlace
// and not fetched again.
int16_t Window::WindowMouse(uint8_t buttons) {
  SetClientClip();
  EventButton.clear();
  EventValue = 0;
  int16_t hit = 0, result = 0;
  // 7 is the answer unless a button reports something more specific below.
  if (buttons != 0) result = 7;
  const MousePoint mouse = MousePointer().MousePlace;
  const int16_t mx = mouse.x, my = mouse.y;
  // The drag is tested before the buttons and ends the poll. Waiting for the release keeps the
  // same press from being seen again by the next poll.
  if (buttons != 0 && PointInRect(mx, my, X1, Y1, X2, I16(ClientY - kDragStripGap))) {
    DragOutline();
    WaitMouseButtonsUp();
    return 4;
  }
  // Buttons are placed relative to the client area, so the mouse is converted: with ClientX = 105,
  // a mouse at 125 is passed as 20.
  const auto rx = I16(mx - ClientX), ry = I16(my - ClientY);
  for (auto& b : ButtonSlots) {
    if (b == nullptr) continue;
    // HitTest only feeds the pointer shape, while HandleMouse runs for each button, even one the
    // mouse is not on, until one reports an event; the buttons after that one are not polled in
    // this pass.
    const int16_t h = b->HitTest(buttons, rx, ry);
    if (h != 0) hit = h;
    const int16_t r = b->HandleMouse(buttons, rx, ry);
    if (r != 0) {
      result = r;
      EventButton = b->Name.substr(0, kWindowNameMax);
      EventValue = b->ButtonClicked();
      break;
    }
  }
  // Hit codes other than 1 and 2 show shape 0, and the shape is set only when it differs from the
  // last one this window set.
  const int16_t shape = hit == 1 || hit == 2 ? hit : 0;
  if (shape != CurrentPointer) {
    SetPointerShape(shape);
    CurrentPointer = shape;
  }
  return result;
}

std::string Window::TakeEventButton() {
  // A moved-from string has no guaranteed content, so the clear makes the event really empty for
  // the next caller.
  std::string name = std::move(EventButton);
  EventButton.clear();
  return name;
}

// Takes the size from the window but the corner from the caller, so the outline can travel while
// X1 and Y1 stay put.
void Window::DrawOutline(int16_t x, int16_t y) const {
  const int w = X2 - X1, h = Y2 - Y1;
  GfxRectangle(x, y, I16(x + w), I16(y + h));
  GfxRectangle(I16(x + 4), I16(y + 4), I16(x + w - 4), I16(y + h - 4));
}

void Window::DragOutline() {
  // A press on the title bar raises the window even if it does not move, and also under NoDisplay,
  // where nothing else happens.
  Z = NextZOrder();
  if (UiLayer().NoDisplay == 1) return;
  HidePointer();
  GfxSetColour(15);
  // In this mode drawing the same outline a second time removes it; the loop relies on that to
  // move the outline without saving the screen beneath.
  GfxSetDrawMode(1);
  const int w = X2 - X1, h = Y2 - Y1;
  const MousePoint grab = MousePointer().MousePlace;
  const int grabX = grab.x - X1, grabY = grab.y - Y1;
  // A window too large to stay above the bottom 80 pixels can still not
  // be pushed off the top or the left of the screen.
  SetMouseLimits(0, 0, I16(std::max(0, Screen().ScreenMaxX - w)), I16(std::max(0, Screen().ScreenMaxY - 80 - h)));
  // The pointer is placed on the window's corner, so during the drag the mouse position is the new
  // corner itself. The offset of the grab was noted before and is given back at the end.
  SetMousePos(X1, Y1);
  GfxSetLineKind(1, 0xAAAA, 1);
  MousePoint corner{X1, Y1};
  DrawOutline(corner.x, corner.y);
  for (;;) {
    const uint8_t buttons = PollMouse();
    if (!(MousePointer().MousePlace == corner)) {
      DrawOutline(corner.x, corner.y);
      corner = MousePointer().MousePlace;
      DrawOutline(corner.x, corner.y);
    }
    // Tested after the outline has followed the mouse, so the position read together with the
    // release still counts.
    if (buttons == 0) break;
    // The drag waits on input between reads instead of spinning.
    platform::WaitForInput(10);
  }
  // The last outline must go before SaveImage, or it would become part of the window's picture.
  DrawOutline(corner.x, corner.y);
  GfxSetLineKind(0, 0xFFFF, 1);
  GfxSetDrawMode(0);
  if (corner.x != X1 || corner.y != Y1) {
    // The picture is taken and the old background put back while X1 and Y1 still name the old
    // place. Only then do the coordinates change, the screen at the new place is saved, and the
    // window is drawn over it.
    SaveImage();
    RestoreBackground();
    X1 = corner.x;
    Y1 = corner.y;
    X2 = I16(X1 + w);
    Y2 = I16(Y1 + h);
    SaveBackground();
    RestoreImage();
  }
  Z = NextZOrder();
  // The client origin moves with the window while its size stays, and the viewport must follow
  // before anything is drawn in it.
  ClientX = I16(X1 + kFrameInset);
  ClientY = I16(Y1 + kTitleBarHeight);
  SetClientClip();
  SetMouseLimits(0, 0, I16(Screen().ScreenMaxX - 16), I16(Screen().ScreenMaxY - 10));
  // A window at X1 = 100 grabbed at 150 and dropped at 300 leaves the pointer at 350, on the same
  // spot of the title bar.
  SetMousePos(I16(X1 + grabX), I16(Y1 + grabY));
  SetPointerKind(1);
}

// ------------------------------------------------------------ backdrop

BackdropWindow::BackdropWindow(gfxui::Canvas* canvas, uint8_t modal) : Window(canvas, modal) { Z = NextZOrder(); }

// The title is ignored and no slot is taken, so both slot numbers stay 0. The Z from the
// constructor is kept, which leaves windows stamped later in front.
void BackdropWindow::Open(std::string_view name, std::string_view, int16_t x, int16_t y, int16_t w, int16_t h) {
  Name = std::string(name.substr(0, kWindowNameMax));
  ClientX = X1 = x;
  ClientY = Y1 = y;
  X2 = I16(x + w);
  Y2 = I16(y + h);
  ClientW = w;
  ClientH = h;
  SetClientClip();
}

}  // namespace gfxui
