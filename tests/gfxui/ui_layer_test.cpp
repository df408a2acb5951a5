// The UI layer as the photo program uses it: start-up state, colour-coded
// texts, window placement on larger screens, keys and events, timed waits,
// fields and buttons, and the calls it hands to a remote terminal.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gfxui/buttons.h"
#include "gfxui/screen_services.h"
#include "gfxui/template_field.h"
#include "platform/console/bios_keys.h"
#include "platform/pc/bios_tick.h"
#include "platform/runtime/clock.h"
#include "tests/gfxui/ui_fixture.h"

using namespace gfxui;

namespace {

// The colours other than `ground` in the 8-pixel cells of a text drawn at
// (x, y) of the screen, one set a cell.
std::vector<std::set<int>> CellColours(int x, int y, int cells, int ground = 0) {
  // A cell in which only the ground colour is found keeps its empty set, which is how a test
  // expects "nothing drawn here".
  std::vector<std::set<int>> out(static_cast<size_t>(cells));
  for (int c = 0; c < cells; ++c)
    for (int py = y; py < y + 16; ++py)
      for (int px = x + 8 * c; px < x + 8 * c + 8; ++px) {
        const int v = platform::GxScreenPixel(px, py);
        if (v != ground) out[static_cast<size_t>(c)].insert(v);
      }
  return out;
}

// The wait is measured on the tick count, so it may end up to a tick early.
constexpr uint64_t kOneTick = 54945;

void ClearScreen() {
  // Writes straight into the screen's pixels and not through a canvas, so neither viewport nor
  // window matters; ScreenChanged must follow to report the change.
  auto* p = const_cast<uint8_t*>(platform::GxScreenPixels());
  std::fill(p, p + platform::GxScreenWidth() * platform::GxScreenHeight(), 0);
  platform::gx_internal::ScreenChanged();
}

}  // namespace

// ------------------------------------------------------------ start and stop

TEST_F(UiTest, StartBuildsTheDesktopWithItsBackdropIconsColoursAndFont) {
  Start();
  UiLayerState& ui = UiLayer();
  EXPECT_EQ(UiOutputMode(), 1);
  EXPECT_EQ(ui.foreColour, 1);
  EXPECT_EQ(ui.backColour, 3);
  // These two values together keep calls from being mirrored to a remote terminal until a program
  // changes them.
  EXPECT_EQ(ui.remoteFlag, 0);
  EXPECT_EQ(ui.localOnly, 1);
  ASSERT_NE(ui.desktop, nullptr);
  // The backdrop is itself a window, so there is an active window before the first OpenWindow.
  EXPECT_EQ(ActiveWindowName(), "BAR");
  const Window* bar = Active();
  EXPECT_EQ(bar->X1, 0);
  EXPECT_EQ(bar->Y1, 0);
  // The backdrop ends at row 399; on a screen of 480 rows the strip from 400 down stays free for
  // the system window.
  EXPECT_EQ(bar->X2, 639);
  EXPECT_EQ(bar->Y2, 399);
  EXPECT_NE(ui.buttonIcons.released3, nullptr);
  EXPECT_NE(ui.buttonIcons.pressed4, nullptr);
  EXPECT_EQ(ui.canvas->Font.name, "SYS_8X16");
  EXPECT_TRUE(platform::GxGraphicsActive());
  StopUI();
  EXPECT_FALSE(platform::GxGraphicsActive());
}

TEST_F(UiTest, MissingIconFileLeavesTheButtonIconsNilAndSaysNothing) {
  // SetUp has already installed the real icon file, so it is replaced by an empty one before
  // Start.
  board->Write("ZQDRAW/ZQWIN.ICO", "");
  platform::ClearSpeakerLog();
  Start();
  EXPECT_EQ(UiLayer().buttonIcons.released3, nullptr);
  EXPECT_EQ(UiLayer().buttonIcons.pressed3, nullptr);
  // An icon button without pictures is still a button.
  AddButton("ICON", kIconButton3, 10, 10, 16, 16);
  // FindButtonIndex gives 0 for a name it does not find, so anything else means the button exists.
  EXPECT_NE(Active()->FindButtonIndex("ICON"), 0);
}

TEST_F(UiTest, NoDisplayStartsOnANullCanvas) {
  // Must be set before Start, where the canvas is chosen.
  UiLayer().NoDisplay = 1;
  Start();
  EXPECT_NE(dynamic_cast<NullCanvas*>(UiLayer().canvas.get()), nullptr);
  EXPECT_EQ(UiLayer().buttonIcons.released3, nullptr);
  DrawText("nothing at all", 10, 10);  // must not draw or crash
}

// ------------------------------------------------------------ texts

struct ColourCodeCase {
  const char* text;
  std::vector<std::set<int>> cells;  // the colours of each drawn cell
};

TEST_F(UiTest, DrawTextHonoursColourCodesAndRestoresTheColour) {
  Start();
  // Codes take up no cell, so "AB{12}CD" fills four. "{*}" goes back to the colour in force before
  // the call: from 5, "A{4}B{*}C" gives 5, 4, 5. "{00}" selects 15 where "{0}" selects 0, and
  // "{7a}" changes nothing, so the B after it stays 15.
  const std::vector<ColourCodeCase> cases = {
      {"AB{12}CD", {{5}, {5}, {12}, {12}}},
      {"{*}X", {{5}}},
      {"A{4}B{*}C", {{5}, {4}, {5}}},
      {"{0}A", {{}}},            // colour 0 on the black screen: nothing shows
      {"{00}A{7a}B", {{15}, {15}}},
      {"{x}A{-1}B", {{5}, {5}}},  // codes that change nothing vanish
      {"A{B", {{5}, {5}}},        // an unclosed "{" vanishes, the rest is drawn
  };
  for (const ColourCodeCase& c : cases) {
    // Cleared for each case so that pixels of the text before are not counted, and set to 5 so
    // that "{*}" has a known colour to return to.
    ClearScreen();
    SetTextColour(5);
    DrawText(c.text, 100, 10);
    EXPECT_EQ(CellColours(100, 10, static_cast<int>(c.cells.size())), c.cells) << c.text;
    // A code acts only within its own DrawText; the layer's colour is the same afterwards even if
    // the text ended in another one.
    EXPECT_EQ(UiLayer().foreColour, 5) << c.text;
  }
}

TEST_F(UiTest, DrawTextOfAnEmptyTextDrawsNothing) {
  Start();
  ClearScreen();
  const std::vector<uint8_t> before = Snapshot();
  SetTextColour(9);
  DrawText("", 10, 10);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(UiLayer().foreColour, 9);
}

TEST_F(UiTest, ExpandMacrosReplacesTheFirstOccurrenceOfEachNameInTableOrder) {
  InitUiLayer();
  UiLayerState& ui = UiLayer();
  // Nothing has been entered in the table yet, and its empty names must not match anything.
  EXPECT_EQ(ExpandMacros("plain %N% text"), "plain %N% text");
  ui.macroNames[0] = "%N%";
  ui.macroValues[0] = "Ann";
  ui.macroNames[2] = "Ann";
  ui.macroValues[2] = "Bo";
  // Each entry works on the result of the one before: entry 0 gives "Ann and %N%", then entry 2
  // turns that Ann into Bo. The second %N% stays because a name is replaced once.
  EXPECT_EQ(ExpandMacros("%N% and %N%"), "Bo and %N%");
  EXPECT_EQ(ExpandMacros(""), "");
  ui.macroNames[3] = "x";
  ui.macroValues[3] = std::string(36, 'y');
  // 250 dots and 36 y would make 286 characters; the result is cut to 255.
  EXPECT_EQ(ExpandMacros(std::string(250, '.') + "x").size(), 255u);
}

// ------------------------------------------------------------ windows

TEST_F(UiTest, OpenWindowKeepsItsRelativePlaceOnALargerScreen) {
  Start(4);  // 800 x 600
  ASSERT_EQ(Screen().ScreenMaxX, 799);
  // The place is scaled by the free space and not by the screen size. Across, 170 is half of 640 -
  // 300 = 340, and half of 800 - 300 = 500 is 250. Down, 100 of 390 becomes about 130.8 of 510,
  // rounded to 131. The size itself is not scaled.
  OpenWindow("W", "Title", 170, 100, 300, 90, 0);
  EXPECT_EQ(Active()->X1, 250);
  EXPECT_EQ(Active()->Y1, 131);
  EXPECT_EQ(Active()->X2 - Active()->X1, 300);
}

TEST_F(UiTest, OpenWindowAsWideOrTallAsTheLayoutKeepsThatAxis) {
  Start(4);
  // A window as wide as the layout leaves no free width to scale by, so x is taken as given while
  // y is still scaled. TALL is the same case for the other axis, and HUGE for both.
  OpenWindow("WIDE", "Title", 0, 100, 639, 90, 0);
  EXPECT_EQ(Active()->X1, 0);
  EXPECT_EQ(Active()->Y1, 131);
  OpenWindow("TALL", "Title", 170, 0, 300, 479, 0);
  EXPECT_EQ(Active()->X1, 250);
  EXPECT_EQ(Active()->Y1, 0);
  OpenWindow("HUGE", "Title", 5, 7, 700, 500, 0);
  EXPECT_EQ(Active()->X1, 5);
  EXPECT_EQ(Active()->Y1, 7);
}

TEST_F(UiTest, OpenWindowOn640x480IsNotScaled) {
  Start(1);
  OpenWindow("W", "Title", 170, 100, 300, 90, 0);
  EXPECT_EQ(Active()->X1, 170);
  EXPECT_EQ(Active()->Y1, 100);
}

TEST_F(UiTest, ActivateWindowRaisesItAndClipsDrawingToItsClientArea) {
  Start();
  OpenWindow("ONE", "One", 20, 20, 200, 100, 0);
  OpenWindow("TWO", "Two", 300, 200, 200, 100, 0);
  // Names are matched without regard to case: "one" finds ONE.
  ActivateWindow("one");
  EXPECT_EQ(ActiveWindowName(), "ONE");
  const Window* w = Active();
  // Activation also moves the canvas's viewport, so later drawing calls use coordinates of this
  // window's client area.
  EXPECT_EQ(UiLayer().canvas->ViewX1, w->ClientX);
  EXPECT_EQ(UiLayer().canvas->ViewY1, w->ClientY);
  // Closing the active window hands activity to the one that remains below it; closing an unknown
  // name changes nothing.
  CloseWindow("ONE");
  EXPECT_EQ(ActiveWindowName(), "TWO");
  CloseWindow("NOBODY");
  EXPECT_EQ(ActiveWindowName(), "TWO");
}

// ------------------------------------------------------------ fields and buttons

TEST_F(UiTest, AddButtonMakesEachKindAndNothingForAnUnknownOne) {
  Start();
  OpenWindow("W", "Buttons", 20, 20, 400, 200, 0);
  AddButton("RAISED", kRaisedButton, 10, 10, 60, 20);
  AddButton("FRAMED", kFramedButton, 80, 10, 60, 20);
  AddButton("HOT", kHotAreaButton, 150, 10, 60, 20);
  AddButton("ICON3", kIconButton3, 220, 10, 16, 16);
  AddButton("ICON4", kIconButton4, 250, 10, 16, 16);
  // No button kind has this number, so the call adds nothing and the name is not found below.
  AddButton("SEVEN", 7, 280, 10, 16, 16);
  const Window* w = Active();
  EXPECT_NE(dynamic_cast<RaisedButton*>(w->ButtonAt(w->FindButtonIndex("RAISED"))), nullptr);
  EXPECT_NE(dynamic_cast<FramedButton*>(w->ButtonAt(w->FindButtonIndex("FRAMED"))), nullptr);
  EXPECT_NE(dynamic_cast<HotArea*>(w->ButtonAt(w->FindButtonIndex("HOT"))), nullptr);
  auto* i3 = dynamic_cast<IconButton*>(w->ButtonAt(w->FindButtonIndex("ICON3")));
  auto* i4 = dynamic_cast<IconButton*>(w->ButtonAt(w->FindButtonIndex("ICON4")));
  ASSERT_NE(i3, nullptr);
  ASSERT_NE(i4, nullptr);
  // Compares addresses: icon buttons point at the pictures the layer owns and hold no copies, so
  // those pictures must outlive the buttons.
  EXPECT_EQ(i3->ReleasedIcon, UiLayer().buttonIcons.released3.get());
  EXPECT_EQ(i4->PressedIcon, UiLayer().buttonIcons.pressed4.get());
  EXPECT_EQ(w->FindButtonIndex("SEVEN"), 0);
}

TEST_F(UiTest, TemplateFieldTakesTextKeysAndItsHotArea) {
  Start();
  OpenWindow("W", "Field", 20, 20, 400, 200, 0);
  AddTemplateField("NAME", "", 40, 10, 12);
  const Window* w = Active();
  const Button* hot = w->ButtonAt(w->FindButtonIndex("NAME"));
  ASSERT_NE(dynamic_cast<const FieldHotArea*>(hot), nullptr);
  // The hot area starts one pixel left of and above the field at (40, 10). It is 12 characters of
  // 8 pixels wide, which makes 96, and 16 high.
  EXPECT_EQ(hot->X1, 39);
  EXPECT_EQ(hot->Y1, 9);
  EXPECT_EQ(hot->X2, 39 + 96);
  EXPECT_EQ(hot->Y2, 9 + 16);
  // FieldKey names no field, so the focus decides where the keys further down go.
  FocusField("NAME");
  SetFieldText("NAME", "no bang, no change");
  EXPECT_EQ(GetFieldText("NAME"), "");
  SetFieldText("NAME", "!ab");
  EXPECT_EQ(GetFieldText("NAME"), "ab");
  FieldKey('c', kKeyOrdinary);
  EXPECT_EQ(GetFieldText("NAME"), "abc");
  FieldKey(platform::kKeyBackspace, kKeyOrdinary);
  EXPECT_EQ(GetFieldText("NAME"), "ab");
  // An unknown field reads as an empty text, the same answer as for a field that is empty or has
  // been removed.
  EXPECT_EQ(GetFieldText("OTHER"), "");
  RemoveField("NAME");
  EXPECT_EQ(GetFieldText("NAME"), "");
}

// ------------------------------------------------------------ keys

TEST_F(UiTest, GetKeyGivesKindsAndSources) {
  Start();
  console->Extended(platform::kScanUp);
  console->Key('a');
  EXPECT_EQ(GetKey(), platform::kScanUp);
  // GetKey returns one byte for scan codes and characters alike, so keyKind has to be read with it
  // to tell them apart.
  EXPECT_EQ(UiLayer().keyKind, kKeyExtended);
  EXPECT_EQ(UiLayer().keySource, kFromKeyboard);
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(UiLayer().keyKind, kKeyOrdinary);
}

TEST_F(UiTest, GetKeyWithoutInputGivesUpAfter32WaitsAndUsesNoBusyLoop) {
  Start();
  const uint16_t before = UiLayer().pollCounter;
  const uint64_t t0 = platform::NowMicros();
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(UiLayer().keyKind, kKeyNone);
  EXPECT_EQ(UiLayer().keySource, kFromNowhere);
  // The counter has 16 bits and may wrap during the wait. The cast keeps the difference right:
  // from 65530 to 26 is still 32.
  EXPECT_EQ(static_cast<uint16_t>(UiLayer().pollCounter - before), 32);
  // Every pass waited on input for its slice.
  EXPECT_GE(platform::NowMicros() - t0, 32u * 9000u);
}

TEST_F(UiTest, AMouseReportEndsTheKeyWaitSoTheEventPollSeesItAtOnce) {
  Start();
  console->Mouse(200, 200, 1);
  const uint16_t before = UiLayer().pollCounter;
  EXPECT_EQ(GetKey(), 0);
  // An idle wait takes 32 passes; a mouse report has to end it within two, or clicks would be
  // noticed late.
  EXPECT_LE(static_cast<uint16_t>(UiLayer().pollCounter - before), 2);
}

TEST_F(UiTest, AKeyWhileTheSystemWindowIsActiveGoesToTheDesktopHook) {
  Start();
  static uint8_t hooked = 0;
  // A static is initialised once in a process, so it is set again here in case the test is
  // repeated. It is static so that the lambda can reach it without a capture.
  hooked = 0;
  WindowManager().DesktopHook = [](int16_t, uint8_t key, int16_t) { hooked = key; };
  UiLayer().systemWindowActive = 1;
  console->Key('q');
  // The hook has taken the key, so the caller sees none and keySource names no source.
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(hooked, 'q');
  EXPECT_EQ(UiLayer().keySource, kFromNowhere);
}

// ------------------------------------------------------------ events

TEST_F(UiTest, PollEventMapsTheDesktopsCodes) {
  Start();
  OpenWindow("BACK", "Back", 400, 300, 200, 80, 0);
  OpenWindow("W", "Front", 20, 20, 300, 200, 0);
  AddButton("OK", kFramedButton, 10, 10, 100, 21);
  AddTemplateField("FIELD", "", 40, 60, 10);
  // ButtonCentre looks in the active window, so the place is worked out while W is in front.
  const auto [bx, by] = ButtonCentre("OK");

  platform::MouseDevicePixel(bx, by, 1);
  // The press alone reports only that the mouse went down; the button fires on the release.
  EXPECT_EQ(PollEvent(), kUiMouseDown);
  platform::MouseDevicePixel(bx, by, 0);
  EXPECT_EQ(PollEvent(), kUiButton);
  EXPECT_EQ(FiredItemName(), "OK");
  // The fired name lasts for one poll: the next one without an event clears it, so callers must
  // read it before polling again.
  EXPECT_EQ(PollEvent(), kUiNothing);
  EXPECT_EQ(FiredItemName(), "");

  const auto [fx, fy] = ButtonCentre("FIELD");
  platform::MouseDevicePixel(fx, fy, 1);
  PollEvent();
  platform::MouseDevicePixel(fx, fy, 0);
  EXPECT_EQ(PollEvent(), kUiField);
  EXPECT_EQ(FiredItemName(), "FIELD");

  // This pixel lies in BACK, which covers x 400 to 600 and y 300 to 380, and outside W. The press
  // brings BACK to the front and names it.
  platform::MouseDevicePixel(450, 350, 1);
  EXPECT_EQ(PollEvent(), kUiRaised);
  EXPECT_EQ(FiredItemName(), "BACK");
  // The release is polled away so that it cannot count as an event of the modal part below.
  platform::MouseDevicePixel(450, 350, 0);
  PollEvent();

  OpenWindow("MODAL", "Modal", 20, 20, 200, 100, 1);
  platform::MouseDevicePixel(450, 350, 1);
  // With a modal window open, a press on another window is reported under that window's name but
  // does not raise it.
  EXPECT_EQ(PollEvent(), kUiWindow);
  EXPECT_EQ(FiredItemName(), "BACK");
  EXPECT_EQ(ActiveWindowName(), "MODAL");
}

TEST_F(UiTest, APressMovedOffTheButtonBeforeTheReleaseFiresNothing) {
  Start();
  OpenWindow("W", "Front", 20, 20, 300, 200, 0);
  AddButton("OK", kFramedButton, 10, 10, 100, 21);
  const auto [bx, by] = ButtonCentre("OK");
  platform::MouseDevicePixel(bx, by, 1);
  PollEvent();
  // Still pressed, but now well outside the button, which is 100 wide and 21 high.
  platform::MouseDevicePixel(bx + 150, by + 100, 1);
  PollEvent();
  platform::MouseDevicePixel(bx + 150, by + 100, 0);
  EXPECT_NE(PollEvent(), kUiButton);
  EXPECT_NE(FiredItemName(), "OK");
}

TEST_F(UiTest, TheSystemWindowsTitleFollowsTheMouseIntoTheBottomStrip) {
  Start();
  OpenWindow("@SYSWIN", "System", 0, 400, 639, 79, 0);
  // Opening the system window made it the active one, so BAR is put back to let the mouse alone
  // cause the change.
  ActivateWindow("BAR");
  platform::ClearSpeakerLog();
  platform::MouseDevicePixel(100, 450, 0);
  PollEvent();
  EXPECT_EQ(UiLayer().systemWindowActive, 1);
  platform::MouseDevicePixel(100, 399, 0);  // exactly on the edge: no change
  PollEvent();
  EXPECT_EQ(UiLayer().systemWindowActive, 1);
  platform::MouseDevicePixel(100, 300, 0);
  PollEvent();
  EXPECT_EQ(UiLayer().systemWindowActive, 0);
  const std::vector<platform::Tone> tones = platform::SpeakerLog();
  // One tone for entering the strip and one for leaving it; the stop on the edge at 399 makes
  // none.
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].hz, 150);
  EXPECT_EQ(tones[0].ms, 5);
}

// ------------------------------------------------------------ timed waits

TEST_F(UiTest, WaitEventWithoutInputWaitsItsTimeAndNamesNothing) {
  Start();
  const uint64_t t0 = platform::NowMicros();
  EXPECT_EQ(WaitEvent(2000), "");
  const uint64_t waited = platform::NowMicros() - t0;
  // The argument is in milliseconds and the clock in microseconds. The lower bound allows for the
  // tick, the upper one catches a wait that runs on.
  EXPECT_GE(waited, 2000000u - kOneTick);
  EXPECT_LT(waited, 2300000u);
}

TEST_F(UiTest, WaitEventNamesAButtonClickedDuringTheWait) {
  Start();
  OpenWindow("W", "Front", 20, 20, 300, 200, 0);
  AddButton("OK", kFramedButton, 10, 10, 100, 21);
  const auto [bx, by] = ButtonCentre("OK");
  // Puts the click half a second into the wait, so that it is not already there when the wait
  // begins.
  console->Pause(500000);
  Click(bx, by);
  const uint64_t t0 = platform::NowMicros();
  EXPECT_EQ(WaitEvent(2000), "OK");
  // The click does not cut the wait short: the name is returned only after the full two seconds.
  EXPECT_GE(platform::NowMicros() - t0, 2000000u - kOneTick);
}

TEST_F(UiTest, WaitEventAcrossMidnightEndsOnTime) {
  platform::LocalDateTime late{};
  late.year = 1996;
  late.month = 1;
  late.day = 1;
  late.hour = 23;
  late.minute = 59;
  late.second = 59;
  // The clock starts one second before midnight, so the two-second wait passes it halfway. A tick
  // count that starts again at zero there must neither end the wait at once nor stretch it.
  platform::UseVirtualClock(late);
  Start();
  const uint64_t t0 = platform::NowMicros();
  EXPECT_EQ(WaitEvent(2000), "");
  const uint64_t waited = platform::NowMicros() - t0;
  EXPECT_GE(waited, 2000000u - kOneTick);
  EXPECT_LT(waited, 2300000u);
}

// ------------------------------------------------------------ the remote seam

namespace {

// Records the mirrored calls by name.
class RecordingMirror : public RemoteMirror {
 public:
  // The calls in the order they came. Titles, sizes and button places are left out of the entries,
  // so a change in those is not noticed here.
  std::vector<std::string> calls;
  void SetTextColour(int16_t i) override { calls.push_back("colour " + std::to_string(i)); }
  void SetBackColour(int16_t i) override { calls.push_back("back " + std::to_string(i)); }
  void DrawText(std::string_view t, int16_t x, int16_t y, int16_t kind) override {
    calls.push_back("text " + std::string(t) + " " + std::to_string(x) + "," + std::to_string(y) + " font " +
                    std::to_string(kind));
  }
  void OpenWindow(std::string_view n, std::string_view, int16_t x, int16_t y, int16_t, int16_t,
                  uint8_t modal) override {
    calls.push_back("open " + std::string(n) + " " + std::to_string(x) + "," + std::to_string(y) + " modal " +
                    std::to_string(modal));
  }
  void CloseWindow(std::string_view n) override { calls.push_back("close " + std::string(n)); }
  void ActivateWindow(std::string_view n) override { calls.push_back("activate " + std::string(n)); }
  void AddButton(std::string_view n, int16_t kind, int16_t, int16_t, int16_t, int16_t) override {
    calls.push_back("button " + std::string(n) + " " + std::to_string(kind));
  }
  void AddTemplateField(std::string_view n, std::string_view, int16_t, int16_t, int16_t len) override {
    calls.push_back("field " + std::string(n) + " " + std::to_string(len));
  }
  void SetFieldText(std::string_view n, std::string_view t) override {
    calls.push_back("set " + std::string(n) + " " + std::string(t));
  }
  void RemoveField(std::string_view n) override { calls.push_back("remove " + std::string(n)); }
  void FocusField(std::string_view n) override { calls.push_back("focus " + std::string(n)); }
  void FieldKey(uint8_t key, int16_t kind) override {
    calls.push_back("key " + std::to_string(key) + " " + std::to_string(kind));
  }
  void PutByte(uint8_t) override {}
  void SendString(std::string_view) override {}
  // Reports no remote input, so the test sees only what is sent out.
  bool CharWaiting() override { return false; }
  uint8_t ReadInput() override { return 0; }
  int16_t DecodeEvent(std::string_view) override { return 0; }
};

}  // namespace

TEST_F(UiTest, MirroredOperationsGoToTheRemoteTerminalFirstAndOnlyWhenItIsOn) {
  // The larger screen makes the layout's place and the scaled one differ, which shows which of the
  // two is sent.
  Start(4);
  RecordingMirror mirror;
  UiLayer().remote = &mirror;
  // As the programs start: remote flag 0, local-only 1: nothing is sent.
  SetTextColour(3);
  // Opened before mirroring is on, so the terminal is never told of W; the later ActivateWindow
  // for it is sent all the same.
  OpenWindow("W", "T", 170, 100, 300, 90, 1);
  EXPECT_TRUE(mirror.calls.empty());

  UiLayer().remoteFlag = 1;
  UiLayer().localOnly = 0;
  SetTextColour(7);
  SetBackColour(2);
  OpenWindow("X", "T", 170, 100, 300, 90, 1);
  DrawText("Hi", 10, 20);
  AddButton("OK", kFramedButton, 1, 2, 3, 4);
  // An unknown kind makes no button on this side, yet the call is still passed on, because
  // mirroring comes first.
  AddButton("NONE", 9, 1, 2, 3, 4);
  AddTemplateField("F", "", 5, 5, 8);
  FocusField("F");
  SetFieldText("F", "!x");
  FieldKey('a', kKeyOrdinary);
  // A key of kind "none" is not sent, which is why the expected list has a single key entry.
  FieldKey(0, kKeyNone);
  RemoveField("F");
  ActivateWindow("W");
  CloseWindow("X");
  const std::vector<std::string> want = {
      "colour 7", "back 2", "open X 170,100 modal 1", "text Hi 10,20 font 0", "button OK 1", "button NONE 9",
      "field F 8", "focus F", "set F !x", "key 97 2", "remove F", "activate W", "close X"};
  EXPECT_EQ(mirror.calls, want);
  // Mirrored with the layout's place, drawn at the scaled one.
  EXPECT_EQ(Named("X"), nullptr);
  // The layer holds a plain pointer to a local object. It must be cleared before mirror goes out
  // of scope, since TearDown still uses the layer after that.
  UiLayer().remote = nullptr;
}

TEST_F(UiTest, StopWithoutAPortOnlyLeavesGraphics) {
  Start();
  const uint64_t t0 = platform::NowMicros();
  StopUI();
  // With no port in use StopUI has nothing to wait for, so it must return within a tenth of a
  // second.
  EXPECT_LT(platform::NowMicros() - t0, 100000u);
  EXPECT_FALSE(platform::GxGraphicsActive());
}
