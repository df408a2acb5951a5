/*
 * Checks swap stores kept in expanded memory against an emulated EMS driver, looking both at what
 * the swap calls report and at what the driver holds afterwards. A test creates handles with
 * SwapCreate, seeks, writes and reads through them, and takes the outcome from
 * SwapState().SwapError, which the stores share. Driver functions are made to fail on a chosen
 * call to reach the error paths. Free pages are counted from 100 unless Driver sets another
 * number, and closed stores must give theirs back.
 */
#include "services/swap/ems.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/ems.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/scripted_host.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/swap/ems_driver.h"
#include "services/swap/store.h"
#include "services/system/support.h"
#include "tests/services/swap/swap_test_support.h"

using namespace services;

namespace {

using swaptest::Read;

constexpr int32_t kPage = kEmsPageSize;

std::vector<uint8_t> Pattern(std::size_t n, unsigned seed = 1) {
  std::vector<uint8_t> v(n);
  // i * 7 alone repeats every 256 bytes, so data from a wrong page could look right; i / 251
  // shifts the sequence. The default seed makes the first byte 1, unlike a page of zeros.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + seed + i / 251);
  return v;
}

class EmsStoreTest : public swaptest::EmsStores {
 protected:
  // The bytes of one of the store's logical pages, straight from the driver.
  static std::vector<uint8_t> LogicalPage(const EmsStore* s, int page) {
    // Logical pages are numbered through the blocks in list order, while each handle counts its
    // own from 0. With blocks of 1 and 16 pages, page 5 is page 4 of the second block.
    for (const EmsBlock* b = s->blocks; b != nullptr; b = b->next) {
      if (page < b->pages) {
        // Looks through frame page 1, because page 0 is where a seek puts the store's current
        // page.
        EXPECT_EQ(EmsMapPage(b->handle, static_cast<uint16_t>(page), 1), kSwapOk);
        const uint8_t* p = platform::EmsFramePage(1);
        return std::vector<uint8_t>(p, p + kPage);
      }
      page -= b->pages;
    }
    ADD_FAILURE() << "no logical page " << page;
    return {};
  }
};

TEST_F(EmsStoreTest, StoresTakeWholePagesAtLeastOne) {
  struct Case {
    int32_t initial;
    uint16_t pages;
  };
  // Sizes round up to whole pages, and zero or less still gives one. Asking for 1000 pages is no
  // error: the store takes the 100 that are free.
  const Case cases[] = {{1, 1}, {kPage, 1}, {kPage + 1, 2}, {0, 1}, {-5, 1}, {5 * kPage, 5}, {1000 * kPage, 100}};
  for (const Case& c : cases) {
    SwapHandle* h = SwapCreate(kSwapEms, c.initial, 1 << 30);
    ASSERT_NE(h, nullptr) << c.initial;
    EXPECT_EQ(SwapState().SwapError, kSwapOk);
    EXPECT_EQ(Ems(h)->pages, c.pages) << c.initial;
    EXPECT_EQ(Ems(h)->frameSegment, platform::kEmsFrameSegment);
    EXPECT_EQ(Ems(h)->position, 0);
    EXPECT_EQ(platform::EmsFreePages(), 100 - c.pages) << c.initial;
    SwapClose(h);
    EXPECT_EQ(SwapState().SwapError, kSwapOk);
    EXPECT_EQ(platform::EmsFreePages(), 100);
    EXPECT_EQ(platform::EmsOpenHandles(), 0);
  }
}

TEST_F(EmsStoreTest, CreationFailuresGiveTheirCodesAndKeepNoPages) {
  struct Case {
    const char* what;
    uint8_t function;  // 0: none armed
    uint8_t status;
    int16_t code;
  };
  // Each code is 9000 plus the driver's status: 0x80 is 128 and gives 9128, 0x85 is 133 and gives
  // 9133.
  const Case cases[] = {
      {"page counts", platform::kEmsGetPageCounts, platform::kEmsInternalError, 9128},
      {"page frame", platform::kEmsGetFrame, platform::kEmsHardwareFault, 9129},
      {"allocation", platform::kEmsAllocate, platform::kEmsNoMoreHandles, 9133},
      {"first mapping", platform::kEmsMapPage, platform::kEmsInternalError, 9128},
  };
  for (const Case& c : cases) {
    platform::EmsFailNth(c.function, 1, c.status);
    EXPECT_EQ(SwapCreate(kSwapEms, 3 * kPage, 1 << 20), nullptr) << c.what;
    EXPECT_EQ(SwapState().SwapError, c.code) << c.what;
    // When the first mapping fails the pages are already allocated, so a full count here means
    // that SwapCreate gave them back.
    EXPECT_EQ(platform::EmsFreePages(), 100) << c.what;
    EXPECT_EQ(platform::EmsOpenHandles(), 0) << c.what;
    EXPECT_EQ(EmsStoreList(), nullptr) << c.what;
  }
  // No page free at all.
  SwapHandle* all = SwapCreate(kSwapEms, 100 * kPage, 100 * kPage);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(SwapCreate(kSwapEms, 1, 100), nullptr);
  EXPECT_EQ(SwapState().SwapError, 9136);
  SwapClose(all);
}

TEST_F(EmsStoreTest, WithoutADriverNothingIsMadeAndNoHandlerInstalled) {
  platform::EmsConfigure(0);
  // The result of the search for a driver is kept, so it has to be dropped before the missing
  // driver can be noticed.
  ResetEmsDriverState();
  EXPECT_EQ(SwapCreate(kSwapEms, 1, 100), nullptr);
  EXPECT_EQ(SwapState().SwapError, kSwapEmsBase);
  EXPECT_EQ(EmsDriver().EmsDriverState, kSwapEmsBase);
  EXPECT_EQ(platform::RuntimeState().ExitProc, nullptr);
  // Once found absent it stays absent, even when memory turns up later.
  platform::EmsConfigure(1024);
  EXPECT_EQ(SwapCreate(kSwapEms, 1, 100), nullptr);
  EXPECT_EQ(SwapState().SwapError, kSwapEmsBase);
  uint16_t total = 0, free = 0;
  EXPECT_EQ(EmsPageCounts(total, free), kSwapEmsBase);
}

TEST_F(EmsStoreTest, TheDriverIsFoundByItsDeviceNameOnly) {
  // A host whose INT 67h vector leads to another name has no driver, even
  // if something answers INT 67h.
  platform::ScriptedInterruptHost host;
  host.SetVector(0x67, 0x1000, 0x0100);
  // The name is looked up at offset 0x0A in the segment of the vector; the vector's own offset,
  // 0x0100, plays no part.
  host.Poke(platform::Linear(0x1000, 0x000A), "EMMQXXX0");
  // AH of 0 means success, so a check that only called the interrupt would take this host for a
  // driver.
  host.OnAny(0x67, [](platform::Registers& r) { r.set_ah(0); });
  platform::SetInterruptHost(&host);
  EXPECT_FALSE(EmsDetect());
  EXPECT_EQ(EmsDriver().EmsDriverState, kSwapEmsBase);
  host.Poke(platform::Linear(0x1000, 0x000A), "EMMXXXX0");
  // A direct EmsDetect searches again, and a find replaces the earlier absent state.
  EXPECT_TRUE(EmsDetect());
  EXPECT_EQ(EmsDriver().EmsDriverState, 1);
}

TEST_F(EmsStoreTest, BytesWrittenAcrossPagesReadBack) {
  SwapHandle* h = SwapCreate(kSwapEms, 2 * kPage, 10 * kPage);
  ASSERT_NE(h, nullptr);
  // The write runs from 10000 to 60000. With pages of 16384 bytes that touches pages 0 to 3, so
  // the store must grow past its two initial pages.
  const std::vector<uint8_t> data = Pattern(50000);
  SwapSeek(h, 10000);
  SwapWrite(h, data.data(), 50000);
  ASSERT_EQ(SwapState().SwapError, kSwapOk);
  EXPECT_EQ(Ems(h)->position, 60000);
  EXPECT_EQ(Ems(h)->offsetInPage, 60000 % kPage);
  EXPECT_EQ(Ems(h)->sizeUsed, 60000);
  EXPECT_EQ(Read(h, 10000, 50000), data);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  // Every page holds its own part, in place.
  for (int page = 0; page < 4; ++page) {
    const std::vector<uint8_t> bytes = LogicalPage(Ems(h), page);
    for (int32_t off : {0, 1, kPage - 1}) {
      const int32_t at = page * kPage + off;
      if (at < 10000 || at >= 60000) continue;
      EXPECT_EQ(bytes[static_cast<std::size_t>(off)], data[static_cast<std::size_t>(at - 10000)]) << at;
    }
  }
  // A short write over a page boundary goes to both pages.
  SwapSeek(h, kPage - 4);
  SwapWrite(h, "ABCDEFGHIJ", 10);
  ASSERT_EQ(SwapState().SwapError, kSwapOk);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(LogicalPage(Ems(h), 0).data()) + kPage - 4, 4), "ABCD");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(LogicalPage(Ems(h), 1).data()), 6), "EFGHIJ");
  const std::vector<uint8_t> back = Read(h, kPage - 6, 14);
  EXPECT_EQ(std::string(back.begin() + 2, back.begin() + 12), "ABCDEFGHIJ");
  EXPECT_EQ(back[0], data[static_cast<std::size_t>(kPage - 6 - 10000)]);
  SwapClose(h);
}

TEST_F(EmsStoreTest, SeekingToAPageBoundaryMapsThatPageAtItsStart) {
  SwapHandle* h = SwapCreate(kSwapEms, 4 * kPage, 4 * kPage + 100);
  ASSERT_NE(h, nullptr);
  for (uint8_t k = 0; k < 4; ++k) {
    SwapSeek(h, k * kPage);
    const uint8_t mark[2] = {static_cast<uint8_t>('a' + k), k};
    SwapWrite(h, mark, 2);
  }
  for (uint8_t k = 0; k < 4; ++k) {
    SwapSeek(h, k * kPage);
    ASSERT_EQ(SwapState().SwapError, kSwapOk);
    EXPECT_EQ(Ems(h)->offsetInPage, 0);
    // No transfer comes between the seek and this look, so the seek alone must have mapped the
    // page.
    const uint8_t* frame = platform::EmsFramePage(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame[0], 'a' + k);
    EXPECT_EQ(frame[1], k);
  }
  SwapClose(h);
}

TEST_F(EmsStoreTest, StoresGrowByTheStepWhileItIsFree) {
  struct Case {
    const char* what;
    int driverPages;
    int32_t seekTo;
    std::vector<uint16_t> blocks;
  };
  // After one initial page, growth takes the larger of the need and a step of 16 pages, but no
  // more than is free. Seeking to 40 * kPage needs page 40, thus 41 pages in all and 40 new ones.
  const Case cases[] = {
      {"a step of 16 when 16 are free", 100, kPage, {1, 16}},
      {"what is free when fewer are", 10, kPage, {1, 9}},
      {"exactly what is needed when it is all that is free", 3, 2 * kPage, {1, 2}},
      // Far out: just the pages up to there, not all that is free.
      {"a need beyond the step", 100, 40 * kPage, {1, 40}},
  };
  for (const Case& c : cases) {
    Driver(c.driverPages);
    SwapHandle* h = SwapCreate(kSwapEms, 1, 1 << 30);
    ASSERT_NE(h, nullptr) << c.what;
    // Seeking alone makes an EMS store grow, unlike a disk store.
    SwapSeek(h, c.seekTo);
    EXPECT_EQ(SwapState().SwapError, kSwapOk) << c.what;
    EXPECT_EQ(BlockPages(Ems(h)), c.blocks) << c.what;
    int total = 0;
    for (uint16_t p : c.blocks) total += p;
    EXPECT_EQ(Ems(h)->pages, total) << c.what;
    EXPECT_EQ(platform::EmsFreePages(), c.driverPages - total) << c.what;
    SwapClose(h);
    EXPECT_EQ(platform::EmsFreePages(), c.driverPages) << c.what;
  }
}

TEST_F(EmsStoreTest, APageThatCannotBeHadFailsTheWriteWithTheDriversStatus) {
  Driver(2);
  SwapHandle* a = SwapCreate(kSwapEms, 1, 1 << 20);
  SwapHandle* b = SwapCreate(kSwapEms, 1, 1 << 20);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const std::vector<uint8_t> data = Pattern(200);
  SwapSeek(a, kPage - 100);
  // The write needs 100 bytes in page 0 and 100 in page 1, but b holds the only other page. This
  // is found out before copying starts, which is why the half that would fit is not written
  // either.
  SwapWrite(a, data.data(), 200);
  EXPECT_EQ(SwapState().SwapError, kSwapEmsBase + platform::kEmsMoreThanFree);
  // Nothing of it was written: the first part is still zeros.
  EXPECT_EQ(Read(a, kPage - 100, 100), std::vector<uint8_t>(100, 0));
  EXPECT_EQ(Ems(a)->pages, 1);
  EXPECT_EQ(Ems(a)->sizeUsed, 0);
  SwapClose(a);
  SwapClose(b);
}

TEST_F(EmsStoreTest, StoresUsedInTurnKeepTheirOwnBytes) {
  SwapHandle* a = SwapCreate(kSwapEms, 2 * kPage, 2 * kPage);
  SwapHandle* b = SwapCreate(kSwapEms, 2 * kPage, 2 * kPage);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const std::vector<uint8_t> da = Pattern(300, 1), db = Pattern(300, 2);
  SwapSeek(a, 5000);
  SwapSeek(b, 5000);
  SwapWrite(a, da.data(), 300);
  SwapWrite(b, db.data(), 300);
  // Each seeks, the other then maps its own page, and each reads.
  SwapSeek(a, 5000);
  SwapSeek(b, 5000);
  std::vector<uint8_t> ra(300), rb(300);
  // Both stores use the same page frame. After the seek in b the frame holds b's page, so the read
  // from a has to map its own page again instead of relying on its seek.
  SwapRead(a, ra.data(), 300);
  SwapRead(b, rb.data(), 300);
  EXPECT_EQ(ra, da);
  EXPECT_EQ(rb, db);
  // Someone else mapping a page of their own meanwhile changes nothing.
  uint16_t other = 0;
  ASSERT_EQ(EmsAllocate(1, other), kSwapOk);
  SwapSeek(a, 5000);
  ASSERT_EQ(EmsMapPage(other, 0, 0), kSwapOk);
  // Overwrites the frame page after a's seek; a read without a new mapping would return 0x55.
  std::memset(platform::EmsFramePage(0), 0x55, kPage);
  SwapRead(a, ra.data(), 300);
  EXPECT_EQ(ra, da);
  EXPECT_EQ(EmsFree(other), kSwapOk);
  SwapClose(a);
  SwapClose(b);
}

TEST_F(EmsStoreTest, AFailedMappingIsReportedAndLeavesZeros) {
  SwapHandle* h = SwapCreate(kSwapEms, 2 * kPage, 2 * kPage);
  ASSERT_NE(h, nullptr);
  const std::vector<uint8_t> data = Pattern(kPage);
  SwapWrite(h, data.data(), kPage);
  SwapSeek(h, kPage - 10);
  // The second page's mapping fails.
  platform::EmsFailNth(platform::kEmsMapPage, 2, platform::kEmsHardwareFault);
  std::vector<uint8_t> back(20, 0xCC);
  // The failure was armed after the seek, so counting starts here: mapping 1 is page 0 for ten
  // bytes, mapping 2 is page 1 for the other ten.
  SwapRead(h, back.data(), 20);
  EXPECT_EQ(SwapState().SwapError, kSwapEmsBase + platform::kEmsHardwareFault);
  EXPECT_TRUE(std::equal(back.begin(), back.begin() + 10, data.end() - 10));
  EXPECT_EQ(std::vector<uint8_t>(back.begin() + 10, back.end()), std::vector<uint8_t>(10, 0));
  SwapClose(h);
}

}  // namespace
