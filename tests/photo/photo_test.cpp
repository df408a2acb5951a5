// The photo program's pieces: its options, the names it derives, the grey
// palette, the XOR colour, the converter's command, and the selection
// state machine drawn on a screen in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfxui/mouse_pointer.h"
#include "gfxui/screen_services.h"
#include "photo/options.h"
#include "photo/photo_capture.h"
#include "tests/gfxui/gfx_fixture.h"

using namespace photo;

// ------------------------------------------------------------ options

struct OptionCase {
  std::vector<std::string> args;
  uint8_t choice;
  int32_t baud, lock;
  uint16_t port;
  uint8_t txt, peg, sound, sb;
};

TEST(PhotoOptions, ParseCommandLineTable) {
  const std::vector<OptionCase> cases = {
      {{}, 1, 0, 0, 0, 1, 1, 1, 1},
      {{"-h800"}, 4, 0, 0, 0, 1, 1, 1, 1},
      {{"-H1024", "-H800"}, 3, 0, 0, 0, 1, 1, 1, 1},
      {{"-h800", "-16col"}, 2, 0, 0, 0, 1, 1, 1, 1},
      {{"-txt", "-NoPeg", "-nosound", "-NOSB"}, 1, 0, 0, 0, 0, 0, 0, 0},
      {{"-BAUD", "38400", "-lock", "-5", "-port", "2"}, 1, 38400, -5, 2, 1, 1, 1, 1},
      {{"-EVENT", "70000"}, 1, 0, 0, 4464, 1, 1, 1, 1},  // the low 16 bits
      {{"-baud", "fast", "-H800"}, 4, 0, 0, 0, 1, 1, 1, 1},
      {{"-BAUD"}, 1, 0, 0, 0, 1, 1, 1, 1},  // no value: 0, and the parsing ends
      {{"-lock", "-H800"}, 1, 0, 0, 0, 1, 1, 1, 1},  // a value option takes the next word whatever it is
      {{"picture.gif", "--h800", "-H8000", "/H800"}, 1, 0, 0, 0, 1, 1, 1, 1},
  };
  for (const OptionCase& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    ParseCommandLine(c.args);
    const OptionSettings& o = Options();
    EXPECT_EQ(DisplayChoice(), c.choice) << what;
    EXPECT_EQ(o.baud, c.baud) << what;
    EXPECT_EQ(o.lock, c.lock) << what;
    EXPECT_EQ(o.port, c.port) << what;
    EXPECT_EQ(o.txt, c.txt) << what;
    EXPECT_EQ(o.peg, c.peg) << what;
    EXPECT_EQ(o.sound, c.sound) << what;
    EXPECT_EQ(o.sb, c.sb) << what;
  }
  ParseCommandLine({});
}

// ------------------------------------------------------------ names, grey, command

TEST(PhotoNames, TheBaseNameIsTheNameWithoutFolderAndExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"PIC.GIF", "PIC"},
      {"C:\\PHOTOS\\PIC.GIF", "PIC"},
      {"PHOTOS\\PIC.GIF", "PIC"},
      {"MY.PHOTO.GIF", "MY.PHOTO"},
      {"PHOTOS/PIC.GIF", "PIC"},
      {"..\\..\\X.GIF", "X"},
      {"NODOT", "NODOT"},
  };
  for (const auto& [name, base] : cases) EXPECT_EQ(PictureBaseName(name), base) << name;
}

TEST(PhotoNames, GreyIsTheRoundedWeightedSum) {
  EXPECT_EQ(GreyValue(63, 0, 0), 19);
  EXPECT_EQ(GreyValue(0, 63, 0), 37);
  EXPECT_EQ(GreyValue(0, 0, 63), 7);
  EXPECT_EQ(GreyValue(63, 63, 63), 63);
  EXPECT_EQ(GreyValue(0, 0, 0), 0);
  gfxui::Palette p{};
  p[3] = 10, p[4] = 20, p[5] = 30;
  GreyPalette(p);
  const uint8_t g = GreyValue(10, 20, 30);
  EXPECT_EQ(p[3], g);
  EXPECT_EQ(p[4], g);
  EXPECT_EQ(p[5], g);
}

TEST(PhotoNames, TheConverterGetsThePictureNameAsOneWord) {
  EXPECT_EQ(ConverterCommandLine("MY PIC"),
            (std::vector<std::string>{"\\KIVOZQ\\JPEG\\MAKEJFIF", "\\KIVOZQ\\JPEG\\ZQPHOTO.GIF",
                                      "\\KIVOZQ\\JPEG\\MY PIC.JPG"}));
}

// ------------------------------------------------------------ the selection

class SelectionTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    SetScreen();
    Fresh();
  }

  // The picture alone, and a new selection with its crosshair at (10, 10).
  void Fresh() {
    Pattern();
    picture = Snapshot();
    Selection() = SelectionState{};
    Selection().xorColour = 255;
    DrawCrosshair();
  }

  // A pass with the mouse at (x, y) and the buttons.
  void Pass(int16_t x, int16_t y, int16_t buttons, bool key = false) { SelectionPass(buttons, x, y, key); }

  // The screen as the selection left it, less its drawings: what is drawn
  // in XOR comes off by drawing it again.
  std::vector<uint8_t> WithoutDrawings() {
    const SelectionState s = Selection();
    if (s.anchorX != -1 && !s.dragging) DrawFinishedRectangle();
    if (s.dragging) DrawSelection();
    if (!s.dragging) DrawCrosshair();
    std::vector<uint8_t> shot = Snapshot();
    if (!s.dragging) DrawCrosshair();
    if (s.dragging) DrawSelection();
    if (s.anchorX != -1 && !s.dragging) DrawFinishedRectangle();
    return shot;
  }

  static int At(int x, int y) { return platform::GxScreenPixel(x, y); }
  int Picture(int x, int y) const { return picture[static_cast<size_t>(y * 640 + x)]; }

  std::vector<uint8_t> picture;
};

TEST_F(SelectionTest, TheCrosshairFollowsTheMouseAndLeavesNothingBehind) {
  Pass(50, 60, 0);
  Pass(300, 200, 0);
  EXPECT_EQ(Selection().crossX, 300);
  EXPECT_EQ(Selection().crossY, 200);
  EXPECT_EQ(At(290, 200), Picture(290, 200) ^ 255);
  EXPECT_EQ(At(300, 210), Picture(300, 210) ^ 255);
  EXPECT_EQ(At(50 - 5, 60), Picture(45, 60));
  EXPECT_EQ(WithoutDrawings(), picture);
}

TEST_F(SelectionTest, ADragLeavesTheRectangleDrawnAndOneNewPressReplacesIt) {
  Pass(100, 100, 0);
  Pass(100, 100, 1);
  EXPECT_TRUE(Selection().dragging);
  EXPECT_EQ(Selection().anchorX, 100);
  Pass(150, 130, 1);
  Pass(199, 149, 1);
  Pass(199, 149, 0);
  const SelectionState& s = Selection();
  EXPECT_FALSE(s.dragging);
  EXPECT_EQ(s.endX, 199);
  EXPECT_EQ(s.endY, 149);
  EXPECT_EQ(At(150, 100), Picture(150, 100) ^ 255);  // the top edge
  EXPECT_EQ(At(150, 130), Picture(150, 130));        // the inside
  EXPECT_EQ(WithoutDrawings(), picture);
  // A new press takes the old rectangle off.
  Pass(400, 300, 0);
  Pass(400, 300, 1);
  EXPECT_EQ(At(150, 100), Picture(150, 100));
  EXPECT_EQ(Selection().anchorX, 400);
  EXPECT_EQ(WithoutDrawings(), picture);
}

TEST_F(SelectionTest, TheBandIsHeldTo501By351FromItsAnchor) {
  Pass(600, 400, 0);
  Pass(600, 400, 1);
  Pass(20, 10, 1);
  EXPECT_EQ(Selection().crossX, 100);
  EXPECT_EQ(Selection().crossY, 50);
  EXPECT_EQ(gfxui::MousePointer().MousePlace.x, 100);
  Pass(20, 10, 0);
  EXPECT_EQ(Selection().endX, 100);
  EXPECT_EQ(Selection().endY, 50);
}

TEST_F(SelectionTest, TheRightButtonOrAKeyEndTheSelection) {
  Pass(10, 10, 2);
  EXPECT_TRUE(Selection().done);
  EXPECT_EQ(Selection().anchorX, -1);
  Selection().done = false;
  Pass(30, 30, 0, true);
  EXPECT_TRUE(Selection().done);
}

TEST_F(SelectionTest, EndingWhileTheBandIsHeldKeepsTheBandAsTheRectangle) {
  struct Ending {
    const char* what;
    int16_t buttons;
    bool key;
  };
  for (const Ending& e : {Ending{"a key", 1, true}, Ending{"the right button", 2, false}}) {
    Fresh();
    Pass(100, 100, 0);
    Pass(100, 100, 1);
    Pass(180, 160, 1);
    Pass(250, 250, e.buttons, e.key);
    const SelectionState& s = Selection();
    EXPECT_TRUE(s.done) << e.what;
    EXPECT_FALSE(s.dragging) << e.what;
    EXPECT_EQ(s.anchorX, 100) << e.what;
    EXPECT_EQ(s.endX, 180) << e.what;
    EXPECT_EQ(s.endY, 160) << e.what;
    // What is drawn is the rectangle that is saved, and nothing else.
    DrawFinishedRectangle();
    EXPECT_EQ(Snapshot(), picture) << e.what;
  }
}

TEST_F(SelectionTest, TheCrosshairNearTheTopLeftCornerIsCutNotWrapped) {
  Pass(3, 4, 0);
  EXPECT_EQ(At(0, 4), Picture(0, 4) ^ 255);
  EXPECT_EQ(At(13, 4), Picture(13, 4) ^ 255);
  EXPECT_EQ(At(3, 0), Picture(3, 0) ^ 255);
  for (int x = 14; x < 640; ++x) ASSERT_EQ(At(x, 4), Picture(x, 4)) << x;
  for (int y = 15; y < 480; ++y) ASSERT_EQ(At(3, y), Picture(3, y)) << y;
}

TEST_F(SelectionTest, TheXorColourIsNeverZero) {
  gfxui::Palette p{};
  p[0] = p[1] = p[2] = 63;  // entry 0 white, all others black
  gfxui::Screen().ScreenPalette = p;
  gfxui::SetDacBlock(gfxui::Screen().ScreenPalette, 0, 255);
  EXPECT_EQ(SelectionColour(), 255);
  p[0] = p[1] = p[2] = 0;
  p[7 * 3] = p[7 * 3 + 1] = p[7 * 3 + 2] = 63;
  gfxui::Screen().ScreenPalette = p;
  EXPECT_EQ(SelectionColour(), 7);
}
