/*
 * Exercises an arena of DOS memory control blocks (MCBs), where each block has a one-paragraph
 * header and the headers form a chain from a first segment up to a top segment. The tests build
 * small private arenas, allocate, free or resize in them, and compare the chain with segments
 * worked out by hand. Sizes are in paragraphs of 16 bytes, and a block's own segment is its
 * header's segment plus one. The last two tests cover loading a program and replacing the arena
 * that the process shares.
 */
#include "platform/dos/memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/path.h"

namespace platform {
namespace {

// The chain as (segment, signature, owner, size) rows, for whole-chain checks.
struct Row {
  uint16_t mcb;
  char sig;
  uint16_t owner, size;
  bool operator==(const Row&) const = default;
};
std::vector<Row> Rows(const DosMemory& m) {
  std::vector<Row> rows;
  for (uint16_t mcb : m.Chain())
    rows.push_back({mcb, static_cast<char>(m.McbSignature(mcb)), m.McbOwner(mcb), m.McbSize(mcb)});
  return rows;
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// It makes a failed chain comparison readable as hexadecimal rows.
void PrintTo(const Row& r, std::ostream* os) {
  *os << std::hex << r.mcb << ":" << r.sig << " owner " << r.owner << " size " << r.size;
}

TEST(DosMemory, StartsAsOneFreeLastBlock) {
  DosMemory m(0x0100, 0x1000);
  // One paragraph goes to the header: 0x1000 - 0x0100 - 1 = 0x0EFF.
  EXPECT_EQ(Rows(m), (std::vector<Row>{{0x0100, 'Z', 0, 0x0EFF}}));
  EXPECT_EQ(m.LargestFree(), 0x0EFF);
  EXPECT_EQ(m.Bytes(), 0x10000u);
}

TEST(DosMemory, AllocatesFirstFitAndSplits) {
  DosMemory m(0x0100, 0x1000);
  m.CurrentPsp = 0x0555;
  uint16_t a = 0, b = 0, largest = 0;
  ASSERT_EQ(m.Allocate(0x10, a, largest), 0);
  ASSERT_EQ(m.Allocate(0x20, b, largest), 0);
  // The first block follows its header at 0x0100 and ends at 0x0111, where the second header sits,
  // so b is 0x0112. The third header is at 0x0112 + 0x20 = 0x0132.
  EXPECT_EQ(a, 0x0101);
  EXPECT_EQ(b, 0x0112);
  EXPECT_EQ(Rows(m), (std::vector<Row>{{0x0100, 'M', 0x0555, 0x10}, {0x0111, 'M', 0x0555, 0x20}, {0x0132, 'Z', 0, 0x0ECD}}));
  // Freed, the first block is the first fit for a smaller request again.
  ASSERT_EQ(m.Free(a), 0);
  uint16_t c = 0;
  ASSERT_EQ(m.Allocate(0x08, c, largest), 0);
  EXPECT_EQ(c, a);
  EXPECT_EQ(m.McbSize(0x0100), 0x08);
  // The split costs a header: 0x10 paragraphs become 8 used, 1 header at 0x0109 and 7 free.
  EXPECT_EQ(m.McbSize(0x0109), 0x10 - 0x08 - 1);
}

TEST(DosMemory, NotEnoughMemoryGivesTheLargestBlockAfterCoalescing) {
  DosMemory m(0x0100, 0x0200);  // 0xFF paragraphs
  m.CurrentPsp = 0x0555;
  uint16_t a = 0, b = 0, c = 0, largest = 0;
  ASSERT_EQ(m.Allocate(0x20, a, largest), 0);
  ASSERT_EQ(m.Allocate(0x20, b, largest), 0);
  ASSERT_EQ(m.Allocate(0x20, c, largest), 0);
  uint16_t d = 0;
  EXPECT_EQ(m.Allocate(0xF0, d, largest), kDosNotEnoughMemory);
  // Each allocation takes 0x20 paragraphs plus a header, which leaves 0x9C.
  EXPECT_EQ(largest, 0xFF - 3 * 0x21);
  // Two free neighbours are one block to the next allocation.
  ASSERT_EQ(m.Free(a), 0);
  ASSERT_EQ(m.Free(b), 0);
  // The freed pair gives 0x20 + 0x20 plus the header between them, exactly 0x41, so this request
  // fits only if they are merged.
  EXPECT_EQ(m.Allocate(0x41, d, largest), 0);
  EXPECT_EQ(d, a);
  EXPECT_EQ(m.McbSize(static_cast<uint16_t>(a - 1)), 0x41);
}

TEST(DosMemory, FreeRefusesWhatIsNoBlockAndABrokenChainIsSeen) {
  DosMemory m(0x0100, 0x1000);
  m.CurrentPsp = 0x0555;
  uint16_t a = 0, largest = 0;
  ASSERT_EQ(m.Allocate(0x10, a, largest), 0);
  EXPECT_EQ(m.Free(static_cast<uint16_t>(a + 1)), kDosInvalidBlock);
  EXPECT_EQ(m.Free(0x0100), kDosInvalidBlock);  // an MCB, not a block
  m.SetByte(static_cast<uint16_t>(a + 0x10), 0, 'X');  // the next MCB trampled
  EXPECT_FALSE(m.ChainIntact());
  EXPECT_EQ(m.Free(a), kDosMcbDestroyed);
  uint16_t b = 0;
  EXPECT_EQ(m.Allocate(1, b, largest), kDosMcbDestroyed);
}

TEST(DosMemory, ResizeShrinksAndGrowsIntoFreeNeighboursOnly) {
  DosMemory m(0x0100, 0x1000);
  m.CurrentPsp = 0x0555;
  uint16_t a = 0, b = 0, largest = 0;
  ASSERT_EQ(m.Allocate(0x100, a, largest), 0);
  ASSERT_EQ(m.Allocate(0x10, b, largest), 0);
  ASSERT_EQ(m.Resize(a, 0x40, largest), 0);
  EXPECT_EQ(m.McbSize(0x0100), 0x40);
  EXPECT_EQ(m.McbOwner(0x0141), 0);
  EXPECT_EQ(m.McbSize(0x0141), 0x100 - 0x40 - 1);
  // Back to its size: the freed tail is taken again, exactly.
  ASSERT_EQ(m.Resize(a, 0x100, largest), 0);
  EXPECT_EQ(Rows(m), (std::vector<Row>{{0x0100, 'M', 0x0555, 0x100}, {0x0201, 'M', 0x0555, 0x10}, {0x0212, 'Z', 0, 0x0DED}}));
  // A used block after it stops the growth.
  EXPECT_EQ(m.Resize(a, 0x101, largest), kDosNotEnoughMemory);
  // A refused growth reports the size this block could reach and leaves it unchanged.
  EXPECT_EQ(largest, 0x100);
  EXPECT_EQ(m.McbSize(0x0100), 0x100);
  // The last block grows to the top of memory and no further.
  EXPECT_EQ(m.Resize(b, 0x10 + 0x0DEE, largest), 0);
  EXPECT_EQ(m.McbSignature(0x0201), 'Z');
  // Block b starts at 0x0202, so its limit is 0x1000 - 0x0202 = 0x0DFE paragraphs, which it
  // already has.
  EXPECT_EQ(m.Resize(b, 0x0E00, largest), kDosNotEnoughMemory);
}

TEST(DosMemory, LoadProgramLaysOutEnvironmentAndPsp) {
  DosMemory m(0x0100, 0x2000);
  // The explicit length keeps the embedded NULs, which would otherwise end the string after PATH.
  const std::string env("PATH=C:\\DOS\0PROMPT=$p$g\0", 24);
  const uint16_t psp = m.LoadProgram(0x0800, env, "C:\\KIVOZQ\\KIVOCFG.EXE");
  ASSERT_NE(psp, 0);
  EXPECT_EQ(m.CurrentPsp, psp);
  const uint16_t envSeg = m.Word(psp, 0x2C);
  EXPECT_EQ(m.McbOwner(static_cast<uint16_t>(envSeg - 1)), psp);
  EXPECT_EQ(m.McbOwner(static_cast<uint16_t>(psp - 1)), psp);
  EXPECT_EQ(m.McbSize(static_cast<uint16_t>(psp - 1)), 0x0800);
  // After the variables come a closing NUL, a 16-bit count of 1, and the program path with its
  // NUL.
  std::string block(24 + 3 + 21 + 1, '\0');
  ASSERT_TRUE(m.Read(uint32_t{envSeg} * 16, block.data(), block.size()));
  EXPECT_EQ(block, env + std::string("\0\1\0C:\\KIVOZQ\\KIVOCFG.EXE\0", 25));
  // Read as a little-endian word, the bytes CD 20 are the INT 20h instruction that opens a PSP.
  EXPECT_EQ(m.Word(psp, 0), 0x20CD);
  EXPECT_EQ(m.Word(psp, 2), psp + 0x0800);
  EXPECT_EQ(m.Byte(psp, 0x80), 0);
  EXPECT_EQ(m.Byte(psp, 0x81), 0x0D);
  EXPECT_EQ(m.LoadProgram(0x2000, {}, "X"), 0);  // no room
}

TEST(DosMemory, TheMachineHoldsTheRunningProgramWithABlockOfItsOwn) {
  DosMemory& m = ConventionalMemory();
  ASSERT_TRUE(m.ChainIntact());
  const uint16_t psp = m.CurrentPsp;
  ASSERT_NE(psp, 0);
  // The environment also belongs to the program, so it is left out of the count by its segment.
  int owned = 0;
  for (uint16_t mcb : m.Chain())
    if (m.McbOwner(mcb) == psp && mcb + 1 != m.Word(psp, 0x2C)) ++owned;
  EXPECT_EQ(owned, 2);
  EXPECT_GT(m.LargestFree(), 0x1000);
  DosMemory mine(0x0100, 0x0200);
  SetConventionalMemory(&mine);
  EXPECT_EQ(&ConventionalMemory(), &mine);
  // The shared arena is held by address, so it must be put back before mine goes out of scope.
  SetConventionalMemory(nullptr);
  EXPECT_EQ(&ConventionalMemory(), &m);
}

}  // namespace
}  // namespace platform
