/*
 * Joins the program to its windows, fields, buttons, keyboard, mouse and remote terminal through
 * one shared state, g_ui. StartUI builds the canvas and the desktop, which the window and field
 * calls need; without a desktop they do nothing locally or return empty results. Most drawing and
 * window calls go to the remote terminal first, when MirrorOn allows it, and then act here. Input
 * is polled: GetKey fetches keys, PollEvent fetches remote or desktop events, and both restart the
 * inactivity timer when something arrives.
 */
#include "gfxui/ui_layer.h"

#include <cmath>

#include "gfxui/ansi_output.h"
#include "gfxui/buttons.h"
#include "gfxui/canvas.h"
#include "gfxui/canvas_text.h"
#include "gfxui/gfx_helpers.h"
#include "gfxui/gui_globals.h"
#include "gfxui/mouse_pointer.h"
#include "gfxui/screen_services.h"
#include "gfxui/template_field.h"
#include "gfxui/title_font.h"
#include "gfxui/window.h"
#include "gfxui/window_manager.h"
#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/pc/bios_tick.h"
#include "services/serial/port.h"
#include "services/serial/port_table.h"
#include "services/serial/port_wait.h"
#include "services/serial/uart.h"
#include "services/system/multitasker.h"

namespace gfxui {

namespace {

constexpr size_t kTextMax = 255;
constexpr int kKeyPasses = 32;
// With a remote terminal the keyboard is looked at only on every 45th pass,
// so that the terminal's input is favoured.
constexpr uint16_t kKeyboardEvery = 45;
constexpr int kStopDrainMs = 2000;
// The backdrop leaves the bottom 80 pixels of the screen to "@SYSWIN".
constexpr int16_t kSystemStrip = 80;
constexpr double kTicksPerSecond = 18.2;
constexpr int kReleasesAfterFire = 5;

UiLayerState g_ui;

int16_t I16(long v) { return static_cast<int16_t>(v); }

// PollDesktop's codes as UIEvents.
int16_t MapDesktopCode(int16_t code) noexcept {
  switch (code) {
    case kDesktopButton: return kUiButton;
    case kDesktopMouseDown: return kUiMouseDown;
    case kDesktopRaised: return kUiRaised;
    case kDesktopRefused: return kUiWindow;
    case kDesktopField: return kUiField;
    default: return kUiNothing;
  }
}

void IdlePoll() {
  PollMouse();
  if (g_ui.idleHook1 != nullptr) g_ui.idleHook1();
  if (g_ui.idleHook2 != nullptr) g_ui.idleHook2();
  // With a hook set, the timer is not restarted here; that is left to the hook or to the next
  // input. Without one it simply starts again.
  if (services::TimerExpired(g_ui.inactivityTimer)) {
    if (g_ui.inactivityHook != nullptr) {
      g_ui.inactivityHook();
    } else {
      RestartInactivityTimer();
    }
  }
}

uint8_t ReadKeyboard() {
  g_ui.keySource = kFromKeyboard;
  g_ui.keyKind = kKeyOrdinary;
  auto key = static_cast<uint8_t>(platform::ReadKey());
  // An extended key arrives as two reads, a 0 and then its scan code: Up gives 0, then 72.
  if (key == 0) {
    g_ui.keyKind = kKeyExtended;
    key = static_cast<uint8_t>(platform::ReadKey());
  }
  RestartInactivityTimer();
  const DesktopHookProc hook = WindowManager().DesktopHook;
  // While the mouse is in the system strip, keys belong to the desktop hook. The caller gets 0 and
  // kFromNowhere, as if nothing had been pressed.
  if (key != 0 && g_ui.systemWindowActive == 1 && hook != nullptr) {
    hook(0, key, 0);
    g_ui.keySource = kFromNowhere;
    key = 0;
  }
  return key;
}

// The title of "@SYSWIN" follows the mouse into and out of the bottom strip.
void TrackSystemWindow() {
  Window* sys = g_ui.desktop->FindWindow(kSystemWindowName);
  if (sys == nullptr) return;
  // With ScreenMaxY at 479 the edge is 399. A mouse exactly on row 399 changes nothing either way,
  // and the tone sounds only when the state changes.
  const int16_t edge = I16(Screen().ScreenMaxY - kSystemStrip);
  if (MousePointer().MousePlace.y > edge && g_ui.systemWindowActive == 0) {
    sys->DrawTitleActive();
    g_ui.systemWindowActive = 1;
    Tone(150, 5);
  } else if (MousePointer().MousePlace.y < edge && g_ui.systemWindowActive == 1) {
    sys->DrawTitleInactive();
    g_ui.systemWindowActive = 0;
    Tone(150, 5);
  }
}

// Ticks from start to now on the BIOS count, with one midnight allowed for
// as the tick timer allows it.
int32_t TicksSince(int32_t start) noexcept {
  int32_t elapsed = GuiGlobals().TickPointer() - start;
  // Started 50 ticks before midnight and read 30 after it, the difference is 80 less a whole day;
  // adding the day gives 80.
  if (elapsed < 0) elapsed += platform::kTicksPerDay;
  return elapsed;
}

// A position of a 640 x 480 layout moved into the free space of a larger
// screen; an axis on which the window leaves no free space on 640 x 480
// keeps its place (the scale would divide by zero or turn it round).
int16_t ScaledPlace(int16_t place, int16_t size, int16_t screenMax, int16_t layoutMax) {
  const int layoutFree = layoutMax - size;
  if (layoutFree <= 0) return place;
  // A window 240 wide at x = 100 has 399 free on a 639 layout. On a screen with a maximum of 799
  // it has 559, so it moves to 100 * 559 / 399, rounded to 140.
  const double scaled = static_cast<double>(place) * (screenMax - size) / layoutFree;
  return I16(std::lround(scaled));
}

Window* ActiveWindow() { return g_ui.desktop != nullptr ? g_ui.desktop->Active : nullptr; }

}  // namespace

UiLayerState& UiLayer() noexcept { return g_ui; }

void ResetUiLayer() { g_ui = UiLayerState{}; }

int16_t UiOutputMode() noexcept { return g_ui.outputMode; }

bool MirrorOn() noexcept {
  // Callers use g_ui.remote straight after this returns true, so the null test has to stay part of
  // it.
  return g_ui.remote != nullptr && g_ui.remoteFlag == 1 && g_ui.outputMode == 1 && g_ui.localOnly == 0;
}

// ------------------------------------------------------------ start and stop

void InitUiLayer() {
  for (std::string& n : g_ui.macroNames) n.clear();
  for (std::string& v : g_ui.macroValues) v.clear();
  g_ui.idleHook1 = nullptr;
  g_ui.idleHook2 = nullptr;
  g_ui.inactivityHook = nullptr;
  // These two values keep the mirror off until both are changed.
  g_ui.remoteFlag = 0;
  g_ui.localOnly = 1;
}

// DataDir and NoDisplay must be set before this call, since loading the title font uses the one
// and the choice of canvas the other.
void StartUI() {
  g_ui.outputMode = 1;
  ScreenInit();
  if (g_ui.NoDisplay == 1) {
    // The null canvas gives windows and fields an object to draw on even without a display, so
    // they are built the same way in both cases.
    g_ui.canvas = std::make_unique<NullCanvas>();
  } else {
    g_ui.canvas = std::make_unique<Canvas>();
  }
  g_ui.desktop = std::make_unique<Desktop>();
  g_ui.desktop->AddWindow(std::make_unique<BackdropWindow>(g_ui.canvas.get(), 1), kBackdropName, "Window", 0, 0,
                          Screen().ScreenMaxX, I16(Screen().ScreenMaxY - kSystemStrip));
  g_ui.remoteEventText.clear();
  // Icon buttons hold plain pointers into this set, so it is replaced only after the old desktop,
  // with its windows, has been replaced.
  g_ui.buttonIcons = ButtonIconSet{};
  if (g_ui.NoDisplay == 0) ReadIconFile(g_ui.buttonIcons);
  g_ui.foreColour = 1;
  g_ui.backColour = 3;
  // Titles and canvas text use separate fonts, so each must be loaded, although the name is the
  // same.
  LoadBitFont("SYS_8X16");
  SelectFont("SYS_8X16");
  g_ui.systemWindowActive = 0;
  RestartInactivityTimer();
}

void StopUI() {
  if (g_ui.commMode != 0 && g_ui.port != nullptr) {
    // The port stays open for two seconds before it is let go, and the FIFO is switched off while
    // the port object still exists to give its address.
    platform::Delay(kStopDrainMs);
    if (g_ui.commMode == 1) {
      services::UartSetFifo(services::PortBaseAddress(*g_ui.port), false, 0);
      services::SetIrqPriority(0);
    }
    g_ui.port.reset();
  }
  ScreenDone();
}

void SetDisplayMode(uint8_t choice) {
  SetVideoMode(choice);
  // A VGA mode set loads default colours, so the palette has to follow it. The pointer is set up
  // for the new mode after that and shown last.
  SetDacBlock(Screen().ScreenPalette, 0, 254);
  MousePointerInit();
  SetPointerShape(0);
  SetPointerKind(1);
  SetMousePos(320, 200);
  ShowPointer();
}

// ------------------------------------------------------------ input

void RestartInactivityTimer() {
  services::StartTimer(g_ui.inactivityTimer, services::SecondsToTicks(g_ui.inactivitySeconds));
}

// Returns 0 when no key came within the passes; keySource and keyKind tell a caller where a key
// came from and how to read it. The idle work runs once per call, not once per pass.
uint8_t GetKey() {
  g_ui.keySource = kFromNowhere;
  g_ui.keyKind = kKeyNone;
  IdlePoll();
  // A mouse report ends the passes too, so that a loop polling keys and
  // events in turn sees a click at once, not after all 32 waits.
  const uint32_t mouseReports = platform::MouseDeviceReports();
  for (int pass = 0; pass < kKeyPasses; ++pass) {
    ++g_ui.pollCounter;
    services::GiveUpTimeSlice();
    if (g_ui.commMode != 0 && g_ui.localOnly == 0 && g_ui.remote != nullptr && g_ui.remote->CharWaiting()) {
      return g_ui.remote->ReadInput();
    }
    // With a remote terminal one call may not look at the keyboard at all: from a counter of 0 the
    // first call ends at 32, and the second reaches 45 on its 13th pass. In local use each pass
    // looks.
    if ((g_ui.pollCounter % kKeyboardEvery == 0 || g_ui.localOnly == 1) && platform::KeyPressed()) {
      return ReadKeyboard();
    }
    if (!g_ui.remoteEventText.empty() || platform::MouseDeviceReports() != mouseReports) break;
  }
  return 0;
}

int16_t PollEvent() {
  // A remote event goes first, and the desktop is not polled in that call. The text is cleared
  // even when no remote is there to decode it, or it would block the desktop's events for good.
  if (!g_ui.remoteEventText.empty()) {
    const int16_t code = g_ui.remote != nullptr ? g_ui.remote->DecodeEvent(g_ui.remoteEventText) : int16_t{kUiNothing};
    RestartInactivityTimer();
    g_ui.remoteEventText.clear();
    return code;
  }
  if (g_ui.desktop == nullptr) return kUiNothing;
  const int16_t polled = g_ui.desktop->PollDesktop();
  // Tests the desktop's own code before it is mapped, so a code that MapDesktopCode turns into
  // kUiNothing still counts as activity.
  if (polled != kDesktopNothing) RestartInactivityTimer();
  const int16_t code = MapDesktopCode(polled);
  TrackSystemWindow();
  return code;
}

std::string WaitEvent(int32_t ms) {
  const int32_t start = GuiGlobals().TickPointer();
  int16_t last = kUiNothing;
  std::string name;
  for (;;) {
    const int16_t e = PollEvent();
    // The first button fired is kept: polling goes on until the time is up, but the name no longer
    // changes. Before that, each poll replaces the name. An event does not end the wait early.
    if (last == kUiButton) {
      for (int i = 0; i < kReleasesAfterFire; ++i) services::GiveUpTimeSlice();
    } else {
      last = e;
      name = FiredItemName();
      services::GiveUpTimeSlice();
    }
    // Time moves in ticks of about 55 ms. A wait of 100 ms goes on after one tick (54.9) and ends
    // after two (109.9); a wait of 0 ends at the first tick.
    const double elapsedMs = TicksSince(start) / kTicksPerSecond * 1000.0;
    if (elapsedMs > ms) break;
  }
  return name;
}

std::string FiredItemName() { return g_ui.desktop != nullptr ? g_ui.desktop->EventName() : std::string(); }

// ------------------------------------------------------------ text and colours

void SetTextColour(int16_t index) {
  if (MirrorOn()) g_ui.remote->SetTextColour(index);
  g_ui.foreColour = index;
}

void SetBackColour(int16_t index) {
  if (MirrorOn()) g_ui.remote->SetBackColour(index);
  g_ui.backColour = index;
}

void SelectFont(std::string_view name) {
  if (g_ui.NoDisplay == 0 && g_ui.canvas != nullptr) g_ui.canvas->LoadFont(name);
}

void DrawText(std::string_view text, int16_t x, int16_t y) {
  if (g_ui.canvas == nullptr) return;
  // The remote terminal gets the text with its macros unexpanded; only the local drawing uses the
  // expanded text.
  if (MirrorOn()) g_ui.remote->DrawText(text, x, y, g_ui.canvas->FontKind);
  const std::string s = ExpandMacros(text);
  if (s.empty()) return;
  OutColourCodedText(*g_ui.canvas, s, x, y, g_ui.foreColour, g_ui.backColour);
}

std::string ExpandMacros(std::string_view text) {
  std::string s(text.substr(0, kTextMax));
  if (s.empty()) return s;
  // Entries are applied in table order, each to its first occurrence only, and a later entry also
  // sees what an earlier one put in. If "@A" stands for "x@B" and a later "@B" for "y", "@A"
  // becomes "xy".
  for (int i = 0; i < kMacroEntries; ++i) {
    const std::string& name = g_ui.macroNames[static_cast<size_t>(i)];
    if (name.empty()) continue;
    const size_t at = s.find(name);
    if (at == std::string::npos) continue;
    s.replace(at, name.size(), g_ui.macroValues[static_cast<size_t>(i)]);
    // Cutting after each replacement means a long value can push the end of the text, and macros
    // in it, out of reach of later entries.
    if (s.size() > kTextMax) s.resize(kTextMax);
  }
  return s;
}

// ------------------------------------------------------------ windows

void OpenWindow(std::string_view name, std::string_view title, int16_t x, int16_t y, int16_t w, int16_t h,
                uint8_t modal) {
  if (g_ui.desktop == nullptr) return;
  // The remote terminal gets the place in 640 x 480 layout terms, so this must come before the
  // scaling below.
  if (MirrorOn()) g_ui.remote->OpenWindow(name, title, x, y, w, h, modal);
  if (Screen().ScreenMaxX > 639) {
    x = ScaledPlace(x, w, Screen().ScreenMaxX, 639);
    y = ScaledPlace(y, h, Screen().ScreenMaxY, 479);
  }
  g_ui.desktop->AddWindow(std::make_unique<Window>(g_ui.canvas.get(), modal), name, ExpandMacros(title), x, y, w,
                          h);
}

void CloseWindow(std::string_view name) {
  if (g_ui.desktop == nullptr) return;
  if (MirrorOn()) g_ui.remote->CloseWindow(name);
  g_ui.desktop->RemoveWindow(name);
}

void ActivateWindow(std::string_view name) {
  if (g_ui.desktop == nullptr) return;
  if (MirrorOn()) g_ui.remote->ActivateWindow(name);
  g_ui.desktop->RaiseWindow(name);
  // The active window is looked up after the raise, so that the clip set is that of the window now
  // active.
  if (Window* w = ActiveWindow()) w->SetClientClip();
}

std::string ActiveWindowName() {
  return g_ui.desktop != nullptr ? g_ui.desktop->DesktopActiveName() : std::string();
}

// ------------------------------------------------------------ fields and buttons

void AddTemplateField(std::string_view name, std::string_view tmpl, int16_t x, int16_t y, int16_t length) {
  if (g_ui.desktop == nullptr) return;
  if (MirrorOn()) g_ui.remote->AddTemplateField(name, tmpl, x, y, length);
  g_ui.desktop->AddFieldToActive(std::make_unique<InputField>(g_ui.canvas.get(), name, tmpl, "", x, y, length));
  // The hot area has the field's name, which ties a click on it to the field. Cells are 8 pixels
  // wide, so a length of 10 gives a width of 80.
  g_ui.desktop->AddButtonToActive(
      std::make_unique<FieldHotArea>(g_ui.canvas.get(), name, I16(x - 1), I16(y - 1), I16(8 * length), 16));
}

void SetFieldText(std::string_view name, std::string_view text) {
  if (MirrorOn()) g_ui.remote->SetFieldText(name, text);
  if (Window* w = ActiveWindow()) w->SetFieldText(name, ExpandMacros(text));
}

void RemoveField(std::string_view name) {
  if (g_ui.desktop == nullptr) return;
  if (MirrorOn()) g_ui.remote->RemoveField(name);
  g_ui.desktop->RemoveFieldFromActive(name);
}

void FocusField(std::string_view name) {
  if (MirrorOn()) g_ui.remote->FocusField(name);
  Window* w = ActiveWindow();
  // A field that already has the focus is left alone. An active window also proves that the
  // desktop exists, so the next line needs no test of its own.
  if (w == nullptr || (w->Focused != nullptr && w->Focused->Name == name)) return;
  g_ui.desktop->FocusFieldInActive(name);
}

int16_t FieldKey(uint8_t key, int16_t kind) {
  // A call with kKeyNone is kept from the remote terminal but still reaches the active window.
  if (kind != kKeyNone && MirrorOn()) g_ui.remote->FieldKey(key, kind);
  return g_ui.desktop != nullptr ? g_ui.desktop->KeyToActive(key, kind) : 0;
}

std::string GetFieldText(std::string_view name) {
  Window* w = ActiveWindow();
  if (w == nullptr) return {};
  InputField* f = w->FieldAt(w->FindFieldIndex(name));
  // An empty result can mean no active window, no such field or an empty field; the caller cannot
  // tell them apart.
  return f != nullptr ? f->GetText() : std::string();
}

void AddButton(std::string_view name, int16_t kind, int16_t x, int16_t y, int16_t w, int16_t h) {
  if (g_ui.desktop == nullptr) return;
  if (MirrorOn()) g_ui.remote->AddButton(name, kind, x, y, w, h);
  Canvas* c = g_ui.canvas.get();
  const ButtonIconSet& icons = g_ui.buttonIcons;
  std::unique_ptr<Button> b;
  switch (kind) {
    case kRaisedButton: b = std::make_unique<RaisedButton>(c, name, x, y, w, h); break;
    case kFramedButton: b = std::make_unique<FramedButton>(c, name, x, y, w, h); break;
    case kHotAreaButton: b = std::make_unique<HotArea>(c, name, x, y, w, h); break;
    case kIconButton3:
      // The button gets plain pointers to the icons, which stay owned by g_ui.buttonIcons and must
      // outlive it.
      b = std::make_unique<IconButton>(c, name, icons.released3.get(), icons.pressed3.get(), x, y, w, h);
      break;
    case kIconButton4:
      b = std::make_unique<IconButton>(c, name, icons.released4.get(), icons.pressed4.get(), x, y, w, h);
      break;
    default: return;
  }
  g_ui.desktop->AddButtonToActive(std::move(b));
}

// The text dialogs' field: no hot area, since the text screen takes no
// mouse, and no mirror, since its drawing reaches the remote terminal as
// ANSI text.
void AddTextTemplateField(std::string_view name, std::string_view tmpl, int16_t x, int16_t y, int16_t length) {
  if (g_ui.desktop == nullptr) return;
  g_ui.desktop->AddFieldToActive(std::make_unique<AnsiTemplateField>(g_ui.canvas.get(), name, tmpl, "", x, y, length));
}

}  // namespace gfxui
