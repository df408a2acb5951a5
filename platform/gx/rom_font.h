// The ROM fonts of a VGA BIOS in code page 437 order: 256 characters of 8
// pixels' width, one byte a row with bit 7 the leftmost pixel, rows top
// first.  The tables are generated (gx_rom_font.cpp says from what).
#pragma once
#include <cstdint>

namespace platform {

extern const uint8_t kRomFont8x8[256 * 8];
extern const uint8_t kRomFont8x14[256 * 14];
extern const uint8_t kRomFont8x16[256 * 16];

}  // namespace platform
