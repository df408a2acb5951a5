// Time-outs on the BIOS tick count (18.2 ticks a second, 1573040 a day,
// back to 0 at midnight).  A timer is two ticks, its start and its expiry;
// the tests against the count are cheap enough for tight polling loops and
// allow for one midnight since the start.
#pragma once
#include <cstdint>

namespace services {

struct TickTimer {
  int32_t start = 0;   // the count when the timer was started
  int32_t expiry = 0;  // start + the ticks asked for; may pass one day
};

// The module's state.
struct TimerUnitGlobals {
  // Polling passes (of up to 25 reads of the count) per millisecond,
  // measured by CalibrateDelay; FFFFh while the measurement runs.
  uint16_t DelayLoopsPerMs = 0;
};
TimerUnitGlobals& TimerUnitState() noexcept;

// seconds x 1675 div 92 (18.2065 ticks a second), truncated toward zero:
// 1 gives 18, 60 gives 1092, -1 gives -18.  Beyond the 32-bit range the
// result stays at its largest or smallest value instead of wrapping.
int32_t SecondsToTicks(int32_t seconds) noexcept;

// Starts the timer now for ticks ticks; more than one day is cut to one day,
// a negative count is taken as it is (the timer has expired at once).
void StartTimer(TickTimer& timer, int32_t ticks) noexcept;

// Whether the count has passed the expiry tick: a timer is still running
// while the count equals its expiry, and one started for 0 ticks expires at
// the next tick.  A count below the start is taken as one midnight passed.
bool TimerExpired(TickTimer timer) noexcept;

// Ticks since the start, with one midnight allowed for.
int32_t TicksElapsed(TickTimer timer) noexcept;

// Measures DelayLoopsPerMs: waits for a tick edge, then counts passes until
// the next.  Gives up after about a second, or at once on a clock that does
// not move, so a stuck clock cannot hang the start-up.
void CalibrateDelay() noexcept;

// Module start-up: fixes the tick count's origin and calibrates the delay.
void TimerUnitInit() noexcept;

}  // namespace services
