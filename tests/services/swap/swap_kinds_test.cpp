// What every kind of swap store does alike (on disk, in expanded and in
// extended memory), and what the two kinds in memory do alike, as typed
// tests over each kind's fixture.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "services/system/support.h"
#include "tests/services/swap/swap_test_support.h"

using namespace services;

namespace {

std::vector<uint8_t> Pattern(std::size_t n, unsigned seed = 1) {
  std::vector<uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + seed + i / 241);
  return v;
}

using swaptest::Read;

// The kinds by name in the tests' names.
struct KindNames {
  template <class Kind>
  static std::string GetName(int) {
    if (std::is_same_v<Kind, swaptest::DiskStores>) return "Disk";
    if (std::is_same_v<Kind, swaptest::EmsStores>) return "Ems";
    return "Xms";
  }
};

template <class Kind>
class SwapKinds : public Kind {};
using AllKinds = testing::Types<swaptest::DiskStores, swaptest::EmsStores, swaptest::XmsStores>;
TYPED_TEST_SUITE(SwapKinds, AllKinds, KindNames);

TYPED_TEST(SwapKinds, TheExitChainClosesEveryStoreThenRunsTheEarlierHandlers) {
  std::vector<std::string> log;
  swaptest::g_exitLog = &log;
  swaptest::g_before = platform::RuntimeState().ExitProc;
  platform::RuntimeState().ExitProc = swaptest::EarlierExitProc;
  std::vector<SwapHandle*> handles;
  for (int i = 0; i < 3; ++i) {
    handles.push_back(this->NewStore());
    ASSERT_NE(handles.back(), nullptr);
    this->Spread(handles.back());
  }
  EXPECT_NE(platform::RuntimeState().ExitProc, &swaptest::EarlierExitProc);
  EXPECT_EQ(this->Handles(), 3 * TypeParam::kHandlesPerStore);
  EXPECT_GT(this->Held(), 0);
  platform::RunExitChain();
  EXPECT_EQ(log, std::vector<std::string>{"earlier"});
  EXPECT_EQ(this->Held(), 0);
  EXPECT_EQ(this->Handles(), 0);
  EXPECT_EQ(this->OpenList(), nullptr);
  EXPECT_EQ(platform::RuntimeState().ExitProc, nullptr);
  // The handles are the program's to free; their stores are gone.
  for (SwapHandle* h : handles) delete h;
  // A store made after the chain ran installs the handler again.
  SwapHandle* late = this->NewStore();
  ASSERT_NE(late, nullptr);
  EXPECT_NE(platform::RuntimeState().ExitProc, nullptr);
  platform::RunExitChain();
  EXPECT_EQ(this->Handles(), 0);
  delete late;
  swaptest::g_exitLog = nullptr;
}

TYPED_TEST(SwapKinds, TheMaximumSizeHolds) {
  constexpr int32_t kMax = TypeParam::kFullSize;
  SwapHandle* h = this->FullStore();
  ASSERT_NE(h, nullptr);
  struct Seek {
    int32_t position;
    bool beyond;
  } seeks[] = {{0, false}, {kMax - 1, false}, {kMax, false}, {kMax + 1, true}, {-1, true}, {INT32_MIN, true}};
  for (const Seek& s : seeks) {
    SwapSeek(h, 100);
    SwapSeek(h, s.position);
    EXPECT_EQ(SwapState().SwapError, s.beyond ? TypeParam::kBeyondMax : kSwapOk) << s.position;
    if (s.beyond) {
      EXPECT_EQ(this->Position(h), 100) << s.position;  // nothing changes
    }
  }
  const std::vector<uint8_t> data = Pattern(kMax, 3);
  SwapSeek(h, 1);
  SwapWrite(h, data.data(), kMax);  // would end one past the maximum
  EXPECT_EQ(SwapState().SwapError, TypeParam::kBeyondMax);
  EXPECT_EQ(this->SizeUsed(h), 0);  // nothing written
  SwapSeek(h, 0);
  SwapWrite(h, data.data(), kMax);  // ends exactly at the maximum
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  EXPECT_EQ(this->SizeUsed(h), kMax);
  EXPECT_EQ(Read(h, 0, kMax), data);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  // At the maximum size: a seek succeeds, nothing more goes in.
  SwapSeek(h, kMax);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  SwapWrite(h, data.data(), 0);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  SwapWrite(h, "x", 1);
  EXPECT_EQ(SwapState().SwapError, TypeParam::kBeyondMax);
  SwapSeek(h, kMax - 1);
  SwapWrite(h, "xy", 2);
  EXPECT_EQ(SwapState().SwapError, TypeParam::kBeyondMax);
  EXPECT_EQ(Read(h, kMax - 1, 1)[0], data.back());
  // A negative count moves nothing.
  SwapWrite(h, data.data(), -5);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  uint8_t none[1] = {0xCC};
  SwapSeek(h, 0);
  SwapRead(h, none, -5);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  EXPECT_EQ(none[0], 0xCC);
  EXPECT_EQ(this->SizeUsed(h), kMax);
  SwapClose(h);
}

TYPED_TEST(SwapKinds, RecordsThatCannotBeAllocatedGiveNilAndKeepNothing) {
  platform::HeapState().HeapError = HeapErrorReturnNil;  // nil instead of run-time error 203
  for (int nth = 1; nth <= TypeParam::kRecords; ++nth) {
    platform::FailNthAllocation(nth);
    EXPECT_EQ(this->NewStore(), nullptr) << nth;
    EXPECT_EQ(SwapState().SwapError, kSwapNoMemory) << nth;
    EXPECT_EQ(this->Handles(), 0) << nth;
    EXPECT_EQ(this->OpenList(), nullptr) << nth;
  }
}

template <class Kind>
class MemorySwapKinds : public Kind {};
using MemoryKinds = testing::Types<swaptest::EmsStores, swaptest::XmsStores>;
TYPED_TEST_SUITE(MemorySwapKinds, MemoryKinds, KindNames);

TYPED_TEST(MemorySwapKinds, AFullStoreCanBeFilledAndNothingIsReadPastIt) {
  constexpr int32_t kMax = TypeParam::kFullSize;
  SwapHandle* h = this->FullStore();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(this->Free(), 0);
  // Every byte of all the memory there is can be written and read, with
  // nothing wanted past the end.
  const std::vector<uint8_t> data = Pattern(kMax, 5);
  SwapWrite(h, data.data(), kMax);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  EXPECT_EQ(Read(h, 0, kMax), data);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  // A read past the maximum gives nothing but zeros and its error.
  std::vector<uint8_t> past(10, 0xCC);
  SwapSeek(h, kMax - 5);
  SwapRead(h, past.data(), 10);
  EXPECT_EQ(SwapState().SwapError, TypeParam::kBeyondMax);
  EXPECT_EQ(past, std::vector<uint8_t>(10, 0));
  EXPECT_EQ(this->Blocks(h), 1);
  SwapClose(h);
}

TYPED_TEST(MemorySwapKinds, NeverWrittenRangesReadAsZerosWithoutGrowing) {
  constexpr int32_t kHeld = TypeParam::kHeldAtFirst;
  SwapHandle* h = this->FirstStore();
  ASSERT_NE(h, nullptr);
  SwapSeek(h, 100);
  SwapWrite(h, "data", 4);
  // Inside the memory held, then running past it, then wholly past it.
  EXPECT_EQ(Read(h, 104, 1000), std::vector<uint8_t>(1000, 0));
  EXPECT_EQ(Read(h, kHeld - 10, TypeParam::kAcross), std::vector<uint8_t>(TypeParam::kAcross, 0));
  EXPECT_EQ(this->Position(h), kHeld - 10 + TypeParam::kAcross);
  std::vector<uint8_t> beyond(TypeParam::kPast, 0xCC);
  SwapRead(h, beyond.data(), TypeParam::kPast);
  EXPECT_EQ(SwapState().SwapError, kSwapOk);
  EXPECT_EQ(beyond, std::vector<uint8_t>(TypeParam::kPast, 0));
  EXPECT_EQ(this->Allocated(h), kHeld);
  EXPECT_EQ(this->Held(), kHeld / TypeParam::kUnit);
  SwapClose(h);
}

TYPED_TEST(MemorySwapKinds, CloseGivesBackEveryBlockEvenPastAFailure) {
  int16_t code = 0;
  SwapHandle* h = this->ThreeBlocksOneRefusedAtClose(code);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(this->Blocks(h), 3);
  EXPECT_EQ(this->Handles(), 3);
  SwapClose(h);
  EXPECT_EQ(SwapState().SwapError, code);
  // Only the block the driver refused is still held.
  EXPECT_EQ(this->Handles(), 1);
  EXPECT_EQ(this->OpenList(), nullptr);
}

TYPED_TEST(MemorySwapKinds, AGrowthWhoseRecordCannotBeAllocatedChangesNothing) {
  platform::HeapState().HeapError = HeapErrorReturnNil;
  SwapHandle* h = this->NewStore();
  ASSERT_NE(h, nullptr);
  platform::FailNthAllocation(1);  // the record of the block the store would grow by
  SwapSeek(h, TypeParam::kUnit);
  EXPECT_EQ(SwapState().SwapError, kSwapNoMemory);
  EXPECT_EQ(this->Handles(), 1);
  EXPECT_EQ(this->Allocated(h), TypeParam::kUnit);
  EXPECT_EQ(this->Held(), 1);
  SwapClose(h);
}

}  // namespace
