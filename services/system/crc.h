// The block checks of the XMODEM family: the 8-bit arithmetic checksum and
// CRC-16 on the CCITT polynomial 1021h, MSB first, as the byte steps that
// the transfer code folds over a block.
#pragma once
#include <array>
#include <cstdint>

namespace services {

// sum + b in 16 bits; the block checksum is the low byte.
uint16_t ChecksumUpdate(uint8_t b, uint16_t sum) noexcept;

// One byte of the XMODEM CRC: (crc shl 8) xor table[crc shr 8] xor b.  The
// byte enters at the low end, so a block's CRC (start 0) is complete only
// after two zero bytes have followed the data.
uint16_t Crc16Update(uint8_t b, uint16_t crc) noexcept;

// The table, built by the compiler: entry i is the CRC of i * 256, not
// reflected (0000h, 1021h, 2042h, ...).
const std::array<uint16_t, 256>& Crc16Table() noexcept;

}  // namespace services
