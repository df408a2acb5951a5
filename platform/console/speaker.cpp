#include "platform/console/speaker.h"

#include "platform/console/console.h"
#include "platform/runtime/clock.h"

namespace platform {
namespace {
std::vector<Tone> g_log;
int g_hz = 0;
uint64_t g_startedAt = 0;
}  // namespace

void Sound(int hz) noexcept {
  if (g_hz != 0) NoSound();
  g_hz = hz;
  g_startedAt = NowMicros();
  if (ConsoleBackend* b = CurrentConsoleBackend()) b->Bell();
}

void NoSound() noexcept {
  if (g_hz == 0) return;
  int ms = static_cast<int>((NowMicros() - g_startedAt) / 1000);
  try {
    g_log.push_back(Tone{g_hz, ms});
  } catch (...) {
  }
  g_hz = 0;
}

const std::vector<Tone>& SpeakerLog() noexcept { return g_log; }
void ClearSpeakerLog() noexcept { g_log.clear(); }

}  // namespace platform
