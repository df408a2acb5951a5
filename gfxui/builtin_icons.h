// The eleven Icons compiled into the program: a solid block, four pieces of
// a window frame, and the plates and arrow buttons of the scroll bar.
#pragma once
#include <cstdint>

namespace gfxui {

constexpr int kBuiltinIconCount = 11;
// 11 consecutive 900-byte Icons.
extern const uint8_t* const BuiltinIcons;

}  // namespace gfxui
