/*
 * Loads the whole GIF into memory and lets giflib pull its bytes from there through a callback, so
 * decoding does no file access of its own. Open comes first: it steps through the records to the
 * first image descriptor and takes the size and palette. The rows then come one per call from
 * ReadRow or all at once from ReadAll; both drive the same giflib decoder, which only moves
 * forward, so a picture can be decoded once. nextRow_ and failed_ carry the progress and the first
 * error between calls.
 */
#include "platform/imaging_gif.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/imaging.h"

namespace platform {
namespace {

// LZW codes are at least 3 bits and no string is longer than the 4096
// entries of the code table, so a byte of image data never stands for more
// than 8 / 3 x 4096 pixels.  A picture that claims more is corrupt, and
// trusting it could mean allocating gigabytes for a file of a few bytes.
constexpr uint64_t kMaxPixelsPerDataByte = 10923;

int ResultOfGifError(int error) noexcept {
  return error == D_GIF_ERR_NOT_ENOUGH_MEM ? kImagingNoMemory : kImagingNotGif;
}

int ReadHostFile(const std::string& hostPath, std::vector<uint8_t>& bytes) {
  // O_NONBLOCK so that a FIFO cannot hang the open; only plain files pass.
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return kImagingOpenFailed;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kImagingOpenFailed;
  }
  if (st.st_size == 0) {
    ::close(fd);
    return kImagingFileEmpty;
  }
  try {
    bytes.resize(static_cast<std::size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return kImagingNoMemory;
  }
  std::size_t got = 0;
  // read may return fewer bytes than asked, so the loop goes on until the size seen by fstat is
  // reached; bytes appended since then are not read.
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return kImagingOpenFailed;
    }
    if (n == 0) break;  // the file shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return got == 0 ? kImagingFileEmpty : kImagingSuccess;
}

}  // namespace

GifReader::~GifReader() {
  if (gif_ != nullptr) {
    int error = 0;
    DGifCloseFile(gif_, &error);
  }
}

// giflib's read callback. UserData is the reader passed to DGifOpen, so the object must stay at
// its address while gif_ is open. Near the end the count is short (10 bytes left and 255 asked for
// gives 10), then 0, which giflib takes as a read error.
int GifReader::ReadFromMemory(GifFileType* gif, unsigned char* dest, int n) {
  auto* self = static_cast<GifReader*>(gif->UserData);
  if (n <= 0) return 0;
  std::size_t left = self->file_.size() - self->pos_;
  std::size_t take = static_cast<std::size_t>(n) < left ? static_cast<std::size_t>(n) : left;
  std::memcpy(dest, self->file_.data() + self->pos_, take);
  self->pos_ += take;
  return static_cast<int>(take);
}

int GifReader::Open(const std::string& hostPath) {
  int r = ReadHostFile(hostPath, file_);
  if (r != kImagingSuccess) return r;
  if (file_.size() < 6 || (std::memcmp(file_.data(), "GIF87a", 6) != 0 &&
                           std::memcmp(file_.data(), "GIF89a", 6) != 0))
    return kImagingNotGif;

  int error = 0;
  gif_ = DGifOpen(this, &GifReader::ReadFromMemory, &error);
  if (gif_ == nullptr) return ResultOfGifError(error);

  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return ResultOfGifError(gif_->Error);
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    if (type != EXTENSION_RECORD_TYPE) return kImagingNotGif;  // the trailer: no picture
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return ResultOfGifError(gif_->Error);
    // The sub-blocks of an extension must be read up to the terminator, a null block, before
    // giflib can find the next record.
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return ResultOfGifError(gif_->Error);
    }
  }
  if (DGifGetImageDesc(gif_) == GIF_ERROR) return ResultOfGifError(gif_->Error);

  width_ = gif_->Image.Width;
  height_ = gif_->Image.Height;
  interlaced_ = gif_->Image.Interlace;
  if (width_ <= 0 || height_ <= 0) return kImagingNotGif;
  // 64-bit, since 65535 x 65535 would overflow an int. With 99 bytes unread the limit is 100 x
  // 10923 = 1092300 pixels, so 1000 x 1000 passes and 1200 x 1000 is refused.
  uint64_t pixels = static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_);
  if (pixels > (file_.size() - pos_ + 1) * kMaxPixelsPerDataByte) return kImagingNotGif;

  const ColorMapObject* map = gif_->Image.ColorMap ? gif_->Image.ColorMap : gif_->SColorMap;
  if (map != nullptr && map->Colors != nullptr) {
    bits_ = map->BitsPerPixel;
    colours_ = map->ColorCount < 256 ? map->ColorCount : 256;
    for (int i = 0; i < colours_; ++i) {
      palette_[i][0] = map->Colors[i].Red;
      palette_[i][1] = map->Colors[i].Green;
      palette_[i][2] = map->Colors[i].Blue;
    }
  }
  return kImagingSuccess;
}

bool GifReader::GreyPalette() const noexcept {
  for (int i = 0; i < colours_; ++i) {
    if (palette_[i][0] != palette_[i][1] || palette_[i][1] != palette_[i][2]) return false;
  }
  return colours_ > 0;
}

int GifReader::DecodeLine(uint8_t* row) {
  if (failed_ != 0) return failed_;
  if (DGifGetLine(gif_, row, width_) == GIF_ERROR) failed_ = ResultOfGifError(gif_->Error);
  return failed_ != 0 ? failed_ : kImagingSuccess;
}

int GifReader::ReadAll(uint8_t* pixels) {
  if (gif_ == nullptr || nextRow_ != 0) return kImagingNotGif;
  const std::size_t w = static_cast<std::size_t>(width_);
  if (!interlaced_) {
    for (int y = 0; y < height_; ++y) {
      int r = DecodeLine(pixels + static_cast<std::size_t>(y) * w);
      if (r != kImagingSuccess) return r;
    }
  } else {
    // The four passes of an interlaced GIF.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    // For a height of 10 the passes fill rows 0 8, then 4, then 2 6, then 1 3 5 7 9, each line
    // going straight to its final place.
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = kStart[pass]; y < height_; y += kStep[pass]) {
        int r = DecodeLine(pixels + static_cast<std::size_t>(y) * w);
        if (r != kImagingSuccess) return r;
      }
    }
  }
  // Marks the picture as used up, so a later ReadAll, or a ReadRow that finds no frame_, is
  // refused.
  nextRow_ = height_;
  return kImagingSuccess;
}

int GifReader::ReadRow(const uint8_t** row) {
  if (gif_ == nullptr) return kImagingNotGif;
  const std::size_t w = static_cast<std::size_t>(width_);
  if (interlaced_) {
    if (frame_.empty()) {
      if (nextRow_ != 0) return kImagingNotGif;
      try {
        frame_.resize(w * static_cast<std::size_t>(height_));
      } catch (const std::bad_alloc&) {
        return kImagingNoMemory;
      }
      int r = ReadAll(frame_.data());
      if (r != kImagingSuccess) {
        // Emptied so that the next call comes back to ReadAll and gets the stored error instead of
        // rows of a half-decoded frame.
        frame_.clear();
        return r;
      }
      // ReadAll left this at height_; from here on it counts the rows handed out of frame_.
      nextRow_ = 0;
    }
    if (nextRow_ >= height_) return kImagingNotGif;
    *row = frame_.data() + static_cast<std::size_t>(nextRow_++) * w;
    return kImagingSuccess;
  }
  if (nextRow_ >= height_) return kImagingNotGif;
  // One buffer serves every streamed row, so the next call overwrites the row a caller still
  // points at.
  if (row_.empty()) {
    try {
      row_.resize(w);
    } catch (const std::bad_alloc&) {
      return kImagingNoMemory;
    }
  }
  int r = DecodeLine(row_.data());
  if (r != kImagingSuccess) return r;
  ++nextRow_;
  *row = row_.data();
  return kImagingSuccess;
}

}  // namespace platform
