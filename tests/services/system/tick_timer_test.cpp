#include "services/system/tick_timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/pc/bios_tick.h"
#include "platform/runtime/clock.h"

using namespace services;
using platform::kTicksPerDay;

namespace {

constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();

// Timers on a virtual clock that moves only when a test moves it.
class TickTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::LocalDateTime midnight{};
    midnight.year = 2024;
    midnight.month = 12;
    midnight.day = 31;
    platform::UseVirtualClock(midnight);
  }
  void TearDown() override { platform::UseRealClock(); }

  // Moves the clock forward to the next instant at which the count is t
  // (across midnight when t is below the count now).
  static void AdvanceToTick(int32_t t) {
    int64_t now = platform::LocalNow().microsOfDay;
    if (platform::TicksOfDay(now) == t) return;
    int64_t target = (int64_t{t} * platform::kMicrosPerDay + kTicksPerDay - 1) / kTicksPerDay;
    int64_t delta = (target - now) % platform::kMicrosPerDay;
    if (delta < 0) delta += platform::kMicrosPerDay;
    platform::AdvanceVirtualClock(static_cast<uint64_t>(delta));
    ASSERT_EQ(platform::BiosTickCount(), t);
  }
};

}  // namespace

TEST(SecondsToTicks, TurnsSecondsIntoTicksAndSaturates) {
  struct Case {
    int32_t seconds;
    int32_t ticks;
  } cases[] = {
      {0, 0},
      {1, 18},
      {10, 182},
      {60, 1092},
      {86400, 1573043},
      {-1, -18},  // truncated toward zero
      {-10, -182},
      // Beyond 1282070 seconds the product no longer fits 32 bits; the
      // quotient still does and must not come out wrapped.
      {1282080, 23342217},
      {-1282080, -23342217},
      {117951340, 2147483635},
      {117951341, kMax32},  // the quotient is past the range: held at its end
      {kMax32, kMax32},
      {-117951341, kMin32},
      {kMin32, kMin32},
  };
  for (const Case& c : cases) EXPECT_EQ(SecondsToTicks(c.seconds), c.ticks) << c.seconds;
}

TEST_F(TickTimerTest, StartTimerCutsAtOneDayAndKeepsNegativeCounts) {
  struct Case {
    int32_t ticks;
    int32_t length;
  } cases[] = {
      {0, 0}, {18, 18}, {kTicksPerDay, kTicksPerDay}, {kTicksPerDay + 1, kTicksPerDay},
      {kMax32, kTicksPerDay}, {-18, -18}, {kMin32, kMin32},
  };
  AdvanceToTick(1573000);
  for (const Case& c : cases) {
    TickTimer t;
    StartTimer(t, c.ticks);
    EXPECT_EQ(t.start, 1573000) << c.ticks;
    EXPECT_EQ(int64_t{t.expiry} - t.start, c.length) << c.ticks;
  }
}

// Each timer is started at a tick, then the clock is walked forward
// through ticks (a lower tick means midnight has passed) and both answers
// are checked at each.
TEST_F(TickTimerTest, ExpiryAndElapsedAcrossMidnight) {
  struct Step {
    int32_t tick;
    bool expired;
    int32_t elapsed;
  };
  struct Case {
    const char* what;
    int32_t start;
    int32_t ticks;
    std::vector<Step> steps;
  } cases[] = {
      {"100 ticks over midnight", 1573000, 100,
       {{1573000, false, 0}, {1573039, false, 39}, {0, false, 40}, {59, false, 99},
        {60, false, 100},  // the count equals the expiry: still running
        {61, true, 101}, {5000, true, 5040}}},
      {"zero ticks: the next tick edge", 1000, 0, {{1000, false, 0}, {1001, true, 1}}},
      {"zero ticks just before midnight", kTicksPerDay - 1, 0, {{kTicksPerDay - 1, false, 0}, {0, true, 1}}},
      {"one tick before midnight", kTicksPerDay - 1, 1, {{0, false, 1}, {1, true, 2}}},
      {"a negative count has expired at once", 1000, -18, {{1000, true, 0}, {1001, true, 1}}},
      {"negative across midnight", 10, SecondsToTicks(-1), {{10, true, 0}, {5, true, kTicksPerDay - 5}}},
      {"started at midnight", 0, 18, {{0, false, 0}, {18, false, 18}, {19, true, 19}}},
      {"elapsed counts from the start", 1573000, 1000, {{10, false, 50}}},
      // Only one midnight is allowed for: a day-long timer, as long as the
      // cap allows, is still running when its start tick comes round again.
      {"the one-day cap", 500, kMax32,
       {{1573039, false, 1572539}, {0, false, 1572540}, {499, false, 1573039}}},
      {"two ticks short of a day", 500, kTicksPerDay - 2, {{497, false, 1573037}, {498, false, 1573038}, {499, true, 1573039}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    AdvanceToTick(c.start);
    TickTimer t;
    StartTimer(t, c.ticks);
    for (const Step& s : c.steps) {
      AdvanceToTick(s.tick);
      EXPECT_EQ(TimerExpired(t), s.expired) << "at tick " << s.tick;
      EXPECT_EQ(TicksElapsed(t), s.elapsed) << "at tick " << s.tick;
    }
  }
}

TEST_F(TickTimerTest, TimerIsPassedByValueAndRestartedByStartingAgain) {
  AdvanceToTick(100);
  TickTimer t;
  StartTimer(t, 5);
  AdvanceToTick(110);
  EXPECT_TRUE(TimerExpired(t));
  StartTimer(t, 5);
  EXPECT_EQ(t.start, 110);
  EXPECT_FALSE(TimerExpired(t));
  EXPECT_EQ(TicksElapsed(t), 0);
}

TEST_F(TickTimerTest, CalibrationEndsOnAFrozenClock) {
  platform::SetVirtualAutoAdvance(0);
  TimerUnitInit();
  EXPECT_NE(TimerUnitState().DelayLoopsPerMs, 0xFFFF);
}

TEST_F(TickTimerTest, CalibrationWaitsForAtMostTwoTickEdges) {
  // Virtual time: a millisecond a read, so the passes end at the second edge.
  platform::SetVirtualAutoAdvance(1000);
  uint64_t before = platform::NowMicros();
  TimerUnitInit();
  EXPECT_LT(platform::NowMicros() - before, 2 * 54926u + 60000u);
  EXPECT_NE(TimerUnitState().DelayLoopsPerMs, 0xFFFF);
}

TEST_F(TickTimerTest, CalibrationCountsMorePassesOnAFasterMachine) {
  // A read that costs less clock time stands for a faster machine.
  platform::SetVirtualAutoAdvance(1);
  CalibrateDelay();
  int fast = TimerUnitState().DelayLoopsPerMs;
  platform::SetVirtualAutoAdvance(4);
  CalibrateDelay();
  int slow = TimerUnitState().DelayLoopsPerMs;
  EXPECT_GT(slow, 0);
  EXPECT_GE(fast, 3 * slow);
  EXPECT_LE(fast, 5 * slow);
}

TEST(TickTimerRealClock, CalibrationEndsAndMeasuresSomething) {
  platform::UseRealClock();
  TimerUnitInit();
  EXPECT_GT(TimerUnitState().DelayLoopsPerMs, 0);
  EXPECT_NE(TimerUnitState().DelayLoopsPerMs, 0xFFFF);
  TickTimer t;
  StartTimer(t, 0);
  EXPECT_GE(TicksElapsed(t), 0);
}
