// Makes the benchmark's picture: a large 256-colour GIF that looks like a
// dithered photograph (smooth shapes, fine texture, sharp edges), so that
// both the GIF decoding and the JPEG coding have realistic work to do.
//   make_bench_gif OUT.GIF [WIDTH HEIGHT [interlaced]]
//   make_bench_gif --qtables Q     the converters' quantisation tables, in
//                                  the text form of cjpeg -qtables
#include <gif_lib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/imaging/imaging.h"

namespace {

// Prints the converter's tables 0 and 1 for quality q, eight values to a row with a blank line
// after each table.
int PrintQuantTables(int q) {
  for (int t = 0; t < 2; ++t) {
    uint16_t table[64];
    platform::JpegQuantTable(t, q, table);
    for (int i = 0; i < 64; ++i) std::printf("%d%s", table[i], i % 8 == 7 ? "\n" : " ");
    std::printf("\n");
  }
  return 0;
}

// 3-3-2 colour cube.
void Palette(GifColorType* colours) {
  // Red sits in bits 5 to 7 of the index, green in bits 2 to 4 and blue in bits 0 and 1; main
  // packs its pixels the same way. Multiplying before the integer division lets the top level
  // reach 255: index 182 has levels 5, 5 and 2, which give 182, 182 and 170.
  for (int i = 0; i < 256; ++i) {
    colours[i].Red = static_cast<GifByteType>(((i >> 5) & 7) * 255 / 7);
    colours[i].Green = static_cast<GifByteType>(((i >> 2) & 7) * 255 / 7);
    colours[i].Blue = static_cast<GifByteType>((i & 3) * 255 / 3);
  }
}

// Maps v to a level from 0 to levels - 1, with the dither deciding which neighbour wins. For v =
// 128 and 8 levels the scaled value is 3.51: a dither of 0.03 gives 3, one of 0.53 gives 4. The
// clamp matters because grain and disc push v outside 0..255, and a level too large would spill
// into the next colour's bits.
uint8_t Quantise(double v, int levels, double dither) {
  double scaled = v / 255.0 * (levels - 1) + dither;
  int q = static_cast<int>(std::floor(scaled));
  return static_cast<uint8_t>(q < 0 ? 0 : q >= levels ? levels - 1 : q);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--qtables") == 0) return PrintQuantTables(std::atoi(argv[2]));
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_bench_gif OUT.GIF [WIDTH HEIGHT [interlaced]]\n");
    return 2;
  }
  const int width = argc > 3 ? std::atoi(argv[2]) : 4000;
  const int height = argc > 3 ? std::atoi(argv[3]) : 3000;
  const bool interlaced = argc > 4 && std::strcmp(argv[4], "interlaced") == 0;
  // GIF stores its dimensions in 16 bits. Text that is no number comes out of atoi as 0 and is
  // refused here too.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return 2;

  int error = 0;
  GifFileType* gif = EGifOpenFileName(argv[1], false, &error);
  if (gif == nullptr) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  GifColorType colours[256];
  Palette(colours);
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_ERROR ||
      EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr) == GIF_ERROR) {
    std::fprintf(stderr, "giflib error %d\n", gif->Error);
    return 1;
  }
  static const double kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // All rows are built before any is written, since interlacing sends them out of order while the
  // noise runs on from row to row. Both layouts therefore hold the same picture.
  std::vector<std::vector<GifPixelType>> rows(static_cast<std::size_t>(height));
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    auto& row = rows[static_cast<std::size_t>(y)];
    row.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
      double u = double(x) / width, v = double(y) / height;
      // The fixed seed and the wrap at 32 bits repeat the same noise on every run. Its top byte
      // becomes a grain of -12 to +12, shared by the three colours.
      noise = noise * 1664525u + 1013904223u;
      double grain = double(noise >> 24) / 255.0 * 24.0 - 12.0;
      double disc = (u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4) < 0.04 ? 70.0 : 0.0;
      double r = 128 + 100 * std::sin(6.0 * u + 2.0 * v) + grain + disc;
      double g = 128 + 90 * std::sin(4.0 * v - 3.0 * u + 1.0) + grain;
      double b = 128 + 110 * std::cos(5.0 * (u + v)) + grain - disc;
      double d = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
      row[static_cast<std::size_t>(x)] =
          static_cast<GifPixelType>(Quantise(r, 8, d) << 5 | Quantise(g, 8, d) << 2 | Quantise(b, 4, d));
    }
  }
  auto put = [&](int y) { return EGifPutLine(gif, rows[static_cast<std::size_t>(y)].data(), width) != GIF_ERROR; };
  bool ok = true;
  if (interlaced) {
    // The encoder does not reorder lines, so they are sent in GIF's four passes: a height of 10
    // goes out as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4 && ok; ++pass)
      for (int y = start[pass]; y < height && ok; y += step[pass]) ok = put(y);
  } else {
    for (int y = 0; y < height && ok; ++y) ok = put(y);
  }
  GifFreeMapObject(map);
  // The close comes first in the test so that the file is closed even after a failed line.
  if (EGifCloseFile(gif, &error) == GIF_ERROR || !ok) {
    std::fprintf(stderr, "giflib error writing %s\n", argv[1]);
    return 1;
  }
  return 0;
}
