// Screen services: the module under the Canvas and the windows.  It sets
// the video mode with its fall-backs, builds the 256-colour palette and
// loads it into the colour registers, finds the palette entry nearest to a
// colour, sets fills by palette index (two-colour dithers in 16-colour
// mode), draws 30 x 30 icons and bevelled frames, and starts and ends the
// toolkit's screen (the image slots and the title font have modules of
// their own).  Under NoDisplay everything that touches the screen, the
// colour registers or the swap store does nothing.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gx/kit.h"

namespace gfxui {

// 256 entries of 6-bit R, G, B, and three spare bytes.
using Palette = std::array<uint8_t, 771>;

struct Rgb {
  uint8_t r, g, b;
};
extern const std::array<Rgb, 16> SystemColours;
extern const std::array<Rgb, 26> SkinTones;
// The two 16-colour indexes that stand for palette indexes 0..63 in
// 16-colour mode.
struct DitherPair {
  uint8_t first, second;
};
extern const std::array<DitherPair, 64> DitherPairTable;

// An Icon: 30 x 30 palette indexes, column by column (byte 30 x + y);
// 16 and 255 are transparent.
constexpr int kIconBytes = 900;
using Icon = std::array<uint8_t, kIconBytes>;

// The module's state, its members at the values the program starts with;
// the rest of the toolkit reads it.
struct ScreenServicesState {
  // ScreenGlobals.  DisplayCode: the kit's display code of the mode, 37,
  // 39, 40 or 7.
  int16_t DisplayCode = platform::kGxDisplay640x480x256;
  int16_t CharHeight = 16;   // rows of the ROM font cell: 14 in 800 x 600, else 16
  int16_t ScreenMaxX = 639, ScreenMaxY = 479;
  int16_t ColourCount = 16;  // 16 or 256
  uint8_t VesaUsed = 0;      // the mode was set through the VESA retry

  Palette ScreenPalette{};
  Palette PaletteBuildArea{};
  Palette PaletteReadBack{};

  // The corner picture of window frames: transparent until the UI layer
  // reads the real one, so that a frame drawn without the icon file shows
  // no black square.
  Icon FrameIcon = [] {
    Icon icon;
    icon.fill(16);
    return icon;
  }();
  const uint8_t* BuiltinIconsPointer = nullptr;  // the 11 built-in Icons, set by ScreenInit
};

ScreenServicesState& Screen() noexcept;
// Puts the state back as the program starts with it; nothing is drawn and
// the kit is left as it is.
void ResetScreenServices() noexcept;

// 1 = 640 x 480 x 256, 2 = 640 x 480 x 16, 3 = 1024 x 768 x 256,
// 4 = 800 x 600 x 256.  A 256-colour mode that fails falls to the next
// lower one, each after one retry through the VESA BIOS; when even
// 640 x 480 x 16 fails the program ends (exit code 0, no message).
void SetVideoMode(uint8_t choice);
// Colour registers first .. first + last from entries 0 .. last; nothing
// in 16-colour mode.
void SetDacBlock(Palette palette, uint8_t first, uint8_t last);
// All 256 colour registers into 768 bytes.
void ReadDac(uint8_t* buffer768);
void BuildPalette();
// The palette index nearest to a colour in DAC units (the lowest of equals);
// in 16-colour mode among the 64 dither pairs, or the 16 solid colours when
// solidOnly is not 0.
int16_t NearestColour(uint16_t r, uint16_t g, uint16_t b, uint8_t solidOnly);
void SetFillColour(int16_t index);

// Icon number `index` of a table of consecutive Icons at viewport position
// (x, y), cut at the viewport's right and bottom edges.
void DrawIcon(int16_t x, int16_t y, int16_t index, const uint8_t* table);
// Frames, styles 1..5 (see the source for each).
void DrawBevel(int16_t style, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t c1, int16_t c2, int16_t c3);

void SwapInts(int16_t& a, int16_t& b) noexcept;

// Called by StartUI: the kit's memory hooks, empty image slots, the swap
// store, the palette.  No swap store ends the program (exit code 0).
void ScreenInit();
// The pointer's images freed, text mode, the swap store closed.
void ScreenDone();
// Module start-up.
void ScreenUnitInit();

}  // namespace gfxui
