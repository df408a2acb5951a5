// GIF files through giflib: a file's palette, a file drawn on the screen,
// and a screen rectangle written as a file.  File names are DOS paths.
// Coordinates are absolute; the viewport, clip and write mode play no part.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

// The file's colour table (the global one, else the first picture's own)
// as 256 entries of 6-bit R, G, B (768 bytes); entries past the table's own
// size become black.  `display` is kGxPaletteDisplay.  On a failure the
// palette is left as it was.
int16_t GxGifReadPalette(int16_t display, std::string_view file, uint8_t* palette768);
// The file's first picture with the file's top-left at (x, y), cut to the
// screen; transparent pixels leave the screen alone, the colour table is
// not loaded.  A damaged file is drawn as far as it could be read, with a
// negative result.
int16_t GxGifDisplay(std::string_view file, int16_t x, int16_t y, int16_t reserved);
// The screen rectangle (corners in any order, cut to the screen) as a GIF
// file whose 256-entry colour table is the DAC, spread to 8 bits.  The file
// is written whole or not at all.
int16_t GxGifSave(std::string_view file, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t reserved);

}  // namespace platform
