#include "services/system/paths.h"

namespace services {
namespace {

// NUL stands where a length-prefixed string had its length byte, so a
// stray NUL in a name ends the folder part as a drive colon does.
bool IsPathStop(char c) noexcept { return c == '\0' || c == ':' || c == '\\'; }

}  // namespace

std::string UpcaseCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string AddBackslash(std::string_view s) {
  if (s.empty() || IsPathStop(s.back())) return std::string(s);
  std::string out(s);
  out += '\\';
  return out;
}

std::string DirectoryPart(std::string_view s) {
  std::size_t i = s.size();  // 1-based position of the last stop, 0 for none
  while (i > 0 && !IsPathStop(s[i - 1])) --i;
  if (i == 0) return {};
  if (i == 1) return std::string(s.substr(0, 1));
  if (s[i - 1] == '\\') {
    if (s[i - 2] == ':') return std::string(s.substr(0, i));
    return std::string(s.substr(0, i - 1));
  }
  return std::string(s.substr(0, i));
}

}  // namespace services
