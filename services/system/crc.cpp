/*
 * Folds bytes into the XMODEM checksum and CRC. The CRC step looks up a table worked out at
 * compile time, and assertions stop the build if the table or the step is wrong.
 */
#include "services/system/crc.h"

#include <string_view>

namespace services {
namespace {

constexpr std::array<uint16_t, 256> MakeCrc16Table() noexcept {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    // Bits shifted above bit 15 stay in the wider type until the final cast drops them; only bit
    // 15 decides the xor. Entry 1 starts as 0100h and becomes 1021h at the eighth shift.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[i] = static_cast<uint16_t>(crc);
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

constexpr uint16_t Step(uint8_t b, uint16_t crc) noexcept {
  return static_cast<uint16_t>((crc << 8) ^ kCrc16Table[crc >> 8] ^ b);
}

constexpr uint16_t BlockCrc(std::string_view data) noexcept {
  uint16_t crc = 0;
  for (char c : data) crc = Step(static_cast<uint8_t>(c), crc);
  // The zero bytes push the last data through the table: a lone byte 01h gives 0001h, then 0100h,
  // then 1021h.
  return Step(0, Step(0, crc));
}

static_assert(kCrc16Table[1] == 0x1021 && kCrc16Table[255] == 0x1EF0);
static_assert(BlockCrc("123456789") == 0x31C3);

}  // namespace

uint16_t ChecksumUpdate(uint8_t b, uint16_t sum) noexcept { return static_cast<uint16_t>(sum + b); }

uint16_t Crc16Update(uint8_t b, uint16_t crc) noexcept { return Step(b, crc); }

const std::array<uint16_t, 256>& Crc16Table() noexcept { return kCrc16Table; }

}  // namespace services
