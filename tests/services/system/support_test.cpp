/*
 * Checks the heap-error policy and the allocation helpers that rely on it. Installing the policy
 * turns a failed allocation into a nil pointer and a false result; without it the same failure
 * halts the program. The handler is global state, so the fixture saves it before each test and
 * puts it back afterwards.
 */
#include "services/system/support.h"

#include <gtest/gtest.h>

#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"

namespace {

class SupportTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = platform::HeapState().HeapError; }
  void TearDown() override {
    platform::FailNthAllocation(0);
    platform::HeapState().HeapError = saved_;
  }
  platform::HeapErrorFunction saved_ = nullptr;
};

TEST_F(SupportTest, HeapErrorAnswers) {
  EXPECT_EQ(services::HeapErrorReturnNil(0), 2);
  EXPECT_EQ(services::HeapErrorReturnNil(1), 1);
  EXPECT_EQ(services::HeapErrorReturnNil(65535), 1);
}

TEST_F(SupportTest, FailedAllocationGivesNilOnceInstalled) {
  services::SupportUnitInit();
  EXPECT_EQ(platform::HeapState().HeapError, &services::HeapErrorReturnNil);
  platform::FailNthAllocation(2);
  void* a = nullptr;
  // Starts as a non-null value, so the nil found later proves that the failed call wrote the
  // pointer.
  void* b = reinterpret_cast<void*>(1);
  EXPECT_TRUE(services::GetMemChecked(a, 100));
  EXPECT_FALSE(services::GetMemChecked(b, 100));
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  services::FreeMemChecked(a, 100);
  EXPECT_EQ(a, nullptr);
  services::FreeMemChecked(b, 100);  // nil: nothing happens
  EXPECT_EQ(b, nullptr);
}

TEST_F(SupportTest, WithoutThePolicyAFailedAllocationIsARunError) {
  platform::HeapState().HeapError = nullptr;
  platform::FailNthAllocation(1);
  void* p = nullptr;
  // The run-time error arrives as a C++ exception, which lets the test read its code.
  try {
    services::GetMemChecked(p, 10);
    FAIL() << "no run-time error";
  } catch (const platform::ProgramHalt& h) {
    EXPECT_EQ(h.code, 203);
  }
  platform::ResetRuntime();
}

}  // namespace
