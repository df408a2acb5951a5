// The UI layer started on a 640 x 480 screen in memory (canvas, desktop
// with its backdrop "BAR", the font "SYS_8X16"), with palette entries whose
// values show in the remote terminal's bytes, in a fresh sender state; the
// tests add the remote terminal's line.
#pragma once
#include <memory>

#include "gfxui/remote_terminal.h"
#include "gfxui/screen_services.h"
#include "gfxui/ui_layer.h"
#include "gfxui/window.h"
#include "gfxui/window_manager.h"
#include "tests/gfxui/window_fixture.h"

namespace remotetest {

// Entry 1 (0, 0, 42), 4 (42, 0, 0), 7 (42, 42, 42), 255 (63, 1, 2), the
// rest black.
inline void SetPaletteEntries() {
  gfxui::Palette& palette = gfxui::Screen().ScreenPalette;
  palette.fill(0);
  const auto set = [&palette](int i, uint8_t r, uint8_t g, uint8_t b) {
    palette[static_cast<size_t>(3 * i)] = r;
    palette[static_cast<size_t>(3 * i + 1)] = g;
    palette[static_cast<size_t>(3 * i + 2)] = b;
  };
  set(1, 0, 0, 42);
  set(4, 42, 0, 0);
  set(7, 42, 42, 42);
  set(255, 63, 1, 2);
}

// Turns the mirror on: remote flag 1, output mode 1, local-only 0, the
// terminal installed.  The caller attaches the port and its mode.
inline void UseRemoteTerminal(gfxui::RemoteTerminal& terminal) {
  gfxui::UiLayerState& ui = gfxui::UiLayer();
  ui.remoteFlag = 1;
  ui.localOnly = 0;
  ui.outputMode = 1;
  ui.remote = &terminal;
}

// The UI-layer calls of the photo program's name dialog, InputText("Gif
// File Name : ", "", "ZQphoto", "DONE", 42), up to its key loop.
inline void NameDialogCalls() {
  using namespace gfxui;
  SetTextColour(7);
  OpenWindow("NOTEWIN", "ZQphoto", 64, 100, 514, 90, 1);
  SelectFont("SYS_8X16");
  SetTextColour(0);
  DrawText("Gif File Name : ", 8, 12);
  AddTemplateField("TEMPED", "", 152, 10, 42);
  FocusField("TEMPED");
  SetFieldText("TEMPED", "!");
  SetTextColour(1);
  AddButton("NO", 1, 206, 32, 100, 21);
  DrawText("DONE", 240, 36);
}

class RemoteUiBase : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    savedPalette_ = gfxui::Screen().ScreenPalette;
    SetPaletteEntries();
    gfxui::ResetRemoteSender();
    OpenBackdrop();
    gfxui::UiLayerState& ui = gfxui::UiLayer();
    ui.canvas = std::move(canvas);
    ui.desktop = std::move(desktop);
    gfxui::SelectFont("SYS_8X16");
    gfxui::RestartInactivityTimer();
  }
  void TearDown() override {
    gfxui::ResetUiLayer();
    gfxui::ResetRemoteSender();
    gfxui::Screen().ScreenPalette = savedPalette_;
    WindowTest::TearDown();
  }

 private:
  gfxui::Palette savedPalette_{};
};

}  // namespace remotetest
