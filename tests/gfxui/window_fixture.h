// Windows on a 640 x 480 screen in memory: the shipped fonts and icon file
// in a temporary ZQDRAW folder, the image slots' swap store, the title font,
// the mouse started (its pointer not shown unless a test shows it), a
// memory console whose scripted mouse steps are pixels, and one Desktop.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gfxui/icons.h"
#include "gfxui/image_slots.h"
#include "gfxui/title_font.h"
#include "gfxui/ui_layer.h"
#include "gfxui/window.h"
#include "gfxui/window_manager.h"
#include "platform/console/memory_console.h"
#include "tests/gfxui/canvas_fixture.h"
#include "tests/support/temp_board.h"

class WindowTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    board = std::make_unique<testsupport::TempBoard>();
    for (const char* f : {"SYS_8X16.BIT", "SYS_7X16.BIT", "TINY_6X6.BIT", "ZQWIN.ICO"})
      board->Write(std::string("ZQDRAW/") + f, Shipped(f));
    gfxui::UiLayer().DataDir = "ZQDRAW\\";
    gfxui::ScreenInit();
    ASSERT_NE(gfxui::ImageSlotTable().SlotStore, nullptr);
    gfxui::LoadBitFont("SYS_8X16");
    ASSERT_TRUE(gfxui::ReadIconFile(icons));
    gfxui::UiLayer().outputMode = 1;
    console = &platform::MemoryConsole::Install();
    platform::MouseSetCellSize(1, 1);
    gfxui::MousePointerInit();
    desktop = std::make_unique<gfxui::Desktop>();
  }
  void TearDown() override {
    desktop.reset();
    gfxui::ScreenDone();
    board.reset();
    platform::SetConsoleBackend(nullptr);
    platform::MouseSetCellSize(8, 8);
    gfxui::UiLayer().outputMode = 0;
    gfxui::ResetWindowManager();
    CanvasTest::TearDown();
  }

  // A framed window added to the desktop, active and on top.
  gfxui::Window* Open(const std::string& name, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t modal = 0,
                      const std::string& title = "Title") {
    desktop->AddWindow(std::make_unique<gfxui::Window>(canvas.get(), modal), name, title, x, y, w, h);
    return desktop->Active;
  }
  // The backdrop over the screen above the bottom 80 pixels.
  gfxui::Window* OpenBackdrop() {
    desktop->AddWindow(std::make_unique<gfxui::BackdropWindow>(canvas.get(), 1), "BAR", "Window", 0, 0,
                       gfxui::Screen().ScreenMaxX, static_cast<int16_t>(gfxui::Screen().ScreenMaxY - 80));
    return desktop->Active;
  }

  // The pixels of a screen rectangle (inclusive), row by row.
  static std::vector<uint8_t> Area(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> out;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) out.push_back(static_cast<uint8_t>(Px(x, y)));
    return out;
  }
  static std::vector<uint8_t> Area(const gfxui::Window& w) { return Area(w.X1, w.Y1, w.X2, w.Y2); }
  // A rectangle of a snapshot of the whole screen.
  static std::vector<uint8_t> AreaOf(const std::vector<uint8_t>& shot, int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> out;
    const int w = platform::GxScreenWidth();
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) out.push_back(shot[static_cast<size_t>(y * w + x)]);
    return out;
  }

  // One desktop pass with the mouse at (x, y) and the buttons held.
  int16_t PollAt(int x, int y, uint8_t buttons) {
    platform::MouseDevicePixel(x, y, buttons);
    return desktop->PollDesktop();
  }
  // A press and a release at (x, y), one pass each; the release's code.
  int16_t Click(int x, int y) {
    PollAt(x, y, 1);
    return PollAt(x, y, 0);
  }
  // A press at (x, y) and, scripted for the drag that follows, a move to
  // (tx, ty) and the release there; one desktop pass.
  int16_t Drag(int x, int y, int tx, int ty) {
    platform::MouseDevicePixel(x, y, 1);
    console->Mouse(tx, ty, 1);
    console->Mouse(tx, ty, 0);
    return desktop->PollDesktop();
  }

  std::unique_ptr<testsupport::TempBoard> board;
  gfxui::ButtonIconSet icons;
  platform::MemoryConsole* console = nullptr;
  std::unique_ptr<gfxui::Desktop> desktop;
};
