#include "platform/pc/bios_tick.h"

#include "platform/runtime/clock.h"

namespace platform {
namespace {

struct RealBase {
  bool taken = false;
  int64_t microsOfDay = 0;  // local time of day at the first read
  uint64_t monotonic = 0;   // the monotonic clock at the same instant
};
RealBase g_base;

}  // namespace

int32_t BiosTickCount() noexcept {
  if (VirtualClockActive()) {
    int32_t ticks = TicksOfDay(LocalNow().microsOfDay);
    (void)NowMicros();  // the auto-advance of one clock read
    return ticks;
  }
  if (!g_base.taken) {
    g_base.monotonic = NowMicros();
    g_base.microsOfDay = LocalNow().microsOfDay;
    g_base.taken = true;
  }
  uint64_t passed = NowMicros() - g_base.monotonic;
  int64_t intoDay = static_cast<int64_t>(passed % static_cast<uint64_t>(kMicrosPerDay));
  return TicksOfDay(g_base.microsOfDay + intoDay);
}

}  // namespace platform
