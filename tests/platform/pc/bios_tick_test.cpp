/*
 * Checks the conversion from time of day to the PC BIOS tick count, first as plain arithmetic on
 * microseconds and then through the clock in force. That clock is shared state, so a fixture test
 * picks a start time, reads or advances, and the real clock is put back afterwards.
 */
#include "platform/pc/bios_tick.h"

#include <gtest/gtest.h>

#include "platform/runtime/clock.h"

using namespace platform;

namespace {

LocalDateTime At(int hour, int minute, int second, int hundredths) {
  LocalDateTime t{};
  t.year = 2024;
  t.month = 3;
  t.day = 9;
  t.dayOfWeek = 6;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.hundredths = hundredths;
  return t;
}

class BiosTick : public ::testing::Test {
 protected:
  void TearDown() override { UseRealClock(); }
};

}  // namespace

TEST(BiosTickOfDay, TicksFollowTheTimeOfDay) {
  struct Case {
    int64_t micros;
    int32_t ticks;
  } cases[] = {
      {0, 0},
      {54925, 0},  // one tick is 54925.4 microseconds
      {54926, 1},
      {1000000, 18},
      {3600000000LL, 65543},
      {43200000000LL, 786520},
      {kMicrosPerDay - 1, kTicksPerDay - 1},
      {kMicrosPerDay, 0},        // midnight again
      {kMicrosPerDay + 54926, 1},
      {-54925, kTicksPerDay - 1},  // before midnight
  };
  // Ticks round down: one hour is 65543.3 ticks and gives 65543, while -54925 lies just under one
  // tick before midnight and so counts as the day's last tick.
  for (const Case& c : cases) EXPECT_EQ(TicksOfDay(c.micros), c.ticks) << c.micros;
}

TEST_F(BiosTick, VirtualClockGivesTheCountOfItsTimeOfDay) {
  struct Case {
    LocalDateTime start;
    int32_t ticks;
  } cases[] = {
      {At(0, 0, 0, 0), 0},
      {At(1, 0, 0, 0), 65543},
      {At(12, 0, 0, 0), 786520},
      {At(23, 59, 59, 99), 1573039},
  };
  for (const Case& c : cases) {
    UseVirtualClock(c.start);
    EXPECT_EQ(BiosTickCount(), c.ticks) << c.start.hour << ":" << c.start.minute;
  }
}

TEST_F(BiosTick, CountWrapsAtLocalMidnight) {
  UseVirtualClock(At(23, 59, 59, 0));
  EXPECT_EQ(BiosTickCount(), 1573021);
  // A start time resolves no finer than hundredths, so the last microsecond of the day is reached
  // by advancing.
  AdvanceVirtualClock(999999);
  EXPECT_EQ(BiosTickCount(), kTicksPerDay - 1);
  AdvanceVirtualClock(1);
  EXPECT_EQ(BiosTickCount(), 0);
  AdvanceVirtualClock(1000000);
  EXPECT_EQ(BiosTickCount(), 18);
  AdvanceVirtualClock(kMicrosPerDay);  // a whole day later: the same count
  EXPECT_EQ(BiosTickCount(), 18);
}

TEST_F(BiosTick, ReadsAdvanceAnAutoAdvancingClock) {
  UseVirtualClock(At(8, 0, 0, 0));
  // Two ticks last 109850.8 microseconds; a step of 109852 per read covers them, so neighbouring
  // reads differ by exactly 2.
  SetVirtualAutoAdvance(54926 * 2);
  int32_t first = BiosTickCount();
  int32_t second = BiosTickCount();
  int32_t third = BiosTickCount();
  EXPECT_EQ(second - first, 2);
  EXPECT_EQ(third - second, 2);
  SetVirtualAutoAdvance(0);
  EXPECT_EQ(BiosTickCount(), BiosTickCount());  // frozen
}

TEST_F(BiosTick, RealClockStaysWithinADay) {
  for (int i = 0; i < 3; ++i) {
    int32_t t = BiosTickCount();
    EXPECT_GE(t, 0);
    EXPECT_LT(t, kTicksPerDay);
  }
}
