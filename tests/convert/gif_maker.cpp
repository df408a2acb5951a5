/*
 * Builds GIFs in memory and reads them back, using std::string as the byte store on both sides.
 * The pattern functions supply a palette and one index per pixel, ColourGif and GreyGif join them
 * into a GifPicture, and MakeGif feeds that to giflib, whose output arrives through
 * AppendToString. DecodeWithGiflib goes the other way, with MemoryInput holding the read position
 * between callbacks. GifAround bypasses giflib and writes the bytes itself, so its picture data
 * need not be valid.
 */
#include "tests/convert/gif_maker.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace convert_test {
namespace {

int AppendToString(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), n);
  return n;
}

struct MemoryInput {
  const std::string* bytes;
  std::size_t pos = 0;
};

// At the end of the bytes this returns fewer than n, which giflib takes as a failed read. Since
// pos never moves past the size, the subtraction cannot wrap.
int ReadFromString(GifFileType* gif, GifByteType* dest, int n) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), in->bytes->size() - in->pos);
  std::memcpy(dest, in->bytes->data() + in->pos, take);
  in->pos += take;
  return static_cast<int>(take);
}

void Check(int result, const char* what) {
  if (result == GIF_ERROR) throw std::runtime_error(std::string("giflib: ") + what);
}

}  // namespace

std::vector<Rgb> SmoothPalette() {
  std::vector<Rgb> p(256);
  for (int i = 0; i < 256; ++i) {
    // Blue climbs from 64 to 191 at index 127, stays at 191 for index 128 and falls back to 64, so
    // it has no jump.
    int b = i < 128 ? 64 + i : 64 + (255 - i);
    p[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(b)};
  }
  return p;
}

std::vector<Rgb> GreyPalette(int entries) {
  std::vector<Rgb> p(entries);
  for (int i = 0; i < entries; ++i) {
    // With 16 entries the step is 17, giving 0, 17, ... 255; a single entry is black, which avoids
    // dividing by zero.
    auto v = static_cast<uint8_t>(entries > 1 ? i * 255 / (entries - 1) : 0);
    p[i] = {v, v, v};
  }
  return p;
}

std::vector<uint8_t> SmoothPixels(int width, int height) {
  std::vector<uint8_t> px(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int across = width > 1 ? x * 255 / (width - 1) : 0;
      int down = height > 1 ? y * 255 / (height - 1) : 0;
      // Across weighs twice as much as down. The largest value is (510 + 255) / 3 = 255, so it
      // fits a byte; across 85 and down 170 give 113.
      px[static_cast<std::size_t>(y) * width + x] = static_cast<uint8_t>((across * 2 + down) / 3);
    }
  return px;
}

GifPicture ColourGif(int width, int height) {
  GifPicture s;
  s.width = width;
  s.height = height;
  s.palette = SmoothPalette();
  s.pixels = SmoothPixels(width, height);
  return s;
}

GifPicture GreyGif(int width, int height) {
  GifPicture s = ColourGif(width, height);
  s.palette = GreyPalette();
  return s;
}

std::string MakeGif(const GifPicture& picture) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendToString, &error);
  if (gif == nullptr) throw std::runtime_error("EGifOpen");
  // The version goes out with the screen descriptor, so it has to be set before that call.
  EGifSetGifVersion(gif, picture.gif89);
  std::vector<GifColorType> colours(picture.palette.size());
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = GifColorType{picture.palette[i][0], picture.palette[i][1], picture.palette[i][2]};
  // giflib returns null unless the number of colours is a power of two.
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (map == nullptr) throw std::runtime_error("palette size");
  int depth = map->BitsPerPixel;
  Check(EGifPutScreenDesc(gif, picture.width, picture.height, depth, 0, picture.localColourTable ? nullptr : map),
        "screen");
  if (picture.extensions) {
    Check(EGifPutComment(gif, "made for a test"), "comment");
    const GifByteType control[4] = {0x00, 0x00, 0x00, 0x00};
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), "control");
  }
  Check(EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, picture.interlaced,
                         picture.localColourTable ? map : nullptr),
        "image");
  // EGifPutLine wants a writable row and may mask its values, so each row is copied out of the
  // const picture.
  std::vector<GifPixelType> line(picture.width);
  auto put = [&](int y) {
    for (int x = 0; x < picture.width; ++x) line[x] = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
    Check(EGifPutLine(gif, line.data(), picture.width), "line");
  };
  if (picture.interlaced) {
    // giflib sets the interlace flag but leaves the row order to the caller. Ten rows go out as 0
    // 8, 4, 2 6, 1 3 5 7 9.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < picture.height; y += step[pass]) put(y);
  } else {
    for (int y = 0; y < picture.height; ++y) put(y);
  }
  // Closing appends the trailer, so the string is complete only after this.
  Check(EGifCloseFile(gif, &error), "close");
  GifFreeMapObject(map);
  return out;
}

bool DecodeWithGiflib(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& pixels) {
  MemoryInput in{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, ReadFromString, &error);
  if (gif == nullptr) return false;
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  if (ok) {
    const SavedImage& image = gif->SavedImages[0];
    width = image.ImageDesc.Width;
    height = image.ImageDesc.Height;
    ok = width > 0 && height > 0 && image.RasterBits != nullptr;
    // Copied before DGifCloseFile frees the raster. When the result is false, pixels is untouched,
    // though width and height may already be set.
    if (ok) pixels.assign(image.RasterBits, image.RasterBits + static_cast<std::size_t>(width) * height);
  }
  DGifCloseFile(gif, &error);
  return ok;
}

std::string GifAround(int width, int height, const std::string& lzw) {
  std::string g = "GIF89a";
  auto word = [&](int v) {
    g.push_back(static_cast<char>(v & 0xFF));
    g.push_back(static_cast<char>(v >> 8));
  };
  word(width);
  word(height);
  // The explicit length keeps the two zero bytes, which would otherwise end the literal.
  g += std::string("\xF7\x00\x00", 3);   // a global table of 256 entries
  for (int i = 0; i < 256; ++i) g += std::string(3, static_cast<char>(i));
  g.push_back(',');
  word(0);
  word(0);
  word(width);
  word(height);
  g.push_back(0);
  g.push_back(8);   // the LZW minimum code size
  // 600 bytes become blocks of 255, 255 and 90. Empty data writes no block here, since a zero
  // length is the terminator added below.
  for (std::size_t at = 0; at < lzw.size(); at += 255) {
    std::string block = lzw.substr(at, 255);
    g.push_back(static_cast<char>(block.size()));
    g += block;
  }
  g.push_back(0);
  g.push_back(';');
  return g;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace convert_test
