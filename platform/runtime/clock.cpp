/*
 * Serves time from one of two sources, chosen on each call by the active flag of a single shared
 * state: the system clocks, or a virtual count of microseconds. Sleeping and reading the count
 * move the virtual time, while asking for the date leaves it alone. The virtual date is worked out
 * afresh on each request from the stored start, which itself stays fixed.
 */
#include "platform/runtime/clock.h"

#include <ctime>


namespace platform {
namespace {

struct Virtual {
  bool active = false;
  uint64_t now = 0;          // virtual monotonic micros
  uint64_t autoAdvance = 0;
  LocalDateTime start{};
};
Virtual g_virtual;

uint64_t RealMonotonic() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

int64_t MicrosOfDay(const LocalDateTime& t) noexcept {
  return ((static_cast<int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000000 +
         static_cast<int64_t>(t.hundredths) * 10000;
}

bool IsLeap(int y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) noexcept {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The virtual start plus the virtual time passed, carried across days.
LocalDateTime VirtualNow() noexcept {
  LocalDateTime t = g_virtual.start;
  // With a start of 23:59:59.50 and 1000000 micros passed, the sum is 86400500000: one day to
  // carry and 500000 left, so 00:00:00.50 on the next date.
  int64_t micros = MicrosOfDay(t) + static_cast<int64_t>(g_virtual.now);
  int64_t days = micros / 86400000000LL;
  micros %= 86400000000LL;
  for (int64_t i = 0; i < days; ++i) {
    t.dayOfWeek = (t.dayOfWeek + 1) % 7;
    if (++t.day > DaysInMonth(t.year, t.month)) {
      t.day = 1;
      if (++t.month > 12) {
        t.month = 1;
        ++t.year;
      }
    }
  }
  t.microsOfDay = micros;
  t.hour = static_cast<int>(micros / 3600000000LL);
  t.minute = static_cast<int>(micros / 60000000LL % 60);
  t.second = static_cast<int>(micros / 1000000LL % 60);
  t.hundredths = static_cast<int>(micros / 10000LL % 100);
  return t;
}

}  // namespace

uint64_t NowMicros() noexcept {
  if (g_virtual.active) {
    // The value from before the step is returned: with an advance of 5, reads after a start give
    // 0, 5, 10.
    uint64_t n = g_virtual.now;
    g_virtual.now += g_virtual.autoAdvance;
    return n;
  }
  return RealMonotonic();
}

void SleepMicros(uint64_t micros) noexcept {
  if (g_virtual.active) {
    g_virtual.now += micros;
    return;
  }
  timespec ts{static_cast<time_t>(micros / 1000000u), static_cast<long>(micros % 1000000u) * 1000};
  // A signal can cut the sleep short; nanosleep then leaves the remaining time in ts, and the loop
  // sleeps that too.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

LocalDateTime LocalNow() noexcept {
  if (g_virtual.active) return VirtualNow();
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm lt{};
  localtime_r(&ts.tv_sec, &lt);
  LocalDateTime t{};
  t.year = lt.tm_year + 1900;
  t.month = lt.tm_mon + 1;
  t.day = lt.tm_mday;
  t.dayOfWeek = lt.tm_wday;
  t.hour = lt.tm_hour;
  t.minute = lt.tm_min;
  // A leap second can arrive as 60; it is held at 59 to stay in range.
  t.second = lt.tm_sec > 59 ? 59 : lt.tm_sec;
  t.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  // MicrosOfDay counts only whole hundredths, so the micros below one are added: 123456789 ns
  // gives 120000 + 3456.
  t.microsOfDay = MicrosOfDay(t) + (ts.tv_nsec / 1000) % 10000;
  return t;
}

void UseVirtualClock(const LocalDateTime& start) noexcept {
  // This also clears the auto-advance, so set that after this call.
  g_virtual = Virtual{};
  g_virtual.active = true;
  g_virtual.start = start;
  g_virtual.start.microsOfDay = MicrosOfDay(start);
}

void AdvanceVirtualClock(uint64_t micros) noexcept { g_virtual.now += micros; }
void SetVirtualAutoAdvance(uint64_t microsPerRead) noexcept { g_virtual.autoAdvance = microsPerRead; }
void UseRealClock() noexcept { g_virtual.active = false; }
bool VirtualClockActive() noexcept { return g_virtual.active; }

}  // namespace platform
