/*
 * Drives extended-memory swap stores through create, seek, write, read and close over the emulated
 * driver, then compares the outcome with the store's own block list and the driver's count of free
 * kilobytes and open handles. The fixture starts a test with 4096 KB, and tests that need another
 * amount reconfigure the driver before they create a store. Errors come back through the shared
 * SwapState().SwapError, which a later call can replace, so it is checked right after the call it
 * belongs to. Driver failures are armed with XmsFailNth just before the operation meant to meet
 * them.
 */
#include "services/swap/xms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/pc/interrupts.h"
#include "platform/pc/scripted_host.h"
#include "platform/pc/xms.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/swap/store.h"
#include "services/swap/xms_driver.h"
#include "services/system/support.h"
#include "tests/services/swap/swap_test_support.h"

using namespace services;

namespace {

using swaptest::Read;

constexpr int32_t kKb = 1024;

// Without the i / 253 term the bytes would repeat every 256, as 11 is odd, and data misplaced by
// 256 bytes or a whole kilobyte would still compare equal. Different seeds keep successive writes
// apart.
std::vector<uint8_t> Pattern(std::size_t n, unsigned seed = 1) {
  std::vector<uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 11 + seed + i / 253);
  return v;
}

// Adds a view of a block that bypasses SwapRead, so a test can tell in which block a byte lies and
// not just that it reads back.
class XmsStoreTest : public swaptest::XmsStores {
 protected:
  // Bytes of a block straight from the driver.
  static std::vector<uint8_t> BlockBytes(const XmsBlock* b, int32_t from, int32_t n) {
    // n has to be even here, since the driver moves even lengths only and this helper does no
    // rounding.
    std::vector<uint8_t> v(static_cast<std::size_t>(n));
    platform::XmsMoveStruct m;
    m.length = static_cast<uint32_t>(n);
    m.sourceHandle = b->handle;
    m.sourceOffset = static_cast<uint64_t>(from);
    m.destOffset = PtrToLinear(v.data());
    EXPECT_EQ(XmsMove(m), kSwapOk);
    return v;
  }
};

TEST_F(XmsStoreTest, SizesAreRaisedToWholeKilobytes) {
  struct Case {
    int32_t initial, max;
    int32_t block, maxSize;
  };
  // Sizes round up to whole kilobytes: 1025 becomes 2048 and a maximum of 5000 becomes 5120. An
  // initial size of zero or less still takes one kilobyte, even with a maximum of 0. In the last
  // case 8192 KB is asked for but the block gets the 4096 KB there are, and INT32_MAX stays as it
  // is, since rounding it up would overflow.
  const Case cases[] = {
      {1, 1, kKb, kKb},         {kKb, 2 * kKb, kKb, 2 * kKb}, {kKb + 1, 5000, 2 * kKb, 5 * kKb},
      {0, 100, kKb, kKb},       {-7, 0, kKb, 0},              {8192 * kKb, INT32_MAX, 4096 * kKb, INT32_MAX},
  };
  for (const Case& c : cases) {
    SwapHandle* h = SwapCreate(kSwapXms, c.initial, c.max);
    ASSERT_NE(h, nullptr) << c.initial;
    EXPECT_EQ(SwapState().SwapError, kSwapOk);
    EXPECT_EQ(BlockSizes(Xms(h)), std::vector<int32_t>{c.block}) << c.initial;
    EXPECT_EQ(Xms(h)->allocated, c.block) << c.initial;
    EXPECT_EQ(Xms(h)->maxSize, c.maxSize) << c.initial;
    EXPECT_EQ(platform::XmsFreeKb(), 4096 - c.block / kKb) << c.initial;
    SwapClose(h);
    EXPECT_EQ(SwapState().SwapError, kSwapOk);
    EXPECT_EQ(platform::XmsFreeKb(), 4096);
    EXPECT_EQ(platform::XmsOpenHandles(), 0);
  }
  // The maximum is whole kilobytes: a store of maximum 1000 takes 1024.
  SwapHandle* h = SwapCreate(kSwapXms, 1, 1000);
  ASSERT_NE(h, nullptr);
  const std::vector<uint8_t> data = Pattern(kKb);
  SwapWrite(h, data.data(), kKb);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  SwapClose(h);
}

TEST_F(XmsStoreTest, CreationFailuresGiveTheirCodesAndKeepNoMemory) {
  // The refusal is injected while all 4096 KB are free, so this code differs from the one below,
  // where memory has really run out.
  platform::XmsFailNth(platform::kXmsAllocate, 1, platform::kXmsAllHandlesInUse);
  EXPECT_EQ(SwapCreate(kSwapXms, 10, 100), nullptr);
  EXPECT_EQ(SwapState().SwapError, 7161);
  EXPECT_EQ(XmsStoreList(), nullptr);
  // Takes all the driver has, so that the next creation finds not even one kilobyte.
  SwapHandle* all = SwapCreate(kSwapXms, 4096 * kKb, 4096 * kKb);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(SwapCreate(kSwapXms, 1, 100), nullptr);
  EXPECT_EQ(SwapState().SwapError, 7160);
  SwapClose(all);
  EXPECT_EQ(platform::XmsFreeKb(), 4096);
  EXPECT_EQ(platform::XmsOpenHandles(), 0);
}

TEST_F(XmsStoreTest, WithoutADriverNothingIsMadeAndNoHandlerInstalled) {
  Driver(0);
  EXPECT_EQ(SwapCreate(kSwapXms, 1, 100), nullptr);
  // With no driver to give a code, the error is the bare base with nothing added.
  EXPECT_EQ(SwapState().SwapError, kSwapXmsBase);
  EXPECT_FALSE(XmsDriver().XmsEntry.Known());
  EXPECT_EQ(platform::RuntimeState().ExitProc, nullptr);
  int32_t largest = 0, total = 0;
  EXPECT_EQ(XmsQueryFree(largest, total), kSwapXmsBase);
  uint16_t handle = 0;
  EXPECT_EQ(XmsAllocate(kKb, handle), kSwapXmsBase);
  // The entry point is looked for at every call until it is found.
  platform::XmsConfigure(64);
  // The driver was configured directly, without the fixture's Driver(), so the entry state was not
  // reset: this creation succeeds only if the earlier failed lookup was not remembered.
  SwapHandle* h = SwapCreate(kSwapXms, 1, 100);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(XmsDriver().XmsEntry.segment, platform::kXmsEntrySegment);
  SwapClose(h);
}

TEST_F(XmsStoreTest, AnEntryPointWhereNothingAnswersRefusesEveryCall) {
  // A host that reports a driver but whose entry point is dead: the calls
  // come back unanswered, which is no success.
  platform::ScriptedInterruptHost host;
  // Only the two multiplex calls that detection needs are scripted; the address they hand out is
  // not that of the emulated driver.
  host.On(0x2F, platform::kXmsInstallCheck, [](platform::Registers& r) { r.set_al(platform::kXmsInstalled); });
  host.On(0x2F, platform::kXmsGetEntry, [](platform::Registers& r) {
    r.es = 0x1234;
    r.bx = 0x0010;
  });
  platform::SetInterruptHost(&host);
  EXPECT_TRUE(XmsDetect());
  uint16_t handle = 0;
  EXPECT_NE(XmsAllocate(kKb, handle), kSwapOk);
  EXPECT_NE(XmsFree(1), kSwapOk);
}

TEST_F(XmsStoreTest, StoresGrowByTheStepWhileItIsFree) {
  struct Case {
    const char* what;
    int driverKb;
    int32_t seekTo;
    std::vector<int32_t> blocks;
  };
  // A position must lie inside a block, so a seek to the very end of the memory held already grows
  // the store. With 1 KB held, a seek to 2 KB needs 1025 bytes more, hence a block of 2 KB. A seek
  // to XmsGrowStep + 5000 = 267144 needs 266121 more, which rounds up to 260 KB.
  const Case cases[] = {
      {"a step of 256 KB when it is free", 4096, kKb, {kKb, XmsGrowStep}},
      {"what is free when less is", 100, kKb, {kKb, 99 * kKb}},
      {"exactly what is needed when it is all that is free", 3, 2 * kKb, {kKb, 2 * kKb}},
      {"whole kilobytes of what is needed", 4096, XmsGrowStep + 5000, {kKb, 260 * kKb}},
      // Far out: just the memory up to there, not all that is free.
      {"a need beyond the step", 4096, 1000 * kKb, {kKb, 1000 * kKb}},
  };
  for (const Case& c : cases) {
    Driver(c.driverKb);
    SwapHandle* h = SwapCreate(kSwapXms, 1, INT32_MAX);
    ASSERT_NE(h, nullptr) << c.what;
    SwapSeek(h, c.seekTo);
    EXPECT_EQ(SwapState().SwapError, kSwapOk) << c.what;
    EXPECT_EQ(BlockSizes(Xms(h)), c.blocks) << c.what;
    int32_t total = 0;
    for (int32_t b : c.blocks) total += b;
    EXPECT_EQ(Xms(h)->allocated, total) << c.what;
    EXPECT_EQ(platform::XmsFreeKb(), c.driverKb - total / kKb) << c.what;
    // The position lies in the last block.
    EXPECT_EQ(Xms(h)->currentBlock, Xms(h)->blocks->next) << c.what;
    EXPECT_EQ(Xms(h)->offsetInBlock, c.seekTo - kKb) << c.what;
    SwapClose(h);
    EXPECT_EQ(platform::XmsFreeKb(), c.driverKb) << c.what;
  }
}

TEST_F(XmsStoreTest, BytesWrittenAcrossBlocksReadBack) {
  SwapHandle* h = SwapCreate(kSwapXms, 1, 4 * XmsGrowStep);
  ASSERT_NE(h, nullptr);
  SwapSeek(h, kKb);  // a second block of 256 KB after the first of 1 KB
  ASSERT_EQ(BlockSizes(Xms(h)), (std::vector<int32_t>{kKb, XmsGrowStep}));
  const std::vector<uint8_t> data = Pattern(100000);
  SwapSeek(h, 500);
  SwapWrite(h, data.data(), 100000);
  ASSERT_EQ(SwapState().SwapError, kSwapOk);
  EXPECT_EQ(Xms(h)->position, 100500);
  EXPECT_EQ(Xms(h)->sizeUsed, 100500);
  EXPECT_EQ(Read(h, 500, 100000), data);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  // The first part up to the boundary is in the first block, the rest at
  // the start of the second.
  const XmsBlock* first = Xms(h)->blocks;
  // The first block ends at 1024, so a write from 500 puts 1024 - 500 = 524 bytes there.
  EXPECT_EQ(BlockBytes(first, 500, 524), std::vector<uint8_t>(data.begin(), data.begin() + 524));
  EXPECT_EQ(BlockBytes(first->next, 0, 100), std::vector<uint8_t>(data.begin() + 524, data.begin() + 624));
  // A write that needs more than the blocks hold grows the store first.
  const std::vector<uint8_t> more = Pattern(300000, 9);
  SwapSeek(h, 200000);
  // The two blocks hold 1024 + 262144 = 263168 bytes and this write ends at 500000, so a third is
  // needed and the data spans the second and third.
  SwapWrite(h, more.data(), 300000);
  ASSERT_EQ(SwapState().SwapError, kSwapOk);
  EXPECT_EQ(BlockSizes(Xms(h)).size(), 3u);
  EXPECT_EQ(Read(h, 200000, 300000), more);
  // These bytes straddle the first boundary, showing that growth and the later write left both
  // older blocks' contents alone.
  EXPECT_EQ(Read(h, 500, 1000), std::vector<uint8_t>(data.begin(), data.begin() + 1000));
  SwapClose(h);
}

TEST_F(XmsStoreTest, OddChunksMoveWholeAndLeaveTheirNeighbours) {
  SwapHandle* h = SwapCreate(kSwapXms, 2 * kKb, 2 * kKb);
  ASSERT_NE(h, nullptr);
  SwapSeek(h, kKb);
  ASSERT_EQ(BlockSizes(Xms(h)).size(), 1u);  // one block of 2 KB
  // A ground that is not zero makes a neighbour that was cleared or overwritten show up.
  const std::vector<uint8_t> ground(2 * kKb, 0x5A);
  SwapSeek(h, 0);
  SwapWrite(h, ground.data(), 2 * kKb);
  struct Case {
    int32_t at, count;
  };
  // Odd and even starts, odd lengths, one byte, the block's last bytes.
  const Case cases[] = {{0, 1}, {1, 1}, {10, 7}, {11, 7}, {100, 333}, {2 * kKb - 1, 1}, {2 * kKb - 3, 3},
                        {2 * kKb - 4, 3}};
  // Collects every write so far, so each pass also checks that earlier chunks survive. The last
  // case writes 2044 to 2046 and must leave byte 2047 at 29, the third byte of the chunk before it
  // (2 * 11 + 7).
  std::vector<uint8_t> expected = ground;
  unsigned seed = 1;
  for (const Case& c : cases) {
    const std::vector<uint8_t> part = Pattern(static_cast<std::size_t>(c.count), seed++);
    SwapSeek(h, c.at);
    SwapWrite(h, part.data(), c.count);
    ASSERT_EQ(SwapState().SwapError, kSwapOk) << c.at;
    std::copy(part.begin(), part.end(), expected.begin() + c.at);
    EXPECT_EQ(Read(h, 0, 2 * kKb), expected) << c.at << "+" << c.count;
    EXPECT_EQ(Read(h, c.at, c.count), part) << c.at << "+" << c.count;
  }
  // A read of odd length fills exactly its buffer.
  auto one = std::make_unique<uint8_t[]>(1);
  SwapSeek(h, 2 * kKb - 1);
  SwapRead(h, one.get(), 1);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  EXPECT_EQ(one[0], expected.back());
  SwapClose(h);
}

TEST_F(XmsStoreTest, DriverFailuresGiveTheirCodes) {
  SwapHandle* h = SwapCreate(kSwapXms, 4 * kKb, 1 << 24);
  ASSERT_NE(h, nullptr);
  const std::vector<uint8_t> data = Pattern(3000);
  // A write whose move fails.
  platform::XmsFailNth(platform::kXmsMoveBlock, 1, platform::kXmsParityError);
  SwapWrite(h, data.data(), 3000);
  EXPECT_EQ(SwapState().SwapError, kSwapXmsBase + platform::kXmsParityError);
  // A read whose move fails leaves zeros.
  SwapSeek(h, 0);
  SwapWrite(h, data.data(), 3000);
  ASSERT_EQ(SwapState().SwapError, kSwapOk);
  platform::XmsFailNth(platform::kXmsMoveBlock, 1, platform::kXmsParityError);
  std::vector<uint8_t> back(3000, 0xCC);
  SwapSeek(h, 0);
  SwapRead(h, back.data(), 3000);
  EXPECT_EQ(SwapState().SwapError, kSwapXmsBase + platform::kXmsParityError);
  EXPECT_EQ(back, std::vector<uint8_t>(3000, 0));
  // Growth that the driver refuses changes nothing.
  platform::XmsFailNth(platform::kXmsAllocate, 1, platform::kXmsAllHandlesInUse);
  // Bytes 3000 to 6000 would need more than the 4096 held. The write is refused whole: the 1096
  // bytes still free in the block are not filled with a first part, and sizeUsed stays at 3000.
  SwapSeek(h, 3000);
  SwapWrite(h, data.data(), 3000);
  EXPECT_EQ(SwapState().SwapError, 7161);
  EXPECT_EQ(Xms(h)->allocated, 4 * kKb);
  EXPECT_EQ(Xms(h)->sizeUsed, 3000);
  EXPECT_EQ(Read(h, 3000, 1096), std::vector<uint8_t>(1096, 0));
  // Growth past all the memory there is.
  SwapSeek(h, 5000 * kKb);
  EXPECT_EQ(SwapState().SwapError, 7160);
  SwapClose(h);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
}

}  // namespace
