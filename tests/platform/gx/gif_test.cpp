// GIF files of the graphics kit: written from the screen, read back by
// giflib on its own and by the kit, and damaged files that must not crash.
#include "platform/gx/gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gx/draw.h"
#include "platform/gx/kit.h"
#include "platform/gx/window.h"
#include "tests/support/temp_board.h"

namespace platform {
namespace {

// These tests check the kit's GIF save, palette read and display against giflib, which serves as
// an independent reader and writer. MakeGif encodes a known pattern into a string, with Append as
// its output callback, and board.Write puts that string where the kit opens files by name. The kit
// draws into a memory frame, so GxScreenPixel can compare results pixel by pixel. Screen and DAC
// are shared state, and a test that displays twice sets the mode again to start from a black
// frame.
int Append(GifFileType* gif, const GifByteType* bytes, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  return n;
}

// A GIF made by giflib itself: w x h pixels of colour (x + 3y) mod colours,
// a table of `colours` entries (i * 4, 255 - i, i), optionally interlaced,
// optionally with a transparent colour.
std::string MakeGif(int w, int h, int colours, bool interlace, int transparent = -1) {
  std::vector<GifColorType> table(static_cast<size_t>(colours));
  for (int i = 0; i < colours; ++i)
    table[static_cast<size_t>(i)] = GifColorType{static_cast<GifByteType>(i * 4), static_cast<GifByteType>(255 - i),
                                                 static_cast<GifByteType>(i)};
  // giflib returns null unless the entry count is a power of two, so `colours` must be one; the
  // callers pass 4, 16 and 256.
  ColorMapObject* map = GifMakeMapObject(colours, table.data());
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Append, &error);
  // Transparency is a GIF89 extension, and the version goes out with the screen descriptor, so it
  // has to be chosen first.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  if (transparent >= 0) {
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = transparent;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    // A graphics control block applies to the image that follows it, so it is written ahead of the
    // image descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  }
  EGifPutImageDesc(gif, 0, 0, w, h, interlace, nullptr);
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  auto put = [&](int y) {
    for (int x = 0; x < w; ++x) line[static_cast<size_t>(x)] = static_cast<GifPixelType>((x + 3 * y) % colours);
    EGifPutLine(gif, line.data(), w);
  };
  if (interlace) {
    // giflib stores rows in the order they are handed over, so an interlaced picture must be fed
    // in pass order. With h = 21 the passes are 0, 8, 16, then 4, 12, 20, then 2, 6 up to 18, then
    // the odd rows.
    for (int start : {0, 4, 2, 1})
      for (int y = start; y < h; y += start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2) put(y);
  } else {
    for (int y = 0; y < h; ++y) put(y);
  }
  // Closing writes the trailer through Append, so `out` is complete only after this call.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

class GxGif : public testing::Test {
 protected:
  void SetUp() override {
    GxSetPresentation(GxPresentation::Memory);
    GxResetAdapterModel();
    GxSetDisplay(kGxDisplay640x480x256);
    ASSERT_EQ(GxSetMode(1), kGxOk);
  }
  void TearDown() override { GxSetMode(0); }
  testsupport::TempBoard board;
};

TEST_F(GxGif, SavedRectangleReadsBackThroughGiflibAndTheKit) {
  // Colours wrap at 256: the last pixel is 49 * 5 + 39 = 284, stored as 28.
  for (int16_t y = 0; y < 40; ++y)
    for (int16_t x = 0; x < 50; ++x) GxPutPixel(static_cast<int16_t>(100 + x), static_cast<int16_t>(60 + y), static_cast<int16_t>((x * 5 + y) & 0xFF));
  uint8_t dac[768];
  for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 11) & 63);
  SetDacRegisters(0, 256, dac);
  // The corners come bottom right first; both ends count, giving 149 - 100 + 1 = 50 columns and 99
  // - 60 + 1 = 40 rows.
  ASSERT_EQ(GxGifSave("PART.GIF", 149, 99, 100, 60, 0), kGxOk);

  // giflib's own reading: the size, the colour table spread to 8 bits.
  const std::string bytes = board.Read("PART.GIF");
  ASSERT_EQ(bytes.substr(0, 3), "GIF");
  int error = 0;
  struct Src {
    const std::string* b;
    size_t at;
  } src{&bytes, 0};
  GifFileType* gif = DGifOpen(&src, [](GifFileType* g, GifByteType* into, int n) {
    auto* s = static_cast<Src*>(g->UserData);
    // A read near the end is capped at the bytes left, so giflib sees a short count there and
    // memcpy stays inside the string.
    const int got = static_cast<int>(std::min<size_t>(static_cast<size_t>(n), s->b->size() - s->at));
    std::memcpy(into, s->b->data() + s->at, static_cast<size_t>(got));
    s->at += static_cast<size_t>(got);
    return got;
  }, &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->SWidth, 50);
  EXPECT_EQ(gif->SHeight, 40);
  ASSERT_NE(gif->SColorMap, nullptr);
  EXPECT_EQ(gif->SColorMap->ColorCount, 256);
  for (int i = 0; i < 256; ++i) {
    const uint8_t v = dac[i * 3];
    // The top bits are repeated at the bottom so that 63 becomes 255, not 252; 32 becomes 130.
    EXPECT_EQ(gif->SColorMap->Colors[i].Red, (v << 2) | (v >> 4)) << i;
  }
  EXPECT_EQ(gif->SavedImages[0].RasterBits[39 * 50 + 49], (49 * 5 + 39) & 0xFF);
  DGifCloseFile(gif, &error);

  // The kit: the palette comes back as the DAC had it, the picture as drawn.
  uint8_t palette[768];
  ASSERT_EQ(GxGifReadPalette(kGxPaletteDisplay, "PART.GIF", palette), kGxOk);
  EXPECT_EQ(std::memcmp(palette, dac, 768), 0);
  // A fresh mode clears the drawn original, so the pixels compared below can only come from the
  // file.
  ASSERT_EQ(GxSetMode(1), kGxOk);
  ASSERT_EQ(GxGifDisplay("PART.GIF", 7, 9, 0), kGxOk);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(GxScreenPixel(7 + x, 9 + y), (x * 5 + y) & 0xFF) << x << "," << y;
  EXPECT_EQ(GxScreenPixel(6, 9), 0);
  EXPECT_EQ(GxScreenPixel(57, 9), 0);
}

TEST_F(GxGif, DisplayDeinterlacesCutsAtTheEdgeAndSkipsTransparentPixels) {
  board.Write("INTER.GIF", MakeGif(30, 21, 16, true));
  // Only 20 of the 30 columns and 10 of the 21 rows fit on the 640 x 480 screen.
  ASSERT_EQ(GxGifDisplay("INTER.GIF", 620, 470, 0), kGxOk);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(GxScreenPixel(620 + x, 470 + y), (x + 3 * y) % 16) << x << "," << y;
  EXPECT_EQ(GxScreenPixel(0, 0), 0);  // nothing wrapped round

  // Colour 200 lies outside the picture's 16 colours, so a skipped pixel can't be mistaken for a
  // drawn one.
  GxSetFillStyle(kGxFillSolid, 200, 0);
  GxBox(0, 0, 29, 20, kGxFilled);
  board.Write("HOLE.GIF", MakeGif(30, 21, 16, false, 5));
  ASSERT_EQ(GxGifDisplay("HOLE.GIF", 0, 0, 0), kGxOk);
  EXPECT_EQ(GxScreenPixel(5, 0), 200);
  EXPECT_EQ(GxScreenPixel(4, 0), 4);
  // Pixel (2, 1) has index 2 + 3 * 1 = 5, the transparent one.
  EXPECT_EQ(GxScreenPixel(2, 1), 200);
}

TEST_F(GxGif, ShortColourTableLeavesTheRestBlack) {
  board.Write("FOUR.GIF", MakeGif(4, 4, 4, false));
  uint8_t palette[768];
  // The nonzero filler proves that the zeros past entry 3 are written by the call.
  std::memset(palette, 0x33, sizeof palette);
  ASSERT_EQ(GxGifReadPalette(kGxPaletteDisplay, "FOUR.GIF", palette), kGxOk);
  // Entry 3 is (12, 252, 3) in the file; the palette holds 6-bit values, so red reads 3 and green
  // 63.
  EXPECT_EQ(palette[3 * 3 + 0], 12 >> 2);
  EXPECT_EQ(palette[3 * 3 + 1], 252 >> 2);
  EXPECT_EQ(palette[4 * 3], 0);
  EXPECT_EQ(palette[767], 0);
}

TEST_F(GxGif, BadFilesFailCleanly) {
  uint8_t palette[768];
  std::memset(palette, 0x11, sizeof palette);
  EXPECT_EQ(GxGifReadPalette(kGxPaletteDisplay, "NONE.GIF", palette), kGxErrFile);
  EXPECT_EQ(GxGifDisplay("NONE.GIF", 0, 0, 0), kGxErrFile);
  board.Write("TEXT.GIF", "this is no picture");
  EXPECT_EQ(GxGifReadPalette(kGxPaletteDisplay, "TEXT.GIF", palette), kGxErrFormat);
  EXPECT_EQ(palette[0], 0x11);  // untouched on failure
  EXPECT_EQ(GxGifDisplay("TEXT.GIF", 0, 0, 0), kGxErrFormat);

  // Cut short inside the picture: what was decoded is shown, the result
  // says the file was damaged.
  const std::string whole = MakeGif(64, 64, 256, false);
  // Twenty bytes end inside the colour table, which starts at 13; 800 ends just after the picture
  // data begins at 791. Losing only the last three bytes is tried too, but its result is left
  // open.
  for (size_t keep : {whole.size() / 2, size_t{20}, size_t{800}, whole.size() - 3}) {
    SCOPED_TRACE(keep);
    board.Write("CUT.GIF", whole.substr(0, keep));
    GxSetMode(1);
    const int16_t r = GxGifDisplay("CUT.GIF", 0, 0, 0);
    if (keep < whole.size() - 3) {
      EXPECT_LT(r, 0);
    }
  }
  board.Write("CUT.GIF", whole.substr(0, whole.size() / 2));
  GxSetMode(1);
  GxGifDisplay("CUT.GIF", 0, 0, 0);
  EXPECT_EQ(GxScreenPixel(5, 0), 5);
  // Random bytes after a valid header.
  std::string noise = whole.substr(0, 800);
  // Offset 790 is the last byte of the image descriptor, so the picture's size survives and the
  // data after it is noise.
  for (size_t i = 790; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 37);
  noise += std::string(4000, '\x5a');
  board.Write("NOISE.GIF", noise);
  // No result is expected here; the call just has to return, even with a negative position.
  GxGifDisplay("NOISE.GIF", -30, -30, 0);
}

TEST_F(GxGif, SaveFailsIntoAMissingFolderOrOffTheScreen) {
  EXPECT_EQ(GxGifSave("\\NOPE\\X.GIF", 0, 0, 9, 9, 0), kGxErrFile);
  EXPECT_FALSE(board.Exists("NOPE"));
  EXPECT_EQ(GxGifSave("OFF.GIF", 700, 500, 800, 600, 0), kGxErrParam);
  EXPECT_FALSE(board.Exists("OFF.GIF"));
  // A rectangle reaching past the screen is cut to it.
  ASSERT_EQ(GxGifSave("EDGE.GIF", 630, 470, 700, 500, 0), kGxOk);
  uint8_t palette[768];
  EXPECT_EQ(GxGifReadPalette(kGxPaletteDisplay, "EDGE.GIF", palette), kGxOk);
  // Bytes 6 to 9 hold width and height, low byte first: 630..639 and 470..479 are 10 each. The
  // explicit length keeps the zero bytes in the string.
  EXPECT_EQ(board.Read("EDGE.GIF").substr(6, 4), std::string("\x0A\x00\x0A\x00", 4));
}

}  // namespace
}  // namespace platform
