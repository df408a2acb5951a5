// The toolkit's screen in memory for one test: the kit without a window,
// every adapter mode available, every module of the toolkit as the program
// starts with it and the start-ups run, the virtual clock (so tones take no
// time), a mouse attached, and the speaker's log cleared.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "gfxui/ansi_renderer.h"
#include "gfxui/canvas.h"
#include "gfxui/dialogs.h"
#include "gfxui/gui_globals.h"
#include "gfxui/image_slots.h"
#include "gfxui/kit_memory.h"
#include "gfxui/mouse_pointer.h"
#include "gfxui/open_path.h"
#include "gfxui/remote_terminal.h"
#include "gfxui/screen_services.h"
#include "gfxui/template_field.h"
#include "gfxui/title_font.h"
#include "gfxui/ui_layer.h"
#include "gfxui/window.h"
#include "gfxui/window_manager.h"
#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/console/speaker.h"
#include "platform/dos/file.h"
#include "platform/gx/kit.h"
#include "platform/gx/window.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/system/support.h"

class GfxTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMP");
    savedTmp_ = tmp ? std::optional<std::string>(tmp) : std::nullopt;
    unsetenv("TMP");
    platform::LocalDateTime start{};
    start.year = 1996;
    start.month = 1;
    start.day = 1;
    start.hour = 12;
    platform::UseVirtualClock(start);
    platform::SetConsoleBackend(nullptr);
    platform::ClearSpeakerLog();
    platform::GxSetPresentation(platform::GxPresentation::Memory);
    platform::GxResetAdapterModel();
    platform::GxSetMemoryHooks(nullptr, nullptr, nullptr);
    platform::MouseDeviceAttached(true);
    platform::MouseDevicePixel(0, 0, 0);  // no button left held by an earlier test
    platform::MouseReset();
    platform::HeapState().HeapError = services::HeapErrorReturnNil;
    ResetToolkit();
  }

  void TearDown() override {
    // What a test made is let go of with the display back, so a test that
    // turned it off leaves nothing behind.
    gfxui::UiLayer().NoDisplay = 0;
    gfxui::MousePointerDone();
    platform::GxSetMode(0);
    platform::RunExitChain();
    platform::ResetRuntime();
    platform::fault::Reset();
    platform::FailNthAllocation(0);
    platform::HeapState().HeapError = nullptr;
    platform::GxSetMemoryHooks(nullptr, nullptr, nullptr);
    platform::GxResetAdapterModel();
    platform::MouseDeviceAttached(false);
    platform::UseRealClock();
    if (savedTmp_) setenv("TMP", savedTmp_->c_str(), 1);
  }

  // Each module of the toolkit back as the program starts with it, whatever
  // an earlier test left, then the module start-ups the program runs.  The
  // UI layer goes first: a desktop left behind puts the screen back under
  // its windows while the image slots are still there.
  static void ResetToolkit() {
    gfxui::ResetUiLayer();
    gfxui::ResetDialogs();
    gfxui::ResetRemoteSender();
    gfxui::ResetAnsiRenderer();
    gfxui::ResetWindowManager();
    gfxui::ResetWindowSlots();
    gfxui::ResetTemplateFields();
    gfxui::ResetCanvasModule();
    gfxui::ResetOpenPath();
    gfxui::ResetTitleFont();
    gfxui::ResetImageSlots();
    gfxui::ResetScreenServices();
    gfxui::ResetMousePointer();
    gfxui::KitHeapInit();
    gfxui::GuiGlobalsInit();
    gfxui::ScreenUnitInit();
    gfxui::MousePointerUnitInit();
  }

  // A 256-colour screen of the choice (1 = 640 x 480).
  static void SetScreen(uint8_t choice = 1) { gfxui::SetVideoMode(choice); }

  // Every pixel of the screen a different-looking colour, so that a pixel
  // out of place shows.
  static void Pattern() {
    const int w = platform::GxScreenWidth(), h = platform::GxScreenHeight();
    auto* p = const_cast<uint8_t*>(platform::GxScreenPixels());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p[y * w + x] = static_cast<uint8_t>((x * 7 + y * 13 + x / 16) & 0xFF);
    platform::gx_internal::ScreenChanged();
  }

  static std::vector<uint8_t> Snapshot() {
    const uint8_t* p = platform::GxScreenPixels();
    return std::vector<uint8_t>(p, p + platform::GxScreenWidth() * platform::GxScreenHeight());
  }

  static std::vector<platform::Tone> Tones() { return platform::SpeakerLog(); }

 private:
  std::optional<std::string> savedTmp_;
};
