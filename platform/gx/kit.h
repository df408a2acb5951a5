// The graphics kit the graphical programs were built on: display modes, an
// 8-bit indexed frame buffer behind a 256-entry VGA colour table (DAC) of
// 6-bit values, off-screen images, the viewport and clip, write modes and
// the drawing state.  Drawing itself is in gx_draw.h, the ROM fonts in
// gx_text.h, the mouse in gx_mouse.h, GIF files in gx_gif.h; the frame
// buffer is shown in a window by gx_window.h when there is a display.
//
// Results are signed 16-bit: 0 or more is success, negative a failure.
// Coordinates are inclusive pixels.  Drawing operations take coordinates
// relative to the viewport's origin and are clipped to the clip region;
// image copies take absolute coordinates and are clipped only to the
// surfaces they touch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

constexpr int16_t kGxOk = 0;
constexpr int16_t kGxErrParam = -1;        // an argument out of range
constexpr int16_t kGxErrMemory = -2;       // the kit's memory gave nothing
constexpr int16_t kGxErrDisplay = -3;      // a display the adapter cannot set
constexpr int16_t kGxErrNoVesa = -4;       // no VESA BIOS
constexpr int16_t kGxErrNotGraphics = -5;  // the screen is in text mode
constexpr int16_t kGxErrFile = -6;         // a file could not be opened, read or written
constexpr int16_t kGxErrFormat = -7;       // not a GIF file, or a damaged one
constexpr int16_t kGxErrNoMouse = -8;

// Display codes.
constexpr int16_t kGxDisplay640x480x256 = 37;
constexpr int16_t kGxDisplay800x600x256 = 39;
constexpr int16_t kGxDisplay1024x768x256 = 40;
constexpr int16_t kGxDisplay640x480x16 = 7;
// The display code GxGifReadPalette takes for a 256-entry palette.
constexpr int16_t kGxPaletteDisplay = 8;

constexpr int16_t kGxAdapterStandard = 0;
constexpr int16_t kGxAdapterVesa = 7;

// Write modes: how a drawn colour meets the pixel under it (the VGA's
// function select).
constexpr int16_t kGxWriteCopy = 0;
constexpr int16_t kGxWriteAnd = 1;
constexpr int16_t kGxWriteOr = 2;
constexpr int16_t kGxWriteXor = 3;

// Fill patterns.
constexpr int16_t kGxFillSolid = 0;
constexpr int16_t kGxFillDither = 10;   // the fill colour and the fill back colour in a checkerboard

// Module start-ups.
int16_t GxKernelInit() noexcept;
int16_t GxGraphicsInit() noexcept;
int16_t GxGifInit() noexcept;

// The display GxSetMode(1) sets next; an unknown code is refused.
int16_t GxSetDisplay(int16_t display) noexcept;
int16_t GxGetDisplay() noexcept;
// 1: the chosen display's graphics mode (cleared screen, default colours,
// the drawing state reset, drawing to the screen); 0: back to text mode.
int16_t GxSetMode(int16_t mode);
bool GxGraphicsActive() noexcept;
// Fills a 258-byte information block ("VESA" first) when the adapter has a
// VESA BIOS; negative when not.
int16_t GxVesaDetect(uint8_t* info258) noexcept;
// kGxAdapterVesa: later mode sets go through the VESA BIOS.
int16_t GxSetAdapter(int16_t adapter) noexcept;
int16_t GxSetKernelFlag(int16_t flag) noexcept;

// The adapter: which displays it sets by itself and which only through its
// VESA BIOS (none: no VESA BIOS).  Every display sets by itself unless a
// test says otherwise.
void GxSetAdapterModel(std::vector<int16_t> standard, std::vector<int16_t> vesa);
void GxResetAdapterModel();

// Kit memory: the program's allocation, free and largest-block procedures,
// used for every image the kit allocates (nil hooks: the kit's own heap).
using GxAllocHook = void* (*)(uint32_t size);
using GxFreeHook = int16_t (*)(void* block);
using GxMaxAvailHook = uint32_t (*)();
int16_t GxSetMemoryHooks(GxAllocHook alloc, GxFreeHook free, GxMaxAvailHook maxAvail) noexcept;
// A scratch buffer the program lends the kit; this kit keeps it unused.
int16_t GxSetWorkBuffer(void* buffer, uint32_t size) noexcept;

// An off-screen image: its header lives with the caller, its pixels (one
// byte a pixel, row by row) in kit memory or in memory the caller attached.
struct GxImage {
  int16_t display = 0;
  int16_t width = 0, height = 0;
  uint8_t* pixels = nullptr;
  bool kitMemory = false;   // allocated by GxCreateOffscreen
};

// Bytes an image of w x h pixels on the display takes; negative for a bad size.
int32_t GxOffscreenSize(int16_t display, int16_t w, int16_t h) noexcept;
int16_t GxCreateOffscreen(int16_t reserved, GxImage& image, int16_t display, int16_t w, int16_t h) noexcept;
// The memory must hold GxOffscreenSize bytes; it stays the caller's.
int16_t GxAttachOffscreen(int16_t reserved, GxImage& image, void* memory, int16_t display, int16_t w,
                          int16_t h) noexcept;
// Frees kit memory and empties the header; drawing to it returns to the screen.
int16_t GxFreeOffscreen(GxImage& image) noexcept;

// The screen rectangle (corners in any order) into the image's top-left.
int16_t GxGetImage(GxImage& image, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t reserved) noexcept;
// The whole image onto the screen at (x, y), a plain copy whatever the
// write mode; `flag` is 0 or 1 and makes no difference here.
int16_t GxPutImage(const GxImage& image, int16_t reserved, int16_t x, int16_t y, int16_t flag) noexcept;
// A rectangle of one image into another (or the same) at (x, y).
int16_t GxCopyOffscreen(const GxImage& from, int16_t x1, int16_t y1, int16_t x2, int16_t y2, GxImage& to,
                        int16_t x, int16_t y, int16_t reserved) noexcept;
// A screen rectangle to (x, y) on the screen; the two may overlap.
int16_t GxScreenCopy(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t reserved1, int16_t x, int16_t y,
                     int16_t reserved2) noexcept;

// Where drawing goes: GxSelectOffscreen names the image, GxDrawToOffscreen
// switches between it (1) and the screen (0).
int16_t GxSelectOffscreen(GxImage& image) noexcept;
int16_t GxDrawToOffscreen(int16_t on) noexcept;

// The viewport: the origin of drawing coordinates (its top-left corner).
// The clip region, in absolute coordinates of the surface drawn on, bounds
// every drawn pixel while clipping is on.
int16_t GxSetViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2) noexcept;
int16_t GxGetViewport(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) noexcept;
int16_t GxSetClipRegion(int16_t x1, int16_t y1, int16_t x2, int16_t y2) noexcept;
int16_t GxGetClipRegion(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) noexcept;
int16_t GxSetClipping(int16_t on) noexcept;

int16_t GxSetColour(int16_t colour) noexcept;
int16_t GxGetColour() noexcept;
int16_t GxSetFillBackColour(int16_t colour) noexcept;
int16_t GxSetFillStyle(int16_t pattern, int16_t colour, int16_t reserved) noexcept;
// A 16-bit pattern run along each line, its top bit first, and a thickness.
int16_t GxSetLineStyle(uint16_t pattern, int16_t thickness) noexcept;
int16_t GxSetWriteMode(int16_t mode) noexcept;
int16_t GxGetWriteMode() noexcept;

// The VGA colour registers (video BIOS functions 1012h and 1017h): count
// registers from `first`, three bytes R, G, B each; values keep their low 6
// bits, as the DAC does.  Registers past 255 are left out.
void SetDacRegisters(int first, int count, const uint8_t* rgb) noexcept;
void ReadDacRegisters(int first, int count, uint8_t* rgb) noexcept;

// The frame buffer as the screen shows it (tests and the window).
int GxScreenWidth() noexcept;
int GxScreenHeight() noexcept;
const uint8_t* GxScreenPixels() noexcept;
// A screen pixel, 0 outside the screen or in text mode.
uint8_t GxScreenPixel(int x, int y) noexcept;
// Counts every change of the screen or the colour table, so that a
// presenter knows when to show the frame again.
uint64_t GxScreenGeneration() noexcept;

// For the kit's own modules: where drawing goes now and how a drawn pixel
// lands there.
namespace gx_internal {

struct Surface {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  bool screen = false;
  uint8_t mask = 0xFF;   // 0x0F on a 16-colour display
  bool Valid() const noexcept { return pixels != nullptr && width > 0 && height > 0; }
};

struct Clip {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool Contains(int x, int y) const noexcept { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
  bool Empty() const noexcept { return x1 > x2 || y1 > y2; }
};

struct DrawState {
  int vx1 = 0, vy1 = 0, vx2 = 639, vy2 = 479;   // viewport
  int cx1 = 0, cy1 = 0, cx2 = 639, cy2 = 479;   // clip region
  bool clipping = true;
  uint8_t colour = 15;
  uint8_t fillColour = 15, fillBack = 0;
  int16_t fillPattern = kGxFillSolid;
  uint16_t linePattern = 0xFFFF;
  int lineThickness = 1;
  int16_t writeMode = kGxWriteCopy;
  int curX = 0, curY = 0;                       // viewport-relative
  int16_t romFont = 6;
  bool romTransparent = false;
};

DrawState& State() noexcept;
Surface DrawSurface() noexcept;
Surface ScreenSurface() noexcept;
// The pixels drawing may touch on that surface.
Clip DrawClip(const Surface& s) noexcept;
// One drawn pixel at absolute (x, y), through the clip and the write mode.
inline void Plot(const Surface& s, const Clip& c, int x, int y, uint8_t colour, int16_t mode) noexcept {
  if (!c.Contains(x, y)) return;
  uint8_t& p = s.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)];
  switch (mode) {
    case kGxWriteAnd: p = static_cast<uint8_t>((p & colour) & s.mask); break;
    case kGxWriteOr: p = static_cast<uint8_t>((p | colour) & s.mask); break;
    case kGxWriteXor: p = static_cast<uint8_t>((p ^ colour) & s.mask); break;
    default: p = static_cast<uint8_t>(colour & s.mask); break;
  }
}
// Records that the screen changed (for the presenter).
void ScreenChanged() noexcept;
// Where an absolute point of the fill pattern takes the back colour.
inline uint8_t FillColourAt(const DrawState& st, int x, int y) noexcept {
  if (st.fillPattern == kGxFillDither && ((x + y) & 1) != 0) return st.fillBack;
  return st.fillColour;
}

}  // namespace gx_internal

}  // namespace platform
