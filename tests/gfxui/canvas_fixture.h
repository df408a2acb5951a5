// A 640 x 480 x 256 screen in memory with a Canvas made on it, helpers to
// read pixels and rectangles back, and the shipped fonts and icon file.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfxui/canvas.h"
#include "gfxui/mouse_pointer.h"
#include "platform/console/mouse.h"
#include "platform/gx/kit.h"
#include "tests/gfxui/gfx_fixture.h"

class CanvasTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    SetScreen();
    canvas = std::make_unique<gfxui::Canvas>();
  }

  static int Px(int x, int y) { return platform::GxScreenPixel(x, y); }

  // Every pixel of the rectangle (inclusive) has the colour.
  static bool AllOf(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (Px(x, y) != colour) return false;
    return true;
  }

  // Pixels of the screen that differ from a snapshot.
  static int Changed(const std::vector<uint8_t>& before) {
    const std::vector<uint8_t> now = Snapshot();
    int n = 0;
    for (size_t i = 0; i < now.size(); ++i) n += now[i] != before[i];
    return n;
  }

  // A style-1 bevel's one-pixel outline: top and left in `light`, bottom
  // and right in `dark` (the light edges are drawn last, so the two
  // corners where they meet the dark ones are light).
  static void ExpectBevel(int x1, int y1, int x2, int y2, int light, int dark) {
    for (int x = x1 + 1; x < x2; ++x) {
      EXPECT_EQ(Px(x, y1), light) << "top " << x;
      EXPECT_EQ(Px(x, y2), dark) << "bottom " << x;
    }
    for (int y = y1 + 1; y < y2; ++y) {
      EXPECT_EQ(Px(x1, y), light) << "left " << y;
      EXPECT_EQ(Px(x2, y), dark) << "right " << y;
    }
    EXPECT_EQ(Px(x1, y1), light);
    EXPECT_EQ(Px(x2, y1), light);
    EXPECT_EQ(Px(x1, y2), light);
    EXPECT_EQ(Px(x2, y2), dark);
  }

  static std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A file of the build's ZQDRAW folder ("SYS_7X16.BIT", "ZQWIN.ICO").
  static std::string Shipped(const std::string& name) {
    return ReadHostFile(std::string(TALLOWICK_BINARY_DIR) + "/data/ZQDRAW/" + name);
  }

  // Shows the software pointer with the mouse at (x, y).
  static void PointerAt(int16_t x, int16_t y) {
    gfxui::MousePointerInit();
    gfxui::SetMousePos(x, y);
    gfxui::SetPointerKind(1);
  }
  static void MoveMouse(int x, int y, uint8_t buttons = 0) {
    platform::MouseDevicePixel(x, y, buttons);
    gfxui::PollMouse();
  }

  std::unique_ptr<gfxui::Canvas> canvas;
};
