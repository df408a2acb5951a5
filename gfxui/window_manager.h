// The window manager: the one Desktop, which owns every open window (up to
// 25) with their stacking order.  It adds a window as the active one,
// raises a window by name and repaints the windows it covers, closes a
// window and activates the one beneath, finds the window under a point, and
// runs one pass of mouse handling whose code the UI layer turns into its
// events.  Keys, new buttons and new fields go to the active window.
//
// Window names are compared with both sides upper-cased.  Two names are
// fixed: "BAR", the backdrop over the screen above the bottom 80 pixels,
// which a click never raises, and "@SYSWIN", a system window that keeps out
// of most stacking rules and that a DesktopHook, when one is installed,
// sees first at every mouse poll.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gfxui/buttons.h"
#include "gfxui/template_field.h"
#include "gfxui/window.h"

namespace gfxui {

constexpr int kDesktopWindows = 25;
constexpr size_t kEventTargetMax = 255;
constexpr std::string_view kBackdropName = "BAR";
constexpr std::string_view kSystemWindowName = "@SYSWIN";

// DesktopCode, the result of PollDesktop.
enum DesktopCode : int16_t {
  kDesktopNothing = 0,
  kDesktopButton = 1,      // a button of the active window completed a click
  kDesktopRaised = 3,      // a click on another window raised it
  kDesktopDragged = 4,     // the window's own code for a title drag; never returned
  kDesktopMouseDown = 7,   // a mouse button is down and no button took it
  kDesktopRefused = 8,     // a click on another window while the active one is modal
  kDesktopField = 9,       // a template field's hot area completed a click
};

// Called by PollDesktop with (code, 0, 0) for an event of "@SYSWIN", and by
// the UI layer's key reader with (0, key, 0) while "@SYSWIN" is shown.
using DesktopHookProc = void (*)(int16_t code, uint8_t key, int16_t extra);

struct WindowManagerState {
  DesktopHookProc DesktopHook = nullptr;  // none at start
};

WindowManagerState& WindowManager() noexcept;
// No hook, as the program starts.
void ResetWindowManager() noexcept;

// The sampling overlap test: rectangle A sampled on a 6 x 6 grid, true as
// soon as one sample lies in B (edges included).  Not symmetric: a B that
// lies wholly between A's samples does not count.
bool RectsOverlap(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2, int16_t bx1, int16_t by1, int16_t bx2,
                  int16_t by2);

class Desktop {
 public:
  // DesktopInit: ZOrderCounter 5, no window, no hook, no event.
  Desktop();
  // Closes the windows that are left, the topmost first.
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Opens a constructed window as the new active, topmost one.  A 26th
  // window ends the program (text mode, "2", a 300 Hz tone, exit code 0).
  void AddWindow(std::unique_ptr<Window> window, std::string_view name, std::string_view title, int16_t x, int16_t y,
                 int16_t w, int16_t h);
  // Closes and destroys the named window and activates the highest one
  // left; nothing for a name that no window has.
  void RemoveWindow(std::string_view name);
  // Brings the named window to the front and makes it active.
  void RaiseWindow(std::string_view name);

  Window* FindWindow(std::string_view name) const;
  int16_t FindWindowIndex(std::string_view name) const;  // 1..25, 0 when absent
  Window* WindowAt(int16_t slot) const noexcept;          // nullptr for an empty slot
  int16_t SlotOf(const Window* window) const noexcept;    // 0 when not held
  // The window just below (never "@SYSWIN") or just above the slot's in
  // the stacking order; 0 when none.
  int16_t NextLowerWindow(int16_t slot) const;
  int16_t NextHigherWindow(int16_t slot) const;
  // The topmost window whose outer rectangle holds the point; 0 when none.
  int16_t WindowAtPoint(int16_t x, int16_t y) const;

  // One mouse poll: a DesktopCode.
  int16_t PollDesktop();
  std::string EventName() const { return EventTarget; }
  std::string DesktopActiveName() const;

  // Forwarders to the active window; they do nothing without one.  An added
  // button or field is drawn even when the window's table was full; one
  // that the window did not keep is then disposed of.
  void AddButtonToActive(std::unique_ptr<Button> button);
  void AddFieldToActive(std::unique_ptr<InputField> field);
  void RemoveFieldFromActive(std::string_view name);
  void FocusFieldInActive(std::string_view name);
  int16_t KeyToActive(uint8_t key, int16_t kind);

  std::array<std::unique_ptr<Window>, kDesktopWindows> WindowSlots;  // entry k - 1 is slot k
  std::string EventTarget;
  int16_t EventValue = 0;
  int16_t ClickColumn = 0, ClickRow = 0;  // the cell of the last template field click
  Window* Active = nullptr;

 private:
  void RaiseSlot(int16_t k);
  // ClickColumn and ClickRow from a click at (mx, my) on the hot area
  // named EventTarget.
  void SetClickCell(const Window& w, int16_t mx, int16_t my);
};

}  // namespace gfxui
