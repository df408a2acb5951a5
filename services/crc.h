// The block checks of the XMODEM family: the 8-bit arithmetic checksum and
// CRC-16 on the CCITT polynomial 1021h, MSB first, as the byte steps that
// the transfer code folds over a block.
#pragma once
#include <array>
#include <cstdint>

namespace services {

namespace detail {
constexpr std::array<uint16_t, 256> MakeCrc16Table() noexcept {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[i] = static_cast<uint16_t>(crc);
  }
  return table;
}
}  // namespace detail

// Entry i is the CRC of i * 256, not reflected: 0000h, 1021h, 2042h, ...
inline constexpr std::array<uint16_t, 256> kCrc16Table = detail::MakeCrc16Table();

// sum + b in 16 bits; the block checksum is the low byte.
constexpr uint16_t ChecksumUpdate(uint8_t b, uint16_t sum) noexcept {
  return static_cast<uint16_t>(sum + b);
}

// One byte of the XMODEM CRC: (crc shl 8) xor table[crc shr 8] xor b.  The
// byte enters at the low end, so the block's CRC (start 0) is complete only
// after two zero bytes have followed the data.
constexpr uint16_t Crc16Update(uint8_t b, uint16_t crc) noexcept {
  return static_cast<uint16_t>((crc << 8) ^ kCrc16Table[crc >> 8] ^ b);
}

}  // namespace services
