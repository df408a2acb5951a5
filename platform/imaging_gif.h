// The imaging kit's GIF reader: the first picture of a GIF87a or GIF89a
// file, read with giflib from a copy of the file in memory, its rows handed
// out top to bottom whether the file is interlaced or not.  Every failure is
// an imaging result code; a file that claims more pixels than its data could
// hold is refused before anything is allocated for them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

namespace platform {

class GifReader {
 public:
  GifReader() = default;
  ~GifReader();
  GifReader(const GifReader&) = delete;
  GifReader& operator=(const GifReader&) = delete;

  // Reads the host file and the GIF up to its first image descriptor.
  int Open(const std::string& hostPath);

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

  // The next row of Width() indexes, top to bottom.  An interlaced picture
  // is decoded whole on the first call, into memory of its own.
  int ReadRow(const uint8_t** row);
  // The whole picture into Width() x Height() bytes, whatever its order.
  int ReadAll(uint8_t* pixels);

 private:
  int DecodeLine(uint8_t* row);
  static int ReadFromMemory(GifFileType* gif, unsigned char* dest, int n);

  std::vector<uint8_t> file_;
  std::size_t pos_ = 0;
  GifFileType* gif_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int bits_ = 0;
  int colours_ = 0;
  bool interlaced_ = false;
  uint8_t palette_[256][3] = {};
  int nextRow_ = 0;
  int failed_ = 0;               // the first decoding error, for every later call
  std::vector<uint8_t> row_;     // the row handed out (streamed pictures)
  std::vector<uint8_t> frame_;   // the whole picture (interlaced ones)
};

}  // namespace platform
