// The UI layer started as a program starts it, on a screen in memory: the
// shipped fonts and icon file in a temporary ZQDRAW folder, the module
// start-up, StartUI, a 256-colour display mode, and a memory console whose
// scripted mouse steps are pixels.  A test runs a dialog by scripting its
// keys and mouse first, or by looking at the screen from the console's idle
// callback while the dialog waits.
#pragma once
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfxui/canvas.h"
#include "gfxui/dialogs.h"
#include "gfxui/gui_globals.h"
#include "gfxui/ui_layer.h"
#include "gfxui/window.h"
#include "gfxui/window_manager.h"
#include "platform/console/memory_console.h"
#include "tests/gfxui/gfx_fixture.h"
#include "tests/support/temp_board.h"

class UiTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    board = std::make_unique<testsupport::TempBoard>();
    InstallZqdraw();
    gfxui::ResetUiLayer();
    gfxui::UiLayer().DataDir = "ZQDRAW\\";
    gfxui::GuiGlobalsInit();
    gfxui::InitUiLayer();
    console = &platform::MemoryConsole::Install();
    platform::ClearKeys();
    platform::MouseSetCellSize(1, 1);
  }
  void TearDown() override {
    // The desktop puts the screen back under its windows, so it goes while
    // the image slots are still there.
    gfxui::ResetUiLayer();
    gfxui::ScreenDone();
    gfxui::ResetWindowManager();
    board.reset();
    platform::SetConsoleBackend(nullptr);
    platform::MouseSetCellSize(8, 8);
    GfxTest::TearDown();
  }

  void InstallZqdraw(bool withIcons = true) {
    for (const char* f : {"SYS_8X16.BIT", "SYS_7X16.BIT", "TINY_6X6.BIT", "ZQWIN.ICO"}) {
      if (!withIcons && std::string(f) == "ZQWIN.ICO") continue;
      std::ifstream in(std::string(TALLOWICK_BINARY_DIR) + "/data/ZQDRAW/" + f, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      board->Write(std::string("ZQDRAW/") + f, bytes.str());
    }
  }

  // StartUI and the display mode, as the photo program does it.
  void Start(uint8_t choice = 1) {
    gfxui::StartUI();
    gfxui::SetDisplayMode(choice);
  }

  static gfxui::Desktop& Desk() { return *gfxui::UiLayer().desktop; }
  static gfxui::Window* Active() { return Desk().Active; }
  static gfxui::Window* Named(const std::string& name) { return Desk().FindWindow(name); }
  static int Px(int x, int y) { return platform::GxScreenPixel(x, y); }

  // The middle of a button of the active window, in screen pixels.
  static std::pair<int, int> ButtonCentre(const std::string& name) {
    const gfxui::Window* w = Active();
    const gfxui::Button* b = w->ButtonAt(w->FindButtonIndex(name));
    EXPECT_NE(b, nullptr) << name;
    if (b == nullptr) return {0, 0};
    return {w->ClientX + (b->X1 + b->X2) / 2, w->ClientY + (b->Y1 + b->Y2) / 2};
  }

  // Keys typed at an operator's pace: each is read before the next comes,
  // as a click that follows them comes after the last one was read.
  void Type(std::string_view text) {
    for (char ch : text) {
      console->Key(static_cast<uint8_t>(ch));
      console->Pause(60000);
      console->Pause(60000);
    }
  }

  // A scripted click (press and release) at a screen pixel.
  void Click(int x, int y) {
    console->Mouse(x, y, 1);
    console->Mouse(x, y, 0);
  }

  std::unique_ptr<testsupport::TempBoard> board;
  platform::MemoryConsole* console = nullptr;
};
