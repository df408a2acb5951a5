// The UI layer: the facade through which a graphical program draws and
// reads input.  It starts and stops the graphical user interface (the one
// Canvas, the one Desktop with its backdrop "BAR", the button icons of
// "ZQWIN.ICO", the title font), sets the display mode, reads keys while
// running the idle hooks, keeps the current text colours and font, draws
// texts with colour codes, opens, activates and closes named windows, adds
// buttons and template fields to the active window and reads them back, and
// turns the window manager's mouse polls into UIEvent codes.  The dialog
// boxes and the photo program use nothing else of the toolkit but a few
// drawing and mouse routines.
//
// Every mirrored operation first hands itself to the remote terminal
// (RemoteMirror) when one is installed and MirrorOn holds; the text output
// branches (output mode other than 1) are the ANSI layer's.
//
// Keys: a key comes with a kind, 0 no key, 1 extended (the byte is the scan
// code), 2 ordinary character.  Names of windows are compared upper-cased
// on both sides, names of buttons and fields with the stored name as given,
// so callers give buttons and fields upper-case names.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gfxui/icons.h"
#include "gfxui/remote_mirror.h"
#include "services/system/tick_timer.h"

namespace services {
class SerialPort;
}

namespace gfxui {

class Canvas;
class Desktop;

// UIEvent, the result of PollEvent.
enum UiEvent : int16_t {
  kUiNothing = 0,
  kUiButton = 2,     // a button of the active window completed a click; FiredItemName is its name
  kUiSelection = 3,  // a selection event from the remote terminal
  kUiMouseDown = 4,  // a mouse button is down in the active window but not on a button
  kUiRaised = 5,     // another window was clicked and raised
  kUiWindow = 7,     // a click refused by a modal window, or a window event from the remote terminal
  kUiField = 8,      // a click on a template field, or an item event from the remote terminal
};

enum UiKeyKind : int16_t { kKeyNone = 0, kKeyExtended = 1, kKeyOrdinary = 2 };
enum UiKeySource : int16_t { kFromNowhere = 0, kFromKeyboard = 1, kFromRemote = 2 };

// AddButton's kinds.
enum UiButtonKind : int16_t {
  kRaisedButton = 0,
  kFramedButton = 1,
  kHotAreaButton = 2,
  kIconButton3 = 3,  // the icons of records 1 and 2
  kIconButton4 = 4,  // the icons of records 5 and 6
};

constexpr int kMacroEntries = 64;
constexpr size_t kMacroNameMax = 12;
constexpr size_t kMacroValueMax = 36;
constexpr size_t kRemoteEventMax = 80;
constexpr int32_t kInactivitySeconds = 400000000;

using UiHook = void (*)();

struct UiLayerState {
  std::unique_ptr<gfxui::Canvas> canvas;  // a NullCanvas under NoDisplay; made by StartUI
  std::unique_ptr<gfxui::Desktop> desktop;
  int16_t outputMode = 0;   // 1 graphics; any other value the text forms
  uint8_t remoteFlag = 0;   // 1: mirror every operation to the remote terminal
  uint8_t localOnly = 1;    // 1: the remote terminal is neither polled nor mirrored to
  int16_t commMode = 0;     // 0 no port, 1 a UART port, other values another kind
  std::unique_ptr<services::SerialPort> port;
  RemoteMirror* remote = nullptr;  // not owned; nullptr: nothing is mirrored or read
  int16_t foreColour = 1, backColour = 3;
  int16_t keySource = kFromNowhere, keyKind = kKeyNone;  // of the last GetKey
  uint16_t pollCounter = 0;
  uint8_t systemWindowActive = 0;  // "@SYSWIN"'s title drawn active
  std::string remoteEventText;     // an event string waiting for PollEvent
  ButtonIconSet buttonIcons;       // records 1, 2, 5, 6 of the icon file; nil without it
  UiHook idleHook1 = nullptr, idleHook2 = nullptr;
  UiHook inactivityHook = nullptr;  // nullptr: the default, which restarts the timer
  services::TickTimer inactivityTimer;
  int32_t inactivitySeconds = kInactivitySeconds;
  std::array<std::string, kMacroEntries> macroNames, macroValues;
  // 1 makes every drawing operation of the toolkit do nothing.  Nothing in
  // the programs sets it; tests do.
  uint8_t NoDisplay = 0;
  // The folder prefix (ending in "\" when set) of the ".BIT" font files and
  // of "ZQWIN.ICO"; empty: the current folder.
  std::string DataDir;
};

// The module's state.  Tests reset it with ResetUiLayer.
UiLayerState& UiLayer() noexcept;
// Drops the canvas, desktop, port and icons and puts every field back as a
// program starts with it (before InitUiLayer).
void ResetUiLayer();

// Start and stop.
// Module start-up: empty macro tables, the default hooks, remote flag 0,
// local-only flag 1.
void InitUiLayer();
// Output mode 1, the screen services, the Canvas, the Desktop with the
// backdrop "BAR", the icons, colours 1 on 3, the title font and the canvas
// font "SYS_8X16".  Runs while the screen is still in text mode.
void StartUI();
// Lets an attached port drain and closes it, then leaves graphics mode.
void StopUI();
// 1 = 640 x 480 x 256, 2 = 640 x 480 x 16, 3 = 1024 x 768 x 256,
// 4 = 800 x 600 x 256 (with the screen services' fall-backs); loads the
// palette and starts the pointer at (320, 200).
void SetDisplayMode(uint8_t choice);
int16_t UiOutputMode() noexcept;
// The output mirrors are sent: remote flag 1, output mode 1, local-only 0,
// and a RemoteMirror installed.
bool MirrorOn() noexcept;

// Input.
// The next key or 0 after at most 32 short waits; sets the key kind and
// source.  Runs the idle hooks and the mouse poll first.
uint8_t GetKey();
// One UIEvent.
int16_t PollEvent();
// Polls for at least ms milliseconds: the name of the first button fired
// meanwhile, else the name of the last pass.
std::string WaitEvent(int32_t ms);
// The name of the button or window of the last event; empty after a pass
// without one.
std::string FiredItemName();
void RestartInactivityTimer();

// Text and colours.
void SetTextColour(int16_t index);
void SetBackColour(int16_t index);
void SelectFont(std::string_view name);
// The text with its colour codes ("{n}", "{*}") at (x, y) of the active
// client area; the colour is back as it was after the call, "{0}" is 0.
void DrawText(std::string_view text, int16_t x, int16_t y);
// Each named macro's first occurrence replaced by its value, in table
// order; at most 255 characters.
std::string ExpandMacros(std::string_view text);

// Windows.  Layouts are written for 640 x 480: on a larger screen a window
// keeps its relative place in the free space.
void OpenWindow(std::string_view name, std::string_view title, int16_t x, int16_t y, int16_t w, int16_t h,
                uint8_t modal);
void CloseWindow(std::string_view name);
void ActivateWindow(std::string_view name);
std::string ActiveWindowName();

// Fields and buttons of the active window, placed in its client area.
void AddTemplateField(std::string_view name, std::string_view tmpl, int16_t x, int16_t y, int16_t length);
// The text-screen field of the text dialogs at a cell (column, row).
void AddTextTemplateField(std::string_view name, std::string_view tmpl, int16_t x, int16_t y, int16_t length);
void SetFieldText(std::string_view name, std::string_view text);
void RemoveField(std::string_view name);
void FocusField(std::string_view name);
int16_t FieldKey(uint8_t key, int16_t kind);
std::string GetFieldText(std::string_view name);
void AddButton(std::string_view name, int16_t kind, int16_t x, int16_t y, int16_t w, int16_t h);

}  // namespace gfxui
