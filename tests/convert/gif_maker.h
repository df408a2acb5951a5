// Small GIF files made with giflib for the converter tests, and the pixel
// patterns they hold.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace convert_test {

using Rgb = std::array<uint8_t, 3>;

struct GifPicture {
  int width = 40;
  int height = 24;
  std::vector<Rgb> palette;        // 2, 4, ... 256 entries
  std::vector<uint8_t> pixels;     // width x height indexes, top to bottom
  bool gif89 = true;
  bool interlaced = false;
  bool localColourTable = false;   // the table on the image, none on the screen
  bool extensions = false;         // a comment and a graphic control block first
};

// 256 colours that change smoothly with the index, so that a picture whose
// index changes smoothly is a smooth picture.
std::vector<Rgb> SmoothPalette();
std::vector<Rgb> GreyPalette(int entries = 256);
// Indexes that run smoothly across and down.
std::vector<uint8_t> SmoothPixels(int width, int height);

GifPicture ColourGif(int width, int height);
GifPicture GreyGif(int width, int height);

// The GIF file's bytes.
std::string MakeGif(const GifPicture& picture);

// A GIF of one picture around picture data made by hand (LZW codes, or
// anything at all), for what giflib would not write: a grey table of 256
// entries, code size 8, the data cut into sub-blocks of 255 bytes.
std::string GifAround(int width, int height, const std::string& lzw);

// giflib's own reading of a GIF's first picture (rows top to bottom), as
// the reference the kit's decoder is held to.
bool DecodeWithGiflib(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& pixels);

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace convert_test
