// Small DOS path-name routines.  Paths are not cut to 255 characters:
// values from the Linux environment (PATH, TMP) can be longer.
#pragma once
#include <string>
#include <string_view>

namespace services {

// s with a to z upper-cased; every other character unchanged.
std::string UpcaseCopy(std::string_view s);
// s + "\" unless s is empty or already ends in ":" or "\".
std::string AddBackslash(std::string_view s);
// The folder part of a path: "C:\DIR\F.TXT" -> "C:\DIR", "C:\F.TXT" ->
// "C:\", "\F.TXT" -> "\", "C:F.TXT" -> "C:", "F.TXT" -> "".
std::string DirectoryPart(std::string_view s);

}  // namespace services
