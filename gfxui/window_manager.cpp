#include "gfxui/window_manager.h"

#include <algorithm>
#include <cmath>

#include "gfxui/gfx_helpers.h"
#include "gfxui/gui_globals.h"
#include "gfxui/mouse_pointer.h"
#include "gfxui/ui_layer.h"
#include "platform/console/console.h"
#include "platform/gx/kit.h"
#include "platform/runtime/runtime.h"
#include "textui/strings.h"

namespace gfxui {
namespace {

WindowManagerState g_manager;

int16_t I16(int v) { return static_cast<int16_t>(v); }

struct Rect {
  int16_t x1, y1, x2, y2;
};

Rect Outer(const Window& w) { return {w.X1, w.Y1, w.X2, w.Y2}; }

// Whether two rectangles (corners in any order, edges included) share a
// pixel.  The raise decides with it which windows to take down and put
// back: the sampling test misses a small window that lies between the
// samples of a large one, which would leave the raised window covered.
bool Intersect(Rect a, Rect b) {
  const auto lo = [](int16_t p, int16_t q) { return std::min(p, q); };
  const auto hi = [](int16_t p, int16_t q) { return std::max(p, q); };
  return lo(a.x1, a.x2) <= hi(b.x1, b.x2) && lo(b.x1, b.x2) <= hi(a.x1, a.x2) && lo(a.y1, a.y2) <= hi(b.y1, b.y2) &&
         lo(b.y1, b.y2) <= hi(a.y1, a.y2);
}

// The bounding box, corners compared as unsigned 16-bit values.
Rect Widen(Rect u, Rect r) {
  const auto umin = [](int16_t p, int16_t q) {
    return static_cast<uint16_t>(p) < static_cast<uint16_t>(q) ? p : q;
  };
  const auto umax = [](int16_t p, int16_t q) {
    return static_cast<uint16_t>(p) > static_cast<uint16_t>(q) ? p : q;
  };
  return {umin(u.x1, r.x1), umin(u.y1, r.y1), umax(u.x2, r.x2), umax(u.y2, r.y2)};
}

[[noreturn]] void TooManyWindows() {
  platform::GxSetMode(0);
  platform::SetTextMode(25);
  platform::WriteLine("2");
  Tone(300, 50);
  platform::Halt(0);
}

}  // namespace

WindowManagerState& WindowManager() noexcept { return g_manager; }

void ResetWindowManager() noexcept { g_manager = WindowManagerState{}; }

bool RectsOverlap(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2, int16_t bx1, int16_t by1, int16_t bx2,
                  int16_t by2) {
  const float dx = static_cast<float>(static_cast<uint16_t>(ax2 - ax1)) / 5.0f;
  const float dy = static_cast<float>(static_cast<uint16_t>(ay2 - ay1)) / 5.0f;
  for (int i = 0; i <= 5; ++i) {
    for (int j = 0; j <= 5; ++j) {
      const auto sx = I16(ax1 + static_cast<int>(std::lround(static_cast<float>(i) * dx)));
      const auto sy = I16(ay1 + static_cast<int>(std::lround(static_cast<float>(j) * dy)));
      if (PointInRect(sx, sy, bx1, by1, bx2, by2)) return true;
    }
  }
  return false;
}

// ------------------------------------------------------------ life

Desktop::Desktop() {
  GuiGlobals().ZOrderCounter = 5;
  g_manager.DesktopHook = nullptr;
}

Desktop::~Desktop() {
  Active = nullptr;
  // The topmost first, so that each window puts back a screen that no
  // window left open still lies over.
  for (;;) {
    int16_t top = 0;
    for (int16_t s = 1; s <= kDesktopWindows; ++s) {
      const Window* w = WindowAt(s);
      if (w != nullptr && (top == 0 || w->GetZ() > WindowAt(top)->GetZ())) top = s;
    }
    if (top == 0) break;
    WindowSlots[static_cast<size_t>(top - 1)].reset();
  }
}

Window* Desktop::WindowAt(int16_t slot) const noexcept {
  return slot >= 1 && slot <= kDesktopWindows ? WindowSlots[static_cast<size_t>(slot - 1)].get() : nullptr;
}

int16_t Desktop::SlotOf(const Window* window) const noexcept {
  if (window == nullptr) return 0;
  for (int16_t s = 1; s <= kDesktopWindows; ++s) {
    if (WindowAt(s) == window) return s;
  }
  return 0;
}

void Desktop::AddWindow(std::unique_ptr<Window> window, std::string_view name, std::string_view title, int16_t x,
                        int16_t y, int16_t w, int16_t h) {
  SetPointerShape(0);
  if (window == nullptr) return;
  int16_t slot = 0;
  for (int16_t s = 1; s <= kDesktopWindows && slot == 0; ++s) {
    if (WindowAt(s) == nullptr) slot = s;
  }
  if (slot == 0) TooManyWindows();
  if (Active != nullptr && Active->Name != kSystemWindowName) {
    // Saved first, so the picture keeps the title active.
    Active->SaveImage();
    Active->DrawTitleInactive();
  }
  WindowSlots[static_cast<size_t>(slot - 1)] = std::move(window);
  Active = WindowAt(slot);
  Active->Open(name, title, x, y, w, h);
}

// ------------------------------------------------------------ lookups

int16_t Desktop::FindWindowIndex(std::string_view name) const {
  const std::string key = textui::UpperCase(name);
  for (int16_t s = 1; s <= kDesktopWindows; ++s) {
    const Window* w = WindowAt(s);
    if (w != nullptr && textui::UpperCase(w->Name) == key) return s;
  }
  return 0;
}

Window* Desktop::FindWindow(std::string_view name) const { return WindowAt(FindWindowIndex(name)); }

int16_t Desktop::NextLowerWindow(int16_t slot) const {
  const Window* from = WindowAt(slot);
  if (from == nullptr) return 0;
  const uint16_t z = from->GetZ();
  int16_t best = 0;
  for (int16_t s = 1; s <= kDesktopWindows; ++s) {
    const Window* w = WindowAt(s);
    if (w == nullptr || w->Name == kSystemWindowName || w->GetZ() >= z) continue;
    if (best == 0 || w->GetZ() > WindowAt(best)->GetZ()) best = s;
  }
  return best;
}

int16_t Desktop::NextHigherWindow(int16_t slot) const {
  const Window* from = WindowAt(slot);
  if (from == nullptr) return 0;
  const uint16_t z = from->GetZ();
  int16_t best = 0;
  for (int16_t s = 1; s <= kDesktopWindows; ++s) {
    const Window* w = WindowAt(s);
    if (w == nullptr || w->GetZ() <= z) continue;
    if (best == 0 || w->GetZ() < WindowAt(best)->GetZ()) best = s;
  }
  return best;
}

int16_t Desktop::WindowAtPoint(int16_t x, int16_t y) const {
  int16_t best = 0;
  for (int16_t s = 1; s <= kDesktopWindows; ++s) {
    const Window* w = WindowAt(s);
    if (w == nullptr || w->GetZ() == 0 || !PointInRect(x, y, w->X1, w->Y1, w->X2, w->Y2)) continue;
    if (best == 0 || w->GetZ() > WindowAt(best)->GetZ()) best = s;
  }
  return best;
}

std::string Desktop::DesktopActiveName() const { return Active != nullptr ? Active->Name : std::string(); }

// ------------------------------------------------------------ raising and closing

void Desktop::RaiseWindow(std::string_view name) { RaiseSlot(FindWindowIndex(name)); }

void Desktop::RaiseSlot(int16_t k) {
  const MousePoint mouse = MousePointer().MousePlace;
  Window* target = WindowAt(k);
  if (target == nullptr) return;
  // The active window by what it is, not by its name: with two windows of
  // one name the other one must still be raised.
  const int16_t a = SlotOf(Active);
  if (Active != nullptr) Active->SetZ(NextZOrder());
  if (Active == nullptr || Active == target) return;
  if (Active->Name == kSystemWindowName || target->Name == kSystemWindowName) {
    Active = target;
    return;
  }
  Active->DrawTitleInactive();
  HidePointer();
  Active->SaveImage();

  // The area that changes: the raised window and every window above it
  // that overlaps what has been gathered so far.
  Rect u = Outer(*target);
  int count = 0;
  for (int16_t s = k; s != 0; s = NextHigherWindow(s)) {
    const Rect r = Outer(*WindowAt(s));
    if (Intersect(r, u)) {
      u = Widen(u, r);
      ++count;
    }
  }
  if (count > 1) {
    // Take down, top first, as far as the raised window.
    int16_t last = 0;
    for (int16_t s = a; s != 0; s = NextLowerWindow(s)) {
      Window* w = WindowAt(s);
      if (Intersect(Outer(*w), u)) w->RestoreBackground();
      if (s == k) break;
      last = s;
    }
    target->SetZ(NextZOrder());
    // Put back, bottom first, ending with the raised window on top.
    for (int16_t s = last; s != 0; s = NextHigherWindow(s)) {
      Window* w = WindowAt(s);
      if (Intersect(Outer(*w), u)) {
        w->SaveBackground();
        w->RestoreImage();
        w->DrawTitleInactive();
      }
      if (s == k) break;
    }
  }
  SetMousePos(mouse.x, mouse.y);
  ShowPointer();
  Active = target;
  target->SetZ(NextZOrder());
  target->DrawTitleActive();
}

void Desktop::RemoveWindow(std::string_view name) {
  SetPointerShape(0);
  const int16_t k = FindWindowIndex(name);
  if (k == 0) return;
  RaiseSlot(k);
  Window* gone = WindowAt(k);
  gone->SetZ(NextZOrder());
  const int16_t j = NextLowerWindow(k);
  if (Active == gone) Active = nullptr;
  // The destructor puts back the screen under the window and frees its
  // buttons, fields and image slots.
  WindowSlots[static_cast<size_t>(k - 1)].reset();
  if (Window* next = WindowAt(j)) {
    // Its picture is already on the screen: the restored background holds it.
    Active = next;
    next->SetZ(NextZOrder());
    next->DrawTitleActive();
  }
}

// ------------------------------------------------------------ mouse

void Desktop::SetClickCell(const Window& w, int16_t mx, int16_t my) {
  const Button* b = w.ButtonAt(w.FindButtonIndex(EventTarget));
  if (b == nullptr) return;
  // 16-bit differences, divided toward zero.
  ClickColumn = I16(I16(mx + 6 - w.ClientX - b->X1) / 8);
  ClickRow = I16(I16(my - w.ClientY - b->Y1) / 16);
}

int16_t Desktop::PollDesktop() {
  EventTarget.clear();
  EventValue = 0;
  // One read for the whole pass: every read takes a queued press or
  // release, so a second one would hide a quick click from the window.
  const uint8_t buttons = PollMouse();
  const MousePoint mouse = MousePointer().MousePlace;
  const int16_t mx = mouse.x, my = mouse.y;

  if (g_manager.DesktopHook != nullptr) {
    if (Window* sys = FindWindow(kSystemWindowName)) {
      const int16_t code = sys->WindowMouse(buttons);
      EventTarget = sys->EventButton;
      EventValue = sys->EventValue;
      if (code == kDesktopField) SetClickCell(*sys, mx, my);
      if (code != kDesktopNothing && code != kDesktopMouseDown) {
        g_manager.DesktopHook(code, 0, 0);
        EventTarget.clear();
        EventValue = 0;
        return kDesktopNothing;
      }
    }
  }
  if (UiOutputMode() != 1 || Active == nullptr) return kDesktopNothing;

  const int16_t code = Active->WindowMouse(buttons);
  EventTarget = Active->EventButton;
  EventValue = Active->EventValue;
  if (code == kDesktopDragged) {
    EventTarget.clear();
    EventValue = 0;
    return kDesktopNothing;
  }
  if (code == kDesktopField) SetClickCell(*Active, mx, my);
  if (buttons == 0 || (code != kDesktopNothing && code != kDesktopMouseDown) ||
      PointInRect(mx, my, Active->X1, Active->Y1, Active->X2, Active->Y2)) {
    return code;
  }
  const int16_t k = WindowAtPoint(mx, my);
  const Window* hit = WindowAt(k);
  if (hit == nullptr || hit->Name == kSystemWindowName || hit->Name == kBackdropName) return code;
  if (Active->Modal == 0) {
    const std::string name = hit->Name;
    RaiseSlot(k);
    EventTarget = name;
    return kDesktopRaised;
  }
  if (Active->Modal == 1) {
    EventTarget = hit->Name;
    return kDesktopRefused;
  }
  return code;
}

// ------------------------------------------------------------ forwarders

void Desktop::AddButtonToActive(std::unique_ptr<Button> button) {
  if (Active == nullptr || button == nullptr) return;
  Button* b = button.get();
  const std::unique_ptr<Button> left = Active->AddButton(std::move(button));
  b->Draw();
}

void Desktop::AddFieldToActive(std::unique_ptr<InputField> field) {
  if (Active == nullptr || field == nullptr) return;
  InputField* f = field.get();
  const std::unique_ptr<InputField> left = Active->AddField(std::move(field));
  f->DrawUnfocused();
}

void Desktop::RemoveFieldFromActive(std::string_view name) {
  if (Active != nullptr) Active->RemoveField(name);
}

void Desktop::FocusFieldInActive(std::string_view name) {
  if (Active != nullptr) Active->FocusField(name);
}

int16_t Desktop::KeyToActive(uint8_t key, int16_t kind) {
  return Active != nullptr ? Active->HandleKey(key, kind) : 0;
}

}  // namespace gfxui
