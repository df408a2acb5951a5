// For the kit's own modules: how its messages put a system error and a
// picture's size, so that every message of the kit says them alike.
#pragma once
#include <cstring>
#include <string>

namespace platform::imaging_internal {

// What failed, then the system's own words for why ("cannot be opened: No
// such file or directory").
inline std::string Because(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

// A picture's size as the operator reads it: "640 x 480".
inline std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace platform::imaging_internal
