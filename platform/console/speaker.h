// The PC speaker.  A tone becomes the terminal's bell when the program has a
// terminal; tests read the log of tones instead.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

struct Tone {
  int hz;
  int ms;   // how long it sounded, on the clock in use
};

void Sound(int hz) noexcept;
void NoSound() noexcept;

const std::vector<Tone>& SpeakerLog() noexcept;
void ClearSpeakerLog() noexcept;

}  // namespace platform
