// Bytes that look like data and differ from run to run of the seed: a
// linear congruential generator's high bits.  The same seed always gives
// the same bytes, so a test can make its content again to compare.
#pragma once
#include <cstddef>
#include <string>

namespace testsupport {

inline std::string Pattern(std::size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  unsigned x = seed;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

}  // namespace testsupport
