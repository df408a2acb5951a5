#include "platform/console/speaker.h"

#include "platform/console/console.h"
#include "platform/runtime/clock.h"

namespace platform {
namespace {

// The speaker's state: the tone sounding (0: none) since when, and the
// log of the tones that have sounded.
struct Speaker {
  std::vector<Tone> log;
  int hz = 0;
  uint64_t startedAt = 0;
};

Speaker& S() noexcept {
  static Speaker speaker;
  return speaker;
}

}  // namespace

void Sound(int hz) noexcept {
  if (S().hz != 0) NoSound();
  S().hz = hz;
  S().startedAt = NowMicros();
  if (ConsoleBackend* b = CurrentConsoleBackend()) b->Bell();
}

void NoSound() noexcept {
  if (S().hz == 0) return;
  int ms = static_cast<int>((NowMicros() - S().startedAt) / 1000);
  try {
    S().log.push_back(Tone{S().hz, ms});
  } catch (...) {
    // Out of memory: the tone sounded, only the tests' log misses it.
  }
  S().hz = 0;
}

const std::vector<Tone>& SpeakerLog() noexcept { return S().log; }
void ClearSpeakerLog() noexcept { S().log.clear(); }

}  // namespace platform
