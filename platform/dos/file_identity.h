// Whether two names reach the same file.  On DOS two spellings of a name
// were the same file only by case; here links and the case-insensitive
// lookup make many names reach one file, so a copy must ask the file
// system before it truncates its target.
#pragma once
#include <string_view>

namespace platform {

// True when both DOS paths name existing files and they are one file (the
// same device and inode).  False for a missing file or any error.
bool SameFile(std::string_view dosPathA, std::string_view dosPathB);

}  // namespace platform
