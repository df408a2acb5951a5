/*
 * Forwards the toolkit's drawing calls to the graphics kit, translating small kind and mode
 * numbers into the kit's constants. Colour, line style, fill, write mode and clipping are set by
 * separate calls and stay in the kit, so they are set before the shapes that depend on them.
 */
#include "gfxui/draw_wrappers.h"

#include <algorithm>

#include "platform/gx/draw.h"
#include "platform/gx/kit.h"

namespace gfxui {

void GfxMoveTo(int16_t x, int16_t y) { platform::GxMoveTo(x, y); }
void GfxLineTo(int16_t x, int16_t y) { platform::GxLineTo(x, y); }

void GfxLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // The kit draws lines from its current position, so the move comes first; this replaces any
  // position set by GfxMoveTo.
  platform::GxMoveTo(x1, y1);
  platform::GxLineTo(x2, y2);
}

void GfxSetColour(int16_t colour) { platform::GxSetColour(colour); }

void GfxSetClipWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t) {
  platform::GxSetViewport(x1, y1, x2, y2);
  platform::GxSetClipRegion(x1, y1, x2, y2);
  platform::GxSetClipping(1);
}

void GfxSetLineKind(int16_t kind, uint16_t pattern, int16_t thickness) {
  // The three named kinds overwrite the caller's pattern: 0xAAAA alternates single pixels, 0xF0F0
  // runs of four.
  switch (kind) {
    case 0: pattern = 0xFFFF; break;
    case 1: pattern = 0xAAAA; break;
    case 3: pattern = 0xF0F0; break;
    default: break;
  }
  platform::GxSetLineStyle(pattern, thickness);
}

void GfxBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { platform::GxBox(x1, y1, x2, y2, platform::kGxFilled); }

void GfxRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  platform::GxBox(x1, y1, x2, y2, platform::kGxOutline);
}

void GfxSetFill(int16_t kind, int16_t colour) {
  platform::GxSetFillBackColour(0);
  platform::GxSetFillStyle(kind == 11 ? platform::kGxFillDither : platform::kGxFillSolid, colour, 0);
}

void GfxSetDrawMode(int16_t mode) {
  int16_t kit = platform::kGxWriteCopy;
  switch (mode) {
    case 1: kit = platform::kGxWriteXor; break;
    case 2: kit = platform::kGxWriteOr; break;
    case 3: kit = platform::kGxWriteAnd; break;
    default: break;
  }
  platform::GxSetWriteMode(kit);
}

uint16_t GfxImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Both corners count, so 0 to 639 is 640 wide. Extreme corners can exceed 16 bits, hence the int
  // arithmetic and the clamp below.
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (w <= 0 || h <= 0) return 0;
  const int32_t size = platform::GxOffscreenSize(platform::GxGetDisplay(), static_cast<int16_t>(std::min(w, 32767)),
                                                 static_cast<int16_t>(std::min(h, 32767)));
  if (size < 0) return 0;
  // A result of 65000 can therefore also mean a larger image.
  return static_cast<uint16_t>(std::min<int32_t>(size, 65000));
}

}  // namespace gfxui
