// A data file's record held as its raw byte image, with little-endian field
// accessors.  Bytes no accessor touches survive a read and a write-back
// unchanged; strings keep the bytes after their current length.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace config {

// Reading and writing the fields of a byte image.  A field that would reach
// past the image reads as 0 or empty and is not written.
class ImageView {
 public:
  ImageView(uint8_t* bytes, std::size_t size) noexcept : bytes_(bytes), size_(size) {}

  int16_t Int16(std::size_t off) const noexcept {
    if (off + 2 > size_) return 0;
    return static_cast<int16_t>(bytes_[off] | (bytes_[off + 1] << 8));
  }
  void SetInt16(std::size_t off, int16_t v) noexcept {
    if (off + 2 > size_) return;
    bytes_[off] = static_cast<uint8_t>(v & 0xFF);
    bytes_[off + 1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
  }
  int32_t Int32(std::size_t off) const noexcept {
    if (off + 4 > size_) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(bytes_[off]) | (static_cast<uint32_t>(bytes_[off + 1]) << 8) |
                                (static_cast<uint32_t>(bytes_[off + 2]) << 16) |
                                (static_cast<uint32_t>(bytes_[off + 3]) << 24));
  }
  void SetInt32(std::size_t off, int32_t v) noexcept {
    if (off + 4 > size_) return;
    for (int i = 0; i < 4; ++i) bytes_[off + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  }
  uint8_t Byte(std::size_t off) const noexcept { return off < size_ ? bytes_[off] : 0; }
  void SetByte(std::size_t off, uint8_t v) noexcept {
    if (off < size_) bytes_[off] = v;
  }

  // A length-prefixed string of at most `capacity` characters at off
  // (capacity + 1 bytes).  A length byte above the capacity reads as the
  // capacity, so a damaged record never reads past its field.
  std::string PString(std::size_t off, std::size_t capacity) const {
    if (off + 1 + capacity > size_) return {};
    const std::size_t n = std::min<std::size_t>(bytes_[off], capacity);
    return std::string(reinterpret_cast<const char*>(bytes_ + off + 1), n);
  }
  // Stores text cut to the capacity; the bytes after it stay as they were.
  void SetPString(std::size_t off, std::size_t capacity, std::string_view text) noexcept {
    if (off + 1 + capacity > size_) return;
    const std::size_t n = std::min(text.size(), capacity);
    bytes_[off] = static_cast<uint8_t>(n);
    std::copy_n(text.data(), n, reinterpret_cast<char*>(bytes_ + off + 1));
  }

  uint8_t* data() noexcept { return bytes_; }
  std::size_t size() const noexcept { return size_; }

 private:
  uint8_t* bytes_;
  std::size_t size_;
};

template <std::size_t N>
struct RecordImage {
  static constexpr std::size_t kSize = N;
  std::array<uint8_t, N> bytes{};

  ImageView View() noexcept { return ImageView(bytes.data(), N); }
  int16_t Int16(std::size_t off) const noexcept { return ConstView().Int16(off); }
  void SetInt16(std::size_t off, int16_t v) noexcept { View().SetInt16(off, v); }
  std::string PString(std::size_t off, std::size_t cap) const { return ConstView().PString(off, cap); }
  void SetPString(std::size_t off, std::size_t cap, std::string_view t) noexcept { View().SetPString(off, cap, t); }
  void Clear() noexcept { bytes.fill(0); }

 private:
  ImageView ConstView() const noexcept { return ImageView(const_cast<uint8_t*>(bytes.data()), N); }
};

}  // namespace config
