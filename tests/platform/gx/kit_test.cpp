// The graphics kit drawn in memory: modes, the DAC, viewport and clip,
// write modes, the drawing operations, images and ROM text, compared pixel
// by pixel.
#include "platform/gx/kit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gx/draw.h"
#include "platform/gx/rom_font.h"
#include "platform/gx/text.h"
#include "platform/gx/window.h"

namespace platform {
namespace {

// The kit draws into a memory frame here, and the tests read that frame back to check which pixels
// changed. A display is chosen first and takes effect with GxSetMode; drawing then passes through
// the viewport origin, the clip and the write mode. Those settings, like colours, fill style and
// memory hooks, are global to the kit, so the fixture resets the adapter and hooks around each
// test and sets a fresh mode. Count and Snapshot look at the whole frame, which exposes stray
// pixels outside the intended area.
class GxKit : public testing::Test {
 protected:
  void SetUp() override {
    GxSetPresentation(GxPresentation::Memory);
    GxResetAdapterModel();
    GxSetMemoryHooks(nullptr, nullptr, nullptr);
    ASSERT_EQ(GxSetDisplay(kGxDisplay640x480x256), kGxOk);
    ASSERT_EQ(GxSetMode(1), kGxOk);
  }
  void TearDown() override {
    GxSetMode(0);
    GxResetAdapterModel();
    GxSetMemoryHooks(nullptr, nullptr, nullptr);
  }

  // Reads by absolute screen position, so viewport and clip don't hide pixels drawn in the wrong
  // place.
  static int Count(uint8_t colour) {
    int n = 0;
    for (int y = 0; y < GxScreenHeight(); ++y)
      for (int x = 0; x < GxScreenWidth(); ++x) n += GxScreenPixel(x, y) == colour;
    return n;
  }
  static std::vector<uint8_t> Snapshot() {
    return std::vector<uint8_t>(GxScreenPixels(), GxScreenPixels() + GxScreenWidth() * GxScreenHeight());
  }
  // Leaves copy mode and a solid fill of `colour` behind, so callers set their own write mode and
  // fill style again afterwards. The box goes through viewport and clip, so it covers the screen
  // only while both still span it.
  static void Fill(uint8_t colour) {
    GxSetWriteMode(kGxWriteCopy);
    GxSetFillStyle(kGxFillSolid, colour, 0);
    GxBox(0, 0, static_cast<int16_t>(GxScreenWidth() - 1), static_cast<int16_t>(GxScreenHeight() - 1), kGxFilled);
  }
  // The viewport and the clip on one rectangle, as the toolkit sets them.
  static void Window(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Both calls take the same absolute corners; the clip is not measured from the viewport's
    // origin.
    GxSetViewport(x1, y1, x2, y2);
    GxSetClipRegion(x1, y1, x2, y2);
    GxSetClipping(1);
  }
};

TEST_F(GxKit, EachDisplayGivesItsFrameAndUnknownCodesAreRefused) {
  struct Case {
    int16_t code;
    int w, h;
  };
  for (Case c : {Case{37, 640, 480}, Case{39, 800, 600}, Case{40, 1024, 768}, Case{7, 640, 480}}) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(GxSetDisplay(c.code), kGxOk);
    ASSERT_EQ(GxSetMode(1), kGxOk);
    EXPECT_EQ(GxGetDisplay(), c.code);
    EXPECT_EQ(GxScreenWidth(), c.w);
    EXPECT_EQ(GxScreenHeight(), c.h);
    EXPECT_EQ(Count(0), c.w * c.h);  // a mode set clears the screen
  }
  // A refused code leaves the earlier choice in place, here 7 from the last case.
  EXPECT_LT(GxSetDisplay(38), 0);
  EXPECT_EQ(GxGetDisplay(), 7);
  ASSERT_EQ(GxSetMode(0), kGxOk);
  EXPECT_FALSE(GxGraphicsActive());
  EXPECT_EQ(GxPutPixel(0, 0, 1), kGxErrNotGraphics);
}

TEST_F(GxKit, AdapterModelDecidesWhichModesSetAndVesaOpensTheRest) {
  // Modes in the first list set directly; those in the second need the VESA adapter. So 40 fails
  // until GxSetAdapter is called, and 39, in neither list, fails even then.
  GxSetAdapterModel({37, 7}, {40});
  uint8_t info[258];
  EXPECT_EQ(GxVesaDetect(info), kGxOk);
  EXPECT_EQ(std::memcmp(info, "VESA", 4), 0);
  GxSetDisplay(40);
  EXPECT_LT(GxSetMode(1), 0);
  GxSetAdapter(kGxAdapterVesa);
  EXPECT_EQ(GxSetMode(1), kGxOk);
  GxSetDisplay(39);
  EXPECT_LT(GxSetMode(1), 0);

  // With nothing in the second list there is no VESA to detect.
  GxSetAdapterModel({7}, {});
  EXPECT_LT(GxVesaDetect(info), 0);
  GxSetDisplay(37);
  EXPECT_LT(GxSetMode(1), 0);
}

TEST_F(GxKit, DacKeepsSixBitsAndStopsAtTheLastRegister) {
  uint8_t rgb[30];
  for (int i = 0; i < 30; ++i) rgb[i] = static_cast<uint8_t>(0xC0 + i);
  // Ten registers from 250 would run to 259; the six that exist take 18 bytes, and the rest must
  // not wrap round or spill.
  SetDacRegisters(250, 10, rgb);  // only 250..255 exist
  uint8_t back[768];
  ReadDacRegisters(0, 256, back);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(back[250 * 3 + i], (0xC0 + i) & 0x3F) << i;
  // The upper two bits are dropped, not scaled or clamped: 64 reads back as 0, while 255 and 63
  // both give 63.
  uint8_t white[3] = {255, 64, 63};
  SetDacRegisters(1, 1, white);
  ReadDacRegisters(1, 1, back);
  EXPECT_EQ(back[0], 63);
  EXPECT_EQ(back[1], 0);
  EXPECT_EQ(back[2], 63);
}

TEST_F(GxKit, DrawingIsRelativeToTheViewportAndCutAtTheClip) {
  Window(100, 50, 199, 149);
  // The viewport moves (0, 0) to screen (100, 50). The next two points land on columns 99 and 200,
  // one past the clip on either side.
  GxPutPixel(0, 0, 5);
  GxPutPixel(-1, 0, 6);
  GxPutPixel(100, 0, 6);
  EXPECT_EQ(GxScreenPixel(100, 50), 5);
  EXPECT_EQ(Count(6), 0);
  GxSetFillStyle(kGxFillSolid, 9, 0);
  GxBox(-50, -50, 500, 500, kGxFilled);
  EXPECT_EQ(Count(9), 100 * 100);
  EXPECT_EQ(GxScreenPixel(99, 50), 0);
  EXPECT_EQ(GxScreenPixel(199, 149), 9);
  EXPECT_EQ(GxScreenPixel(200, 149), 0);
  // Clipping off: only the screen bounds the drawing.
  GxSetClipping(0);
  // The origin still counts with clipping off: -100 + 100 and -50 + 50 give the screen's corner,
  // and -101 below falls off the left edge.
  GxPutPixel(-100, -50, 7);
  EXPECT_EQ(GxScreenPixel(0, 0), 7);
  GxPutPixel(-101, 0, 7);
  EXPECT_EQ(Count(7), 1);
}

TEST_F(GxKit, ClipRegionIsAbsoluteWhateverTheOrigin) {
  // An origin above the clip's corner, as a drawing shifted by one pixel.
  GxSetViewport(-1, -1, 10, 10);
  GxSetClipRegion(-1, -1, 4, 4);
  // The origin of -1 puts point i at screen i - 1, so i = 1..5 fills 0..4. A clip measured from
  // the origin would end at 3 and leave only four pixels.
  for (int16_t i = 1; i <= 10; ++i) GxPutPixel(i, i, 3);
  EXPECT_EQ(Count(3), 5);
  EXPECT_EQ(GxScreenPixel(4, 4), 3);
  EXPECT_EQ(GxScreenPixel(5, 5), 0);
}

TEST_F(GxKit, WriteModesCombineWithThePixelUnder) {
  struct Case {
    int16_t mode;
    uint8_t expected;
  };
  for (Case c : {Case{kGxWriteCopy, 0x0A}, Case{kGxWriteAnd, 0x08}, Case{kGxWriteOr, 0x0E}, Case{kGxWriteXor, 0x06}}) {
    SCOPED_TRACE(c.mode);
    // The loop leaves the previous case's mode set, so the pixel underneath has to be laid down in
    // copy mode first.
    GxSetWriteMode(kGxWriteCopy);
    GxPutPixel(10, 10, 0x0C);
    GxSetFillStyle(kGxFillSolid, 0x0C, 0);
    GxBox(20, 20, 21, 21, kGxFilled);
    GxSetWriteMode(c.mode);
    GxPutPixel(10, 10, 0x0A);
    GxSetFillStyle(kGxFillSolid, 0x0A, 0);
    GxBox(20, 20, 21, 21, kGxFilled);
    // Old 1100 and new 1010 differ in each way that matters: AND gives 1000, OR 1110 and XOR 0110.
    EXPECT_EQ(GxScreenPixel(10, 10), c.expected);
    EXPECT_EQ(GxScreenPixel(21, 21), c.expected);
  }
  // A refused mode changes nothing, so XOR from the last case stays.
  EXPECT_LT(GxSetWriteMode(4), 0);
  EXPECT_EQ(GxGetWriteMode(), kGxWriteXor);
}

TEST_F(GxKit, XorShapesDrawnTwiceLeaveNoTrace) {
  // A background with every colour in it, so that any pixel hit twice or
  // missed shows.
  for (int16_t y = 0; y < 200; ++y)
    for (int16_t x = 0; x < 200; ++x) GxPutPixel(x, y, static_cast<int16_t>((x * 7 + y * 13) & 0xFF));
  // XOR with the same value twice restores a pixel: 0x21 becomes 0x7B under 0x5A, then 0x21 again.
  // The second pass must therefore cover exactly the pixels of the first.
  const std::vector<uint8_t> before = Snapshot();
  GxSetWriteMode(kGxWriteXor);
  GxSetColour(0xFF);
  GxSetFillStyle(kGxFillSolid, 0x5A, 0);
  const int16_t triangle[] = {10, 10, 150, 40, 60, 190};
  auto shapes = [&] {
    GxBox(5, 5, 120, 80, kGxOutline);
    GxBox(30, 30, 30, 90, kGxOutline);  // one column wide
    GxBox(40, 40, 40, 40, kGxOutline);  // one pixel
    GxBox(50, 100, 180, 190, kGxFilled);
    GxPolygon(triangle, 3, kGxFilled);
    GxPolygon(triangle, 3, kGxOutline);
    GxMoveTo(0, 199);
    GxLineTo(199, 0);
  };
  shapes();
  // Guards against shapes that draw nothing, which would pass the final comparison too.
  EXPECT_NE(Snapshot(), before);
  shapes();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(GxKit, OutlinesAndLinesTouchEachPixelOnce) {
  // On black, a pixel hit twice under XOR goes back to 0 and drops out of the count, so corners
  // drawn by two sides would show as a lower number.
  GxSetWriteMode(kGxWriteXor);
  GxSetColour(1);
  GxBox(10, 10, 19, 14, kGxOutline);  // 10 x 5: 2 * 10 + 2 * 3 pixels
  EXPECT_EQ(Count(1), 26);
  GxBox(30, 10, 30, 14, kGxOutline);
  EXPECT_EQ(Count(1), 31);
  Fill(0);
  // Fill switched to copy mode, which would hide repeated hits.
  GxSetWriteMode(kGxWriteXor);
  GxMoveTo(0, 0);
  GxLineTo(99, 37);
  // The longer axis sets the length: columns 0 to 99 get one pixel each.
  EXPECT_EQ(Count(1), 100);
  // GxLineTo leaves the position at its end point, so this line is that single pixel, and XOR
  // turns it off again.
  GxLineTo(99, 37);  // a line of one point
  EXPECT_EQ(Count(1), 99);
}

TEST_F(GxKit, LineStylesRunTheirPatternAndThickness) {
  GxSetColour(2);
  // The pattern starts with its top bit, and 0xAAAA is 1010 repeated, so even columns are drawn
  // and odd ones skipped.
  GxSetLineStyle(0xAAAA, 1);
  GxMoveTo(0, 5);
  GxLineTo(15, 5);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(GxScreenPixel(x, 5), x % 2 == 0 ? 2 : 0) << x;
  GxSetLineStyle(0xFFFF, 3);
  GxMoveTo(0, 20);
  GxLineTo(9, 20);
  // Eight dots from the patterned line plus ten columns three pixels high; thickness spreads to
  // both sides of the line and does not lengthen it.
  EXPECT_EQ(Count(2), 8 + 30);
  for (int y = 19; y <= 21; ++y) EXPECT_EQ(GxScreenPixel(5, y), 2);
  GxMoveTo(50, 50);
  // A vertical line is widened across x instead, to columns 49..51.
  GxLineTo(50, 59);
  for (int x = 49; x <= 51; ++x) EXPECT_EQ(GxScreenPixel(x, 55), 2);
  EXPECT_LT(GxSetLineStyle(0xFFFF, 0), 0);
}

TEST_F(GxKit, DitherFillAlternatesFillAndBackColours) {
  GxSetFillBackColour(4);
  GxSetFillStyle(kGxFillDither, 12, 0);
  GxBox(0, 0, 3, 3, kGxFilled);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GxScreenPixel(x, y), (x + y) % 2 == 0 ? 12 : 4);
  EXPECT_LT(GxSetFillStyle(3, 1, 0), 0);
}

TEST_F(GxKit, FilledPolygonCoversItsEdgesLikeABox) {
  GxSetFillStyle(kGxFillSolid, 3, 0);
  const int16_t square[] = {10, 10, 20, 10, 20, 20, 10, 20};
  GxPolygon(square, 4, kGxFilled);
  std::vector<uint8_t> polygon = Snapshot();
  Fill(0);
  GxSetFillStyle(kGxFillSolid, 3, 0);
  GxBox(10, 10, 20, 20, kGxFilled);
  EXPECT_EQ(Snapshot(), polygon);
  // Both edges belong to the shape, so 10..20 is 11 pixels each way.
  EXPECT_EQ(Count(3), 121);
  EXPECT_LT(GxPolygon(square, 0, kGxFilled), 0);
  EXPECT_LT(GxPolygon(nullptr, 3, kGxFilled), 0);
}

TEST_F(GxKit, FloodFillStopsAtTheBorderColourAndTheClip) {
  GxSetColour(15);
  GxBox(10, 10, 30, 30, kGxOutline);
  GxSetColour(15);
  GxMoveTo(10, 20);
  GxLineTo(30, 20);  // two chambers
  GxSetFillStyle(kGxFillSolid, 6, 0);
  EXPECT_EQ(GxFloodFill(15, 15, 15), kGxOk);
  // The outline spans 10..30, leaving columns 11..29; the divider on row 20 leaves rows 11..19
  // above it.
  EXPECT_EQ(Count(6), 19 * 9);
  EXPECT_EQ(GxScreenPixel(15, 25), 0);
  // A seed on the border colour fills nothing.
  GxFloodFill(10, 10, 15);
  EXPECT_EQ(Count(6), 19 * 9);
  // Outside the box the region is the whole clip.
  Window(0, 0, 49, 49);
  GxSetFillStyle(kGxFillSolid, 7, 0);
  GxFloodFill(0, 0, 15);
  // The box keeps its whole 21 x 21 area, outline included, because the fill can't cross the
  // border colour; the clip stops it on the outside.
  EXPECT_EQ(Count(7), 50 * 50 - 21 * 21);
  EXPECT_EQ(GxScreenPixel(50, 0), 0);
}

TEST_F(GxKit, ImagesCarryScreenRectanglesBothWays) {
  // Sixteen distinct colours climb down four rows in runs of four, so a flipped or shifted copy
  // shows up.
  for (int16_t i = 0; i < 16; ++i) GxPutPixel(static_cast<int16_t>(100 + i), static_cast<int16_t>(100 + i / 4), static_cast<int16_t>(i + 1));
  GxImage img;
  ASSERT_EQ(GxCreateOffscreen(0, img, kGxDisplay640x480x256, 16, 4), kGxOk);
  ASSERT_EQ(GxGetImage(img, 115, 103, 100, 100, 0), kGxOk);  // corners in any order
  EXPECT_EQ(img.pixels[0], 1);
  // Images are stored row by row at their own width: column 15 of row 3 is the last of the 64
  // bytes.
  EXPECT_EQ(img.pixels[15 * 1 + 3 * 16], 16);
  // The viewport, clip and write mode do not touch a put.
  Window(300, 300, 301, 301);
  GxSetWriteMode(kGxWriteXor);
  ASSERT_EQ(GxPutImage(img, 0, 0, 0, 1), kGxOk);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(GxScreenPixel(x, y), GxScreenPixel(100 + x, 100 + y));
  // Off the screen's edge a put is cut, not wrapped.
  GxPutImage(img, 0, 630, 478, 0);
  // Screen (639, 479) is column 9 of image row 1, hence 16 + 9.
  EXPECT_EQ(GxScreenPixel(639, 479), img.pixels[16 + 9]);
  EXPECT_EQ(GxScreenPixel(0, 479), 0);
  GxFreeOffscreen(img);
  EXPECT_EQ(img.pixels, nullptr);
}

TEST_F(GxKit, GetImageAtTheEdgeLeavesTheRestOfTheImageAlone) {
  std::vector<uint8_t> memory(16 * 16, 0xEE);
  GxImage img;
  // One byte per pixel in this display, with no header: 16 * 16 = 256, exactly the size of
  // `memory`.
  ASSERT_EQ(GxOffscreenSize(kGxDisplay640x480x256, 16, 16), 256);
  ASSERT_EQ(GxAttachOffscreen(0, img, memory.data(), kGxDisplay640x480x256, 16, 16), kGxOk);
  GxPutPixel(639, 479, 9);
  // Only 630..639 and 470..479 are on the screen, so the first ten columns and rows are filled and
  // the 0xEE bytes beyond must survive.
  GxGetImage(img, 630, 470, 645, 485, 0);
  EXPECT_EQ(memory[9 * 16 + 9], 9);
  EXPECT_EQ(memory[9 * 16 + 10], 0xEE);
  EXPECT_EQ(memory[10 * 16 + 0], 0xEE);
  GxFreeOffscreen(img);
  EXPECT_EQ(memory[9 * 16 + 9], 9);  // attached memory stays the caller's
}

TEST_F(GxKit, ScreenCopyMayOverlap) {
  // Each pixel gets its own value, 1 to 100, so one read after being overwritten is noticed.
  for (int16_t x = 0; x < 10; ++x)
    for (int16_t y = 0; y < 10; ++y) GxPutPixel(x, y, static_cast<int16_t>(1 + x + 10 * y));
  GxScreenCopy(0, 0, 9, 9, 0, 3, 2, 0);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y) EXPECT_EQ(GxScreenPixel(x + 3, y + 2), 1 + x + 10 * y) << x << "," << y;
  // The first copy moved right and down, this one moves left and up. A fixed copying order would
  // overwrite unread source pixels in one of the two directions.
  GxScreenCopy(3, 2, 12, 11, 0, 0, 0, 0);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y) EXPECT_EQ(GxScreenPixel(x, y), 1 + x + 10 * y) << x << "," << y;
}

TEST_F(GxKit, DrawingGoesToTheSelectedImageUntilItIsFreed) {
  GxImage a, b;
  ASSERT_EQ(GxCreateOffscreen(0, a, kGxDisplay640x480x256, 8, 8), kGxOk);
  ASSERT_EQ(GxCreateOffscreen(0, b, kGxDisplay640x480x256, 8, 8), kGxOk);
  GxSelectOffscreen(a);
  GxDrawToOffscreen(1);
  // The viewport and clip apply to the image just as to the screen.
  Window(0, 0, 7, 7);
  GxPutPixel(2, 3, 11);
  GxPutPixel(8, 0, 11);  // past the image
  EXPECT_EQ(a.pixels[3 * 8 + 2], 11);
  EXPECT_EQ(Count(11), 0);
  EXPECT_EQ(GxCopyOffscreen(a, 0, 0, 7, 7, b, 1, 1, 0), kGxOk);
  // The copy is placed at (1, 1), so (2, 3) arrives at (3, 4).
  EXPECT_EQ(b.pixels[4 * 8 + 3], 11);
  // Freeing the image that receives the drawing sends output back to the screen, so the next pixel
  // doesn't go into released memory.
  GxFreeOffscreen(a);
  GxPutPixel(2, 3, 12);
  EXPECT_EQ(GxScreenPixel(2, 3), 12);
  GxFreeOffscreen(b);
}

uint32_t g_asked = 0;
int g_freed = 0;
uint8_t g_block[64];
// Every request gets the same block, so only one image at a time may live on these hooks. Anything
// over 64 bytes fails, which the test uses to reach the kit's out-of-memory result.
void* FakeAlloc(uint32_t size) {
  g_asked = size;
  return size <= sizeof g_block ? g_block : nullptr;
}
int16_t FakeFree(void* p) {
  // Counts only the block handed out above, so a release of any other pointer leaves the count
  // short.
  g_freed += p == g_block;
  return 0;
}
uint32_t FakeMax() { return sizeof g_block; }

TEST_F(GxKit, ImagesTakeKitMemoryFromTheHooks) {
  g_freed = 0;
  GxSetMemoryHooks(FakeAlloc, FakeFree, FakeMax);
  GxImage img;
  ASSERT_EQ(GxCreateOffscreen(0, img, kGxDisplay640x480x256, 8, 8), kGxOk);
  EXPECT_EQ(g_asked, 64u);
  EXPECT_EQ(img.pixels, g_block);
  GxFreeOffscreen(img);
  EXPECT_EQ(g_freed, 1);
  // Needs 9 * 8 = 72 bytes, more than the block has; the image must come back with a null pointer,
  // not the old one.
  EXPECT_EQ(GxCreateOffscreen(0, img, kGxDisplay640x480x256, 9, 8), kGxErrMemory);
  EXPECT_EQ(img.pixels, nullptr);
  EXPECT_LT(GxCreateOffscreen(0, img, kGxDisplay640x480x256, 0, 8), 0);
}

TEST_F(GxKit, SixteenColourDisplayKeepsFourBits) {
  GxSetDisplay(kGxDisplay640x480x16);
  ASSERT_EQ(GxSetMode(1), kGxOk);
  GxPutPixel(0, 0, 0x35);
  // Only the low four bits are kept: 0x35 becomes 5.
  EXPECT_EQ(GxScreenPixel(0, 0), 5);
}

int Bits(uint8_t b) {
  int n = 0;
  // Each step clears the lowest set bit, so the loop runs once per bit: 0x6C takes four.
  for (; b; b &= b - 1) ++n;
  return n;
}

TEST_F(GxKit, RomTextDrawsGlyphsOpaqueOrTransparent) {
  // The ground colour differs from both text colours, so opaque and untouched pixels can be told
  // apart.
  Fill(1);
  GxSetColour(14);
  GxSetFillBackColour(4);
  ASSERT_EQ(GxSetRomFont(kGxRomFont8x16, 0), kGxOk);
  Window(10, 20, 639, 479);
  GxMoveTo(0, 0);
  GxOutText("A");
  int set = 0;
  // A glyph is one byte per row, 16 rows in this font, stored in character order.
  for (int r = 0; r < 16; ++r) set += Bits(kRomFont8x16['A' * 16 + r]);
  EXPECT_GT(set, 10);
  EXPECT_EQ(Count(14), set);
  EXPECT_EQ(Count(4), 8 * 16 - set);
  // Bit 0 is the rightmost column; an opaque glyph paints its clear bits in the back colour.
  EXPECT_EQ(GxScreenPixel(10 + 7, 20 + 15), (kRomFont8x16['A' * 16 + 15] & 1) ? 14 : 4);
  // The position moved on: the next text starts 8 pixels right.
  GxSetRomFont(kGxRomFont8x8, 1);
  GxOutText("\xDB");  // a full block
  EXPECT_EQ(Count(14), set + 64);
  EXPECT_EQ(GxScreenPixel(18, 20), 14);
  // Row 28 is just below the 8-row glyph that starts at row 20.
  EXPECT_EQ(GxScreenPixel(18, 28), 1);  // transparent: the rest untouched
  EXPECT_EQ(GxRomFontHeight(), 8);
  EXPECT_LT(GxSetRomFont(3, 0), 0);
}

TEST_F(GxKit, RomFontsHoldTheCodePageGlyphs) {
  struct Font {
    const uint8_t* table;
    int height;
  };
  for (Font f : {Font{kRomFont8x8, 8}, Font{kRomFont8x14, 14}, Font{kRomFont8x16, 16}}) {
    SCOPED_TRACE(f.height);
    auto rows = [&](int ch) { return f.table + ch * f.height; };
    auto blank = [&](int ch) {
      for (int r = 0; r < f.height; ++r)
        if (rows(ch)[r] != 0) return false;
      return true;
    };
    EXPECT_TRUE(blank(0));
    EXPECT_TRUE(blank(' '));
    // Character 255 is left out of the check on purpose of range: the loop ends at 254.
    for (int ch = 1; ch < 255; ++ch) {
      if (ch != ' ') {
        EXPECT_FALSE(blank(ch)) << "character " << ch;
      }
    }
    // The full block is all set; the single horizontal line has one full row.
    for (int r = 0; r < f.height; ++r) EXPECT_EQ(rows(0xDB)[r], 0xFF);
    auto fullRows = [&](int ch) {
      int n = 0;
      for (int r = 0; r < f.height; ++r) n += rows(ch)[r] == 0xFF;
      return n;
    };
    EXPECT_EQ(fullRows(0xC4), 1);
    // Double lines are two lines, not one (console fonts often draw them
    // single): the double vertical is two strokes on every row.
    EXPECT_EQ(fullRows(0xCD), 2);
    // 0x6C is 01101100, two strokes two pixels wide with a one-pixel gap.
    for (int r = 0; r < f.height; ++r) EXPECT_EQ(rows(0xBA)[r], 0x6C) << r;
    // The corner of a double box: the outer stroke turns, the inner one too.
    EXPECT_EQ(rows(0xC9)[f.height - 1], 0x6C);
  }
}

}  // namespace
}  // namespace platform
