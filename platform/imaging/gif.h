// The imaging kit's GIF reader: the first picture of a GIF87a or GIF89a
// file, its rows handed out top to bottom whether the file is interlaced or
// not.  Every failure is an imaging result code; a file that claims more
// pixels than its data could hold is refused before anything is allocated
// for them.
//
// The LZW decoder is our own rather than giflib's: giflib walks each code's
// string twice (once to find its first byte), which made its decoding alone
// cost more than cjpeg's whole conversion of the same picture.  Ours decodes
// the whole picture into one buffer and copies each code's string from where
// it was written before.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// GIF's variable-length LZW, fed the image data with its sub-block lengths
// already taken out.
class GifLzwDecoder {
 public:
  // Bytes the output buffer needs past the picture: short strings are
  // copied 16 bytes at a time.
  static constexpr std::size_t kSlack = 16;
  // Decodes n pixels into out (n + kSlack bytes).  data must be followed by
  // 8 readable bytes (the bit reader loads 64 bits at a time).  1, -9 when
  // the data is corrupt or ends before the last pixel, or kImagingStopped
  // when the program is told to end meanwhile (it asks every
  // kPixelsPerCheck pixels).
  int Decode(const uint8_t* data, std::size_t bytes, int minCodeSize, uint8_t* out, std::size_t n) noexcept;
  static constexpr std::size_t kPixelsPerCheck = std::size_t{1} << 18;

 private:
  static constexpr int kMaxCodes = 4096;
  // Where each code's string was first written, and its length.
  uint32_t offset_[kMaxCodes] = {};
  uint16_t length_[kMaxCodes] = {};
};

class GifReader {
 public:
  // Reads the host file and the GIF up to its first picture's data.
  int Open(const std::string& hostPath);
  // Why the last call that failed did so, worded to follow the file's name
  // ("is not a GIF file").
  const std::string& Problem() const noexcept { return problem_; }

  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }
  // Bits of the colour table in use (the picture's own, else the global
  // one): 8 for 256 entries, 0 when the file has none.
  int Bits() const noexcept { return bits_; }
  int Colours() const noexcept { return colours_; }
  bool Interlaced() const noexcept { return interlaced_; }
  // Every entry of the colour table has R = G = B.
  bool GreyPalette() const noexcept;
  // R, G, B; entries past Colours() are black.
  const uint8_t (&Palette() const noexcept)[256][3] { return palette_; }

  // Decodes every pixel; then Row gives them, top to bottom.
  int Decode();
  const uint8_t* Row(int y) const noexcept;
  // The decoded picture as Height() rows of Width() bytes, top to bottom
  // (the reader's buffer itself when the file is not interlaced).
  int TakePixels(std::vector<uint8_t>& pixels);

 private:
  int ParseToImageData();
  int Fail(int result, std::string problem);

  std::vector<uint8_t> file_;    // then the picture's LZW data, sub-blocks joined
  std::size_t dataAt_ = 0;
  std::size_t dataBytes_ = 0;
  int minCodeSize_ = 0;
  bool opened_ = false;
  bool decoded_ = false;
  int width_ = 0;
  int height_ = 0;
  int bits_ = 0;
  int colours_ = 0;
  bool interlaced_ = false;
  uint8_t palette_[256][3] = {};
  std::vector<uint8_t> stream_;       // the pixels in the file's row order
  std::vector<uint32_t> streamRow_;   // interlaced: picture row -> file row
  std::string problem_;
};

}  // namespace platform
