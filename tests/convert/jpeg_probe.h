// Reading the converters' output back: its markers taken apart byte by
// byte, its pixels decoded by libjpeg's decompressor or by djpeg, and the
// distance of those pixels from the GIF they came from.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/convert/gif_maker.h"

namespace convert_test {

struct FrameComponent {
  int id = 0, h = 0, v = 0, table = 0;
};

struct HuffmanTable {
  std::array<uint8_t, 16> bits{};
  std::vector<uint8_t> values;
  bool operator==(const HuffmanTable&) const = default;
};

struct JpegMarkers {
  bool valid = false;          // SOI first, EOI last, segments well formed
  std::string problem;         // why not
  std::vector<int> markers;    // every marker code in file order (0xD8 ...)
  std::string app0;            // the first APP0 payload
  std::map<int, std::array<int, 64>> quant;   // by table number, natural order
  std::map<int, int> quantPrecision;
  int sofMarker = 0;
  int precision = 0, width = 0, height = 0;
  std::vector<FrameComponent> components;
  std::map<int, HuffmanTable> huffman;  // key: class * 16 + id (0x00 DC0, 0x10 AC0 ...)
  bool restartInterval = false;         // a DRI segment
  bool restartMarkers = false;          // RSTn in the entropy-coded data
};

JpegMarkers ReadMarkers(const std::string& bytes);

// The tables of ITU T.81 Annex K, section K.3.
HuffmanTable AnnexKDcLuminance();
HuffmanTable AnnexKAcLuminance();
HuffmanTable AnnexKDcChrominance();
HuffmanTable AnnexKAcChrominance();

struct Decoded {
  bool ok = false;
  int width = 0, height = 0, components = 0;
  std::vector<uint8_t> samples;   // rows of width x components
};

// libjpeg's own decompressor (not the encoder's path), to RGB or grey as
// the file is.
Decoded DecodeWithLibjpeg(const std::string& bytes);
// A binary PPM or PGM as djpeg writes it.
Decoded ParsePnm(const std::string& bytes);

// PSNR of decoded samples against the GIF's colours (three samples a pixel)
// or the grey of them (one sample: R of a grey palette).
double Psnr(const Decoded& decoded, const GifPicture& source);

}  // namespace convert_test
