#include "platform/imaging/gif.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/imaging/imaging.h"
#include "platform/imaging/wording.h"

namespace platform {
namespace {

// Every LZW code is at least 2 bits and stands for at most 4096 pixels, so
// a byte of image data never holds more than 4 x 4096 pixels.  A picture
// that claims more is corrupt, and trusting it could mean allocating
// gigabytes for a file of a few bytes.
constexpr uint64_t kMaxPixelsPerDataByte = 4 * 4096;
constexpr std::size_t kBitReaderSlack = 8;
// Big files are read in pieces, so that an order to end is seen meanwhile.
constexpr std::size_t kReadPiece = std::size_t{16} << 20;

using imaging_internal::Because;
using imaging_internal::Size;

int ReadHostFile(const std::string& hostPath, std::vector<uint8_t>& bytes, std::string& problem) {
  // O_NONBLOCK so that a FIFO cannot hang the open; only plain files pass.
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    problem = Because("cannot be opened", errno);
    return kImagingOpenFailed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    problem = S_ISDIR(st.st_mode) ? "cannot be opened: it is a folder" : "cannot be opened: it is not a file";
    return kImagingOpenFailed;
  }
  if (st.st_size == 0) {
    ::close(fd);
    problem = "is empty";
    return kImagingFileEmpty;
  }
  try {
    // The bit reader's slack is reserved now, so that it never moves the data.
    bytes.reserve(static_cast<std::size_t>(st.st_size) + kBitReaderSlack);
    bytes.resize(static_cast<std::size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    problem = "is too large to be read into the memory there is";
    return kImagingNoMemory;
  }
  std::size_t got = 0;
  while (got < bytes.size()) {
    if (ImagingStopRequested(ImagingWork::Reading)) {
      ::close(fd);
      problem = "was not read to its end: the program was told to stop";
      return kImagingStopped;
    }
    ssize_t n = ::read(fd, bytes.data() + got, std::min(bytes.size() - got, kReadPiece));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = Because("cannot be read", errno);
      ::close(fd);
      return kImagingOpenFailed;
    }
    if (n == 0) break;  // the file shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  if (got == 0) problem = "is empty";
  return got == 0 ? kImagingFileEmpty : kImagingSuccess;
}

// Row copies look for an order to end every so many rows.
constexpr int kRowsPerCheck = 64;

inline uint64_t LoadLittleEndian64(const uint8_t* p) noexcept {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// A cursor over the file that never reads past its end.
class ByteCursor {
 public:
  explicit ByteCursor(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Has(std::size_t n) const noexcept { return bytes_.size() - pos_ >= n; }
  uint8_t Byte() noexcept { return bytes_[pos_++]; }
  int Word() noexcept {
    int v = bytes_[pos_] | bytes_[pos_ + 1] << 8;
    pos_ += 2;
    return v;
  }
  const uint8_t* Here() const noexcept { return bytes_.data() + pos_; }
  std::size_t Position() const noexcept { return pos_; }
  void Skip(std::size_t n) noexcept { pos_ += n; }
  std::size_t Left() const noexcept { return bytes_.size() - pos_; }

 private:
  const std::vector<uint8_t>& bytes_;
  std::size_t pos_ = 0;
};

// Skips a chain of sub-blocks up to its empty block.
bool SkipSubBlocks(ByteCursor& in) noexcept {
  for (;;) {
    if (!in.Has(1)) return false;
    uint8_t n = in.Byte();
    if (n == 0) return true;
    if (!in.Has(n)) return false;
    in.Skip(n);
  }
}

}  // namespace

int GifLzwDecoder::Decode(const uint8_t* data, std::size_t bytes, int minCodeSize, uint8_t* out,
                          std::size_t n) noexcept {
  const uint64_t bitEnd = static_cast<uint64_t>(bytes) * 8;
  const int clearCode = 1 << minCodeSize;
  uint64_t bitPos = 0;
  int codeSize = minCodeSize + 1;
  int next = clearCode + 2;
  int previous = -1;           // the code before, -1 right after a clear
  std::size_t previousAt = 0;  // where its string was written
  std::size_t previousLength = 0;
  std::size_t pos = 0;
  // The loop runs to a check point at a time: the stop check stays out of
  // the inner loop, which compares pos with a bound as it always did.
  std::size_t checkAt = 0;
  for (;;) {
    if (pos >= checkAt) {
      if (pos >= n) return kImagingSuccess;
      if (ImagingStopRequested(ImagingWork::Decoding)) return kImagingStopped;
      checkAt = n - pos > kPixelsPerCheck ? pos + kPixelsPerCheck : n;
    }
    while (pos < checkAt) {
      if (bitPos + static_cast<uint64_t>(codeSize) > bitEnd) return kImagingNotGif;   // the data ran out
      const int code = static_cast<int>((LoadLittleEndian64(data + (bitPos >> 3)) >> (bitPos & 7)) &
                                        ((1u << codeSize) - 1));
      bitPos += static_cast<uint64_t>(codeSize);
      if (code == clearCode) {
        codeSize = minCodeSize + 1;
        next = clearCode + 2;
        previous = -1;
        continue;
      }
      if (code == clearCode + 1) return kImagingNotGif;   // the end code before the last pixel

      // A string is copied from an earlier place of the output, which always
      // ends before pos; 16 bytes are moved through registers when the slack
      // allows, and what lands past the string is overwritten next.
      const std::size_t room = n + kSlack - pos;
      const uint8_t* from;
      std::size_t length;
      if (code < clearCode) {
        out[pos] = static_cast<uint8_t>(code);
        length = 1;
        from = nullptr;
      } else if (code < next) {
        from = out + offset_[code];
        length = length_[code];
      } else if (code == next && previous >= 0) {
        // The code being defined: the string before and its first byte.
        from = out + previousAt;
        length = previousLength + 1;
      } else {
        return kImagingNotGif;
      }
      if (from != nullptr) {
        const uint8_t firstByte = *from;
        if (length <= 16 && room >= 16) {
          uint64_t a, b;
          std::memcpy(&a, from, 8);
          std::memcpy(&b, from + 8, 8);
          std::memcpy(out + pos, &a, 8);
          std::memcpy(out + pos + 8, &b, 8);
        } else {
          std::size_t copy = length <= n - pos ? length : n - pos;
          std::memmove(out + pos, from, copy);
        }
        if (code == next && pos + length - 1 < n) out[pos + length - 1] = firstByte;
      }

      if (previous >= 0 && next < kMaxCodes) {
        // The string before plus this string's first byte, which the output
        // holds right there.
        offset_[next] = static_cast<uint32_t>(previousAt);
        length_[next] = static_cast<uint16_t>(previousLength + 1);
        ++next;
        // A full table stays as it is until the encoder clears it.
        if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
      }
      previous = code;
      previousAt = pos;
      previousLength = length;
      pos += length;
    }
  }
}

int GifReader::Fail(int result, std::string problem) {
  problem_ = std::move(problem);
  return result;
}

int GifReader::Open(const std::string& hostPath) {
  problem_.clear();
  int r = ReadHostFile(hostPath, file_, problem_);
  if (r != kImagingSuccess) return r;
  r = ParseToImageData();
  if (r != kImagingSuccess) return r;
  opened_ = true;
  return kImagingSuccess;
}

int GifReader::ParseToImageData() {
  ByteCursor in(file_);
  if (!in.Has(13) || (std::memcmp(in.Here(), "GIF87a", 6) != 0 && std::memcmp(in.Here(), "GIF89a", 6) != 0))
    return Fail(kImagingNotGif, "is not a GIF file");
  in.Skip(6);
  in.Skip(4);  // the logical screen's size: the picture's own size is used
  const uint8_t screenFlags = in.Byte();
  in.Skip(2);  // background colour, aspect ratio

  // A table is read into the palette as it comes; a picture's own table
  // replaces the global one.
  auto readTable = [&](uint8_t flags) {
    const int bits = (flags & 7) + 1;
    const int count = 1 << bits;
    if (!in.Has(static_cast<std::size_t>(count) * 3)) return false;
    std::memset(palette_, 0, sizeof palette_);
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < 3; ++c) palette_[i][c] = in.Byte();
    bits_ = bits;
    colours_ = count;
    return true;
  };
  constexpr const char* kCutShort = "is cut short before its picture's data";
  if ((screenFlags & 0x80) != 0 && !readTable(screenFlags)) return Fail(kImagingNotGif, kCutShort);

  for (;;) {
    if (!in.Has(1)) return Fail(kImagingNotGif, kCutShort);
    const uint8_t introducer = in.Byte();
    if (introducer == 0x2C) break;            // an image descriptor
    if (introducer == 0x3B) return Fail(kImagingNotGif, "holds no picture");   // the trailer
    if (introducer != 0x21) return Fail(kImagingNotGif, "is damaged before its picture");
    if (!in.Has(1)) return Fail(kImagingNotGif, kCutShort);
    in.Skip(1);                               // the extension's label
    if (!SkipSubBlocks(in)) return Fail(kImagingNotGif, kCutShort);
  }

  if (!in.Has(9)) return Fail(kImagingNotGif, kCutShort);
  in.Skip(4);  // the position on the logical screen
  width_ = in.Word();
  height_ = in.Word();
  const uint8_t imageFlags = in.Byte();
  interlaced_ = (imageFlags & 0x40) != 0;
  if (width_ == 0 || height_ == 0)
    return Fail(kImagingNotGif, "holds a picture of no pixels (" + Size(width_, height_) + ")");
  if ((imageFlags & 0x80) != 0 && !readTable(imageFlags)) return Fail(kImagingNotGif, kCutShort);

  if (!in.Has(1)) return Fail(kImagingNotGif, kCutShort);
  const int minCodeSize = in.Byte();
  // GIF asks for 2 at least, also of two-colour pictures; with 1 the first
  // free code would not fit the first code size.
  if (minCodeSize < 2 || minCodeSize > 8)
    return Fail(kImagingNotGif, "is damaged: its picture's code size is " + std::to_string(minCodeSize));

  // The sub-blocks are joined where they lie (the data only moves towards
  // the front).  A file cut short keeps what it has: the pixels that need
  // the missing data fail to decode.
  dataAt_ = in.Position();
  dataBytes_ = 0;
  while (in.Has(1)) {
    uint8_t n = in.Byte();
    if (n == 0) break;
    std::size_t take = in.Left() < n ? in.Left() : n;
    std::memmove(file_.data() + dataAt_ + dataBytes_, in.Here(), take);
    in.Skip(take);
    dataBytes_ += take;
  }
  const uint64_t pixels = static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_);
  if (pixels > static_cast<uint64_t>(dataBytes_) * kMaxPixelsPerDataByte)
    return Fail(kImagingNotGif, "is damaged or cut short: its " + Size(width_, height_) +
                                    " picture needs more data than the file holds");
  file_.resize(dataAt_ + dataBytes_ + kBitReaderSlack);   // within the capacity reserved
  minCodeSize_ = minCodeSize;
  return kImagingSuccess;
}

bool GifReader::GreyPalette() const noexcept {
  for (int i = 0; i < colours_; ++i) {
    if (palette_[i][0] != palette_[i][1] || palette_[i][1] != palette_[i][2]) return false;
  }
  return colours_ > 0;
}

int GifReader::Decode() {
  if (!opened_) return Fail(kImagingNotGif, "holds no picture");
  if (decoded_) return kImagingSuccess;
  const std::size_t w = static_cast<std::size_t>(width_);
  const std::size_t pixels = w * static_cast<std::size_t>(height_);
  try {
    stream_.resize(pixels + GifLzwDecoder::kSlack);
    if (interlaced_) streamRow_.resize(static_cast<std::size_t>(height_));
  } catch (const std::bad_alloc&) {
    return Fail(kImagingNoMemory, "holds a " + Size(width_, height_) + " picture, too large for the memory there is");
  }
  auto lzw = std::make_unique<GifLzwDecoder>();
  const int r = lzw->Decode(file_.data() + dataAt_, dataBytes_, minCodeSize_, stream_.data(), pixels);
  if (r == kImagingStopped) return Fail(r, "was not decoded to its end: the program was told to stop");
  if (r != kImagingSuccess) return Fail(r, "is damaged or cut short: its picture data cannot be decoded");
  if (interlaced_) {
    // The four passes of an interlaced GIF.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    uint32_t k = 0;
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < height_; y += kStep[pass]) streamRow_[static_cast<std::size_t>(y)] = k++;
  }
  std::vector<uint8_t>().swap(file_);
  decoded_ = true;
  return kImagingSuccess;
}

const uint8_t* GifReader::Row(int y) const noexcept {
  const std::size_t at = interlaced_ ? streamRow_[static_cast<std::size_t>(y)] : static_cast<std::size_t>(y);
  return stream_.data() + at * static_cast<std::size_t>(width_);
}

int GifReader::TakePixels(std::vector<uint8_t>& pixels) {
  if (!decoded_) return Fail(kImagingNotGif, "holds no decoded picture");
  const std::size_t w = static_cast<std::size_t>(width_);
  const std::size_t size = w * static_cast<std::size_t>(height_);
  if (!interlaced_) {
    stream_.resize(size);
    pixels = std::move(stream_);
  } else {
    try {
      pixels.resize(size);
    } catch (const std::bad_alloc&) {
      return Fail(kImagingNoMemory, "holds a picture too large for the memory there is");
    }
    for (int y = 0; y < height_; ++y) {
      if (y % kRowsPerCheck == 0 && ImagingStopRequested(ImagingWork::Decoding)) {
        std::vector<uint8_t>().swap(pixels);
        return Fail(kImagingStopped, "was not decoded to its end: the program was told to stop");
      }
      std::memcpy(pixels.data() + static_cast<std::size_t>(y) * w, Row(y), w);
    }
    std::vector<uint8_t>().swap(stream_);
  }
  decoded_ = false;
  opened_ = false;
  return kImagingSuccess;
}

}  // namespace platform
