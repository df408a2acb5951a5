// Shared by the swap-store tests: one fixture for each kind of store (on
// disk, in expanded memory, in extended memory), each with what the typed
// tests of every kind ask of it, and an exit procedure to install before
// the stores, to see that the chain goes on to it.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/ems.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/xms.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/swap/ems.h"
#include "services/swap/ems_driver.h"
#include "services/swap/store.h"
#include "services/swap/xms.h"
#include "services/swap/xms_driver.h"
#include "tests/platform/dos/dos_tree.h"

namespace swaptest {

inline std::vector<std::string>* g_exitLog = nullptr;
inline platform::ExitProcedure g_before = nullptr;
inline void EarlierExitProc() {
  platform::RuntimeState().ExitProc = g_before;
  if (g_exitLog) g_exitLog->push_back("earlier");
}

// Before a test: no store left open by another, a runtime of its own.
inline void StartStores() {
  platform::RunExitChain();
  platform::ResetRuntime();
}

// After it: every store it left open closed, the heap's policy and seam as
// they were.
inline void EndStores() {
  platform::RunExitChain();
  platform::ResetRuntime();
  platform::ResetHeap();
}

// n bytes read at a position, in a buffer of exactly n bytes on the heap,
// so a transfer past them is caught.
inline std::vector<uint8_t> Read(services::SwapHandle* h, int32_t at, int32_t n) {
  std::vector<uint8_t> v(static_cast<std::size_t>(n), 0xCC);
  services::SwapSeek(h, at);
  EXPECT_EQ(services::SwapState().SwapError, services::kSwapOk) << "seek " << at;
  services::SwapRead(h, v.data(), n);
  return v;
}

inline platform::LocalDateTime At(int hour, int minute, int second, int hundredths) {
  platform::LocalDateTime t{};
  t.year = 2024;
  t.month = 5;
  t.day = 17;
  t.dayOfWeek = 5;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.hundredths = hundredths;
  return t;
}

// Swap stores on a scratch board (drive C is <base>/board, the program in
// C:\KIVOZQ) with a frozen virtual clock at 13:45:07.89, so the first name
// drawn is "~0890745.V13".  TMP is cleared and put back; every store a test
// leaves open is closed through the exit chain.
class DiskStores : public DosTree {
 protected:
  static constexpr int16_t kKind = services::kSwapDisk;
  static constexpr int16_t kBeyondMax = services::kSwapDiskBeyondMax;
  // The allocations a creation makes: the handle and the store record.
  static constexpr int kRecords = 2;
  // What a store holds outside the program: its file.
  static constexpr int kHandlesPerStore = 1;
  static constexpr int32_t kFullSize = 1000;

  void SetUp() override {
    DosTree::SetUp();
    const char* tmp = std::getenv("TMP");
    savedTmp_ = tmp ? std::optional<std::string>(tmp) : std::nullopt;
    unsetenv("TMP");
    StartStores();
    platform::UseVirtualClock(At(13, 45, 7, 89));
    Board();
  }

  void TearDown() override {
    EndStores();
    platform::UseRealClock();
    if (savedTmp_) setenv("TMP", savedTmp_->c_str(), 1);
    else unsetenv("TMP");
    DosTree::TearDown();
  }

  static int64_t HostSize(const std::string& host) {
    struct stat st{};
    return stat(host.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }
  static services::DiskStore* Disk(services::SwapHandle* h) { return static_cast<services::DiskStore*>(h->store); }

  // What the typed tests ask of every kind.
  services::SwapHandle* NewStore() { return services::SwapCreate(kKind, 0, 1000); }
  void Spread(services::SwapHandle* h) { services::SwapWrite(h, "some bytes", 10); }
  services::SwapHandle* FullStore() { return services::SwapCreate(kKind, 0, kFullSize); }
  // Swap files on the board.
  int Handles() const { return static_cast<int>(Listing("board/KIVOZQ").size()); }
  int Held() const { return Handles(); }
  static const void* OpenList() { return services::DiskStoreList(); }
  static int64_t Position(services::SwapHandle* h) { return Disk(h)->file.Position(); }
  static int64_t SizeUsed(services::SwapHandle* h) { return HostSize(Disk(h)->file.HostName()); }

  std::optional<std::string> savedTmp_;
};

// EMS stores over the emulated driver, with 100 pages unless a test says
// otherwise; every store a test leaves open is closed through the exit
// chain.
class EmsStores : public testing::Test {
 protected:
  static constexpr int16_t kKind = services::kSwapEms;
  static constexpr int16_t kBeyondMax = services::kSwapEmsBeyondMax;
  static constexpr int16_t kBase = services::kSwapEmsBase;
  // The allocations a creation makes: the handle, the store record and its
  // first block's.
  static constexpr int kRecords = 3;
  static constexpr int kHandlesPerStore = 2;  // after Spread
  static constexpr int32_t kPage = services::kEmsPageSize;
  static constexpr int32_t kFullSize = 4 * kPage;
  static constexpr int32_t kUnit = kPage;  // what a store grows by at the least
  static constexpr int32_t kHeldAtFirst = 2 * kPage;
  // Reads that run past what a store holds, and lie wholly past it.
  static constexpr int32_t kAcross = 30, kPast = 5000;

  void SetUp() override {
    platform::SetInterruptHost(nullptr);
    StartStores();
    Driver(100);
  }
  void TearDown() override {
    EndStores();
    platform::SetInterruptHost(nullptr);
    platform::EmsConfigure(0);
    services::ResetEmsDriverState();
  }

  static void Driver(int pages) {
    platform::EmsConfigure(pages * 16);
    services::ResetEmsDriverState();
  }
  static services::EmsStore* Ems(services::SwapHandle* h) { return static_cast<services::EmsStore*>(h->store); }
  static std::vector<uint16_t> BlockPages(const services::EmsStore* s) {
    std::vector<uint16_t> v;
    for (const services::EmsBlock* b = s->blocks; b != nullptr; b = b->next) v.push_back(b->pages);
    return v;
  }

  // What the typed tests ask of every kind.
  static services::SwapHandle* NewStore() { return services::SwapCreate(kKind, 1, 1 << 20); }
  static void Spread(services::SwapHandle* h) { services::SwapSeek(h, 2 * kPage); }  // a second block
  static services::SwapHandle* FullStore() {
    Driver(4);
    return services::SwapCreate(kKind, kFullSize, kFullSize);
  }
  static int Handles() { return platform::EmsOpenHandles(); }
  // Pages the stores hold, and pages free.
  static int Held() { return platform::EmsTotalPages() - platform::EmsFreePages(); }
  static int Free() { return platform::EmsFreePages(); }
  static const void* OpenList() { return services::EmsStoreList(); }
  static int64_t Position(services::SwapHandle* h) { return Ems(h)->position; }
  static int64_t SizeUsed(services::SwapHandle* h) { return Ems(h)->sizeUsed; }

  // What the typed tests ask of the kinds in memory.
  static services::SwapHandle* FirstStore() { return services::SwapCreate(kKind, kHeldAtFirst, 50 * kPage); }
  static int Blocks(services::SwapHandle* h) { return static_cast<int>(BlockPages(Ems(h)).size()); }
  static int32_t Allocated(services::SwapHandle* h) { return Ems(h)->pages * kPage; }
  // A store of three blocks, one of which the driver will refuse to give
  // back.
  static services::SwapHandle* ThreeBlocksOneRefusedAtClose(int16_t& code) {
    services::SwapHandle* h = services::SwapCreate(kKind, 1, 1 << 30);
    services::SwapSeek(h, kPage);       // a second block
    services::SwapSeek(h, 30 * kPage);  // and a third
    platform::EmsFailNth(platform::kEmsDeallocate, 2, platform::kEmsInternalError);
    code = kBase + platform::kEmsInternalError;
    return h;
  }
};

// XMS stores over the emulated driver, with 4 MB unless a test says
// otherwise; every store a test leaves open is closed through the exit
// chain.
class XmsStores : public testing::Test {
 protected:
  static constexpr int16_t kKind = services::kSwapXms;
  static constexpr int16_t kBeyondMax = services::kSwapXmsBeyondMax;
  static constexpr int16_t kBase = services::kSwapXmsBase;
  static constexpr int kRecords = 3;
  static constexpr int kHandlesPerStore = 2;  // after Spread
  static constexpr int32_t kKb = 1024;
  static constexpr int32_t kFullSize = 64 * kKb;
  static constexpr int32_t kUnit = kKb;
  static constexpr int32_t kHeldAtFirst = 4 * kKb;
  // Odd lengths: the driver moves even ones only.
  static constexpr int32_t kAcross = 31, kPast = 5001;

  void SetUp() override {
    platform::SetInterruptHost(nullptr);
    StartStores();
    Driver(4096);
  }
  void TearDown() override {
    EndStores();
    platform::SetInterruptHost(nullptr);
    platform::XmsConfigure(0);
    services::ResetXmsEntry();
  }

  static void Driver(int kb) {
    platform::XmsConfigure(kb);
    services::ResetXmsEntry();
  }
  static services::XmsStore* Xms(services::SwapHandle* h) { return static_cast<services::XmsStore*>(h->store); }
  static std::vector<int32_t> BlockSizes(const services::XmsStore* s) {
    std::vector<int32_t> v;
    for (const services::XmsBlock* b = s->blocks; b != nullptr; b = b->next) v.push_back(b->size);
    return v;
  }

  // What the typed tests ask of every kind.
  static services::SwapHandle* NewStore() { return services::SwapCreate(kKind, 1, 1 << 20); }
  static void Spread(services::SwapHandle* h) { services::SwapSeek(h, 2 * kKb); }  // a second block
  static services::SwapHandle* FullStore() {
    Driver(64);
    return services::SwapCreate(kKind, kFullSize, kFullSize);
  }
  static int Handles() { return platform::XmsOpenHandles(); }
  // Kilobytes the stores hold, and kilobytes free.
  static int Held() { return platform::XmsTotalKb() - platform::XmsFreeKb(); }
  static int Free() { return platform::XmsFreeKb(); }
  static const void* OpenList() { return services::XmsStoreList(); }
  static int64_t Position(services::SwapHandle* h) { return Xms(h)->position; }
  static int64_t SizeUsed(services::SwapHandle* h) { return Xms(h)->sizeUsed; }

  // What the typed tests ask of the kinds in memory.
  static services::SwapHandle* FirstStore() { return services::SwapCreate(kKind, kHeldAtFirst, 1 << 24); }
  static int Blocks(services::SwapHandle* h) { return static_cast<int>(BlockSizes(Xms(h)).size()); }
  static int32_t Allocated(services::SwapHandle* h) { return Xms(h)->allocated; }
  static services::SwapHandle* ThreeBlocksOneRefusedAtClose(int16_t& code) {
    services::SwapHandle* h = services::SwapCreate(kKind, 1, INT32_MAX);
    services::SwapSeek(h, kKb);
    services::SwapSeek(h, 2 * services::XmsGrowStep);
    platform::XmsFailNth(platform::kXmsFreeBlock, 1, platform::kXmsBlockLocked);
    code = kBase + platform::kXmsBlockLocked;
    return h;
  }
};

}  // namespace swaptest
