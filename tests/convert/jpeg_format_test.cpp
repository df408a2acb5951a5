// What the converters write, read back marker by marker: a baseline JFIF
// 1.00 file with the Annex K tables (quantisation scaled to Q 70) and the
// frame the picture calls for.
#include <gtest/gtest.h>

#include "platform/imaging/imaging.h"
#include "tests/convert/gif_maker.h"
#include "tests/convert/jpeg_probe.h"
#include "tests/convert/run_program.h"

namespace convert_test {
namespace {

// Annex K table K.1 and K.2 times 70 / 50, truncated: typed out, not
// computed the way the kit computes them.
constexpr int kLuminance70[64] = {
    22, 15, 14, 22, 33,  56,  71,  85,   //
    16, 16, 19, 26, 36,  81,  84,  77,   //
    19, 18, 22, 33, 56,  79,  96,  78,   //
    19, 23, 30, 40, 71,  121, 112, 86,   //
    25, 30, 51, 78, 95,  152, 144, 107,  //
    33, 49, 77, 89, 113, 145, 158, 128,  //
    68, 89, 109, 121, 144, 169, 168, 141,  //
    100, 128, 133, 137, 156, 140, 144, 138};
constexpr int kChrominance70[64] = {
    23, 25, 33, 65, 138, 138, 138, 138,  //
    25, 29, 36, 92, 138, 138, 138, 138,  //
    33, 36, 78, 138, 138, 138, 138, 138,  //
    65, 92, 138, 138, 138, 138, 138, 138,  //
    138, 138, 138, 138, 138, 138, 138, 138,  //
    138, 138, 138, 138, 138, 138, 138, 138,  //
    138, 138, 138, 138, 138, 138, 138, 138,  //
    138, 138, 138, 138, 138, 138, 138, 138};

std::array<int, 64> AsArray(const int (&t)[64]) {
  std::array<int, 64> a{};
  for (int i = 0; i < 64; ++i) a[i] = t[i];
  return a;
}

// The parts every output shares: SOI, one APP0 "JFIF" 1.00 without density
// or thumbnail, 8-bit tables, SOF0, no restarts, EOI.
void ExpectJfifBaseline(const JpegMarkers& m) {
  ASSERT_TRUE(m.valid) << m.problem;
  ASSERT_GE(m.markers.size(), 2u);
  EXPECT_EQ(m.markers[1], 0xE0) << "APP0 comes straight after SOI";
  EXPECT_EQ(m.markers.back(), 0xD9);
  const std::string jfif("JFIF\0\x01\x00\x00\x00\x00\x00\x00\x00\x00", 14);
  EXPECT_EQ(m.app0, jfif) << "JFIF 1.00, unit 0, density 0 x 0, no thumbnail";
  int app0Count = 0;
  for (int marker : m.markers) {
    if (marker == 0xE0) ++app0Count;
    EXPECT_FALSE(marker >= 0xE1 && marker <= 0xEF) << "APP" << (marker - 0xE0);
  }
  EXPECT_EQ(app0Count, 1) << "no JFXX thumbnail segment";
  EXPECT_EQ(m.sofMarker, 0xC0);
  EXPECT_EQ(m.precision, 8);
  for (const auto& [table, precision] : m.quantPrecision) EXPECT_EQ(precision, 0) << "table " << table;
  EXPECT_FALSE(m.restartInterval);
  EXPECT_FALSE(m.restartMarkers);
}

std::string Convert(const ScratchDir& dir, const std::string& program, const GifPicture& gif) {
  WriteFile(dir / "in.gif", MakeGif(gif));
  RunResult r = RunProgram(program, {dir / "in.gif", dir / "out.jpg"});
  EXPECT_EQ(r.exitCode, 1);
  return ReadFile(dir / "out.jpg");
}

TEST(JpegFormat, ColourPictureIsYCbCrWithHalfChroma) {
  ScratchDir dir;
  JpegMarkers m = ReadMarkers(Convert(dir, MakejfifPath(), ColourGif(53, 29)));
  ExpectJfifBaseline(m);
  EXPECT_EQ(m.width, 53);
  EXPECT_EQ(m.height, 29);
  ASSERT_EQ(m.components.size(), 3u);
  EXPECT_EQ(m.components[0].h, 2);
  EXPECT_EQ(m.components[0].v, 2);
  EXPECT_EQ(m.components[0].table, 0);
  for (int c = 1; c < 3; ++c) {
    EXPECT_EQ(m.components[c].h, 1);
    EXPECT_EQ(m.components[c].v, 1);
    EXPECT_EQ(m.components[c].table, 1);
  }
  ASSERT_EQ(m.quant.size(), 2u);
  EXPECT_EQ(m.quant[0], AsArray(kLuminance70));
  EXPECT_EQ(m.quant[1], AsArray(kChrominance70));
  ASSERT_EQ(m.huffman.size(), 4u);
  EXPECT_EQ(m.huffman[0x00], AnnexKDcLuminance());
  EXPECT_EQ(m.huffman[0x10], AnnexKAcLuminance());
  EXPECT_EQ(m.huffman[0x01], AnnexKDcChrominance());
  EXPECT_EQ(m.huffman[0x11], AnnexKAcChrominance());
}

// The 501 x 351 rectangle ZQPHOTO saves from a greyed palette.
TEST(JpegFormat, GreyPaletteGivesOneComponent) {
  ScratchDir dir;
  JpegMarkers m = ReadMarkers(Convert(dir, MakejfifPath(), GreyGif(501, 351)));
  ExpectJfifBaseline(m);
  EXPECT_EQ(m.width, 501);
  EXPECT_EQ(m.height, 351);
  ASSERT_EQ(m.components.size(), 1u);
  EXPECT_EQ(m.components[0].h, 1);
  EXPECT_EQ(m.components[0].v, 1);
  ASSERT_EQ(m.quant.size(), 1u);
  EXPECT_EQ(m.quant[0], AsArray(kLuminance70));
  ASSERT_EQ(m.huffman.size(), 2u);
  EXPECT_EQ(m.huffman[0x00], AnnexKDcLuminance());
  EXPECT_EQ(m.huffman[0x10], AnnexKAcLuminance());
}

TEST(JpegFormat, GreyjfifWritesOneComponent320x240) {
  ScratchDir dir;
  JpegMarkers m = ReadMarkers(Convert(dir, GreyjfifPath(), ColourGif(100, 90)));
  ExpectJfifBaseline(m);
  EXPECT_EQ(m.width, 320);
  EXPECT_EQ(m.height, 240);
  ASSERT_EQ(m.components.size(), 1u);
  EXPECT_EQ(m.quant[0], AsArray(kLuminance70));
}

// The tables for other Q factors: held within 2..255 at both ends.
TEST(JpegFormat, QuantisationTablesForOtherFactors) {
  uint16_t t[64];
  platform::JpegQuantTable(0, 50, t);
  EXPECT_EQ(t[0], 16);
  EXPECT_EQ(t[63], 99);
  platform::JpegQuantTable(1, 1, t);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(t[i], 2) << i;
  platform::JpegQuantTable(0, 1000, t);
  EXPECT_EQ(t[2], 200);   // 10 x 1000 / 50
  EXPECT_EQ(t[3], 255);   // 16 x 1000 / 50 = 320, held at 255
  platform::JpegQuantTable(0, 70, t);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(t[i], kLuminance70[i]) << i;
}

}  // namespace
}  // namespace convert_test
