// Screen services: modes and their fall-backs, the palette, nearest
// colours, fills, icons, bevels, the open path, the title font, start and end.
#include "gfxui/screen_services.h"

#include <cstring>
#include <filesystem>

#include "gfxui/draw_wrappers.h"
#include "gfxui/image_slots.h"
#include "gfxui/open_path.h"
#include "gfxui/title_font.h"
#include "platform/gx/draw.h"
#include "tests/gfxui/gfx_fixture.h"
#include "tests/support/temp_board.h"

namespace gfxui {
namespace {

using ScreenServices = GfxTest;

// The adapter model is two lists of display codes: those the adapter sets directly and those it
// reaches through VESA. When the display for a choice is in neither, the next lower one is tried.
// With a standard list of 40, 37 and 7, choice 4 wants 39, misses it and ends on 37, so the last
// pixel is 639, 479.
TEST_F(ScreenServices, VideoModesFallToTheNextLowerOne) {
  struct Case {
    const char* what;
    uint8_t choice;
    std::vector<int16_t> standard, vesa;
    int16_t display, maxX, maxY, charHeight, colours;
    uint8_t vesaUsed;
  };
  const std::vector<int16_t> all = {40, 39, 37, 7};
  const Case cases[] = {
      {"640 x 480", 1, all, {}, 37, 639, 479, 16, 256, 0},
      {"1024 x 768", 3, all, {}, 40, 1023, 767, 16, 256, 0},
      {"800 x 600", 4, all, {}, 39, 799, 599, 14, 256, 0},
      {"16 colours", 2, all, {}, 7, 639, 479, 16, 16, 0},
      {"no 800 x 600", 4, {40, 37, 7}, {}, 37, 639, 479, 16, 256, 0},
      {"1024 x 768 through VESA", 3, {37, 7}, {40}, 40, 1023, 767, 16, 256, 1},
      // The retry switched to the VESA BIOS; 800 x 600 then sets at the
      // first attempt, which is no retry.
      {"VESA without 1024 x 768", 3, {37, 7}, {39}, 39, 799, 599, 14, 256, 0},
      {"no 256 colours", 1, {7}, {}, 7, 639, 479, 16, 16, 0},
      {"no 256 colours from the top", 3, {7}, {}, 7, 639, 479, 16, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::GxSetAdapterModel(c.standard, c.vesa);
    // The cases run one after another with no reset between them, so every call has to overwrite
    // what the last one left. VesaUsed, for instance, must return to 0 after the case that set it
    // to 1.
    SetVideoMode(c.choice);
    EXPECT_EQ(Screen().DisplayCode, c.display);
    EXPECT_EQ(platform::GxGetDisplay(), c.display);
    EXPECT_TRUE(platform::GxGraphicsActive());
    // The adapter gives a width in pixels and ScreenMaxX is the last column, hence the difference
    // of one: 640 against 639.
    EXPECT_EQ(platform::GxScreenWidth(), c.maxX + 1);
    EXPECT_EQ(Screen().ScreenMaxX, c.maxX);
    EXPECT_EQ(Screen().ScreenMaxY, c.maxY);
    EXPECT_EQ(Screen().CharHeight, c.charHeight);
    EXPECT_EQ(Screen().ColourCount, c.colours);
    EXPECT_EQ(Screen().VesaUsed, c.vesaUsed);
  }
}

TEST_F(ScreenServices, ChoiceOutsideTheTableSetsNoModeButTheDefaults) {
  // The line style and sizes are first moved off their defaults; otherwise the checks below could
  // pass on values nobody had written.
  platform::GxSetLineStyle(0xAAAA, 3);
  Screen().ScreenMaxX = 1023;
  Screen().CharHeight = 14;
  SetVideoMode(9);
  EXPECT_FALSE(platform::GxGraphicsActive());
  EXPECT_EQ(Screen().ScreenMaxX, 639);
  EXPECT_EQ(Screen().ScreenMaxY, 479);
  EXPECT_EQ(Screen().CharHeight, 16);
  EXPECT_EQ(platform::gx_internal::State().linePattern, 0xFFFF);
  EXPECT_EQ(platform::gx_internal::State().lineThickness, 1);
}

TEST_F(ScreenServices, NoModeAtAllEndsTheProgram) {
  // With both lists empty even display 7, the end of the fall-back order, cannot be set, and
  // SetVideoMode leaves by a ProgramHalt with code 0.
  platform::GxSetAdapterModel({}, {});
  try {
    SetVideoMode(1);
    FAIL() << "the program went on";
  } catch (const platform::ProgramHalt& h) {
    EXPECT_EQ(h.code, 0);
  }
  EXPECT_EQ(Screen().DisplayCode, 7);
}

TEST_F(ScreenServices, PaletteIsSystemColoursCubeGreysAndSkinTones) {
  const uint8_t reg255[3] = {5, 6, 7};
  platform::SetDacRegisters(255, 1, reg255);
  BuildPalette();  // in 16-colour mode, as at start-up: no register is loaded
  // The palette is a flat run of bytes, three to an entry, so entry 195 starts at byte 585.
  auto entry = [](int i) {
    const Palette& p = Screen().ScreenPalette;
    return Rgb{p[static_cast<size_t>(i * 3)], p[static_cast<size_t>(i * 3 + 1)], p[static_cast<size_t>(i * 3 + 2)]};
  };
  auto same = [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(same(entry(i), SystemColours[static_cast<size_t>(i)])) << i;
  EXPECT_TRUE(same(entry(16), Rgb{0, 0, 0}));
  EXPECT_TRUE(same(entry(17), Rgb{0, 16, 0}));
  // The cube runs from 16 to 195 with green changing fastest: 30 entries per red step, 5 per blue
  // step, 1 per green step. That makes 6 reds, 6 blues and 5 greens. Here red 1, blue 2 and green
  // 3 give entry 59: 63 / 5 is about 13, 2 * 63 / 5 about 25, and 3 * 63 / 4 about 47.
  EXPECT_TRUE(same(entry(16 + 30 * 1 + 5 * 2 + 3), Rgb{13, 47, 25}));
  EXPECT_TRUE(same(entry(195), Rgb{63, 63, 63}));
  EXPECT_TRUE(same(entry(196), Rgb{0, 0, 0}));
  // There are 32 greys, 196 to 227, and the last is 31 * 2 = 62, so the ramp stops short of full
  // white.
  EXPECT_TRUE(same(entry(227), Rgb{62, 62, 62}));
  EXPECT_TRUE(same(entry(228), SkinTones[0]));
  EXPECT_TRUE(same(entry(253), SkinTones[25]));
  EXPECT_TRUE(same(entry(254), Rgb{0, 0, 0}));
  EXPECT_TRUE(same(entry(255), Rgb{5, 6, 7}));

  // In 256 colours the cube goes to the registers (register 255 from a
  // build entry nothing wrote), then all but 255 are turned black until a
  // palette is loaded.
  SetScreen();
  platform::SetDacRegisters(255, 1, reg255);
  BuildPalette();
  uint8_t dac[768];
  platform::ReadDacRegisters(0, 256, dac);
  // The loop ends at byte 765, just before register 255, which is not blacked out with the others.
  // The palette in memory keeps its colours, as entry 195 shows below.
  for (int i = 0; i < 255 * 3; ++i) ASSERT_EQ(dac[i], 0) << i;
  EXPECT_TRUE(same(entry(255), Rgb{0, 0, 0}));
  EXPECT_TRUE(same(entry(195), Rgb{63, 63, 63}));
}

TEST_F(ScreenServices, DacBlocksLoadFromTheirFirstRegister) {
  SetScreen();
  Palette p{};
  // The remainder keeps each value within the 0 to 63 a DAC register holds. The array has three
  // bytes more than the 768 the registers need.
  for (int i = 0; i < 771; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 64);
  SetDacBlock(p, 0, 255);
  uint8_t dac[768];
  ReadDac(dac);
  EXPECT_EQ(std::memcmp(dac, p.data(), 768), 0);
  Palette q{};
  q.fill(9);
  // The last argument is the number of registers less one: 16 + 239 = 255, so 240 registers are
  // loaded. Register 15 keeps its old value, 45.
  SetDacBlock(q, 16, 239);
  ReadDac(dac);
  EXPECT_EQ(dac[15 * 3], (15 * 3) % 64);
  EXPECT_EQ(dac[16 * 3], 9);
  EXPECT_EQ(dac[767], 9);
  // 16-colour mode loads nothing.
  SetVideoMode(2);
  // The registers are read after the mode change, so the comparison covers SetDacBlock alone.
  platform::ReadDacRegisters(0, 256, dac);
  SetDacBlock(p, 0, 255);
  uint8_t after[768];
  ReadDac(after);
  EXPECT_EQ(std::memcmp(dac, after, 768), 0);
}

TEST_F(ScreenServices, NearestColourFindsTheFirstBestEntry) {
  SetScreen();
  BuildPalette();
  // Entries 16, 196 and 254 are all black; the lowest of these three is returned.
  EXPECT_EQ(NearestColour(0, 0, 0, 0), 16);
  // 255 is beyond the palette's top value of 63, so there is no exact match and the full white of
  // entry 195 is nearest.
  EXPECT_EQ(NearestColour(255, 255, 255, 0), 195);
  EXPECT_EQ(NearestColour(44, 44, 44, 0), 7);
  EXPECT_EQ(NearestColour(43, 25, 21, 0), 228);
  // 16 colours: the dither pairs count, by the mean of their two colours.
  SetVideoMode(2);
  // Result 18 is not a palette entry but a dither pair, usable as a fill colour. A last argument
  // of 1 leaves the pairs out, so the same grey then gives a plain colour.
  EXPECT_EQ(NearestColour(34, 34, 34, 0), 18);   // (8 + 7) / 2
  EXPECT_EQ(NearestColour(34, 34, 34, 1), 7);    // 7 and 8 are as near: the lower
  EXPECT_EQ(NearestColour(0, 0, 42, 1), 1);
  UiLayer().NoDisplay = 1;
  // With NoDisplay set the answer is 0, though the same call has just returned 1.
  EXPECT_EQ(NearestColour(0, 0, 42, 1), 0);
}

TEST_F(ScreenServices, FillColoursDitherInSixteenColours) {
  SetVideoMode(2);
  struct Case {
    int16_t index;
    uint8_t even, odd;
  };
  // Indexes 20 and 63 give two colours that alternate by column. The others give one plain colour,
  // the low four bits of the index: 100 is 6 * 16 + 4, so 4, and -3 becomes 13.
  for (Case c : {Case{5, 5, 5}, Case{20, 0, 9}, Case{63, 12, 13}, Case{100, 4, 4}, Case{-3, 13, 13}}) {
    SCOPED_TRACE(c.index);
    SetFillColour(c.index);
    GfxBar(0, 0, 1, 0);
    EXPECT_EQ(platform::GxScreenPixel(0, 0), c.even);
    EXPECT_EQ(platform::GxScreenPixel(1, 0), c.odd);
  }
  SetScreen();
  SetFillColour(200);
  GfxBar(0, 0, 1, 0);
  EXPECT_EQ(platform::GxScreenPixel(1, 0), 200);
}

Icon TestIcon() {
  Icon icon;
  // Icons are stored column by column, so pixel x, y is at 30 * x + y. The first five columns hold
  // 16 and the top three rows hold 255, the two transparent values; the rest differ by column, so
  // a shifted or transposed icon would show.
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 30; ++y) icon[static_cast<size_t>(30 * x + y)] = static_cast<uint8_t>(x < 5 ? 16 : y < 3 ? 255 : 100 + x);
  return icon;
}

TEST_F(ScreenServices, IconsDrawInTheViewportAndLeaveTransparentPixels) {
  SetScreen();
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  // Icon 0 is filled with ones and the test icon is number 1, so drawing from the wrong offset
  // fails the comparison.
  std::vector<uint8_t> table(2 * kIconBytes, 1);
  const Icon icon = TestIcon();
  std::memcpy(table.data() + kIconBytes, icon.data(), kIconBytes);
  GfxSetClipWindow(100, 50, 300, 200, 1);
  // Icon positions count from the viewport's corner: 100 + 10 and 50 + 20 put the icon at 110, 70
  // on the screen.
  DrawIcon(10, 20, 1, table.data());
  for (int x = 0; x < 30; ++x) {
    for (int y = 0; y < 30; ++y) {
      const uint8_t c = icon[static_cast<size_t>(30 * x + y)];
      const uint8_t want = c == 16 || c == 255 ? before[static_cast<size_t>((70 + y) * 640 + 110 + x)] : c;
      ASSERT_EQ(platform::GxScreenPixel(110 + x, 70 + y), want) << x << "," << y;
    }
  }
  int16_t a, b, c, d;
  platform::GxGetViewport(a, b, c, d);
  EXPECT_EQ(a, 100);
  EXPECT_EQ(d, 200);
  EXPECT_FALSE(platform::gx_internal::State().clipping == false);
  // Cut at the viewport's right edge: columns from the edge on stay.
  DrawIcon(185, 100, 1, table.data());
  // The icon now starts at 285, 150. Row 160 is its row 10, below the transparent rows, and column
  // 14 at 299 is the last one drawn.
  EXPECT_EQ(platform::GxScreenPixel(285 + 10, 160), 100 + 10);
  EXPECT_EQ(platform::GxScreenPixel(299, 160), 100 + 14);
  EXPECT_EQ(platform::GxScreenPixel(300, 160), before[static_cast<size_t>(160 * 640 + 300)]);
  // Nothing for a table that is not there.
  const std::vector<uint8_t> now = Snapshot();
  DrawIcon(0, 0, 0, nullptr);
  DrawIcon(0, 0, -1, table.data());
  EXPECT_EQ(Snapshot(), now);
}

TEST_F(ScreenServices, BevelStyleFiveDrawsAtLeastASixtyOnePixelFrame) {
  SetScreen();
  // 16 is transparent in an icon, so the frame icon cannot cover the client colour read at the
  // centre.
  Screen().FrameIcon.fill(16);
  // The corners ask for 41 pixels a side, and the frame grows right and down to 160.
  DrawBevel(5, 100, 100, 140, 140, 3, 0, 0);
  int x1 = 9999, y1 = 9999, x2 = -1, y2 = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (platform::GxScreenPixel(x, y) != 0 || (x >= 100 && x <= 160 && y >= 100 && y <= 160)) {
        // Inside the expected box a black pixel counts only in the top row or left column. Outside
        // it any lit pixel counts, so stray drawing would move one of the bounds.
        if (platform::GxScreenPixel(x, y) == 0 && !(x == 100 || y == 100)) continue;
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
      }
  EXPECT_EQ(x1, 100);
  EXPECT_EQ(y1, 100);
  EXPECT_EQ(x2, 160);
  EXPECT_EQ(y2, 160);
  EXPECT_EQ(platform::GxScreenPixel(130, 130), 3);  // the client area
  EXPECT_EQ(platform::GxScreenPixel(101, 120), 15);  // the light bevel
  EXPECT_EQ(platform::GxScreenPixel(159, 120), 8);

  SetScreen();
  // Style 1 draws only the outline, the first colour at the left and the second at the bottom. The
  // fill colour 99 is not used and the middle stays black.
  DrawBevel(1, 10, 10, 20, 20, 15, 8, 99);
  EXPECT_EQ(platform::GxScreenPixel(10, 15), 15);
  EXPECT_EQ(platform::GxScreenPixel(15, 20), 8);
  EXPECT_EQ(platform::GxScreenPixel(15, 15), 0);
  DrawBevel(2, 30, 10, 40, 20, 15, 8, 4);
  EXPECT_EQ(platform::GxScreenPixel(35, 15), 4);
  DrawBevel(4, 50, 10, 60, 20, 2, 6, 0);
  EXPECT_EQ(platform::GxScreenPixel(50, 10), 2);
  EXPECT_EQ(platform::GxScreenPixel(55, 15), 6);
  const std::vector<uint8_t> before = Snapshot();
  DrawBevel(6, 0, 0, 100, 100, 1, 1, 1);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ScreenServices, PathKeepsRepeatsOnlyAtTheStartAndStopsWhenFull) {
  PathReset();
  PathAdd(5, 5, 0);
  // This repeat of the starting point is kept, as the second point of the path; the next one is
  // dropped.
  PathAdd(5, 5, 1);
  PathAdd(5, 5, 1);
  EXPECT_EQ(OpenPath().PathCount, 2);
  PathReset();
  for (int i = 0; i < kPathMax + 3; ++i) PathAdd(static_cast<int16_t>(i), 0, 1);
  EXPECT_EQ(OpenPath().PathCount, kPathMax);
  // Points are stored from index 1, so the last slot holds the point added with i = kPathMax - 1.
  // Each of the three refused points sounds one tone.
  EXPECT_EQ(OpenPath().PathPoints[kPathMax].x, kPathMax - 1);
  ASSERT_EQ(Tones().size(), 3u);
  EXPECT_EQ(Tones()[0].hz, 300);
  EXPECT_EQ(Tones()[0].ms, 5);
  EXPECT_EQ(OpenPath().PathLastX, -1);
}

TEST_F(ScreenServices, PathDrawsItsStrokesAndFillsItsShape) {
  SetScreen();
  PathReset();
  PathAdd(10, 10, 0);
  PathAdd(20, 10, 1);
  PathAdd(30, 30, 0);  // a new stroke
  PathAdd(40, 30, 1);
  PathDraw(5);
  EXPECT_EQ(platform::GxScreenPixel(15, 10), 5);
  // 25, 20 is the middle of a line from 20, 10 to 30, 30, and would be lit if the two strokes were
  // joined.
  EXPECT_EQ(platform::GxScreenPixel(25, 20), 0);
  EXPECT_EQ(platform::GxScreenPixel(35, 30), 5);
  PathReset();
  PathAdd(100, 100, 0);
  PathAdd(110, 100, 1);
  PathAdd(110, 110, 1);
  PathAdd(100, 110, 1);
  // No point leads back to 100, 100; the fill closes the shape itself and includes its edge
  // pixels.
  PathFill(9);
  EXPECT_EQ(platform::GxScreenPixel(105, 105), 9);
  EXPECT_EQ(platform::GxScreenPixel(110, 110), 9);
  EXPECT_EQ(platform::GxScreenPixel(111, 105), 0);
}

std::string FontFile() {
  std::string f(kBitFontBytes, '\0');
  // A glyph takes 20 bytes, one per row, starting with character 32, and bit 0 is the leftmost
  // pixel. 'A' is 65, so it starts at byte 660.
  f[('A' - 32) * 20 + 0] = 0x01;  // the leftmost pixel of the top row
  f[('A' - 32) * 20 + 16] = static_cast<char>(0x80);  // the 17th row, rightmost
  for (int r = 0; r < 20; ++r) f[(254 - 32) * 20 + r] = static_cast<char>(0xFF);
  return f;
}

TEST_F(ScreenServices, TitleFontGlyphsStartOneUpAndLeft) {
  testsupport::TempBoard board;
  board.Write("FONTS/SYS_8X16.BIT", FontFile());
  UiLayer().DataDir = "FONTS\\";
  LoadBitFont("SYS_8X16");
  EXPECT_TRUE(Tones().empty());
  EXPECT_EQ(TitleFont().advance, 8);
  EXPECT_EQ(TitleFont().height, 16);
  SetScreen();
  DrawGlyph('A', 50, 60, 12);
  EXPECT_EQ(platform::GxScreenPixel(49, 59), 12);
  // Bit 7 of row 16 lands at 49 + 7 = 56 and 59 + 16 = 75, so a row past the 16 of the cell height
  // is drawn too.
  EXPECT_EQ(platform::GxScreenPixel(56, 75), 12);
  DrawGlyph(255, 100, 100, 12);  // no glyph in the file: nothing
  DrawGlyph(31, 100, 100, 12);
  int lit = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) lit += platform::GxScreenPixel(x, y) == 12;
  EXPECT_EQ(lit, 2);
  // A backspace erases the cell before it in the back colour: the box from
  // one pixel left of the glyph to the new position, the cell's 16 rows.
  DrawBitText(std::string("\xFE\x08", 2), 200, 100, 12, 3);
  EXPECT_EQ(platform::GxScreenPixel(199, 100), 3);
  EXPECT_EQ(platform::GxScreenPixel(208, 115), 3);
  EXPECT_EQ(platform::GxScreenPixel(209, 100), 0);
  EXPECT_EQ(platform::GxScreenPixel(199, 99), 12);  // the glyph's top row is above the box
}

TEST_F(ScreenServices, MissingTitleFontKeepsTheGlyphsAndTakesTheName) {
  testsupport::TempBoard board;
  board.Write("SYS_8X16.BIT", FontFile());
  LoadBitFont("SYS_8X16");
  LoadBitFont("A_VERY_LONG_FONT_NAME");
  ASSERT_EQ(Tones().size(), 1u);
  EXPECT_EQ(Tones()[0].hz, 300);
  EXPECT_EQ(Tones()[0].ms, 20);
  // The name is cut to 12 characters and replaced even though the load failed, while the glyphs of
  // the earlier font stay.
  EXPECT_EQ(TitleFont().name, "A_VERY_LONG_");
  EXPECT_EQ(TitleFont().glyphs[('A' - 32) * 20], 0x01);
  // A file of 100 bytes is too short for a font and counts as a failed load, with a second tone.
  board.Write("SHORT.BIT", std::string(100, '\x7F'));
  LoadBitFont("SHORT");
  EXPECT_EQ(Tones().size(), 2u);
}

TEST_F(ScreenServices, InitOpensTheSwapStoreAndDoneClosesItOnce) {
  testsupport::TempBoard board;
  ScreenInit();
  ASSERT_NE(ImageSlotTable().SlotStore, nullptr);
  EXPECT_EQ(Screen().BuiltinIconsPointer[0], 32);  // the first built-in icon is a block of 32
  int files = 0;
  // The swap store is a file in the working directory whose name starts with '~'; counting such
  // files shows it being made and removed.
  for (const auto& e : std::filesystem::directory_iterator(board.Root())) files += e.path().filename().string()[0] == '~';
  EXPECT_EQ(files, 1);
  SetScreen();
  ScreenDone();
  EXPECT_EQ(ImageSlotTable().SlotStore, nullptr);
  EXPECT_FALSE(platform::GxGraphicsActive());
  // A second call finds no store and no graphics mode, and must do no harm.
  ScreenDone();
  files = 0;
  for (const auto& e : std::filesystem::directory_iterator(board.Root())) files += e.path().filename().string()[0] == '~';
  EXPECT_EQ(files, 0);
}

TEST_F(ScreenServices, InitWithoutASwapStoreEndsTheProgram) {
  testsupport::TempBoard board;
  // With no free disk space the store cannot be made; ScreenInit sounds one tone and halts with
  // code 0.
  platform::fault::SetDiskFree("/", 0);
  try {
    ScreenInit();
    FAIL() << "the program went on";
  } catch (const platform::ProgramHalt& h) {
    EXPECT_EQ(h.code, 0);
  }
  ASSERT_EQ(Tones().size(), 1u);
  EXPECT_EQ(Tones()[0].ms, 20);
}

TEST_F(ScreenServices, NoDisplayOnlyBuildsThePalette) {
  UiLayer().NoDisplay = 1;
  // The pointer is cleared by hand so that a null after ScreenInit proves no store was opened.
  ImageSlotTable().SlotStore = nullptr;
  ScreenInit();
  EXPECT_EQ(ImageSlotTable().SlotStore, nullptr);
  EXPECT_EQ(Screen().ScreenPalette[195 * 3], 63);
  SetVideoMode(1);
  EXPECT_FALSE(platform::GxGraphicsActive());
  ScreenDone();
}

}  // namespace
}  // namespace gfxui
