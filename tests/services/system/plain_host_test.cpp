// The Linux program's own machine: plain DOS, whose idle call waits on
// input instead of spinning.
#include <gtest/gtest.h>

#include "platform/console/console.h"
#include "platform/console/memory_console.h"
#include "platform/pc/interrupts.h"
#include "platform/runtime/clock.h"
#include "services/system/multitasker.h"

namespace {

class PlainHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetInterruptHost(nullptr);
    console_ = &platform::MemoryConsole::Install();
    // Nothing ever arrives; the script only keeps the console from
    // ending the program for want of input.
    console_->onIdle = [](platform::MemoryConsole& c) { c.Pause(0); };
  }
  void TearDown() override {
    platform::SetConsoleBackend(nullptr);
    platform::UseRealClock();
  }
  platform::MemoryConsole* console_ = nullptr;
};

TEST_F(PlainHostTest, DetectsPlainDos) {
  services::DetectMultitasker();
  EXPECT_EQ(services::MultitaskerKind(), services::kPlainDos);
}

TEST_F(PlainHostTest, ReleaseWaitsBrieflyOnInput) {
  services::DetectMultitasker();
  const int presentsBefore = console_->presents;
  const uint64_t start = platform::NowMicros();
  for (int i = 0; i < 5; ++i) services::GiveUpTimeSlice();
  // Each release is one wait of 10 ms on the console, which presents the
  // screen first.
  EXPECT_EQ(platform::NowMicros() - start, 5u * 10000u);
  EXPECT_GE(console_->presents, presentsBefore + 5);
}

TEST_F(PlainHostTest, KeyArrivingEndsTheWaitAndIsQueued) {
  services::DetectMultitasker();
  console_->Key('x');
  services::GiveUpTimeSlice();
  ASSERT_TRUE(platform::KeyPressed());
  EXPECT_EQ(platform::ReadBiosKey().ascii, 'x');
}

TEST_F(PlainHostTest, NeverSetsTheDate) {
  const platform::LocalDateTime before = platform::LocalNow();
  platform::Registers r;
  r.ax = 0x2B01;
  r.cx = 1999;
  r.dx = 0x0C1F;  // 31 December
  platform::Intr(0x21, r);
  EXPECT_EQ(r.al(), 0xFF);
  const platform::LocalDateTime after = platform::LocalNow();
  EXPECT_EQ(after.year, before.year);
  EXPECT_EQ(after.month, before.month);
  EXPECT_EQ(after.day, before.day);
}

TEST_F(PlainHostTest, AnswersTheProbesAsMsDos) {
  platform::Registers r;
  r.ax = 0x3000;
  platform::Intr(0x21, r);
  EXPECT_EQ(r.al(), 6);
  r = {};
  r.ax = 0x1022;
  platform::Intr(0x15, r);
  EXPECT_EQ(r.bx, 0);
  EXPECT_TRUE(r.flags & 1);  // not supported
  r = {};
  r.ax = 0x1600;
  platform::Intr(0x2F, r);
  EXPECT_EQ(r.al(), 0);
  r = {};
  r.ax = 0x3521;
  platform::Intr(0x21, r);
  EXPECT_EQ(r.es, platform::PlainDosHost::kInt21Segment);
  EXPECT_EQ(r.bx, platform::PlainDosHost::kInt21Offset);
  char bytes[5] = {1, 1, 1, 1, 1};
  platform::ReadRealMemory(platform::Linear(r.es, r.bx) - 5, bytes, 5);
  EXPECT_EQ(std::string(bytes, 5), std::string(5, '\0'));
}

}  // namespace
