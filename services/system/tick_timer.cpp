#include "services/system/tick_timer.h"

#include <limits>

#include "platform/pc/bios_tick.h"
#include "platform/runtime/clock.h"

namespace services {

TimerUnitGlobals& TimerUnitState() noexcept {
  static TimerUnitGlobals state;
  return state;
}

namespace {

constexpr int32_t kOneDay = platform::kTicksPerDay;
constexpr uint16_t kMaxPasses = 0xFFFF;
constexpr int kReadsPerPass = 25;
// The calibration waits for at most two tick edges (110 ms) on a working
// clock; a second means the clock is not moving as a clock should.
constexpr uint64_t kGiveUpMicros = 1000000;
// This many reads of the monotonic clock without a change: it is frozen.
constexpr uint32_t kFrozenReads = 1u << 20;

uint16_t LowWord() noexcept { return static_cast<uint16_t>(platform::BiosTickCount() & 0xFFFF); }

// Tells the calibration loops when to stop waiting.
class GiveUpWatch {
 public:
  GiveUpWatch() noexcept : begin_(platform::NowMicros()), last_(begin_) {}
  bool Due() noexcept {
    uint64_t now = platform::NowMicros();
    if (now != last_) {
      last_ = now;
      still_ = 0;
    } else if (++still_ >= kFrozenReads) {
      return true;
    }
    return now - begin_ >= kGiveUpMicros;
  }

 private:
  uint64_t begin_;
  uint64_t last_;
  uint32_t still_ = 0;
};

}  // namespace

int32_t SecondsToTicks(int32_t seconds) noexcept {
  int64_t ticks = static_cast<int64_t>(seconds) * 1675 / 92;  // truncates toward zero
  if (ticks > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (ticks < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(ticks);
}

void StartTimer(TickTimer& timer, int32_t ticks) noexcept {
  if (ticks > kOneDay) ticks = kOneDay;
  timer.start = platform::BiosTickCount();
  // The start lies within one day, so the sum stays in range.
  timer.expiry = timer.start + ticks;
}

bool TimerExpired(TickTimer timer) noexcept {
  int64_t now = platform::BiosTickCount();
  if (now > timer.expiry) return true;
  if (now < timer.start) return now + kOneDay > timer.expiry;
  return false;
}

int32_t TicksElapsed(TickTimer timer) noexcept {
  int64_t now = platform::BiosTickCount();
  // 64-bit, so a timer record holding any values cannot overflow here; the
  // result wraps as the 32-bit count would.
  int64_t elapsed = now >= timer.start ? now - timer.start : kOneDay - int64_t{timer.start} + now;
  return static_cast<int32_t>(elapsed);
}

void CalibrateDelay() noexcept {
  TimerUnitState().DelayLoopsPerMs = kMaxPasses;
  GiveUpWatch watch;
  uint16_t kept = LowWord();
  for (;;) {
    uint16_t now = LowWord();
    if (now != kept) {
      kept = now;
      break;
    }
    if (watch.Due()) break;
  }
  uint16_t passes = 0;
  bool changed = false;
  while (!changed && passes != kMaxPasses) {
    for (int i = 0; i < kReadsPerPass; ++i) {
      if (LowWord() != kept) {
        changed = true;
        break;
      }
    }
    ++passes;
    if (watch.Due()) break;
  }
  TimerUnitState().DelayLoopsPerMs = static_cast<uint16_t>(passes / 55);
}

void TimerUnitInit() noexcept {
  (void)platform::BiosTickCount();
  CalibrateDelay();
}

}  // namespace services
