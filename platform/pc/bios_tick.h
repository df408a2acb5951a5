// The BIOS tick count of the DOS machine: timer ticks since local midnight,
// 18.2 a second, set back to 0 when a day is full.  Code that timed itself on
// the count at 0040:006C reads it here.
#pragma once
#include <cstdint>

namespace platform {

// One day of ticks (1800B0h): the count runs from 0 to one less.
constexpr int32_t kTicksPerDay = 1573040;
constexpr int64_t kMicrosPerDay = 86400000000LL;

// The tick count of a time of day given in microseconds since midnight.
constexpr int32_t TicksOfDay(int64_t microsOfDay) noexcept {
  int64_t m = microsOfDay % kMicrosPerDay;
  if (m < 0) m += kMicrosPerDay;
  return static_cast<int32_t>(m * kTicksPerDay / kMicrosPerDay);
}

// The count now.  On the real clock the local time of day is read once, on
// the first call, and then advanced by the monotonic clock, so a change of
// the wall clock (summer time, an NTP step) never makes it jump; it wraps
// at the midnight that follows from there.  On the virtual clock it follows
// the virtual local time, and a read advances the virtual clock as a
// NowMicros read does, so busy-waits on the count cannot hang.
int32_t BiosTickCount() noexcept;

}  // namespace platform
