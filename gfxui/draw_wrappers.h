// The thin drawing operations over the graphics kit that the toolkit and the
// photo program call.  Coordinates are the kit's: relative to its viewport.
#pragma once
#include <cstdint>

namespace gfxui {

void GfxMoveTo(int16_t x, int16_t y);
void GfxLineTo(int16_t x, int16_t y);
void GfxLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GfxSetColour(int16_t colour);
// The viewport and the clip both on the rectangle, clipping on; the fifth
// argument has no effect.
void GfxSetClipWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t flag);
// Kinds 0 solid, 1 dotted, 3 dashed; any other kind takes `pattern`.
void GfxSetLineKind(int16_t kind, uint16_t pattern, int16_t thickness);
void GfxBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);        // filled with the fill
void GfxRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // outline
// Kind 1 solid, 11 the two-colour dither; the fill back colour becomes 0.
void GfxSetFill(int16_t kind, int16_t colour);
// 0 copy, 1 XOR, 2 OR, 3 AND; anything else copy.
void GfxSetDrawMode(int16_t mode);
// Bytes of an image of the rectangle on the current display, at most 65000;
// 0 for a rectangle with its corners the wrong way round.
uint16_t GfxImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace gfxui
