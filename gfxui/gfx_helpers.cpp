/*
 * Provides an exchange, a hit test, wildcard deletion and a speaker tone, none of which keeps
 * state here.
 */
#include "gfxui/gfx_helpers.h"

#include <string>

#include "platform/console/console.h"
#include "platform/console/speaker.h"
#include "platform/dos/path.h"

namespace gfxui {

void ExchangeInts(int16_t& a, int16_t& b) noexcept {
  const int16_t t = a;
  a = b;
  b = t;
}

bool PointInRect(int16_t px, int16_t py, int16_t x1, int16_t y1, int16_t x2, int16_t y2) noexcept {
  // The corners are by-value copies, so sorting them leaves the caller's values alone.
  if (x1 > x2) ExchangeInts(x1, x2);
  if (y1 > y2) ExchangeInts(y1, y2);
  return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

void DeleteMatching(std::string_view pattern) {
  // The folder is kept whole: a prefix cut short would name another folder
  // and erase files there.
  const size_t slash = pattern.find_last_of('\\');
  // Found names carry no folder: "\A\*.GIF" gives the prefix "\A\", and a pattern without a
  // backslash gives an empty one.
  const std::string prefix(slash == std::string_view::npos ? std::string_view{} : pattern.substr(0, slash + 1));
  platform::SearchRec rec;
  for (int rc = platform::FindFirst(pattern, platform::kAttrAnyFile, rec); rc == 0; rc = platform::FindNext(rec))
    platform::EraseFile(prefix + rec.name);
}

void Tone(int hz, int ms) {
  // The speaker sounds until NoSound, so the caller waits the full duration.
  platform::Sound(hz);
  platform::Delay(ms);
  platform::NoSound();
}

}  // namespace gfxui
