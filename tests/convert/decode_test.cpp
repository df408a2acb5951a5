// The converters' pictures decoded by decoders other than the encoder that
// wrote them, and compared with the GIF's pixels.
#include <gtest/gtest.h>

#include "tests/convert/gif_maker.h"
#include "tests/convert/jpeg_probe.h"
#include "tests/convert/run_program.h"

namespace convert_test {
namespace {

// Far above what a picture shifted by a row, with channels swapped or with
// the wrong palette would reach, and below what Q 70 gives a smooth picture.
constexpr double kMinPsnr = 30.0;

struct Variant {
  const char* name;
  GifPicture gif;
};

std::vector<Variant> Variants() {
  std::vector<Variant> v;
  v.push_back({"colour 89a", ColourGif(64, 48)});
  GifPicture g87 = ColourGif(45, 33);
  g87.gif89 = false;
  v.push_back({"colour 87a, odd size", g87});
  GifPicture inter = ColourGif(70, 41);
  inter.interlaced = true;
  v.push_back({"colour interlaced", inter});
  GifPicture local = ColourGif(40, 40);
  local.localColourTable = true;
  local.extensions = true;
  v.push_back({"local colour table after extensions", local});
  GifPicture grey = GreyGif(33, 65);
  grey.interlaced = true;
  grey.gif89 = false;
  v.push_back({"grey interlaced 87a", grey});
  v.push_back({"one pixel", ColourGif(1, 1)});
  v.push_back({"one row", ColourGif(300, 1)});
  v.push_back({"one column", GreyGif(1, 100)});
  return v;
}

TEST(Decode, MakejfifKeepsThePicture) {
  ScratchDir dir;
  for (const auto& [name, gif] : Variants()) {
    SCOPED_TRACE(name);
    WriteFile(dir / "in.gif", MakeGif(gif));
    ASSERT_EQ(RunProgram(MakejfifPath(), {dir / "in.gif", dir / "out.jpg"}).exitCode, 1);
    Decoded d = DecodeWithLibjpeg(ReadFile(dir / "out.jpg"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.components, gif.palette[1][0] == gif.palette[1][1] ? 1 : 3);
    EXPECT_GT(Psnr(d, gif), kMinPsnr);
  }
}

TEST(Decode, DjpegReadsMakejfifOutput) {
  const std::string djpeg = DjpegPath();
  if (djpeg.empty()) GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
  ScratchDir dir;
  for (const auto& [name, gif] : Variants()) {
    SCOPED_TRACE(name);
    WriteFile(dir / "in.gif", MakeGif(gif));
    ASSERT_EQ(RunProgram(MakejfifPath(), {dir / "in.gif", dir / "out.jpg"}).exitCode, 1);
    RunResult r = RunProgram(djpeg, {"-pnm", "-outfile", dir / "out.pnm", dir / "out.jpg"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "") << "djpeg warns of nothing";
    Decoded d = ParsePnm(ReadFile(dir / "out.pnm"));
    ASSERT_TRUE(d.ok);
    EXPECT_GT(Psnr(d, gif), kMinPsnr);
  }
}

// Four bands of one colour each, 8 source columns wide, so that after the
// resize to 320 x 240 each band is 80 columns of flat 8 x 8 blocks, which
// JPEG keeps to within one step.
TEST(Decode, GreyjfifGreysAndResizes) {
  GifPicture gif;
  gif.width = 32;
  gif.height = 24;
  gif.palette = GreyPalette();   // every entry used below is overwritten
  gif.palette[0] = {255, 0, 0};
  gif.palette[1] = {0, 255, 0};
  gif.palette[2] = {0, 0, 255};
  gif.palette[3] = {200, 200, 200};
  gif.pixels.resize(32 * 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) gif.pixels[y * 32 + x] = static_cast<uint8_t>(x / 8);
  const int expected[4] = {76, 150, 28, 200};   // a grey entry keeps its value

  ScratchDir dir;
  WriteFile(dir / "in.gif", MakeGif(gif));
  ASSERT_EQ(RunProgram(GreyjfifPath(), {dir / "in.gif", dir / "out.jpg"}).exitCode, 1);
  Decoded d = DecodeWithLibjpeg(ReadFile(dir / "out.jpg"));
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.width, 320);
  ASSERT_EQ(d.height, 240);
  ASSERT_EQ(d.components, 1);
  for (int band = 0; band < 4; ++band) {
    for (int y : {0, 117, 239}) {
      for (int x : {band * 80, band * 80 + 40, band * 80 + 79}) {
        int v = d.samples[static_cast<std::size_t>(y) * 320 + x];
        EXPECT_NEAR(v, expected[band], 1) << "band " << band << " at " << x << "," << y;
      }
    }
  }
}

// Nearest-neighbour resize of a smooth grey picture: the decoded picture is
// close to the source sampled at the same points.
TEST(Decode, GreyjfifMatchesTheResizedSource) {
  GifPicture gif = GreyGif(250, 170);
  gif.interlaced = true;
  ScratchDir dir;
  WriteFile(dir / "in.gif", MakeGif(gif));
  ASSERT_EQ(RunProgram(GreyjfifPath(), {dir / "in.gif", dir / "out.jpg"}).exitCode, 1);
  Decoded d = DecodeWithLibjpeg(ReadFile(dir / "out.jpg"));
  ASSERT_TRUE(d.ok);
  GifPicture resized;
  resized.width = 320;
  resized.height = 240;
  resized.palette = gif.palette;
  resized.pixels.resize(320 * 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) resized.pixels[y * 320 + x] = gif.pixels[(y * 170 / 240) * 250 + x * 250 / 320];
  EXPECT_GT(Psnr(d, resized), kMinPsnr);
}

}  // namespace
}  // namespace convert_test
