// The machine's clocks: a monotonic microsecond count for timing, and the
// local date and time of day for dates and the BIOS tick count.  Tests swap
// in a virtual clock that only moves when told to (or a little on every
// read, so that calibration loops cannot hang on a frozen clock).
#pragma once
#include <cstdint>

namespace platform {

struct LocalDateTime {
  int year, month, day;          // 1980.., 1..12, 1..31
  int dayOfWeek;                 // 0 = Sunday
  int hour, minute, second, hundredths;
  int64_t microsOfDay;           // since local midnight
};

// Monotonic microseconds since an arbitrary start.
uint64_t NowMicros() noexcept;

// Sleeps (or, on the virtual clock, advances it).
void SleepMicros(uint64_t micros) noexcept;

// The local date and time as of now.  On the virtual clock it is the
// virtual start date and time plus the virtual time that has passed.
LocalDateTime LocalNow() noexcept;

// Virtual clock for tests.
void UseVirtualClock(const LocalDateTime& start) noexcept;
void AdvanceVirtualClock(uint64_t micros) noexcept;
// Every NowMicros() read on the virtual clock also advances it this much.
void SetVirtualAutoAdvance(uint64_t microsPerRead) noexcept;
void UseRealClock() noexcept;
bool VirtualClockActive() noexcept;

}  // namespace platform
