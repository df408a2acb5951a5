/*
 * Checks the running CRC-16 and the plain checksum, one byte per update. Known table entries and
 * vectors fix the expected values, and a slow bit by bit division serves as an independent
 * reference for longer blocks.
 */
#include "services/system/crc.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

namespace {

// The XMODEM way of forming a block's CRC: the data, then two zero bytes.
uint16_t BlockCrc(std::string_view data) {
  uint16_t crc = 0;
  for (char c : data) crc = services::Crc16Update(static_cast<uint8_t>(c), crc);
  // The two zero bytes push the last 16 data bits through the register; without them the value
  // would not be the finished CRC.
  crc = services::Crc16Update(0, crc);
  return services::Crc16Update(0, crc);
}

// CRC-16/XMODEM by polynomial division, bit by bit.
uint16_t BitwiseCrc(const std::vector<uint8_t>& data) {
  uint16_t crc = 0;
  for (uint8_t b : data) {
    // Here the byte enters at the top of the register, so no zero bytes are needed at the end.
    crc ^= static_cast<uint16_t>(b << 8);
    for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

TEST(CrcTest, TableEntries) {
  EXPECT_EQ(services::Crc16Table()[0], 0x0000);
  EXPECT_EQ(services::Crc16Table()[1], 0x1021);
  EXPECT_EQ(services::Crc16Table()[2], 0x2042);
  // The table is linear under exclusive or: entry 3 is entry 1 ^ entry 2, 0x1021 ^ 0x2042 =
  // 0x3063.
  EXPECT_EQ(services::Crc16Table()[3], 0x3063);
  EXPECT_EQ(services::Crc16Table()[0x10], 0x1231);
  EXPECT_EQ(services::Crc16Table()[0xFF], 0x1EF0);
}

TEST(CrcTest, KnownVectors) {
  EXPECT_EQ(BlockCrc("123456789"), 0x31C3);
  EXPECT_EQ(BlockCrc(""), 0x0000);
  EXPECT_EQ(BlockCrc("A"), 0x58E5);
  // The explicit length keeps the zero byte, which a plain literal would lose. With a start value
  // of 0, it leaves the CRC at 0.
  EXPECT_EQ(BlockCrc(std::string_view("\0", 1)), 0x0000);
}

TEST(CrcTest, MatchesBitwiseDivisionOnBlocks) {
  // A fixed seed gives the same blocks on every run, so a failure can be repeated.
  std::mt19937 rng(1234);
  for (std::size_t len : {1u, 2u, 127u, 128u, 1024u}) {
    std::vector<uint8_t> data(len);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    uint16_t crc = 0;
    for (uint8_t b : data) crc = services::Crc16Update(b, crc);
    crc = services::Crc16Update(0, services::Crc16Update(0, crc));
    EXPECT_EQ(crc, BitwiseCrc(data)) << len;
  }
}

TEST(CrcTest, Checksum) {
  uint16_t sum = 0;
  for (char c : std::string_view("123456789")) sum = services::ChecksumUpdate(static_cast<uint8_t>(c), sum);
  // The character codes 49 to 57 add up to 477, or 0x1DD, whose low byte is 0xDD.
  EXPECT_EQ(sum, 477);
  EXPECT_EQ(sum & 0xFF, 0xDD);
  // 16-bit arithmetic wraps.
  EXPECT_EQ(services::ChecksumUpdate(0xFF, 0xFFFF), 0x00FE);
  sum = 0;
  for (int i = 0; i < 128; ++i) sum = services::ChecksumUpdate(0xFF, sum);
  EXPECT_EQ(sum & 0xFF, (128 * 0xFF) & 0xFF);
}

}  // namespace
