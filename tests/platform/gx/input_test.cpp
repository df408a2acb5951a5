// The graphics kit's input: its mouse over the driver model, the window's
// keys turned into BIOS keys, and the console's waits taking a window's
// events.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/gx/keymap.h"
#include "platform/gx/kit.h"
#include "platform/gx/mouse.h"
#include "platform/runtime/clock.h"

namespace platform {
namespace {

class GxMouse : public testing::Test {
 protected:
  void SetUp() override {
    MouseDeviceAttached(true);
    MouseDevicePixel(0, 0, 0);  // no button left held by an earlier test
    MouseReset();
  }
  void TearDown() override {
    GxMouseReset();
    MouseDevicePixel(0, 0, 0);
    while (MouseButtons() != 0) {
    }
    MouseDeviceAttached(false);
  }
};

TEST_F(GxMouse, WithoutADriverNothingIsRead) {
  MouseDeviceAttached(false);
  EXPECT_EQ(GxMouseInit(), kGxErrNoMouse);
  int16_t x = 5, y = 5;
  EXPECT_LT(GxMouseGetPos(x, y), 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(GxMouseButtons(), 0);
}

TEST_F(GxMouse, PositionRangeAndQueuedButtons) {
  ASSERT_EQ(GxMouseInit(), kGxOk);
  GxMouseSetRange(0, 0, 623, 469);
  GxMouseSetPos(700, 10);
  int16_t x = 0, y = 0;
  GxMouseGetPos(x, y);
  EXPECT_EQ(x, 623);
  EXPECT_EQ(y, 10);
  // A press and release that came together are both seen, then both
  // buttons at once read as 3.
  MouseDevicePixel(100, 200, 1);
  MouseDevicePixel(100, 200, 0);
  MouseDevicePixel(101, 200, 3);
  EXPECT_EQ(GxMouseButtons(), 1);
  EXPECT_EQ(GxMouseButtons(), 0);
  EXPECT_EQ(GxMouseButtons(), 3);
  GxMouseGetPos(x, y);
  EXPECT_EQ(x, 101);
  EXPECT_EQ(y, 200);
  GxMouseReset();
  EXPECT_EQ(GxMouseButtons(), 0);
}

TEST(GxKeymap, KeyPressesBecomeBiosKeys) {
  struct Case {
    int32_t sym;
    uint16_t mods;
    uint8_t ascii, scan;
  };
  const Case cases[] = {
      {SDLK_RETURN, 0, kKeyEnter, kScanEnter},
      {SDLK_KP_ENTER, 0, kKeyEnter, kScanEnter},
      {SDLK_ESCAPE, 0, kKeyEsc, kScanEsc},
      {SDLK_BACKSPACE, 0, kKeyBackspace, kScanBackspace},
      {SDLK_TAB, 0, kKeyTab, kScanTab},
      {SDLK_TAB, KMOD_LSHIFT, 0, kScanShiftTab},
      {SDLK_UP, 0, 0, kScanUp},
      {SDLK_LEFT, KMOD_LCTRL, 0, kScanCtrlLeft},
      {SDLK_F1, 0, 0, ScanF(1)},
      {SDLK_F10, KMOD_RSHIFT, 0, ScanShiftF(10)},
      {SDLK_DELETE, 0, 0, kScanDel},
      {SDLK_PAGEDOWN, 0, 0, kScanPgDn},
      {'c', KMOD_LCTRL, CtrlChar('c'), ScanOf('c')},
      {'x', KMOD_LALT, 0, AltScan('x')},
      {'1', KMOD_LALT, 0, AltScan('1')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sym);
    BiosKey k;
    ASSERT_TRUE(GxKeyFromPress(c.sym, c.mods, k));
    EXPECT_EQ(k, (BiosKey{c.ascii, c.scan}));
  }
  BiosKey k;
  EXPECT_FALSE(GxKeyFromPress('a', 0, k));            // comes as text
  EXPECT_FALSE(GxKeyFromPress('a', KMOD_RALT, k));    // AltGr types text too
  EXPECT_FALSE(GxKeyFromPress(SDLK_LSHIFT, KMOD_LSHIFT, k));
}

TEST(GxKeymap, TextBecomesCodePageCharacters) {
  const std::vector<BiosKey> keys = GxKeysFromText("a\xC3\xA9Z \xE2\x82\xAC");  // a, é, Z, blank, euro
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0], (BiosKey{'a', ScanOf('a')}));
  EXPECT_EQ(keys[1], (BiosKey{0x82, 0}));
  EXPECT_EQ(keys[2], (BiosKey{'Z', ScanOf('z')}));
  EXPECT_EQ(keys[3], (BiosKey{' ', kScanSpace}));
  EXPECT_TRUE(GxKeysFromText("\x01\x0D").empty());
}

// A window that records the waits and brings a key on its second wait.
class FakeWindow : public WindowInput {
 public:
  int presents = 0;
  std::vector<int> waits;
  void Present() override { ++presents; }
  bool Wait(int timeoutMs) override {
    waits.push_back(timeoutMs);
    if (waits.size() == 2) {
      PushKey(BiosKey{'k', ScanOf('k')});
      return true;
    }
    return false;
  }
};

TEST(GxConsoleWindow, WaitsShowTheWindowAndTakeItsEvents) {
  SetConsoleBackend(nullptr);
  ClearKeys();
  FakeWindow w;
  SetWindowInput(&w);
  WaitForInput(25);
  EXPECT_EQ(w.presents, 1);
  ASSERT_EQ(w.waits.size(), 1u);
  EXPECT_EQ(w.waits[0], 25);
  EXPECT_TRUE(KeyPressed());  // the key came from the window on this wait
  EXPECT_EQ(w.waits.back(), 0);  // the key test only looks
  EXPECT_EQ(ReadBiosKey(), (BiosKey{'k', ScanOf('k')}));
  SetWindowInput(nullptr);
  ClearKeys();
}

}  // namespace
}  // namespace platform
