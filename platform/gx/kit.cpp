/*
 * Holds the kit's single shared state and gives the other modules access through setters, getters
 * and surface views. GxSetDisplay only records a choice; GxSetMode(1) turns it into a zeroed frame
 * buffer, default colours and a fresh drawing state. Drawing code asks DrawSurface for its target
 * and DrawClip for the pixels it may touch, while the image copies pass two surfaces to Blit and
 * use neither. Changes to the screen or the colour table raise a generation counter that a
 * presenter can compare. Nothing here locks, so calls from several threads need ordering outside.
 */
#include "platform/gx/kit.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gx/window.h"

namespace platform {
namespace {

struct DisplayInfo {
  int16_t code;
  int width, height, colours;
};
constexpr DisplayInfo kDisplays[] = {
    {kGxDisplay640x480x256, 640, 480, 256},
    {kGxDisplay800x600x256, 800, 600, 256},
    {kGxDisplay1024x768x256, 1024, 768, 256},
    {kGxDisplay640x480x16, 640, 480, 16},
};

// The result points into the static table, so it stays valid for the whole run and Kit::mode can
// keep it without owning it.
const DisplayInfo* FindDisplay(int16_t code) noexcept {
  for (const DisplayInfo& d : kDisplays) {
    if (d.code == code) return &d;
  }
  return nullptr;
}

// The colours a mode set leaves in the DAC: the 16 EGA colours, a grey
// ramp, black above.
void DefaultDac(uint8_t* dac) noexcept {
  static constexpr uint8_t kEga[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
  };
  std::memset(dac, 0, 768);
  for (int i = 0; i < 16; ++i) std::memcpy(dac + i * 3, kEga[i], 3);
  for (int i = 0; i < 16; ++i) {
    // Spreads 0..15 over the DAC's 0..63 with integer division: step 1 gives 4, step 8 gives 33
    // and step 15 gives exactly 63. The ramp fills registers 16 to 31.
    const auto v = static_cast<uint8_t>(i * 63 / 15);
    dac[(16 + i) * 3] = dac[(16 + i) * 3 + 1] = dac[(16 + i) * 3 + 2] = v;
  }
}

// `graphics`, `mode` and `screen` change together in GxSetMode: while `graphics` is true, `mode`
// is not null and `screen` holds width * height bytes. The size and pixel readers test only
// `graphics` before following `mode`.
struct Kit {
  int16_t display = kGxDisplay640x480x256;
  int16_t adapter = kGxAdapterStandard;
  bool modelSet = false;
  std::vector<int16_t> standard, vesa;

  bool graphics = false;
  const DisplayInfo* mode = nullptr;
  std::vector<uint8_t> screen;
  uint8_t dac[768] = {};
  uint64_t generation = 0;

  GxAllocHook alloc = nullptr;
  GxFreeHook free = nullptr;
  GxMaxAvailHook maxAvail = nullptr;
  void* workBuffer = nullptr;
  uint32_t workSize = 0;

  // Borrowed from the caller, never owned. It is used only while `toOffscreen` is set, so
  // selecting an image and switching to it are separate steps.
  GxImage* selected = nullptr;
  bool toOffscreen = false;
  gx_internal::DrawState state;

  Kit() noexcept { DefaultDac(dac); }
};

// The state is built on the first call, whichever function makes it, so the default colours are in
// place before anything reads the DAC.
Kit& K() noexcept {
  static Kit kit;
  return kit;
}

bool Sets(const std::vector<int16_t>& list, int16_t code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

// Without a model every known display is allowed. With one, the standard list always counts, but
// the VESA list counts only after GxSetAdapter(kGxAdapterVesa); a display found in neither is
// refused.
bool AdapterCanSet(int16_t code) {
  const Kit& k = K();
  if (!k.modelSet) return true;
  if (Sets(k.standard, code)) return true;
  return k.adapter == kGxAdapterVesa && Sets(k.vesa, code);
}

// Viewport and clip become the full area, with inclusive corners: 800 x 600 gives 799 and 599. The
// image selection is dropped too, so drawing goes back to the screen after each mode change.
void ResetDrawState(int width, int height) noexcept {
  Kit& k = K();
  k.state = gx_internal::DrawState{};
  k.state.vx2 = k.state.cx2 = width - 1;
  k.state.vy2 = k.state.cy2 = height - 1;
  k.selected = nullptr;
  k.toOffscreen = false;
}

// An unknown display code gets the full 8-bit mask.
uint8_t MaskOf(int16_t display) noexcept {
  const DisplayInfo* d = FindDisplay(display);
  return d != nullptr && d->colours == 16 ? 0x0F : 0xFF;
}

// An image without pixels or with an empty size gives a default surface, whose Valid() is false;
// callers test that instead of the header's fields.
gx_internal::Surface ImageSurface(const GxImage& image) noexcept {
  gx_internal::Surface s;
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) return s;
  s.pixels = image.pixels;
  s.width = image.width;
  s.height = image.height;
  s.mask = MaskOf(image.display);
  return s;
}

struct Rect {
  int x1, y1, x2, y2;
};
Rect Ordered(int x1, int y1, int x2, int y2) noexcept {
  return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Copies the rectangle r of `from` to `to` with its top-left at (x, y),
// cut to both surfaces; the two may be the same and overlap.
void Blit(const gx_internal::Surface& from, Rect r, const gx_internal::Surface& to, int x, int y) {
  // Cut the source to its surface, moving the destination along.
  if (r.x1 < 0) { x -= r.x1; r.x1 = 0; }
  // The destination moves by the same amount as the source edge, so the pixels that remain keep
  // their places: a source row starting at -5 lands five rows further down.
  if (r.y1 < 0) { y -= r.y1; r.y1 = 0; }
  r.x2 = std::min(r.x2, from.width - 1);
  r.y2 = std::min(r.y2, from.height - 1);
  // Here the source gives way instead. Columns 0..9 sent to x = -3 become columns 3..9 at x = 0,
  // seven pixels wide.
  if (x < 0) { r.x1 -= x; x = 0; }
  if (y < 0) { r.y1 -= y; y = 0; }
  // This must follow the left and top cuts, since it measures from the final r.x1 and x. A
  // destination past the right edge makes the room negative, which leaves r.x2 below r.x1 and ends
  // in the return below.
  r.x2 = std::min(r.x2, r.x1 + (to.width - 1 - x));
  r.y2 = std::min(r.y2, r.y1 + (to.height - 1 - y));
  if (r.x1 > r.x2 || r.y1 > r.y2) return;
  const auto w = static_cast<size_t>(r.x2 - r.x1 + 1);
  const int h = r.y2 - r.y1 + 1;
  auto row = [](const gx_internal::Surface& s, int px, int py) {
    return s.pixels + static_cast<size_t>(py) * static_cast<size_t>(s.width) + static_cast<size_t>(px);
  };
  const bool same = from.pixels == to.pixels;
  // When a surface is copied onto itself further down, rows go bottom first, or a source row would
  // be overwritten before it was read. Overlap within a row is left to memmove.
  const bool downward = same && y > r.y1;
  for (int i = 0; i < h; ++i) {
    const int j = downward ? h - 1 - i : i;
    uint8_t* dst = row(to, x, y + j);
    std::memmove(dst, row(from, r.x1, r.y1 + j), w);
    // Pixels from a 256-colour source can exceed 15; a 16-colour target keeps only their low four
    // bits, so 0x1F is stored as 0x0F.
    if (to.mask != 0xFF) {
      for (size_t n = 0; n < w; ++n) dst[n] &= to.mask;
    }
  }
}

}  // namespace

// ------------------------------------------------------------ start-ups

int16_t GxKernelInit() noexcept { return kGxOk; }
int16_t GxGraphicsInit() noexcept { return kGxOk; }
int16_t GxGifInit() noexcept { return kGxOk; }

// ------------------------------------------------------------ displays

int16_t GxSetDisplay(int16_t display) noexcept {
  if (FindDisplay(display) == nullptr) return kGxErrDisplay;
  K().display = display;
  return kGxOk;
}

int16_t GxGetDisplay() noexcept { return K().display; }

int16_t GxSetMode(int16_t mode) {
  Kit& k = K();
  if (mode == 0) {
    k.graphics = false;
    k.mode = nullptr;
    // Swapping with an empty vector gives the memory back, which clear() would not. Pointers
    // obtained from GxScreenPixels end here.
    std::vector<uint8_t>().swap(k.screen);
    ResetDrawState(640, 480);
    ++k.generation;
    GxWindowFollowMode();
    return kGxOk;
  }
  if (mode != 1) return kGxErrParam;
  const DisplayInfo* d = FindDisplay(k.display);
  if (d == nullptr || !AdapterCanSet(d->code)) return kGxErrDisplay;
  try {
    // The buffer is obtained before the mode, colours and drawing state are changed, so running
    // out of memory returns with those three as they were.
    k.screen.assign(static_cast<size_t>(d->width) * static_cast<size_t>(d->height), 0);
  } catch (const std::bad_alloc&) {
    return kGxErrMemory;
  }
  k.graphics = true;
  k.mode = d;
  DefaultDac(k.dac);
  ResetDrawState(d->width, d->height);
  ++k.generation;
  // The window is told last, when the buffer, mode and colours already agree with one another.
  GxWindowFollowMode();
  return kGxOk;
}

bool GxGraphicsActive() noexcept { return K().graphics; }

int16_t GxVesaDetect(uint8_t* info258) noexcept {
  const Kit& k = K();
  // With no model set a VESA BIOS counts as present; with one, it is present only if the VESA list
  // has entries. A null `info258` just asks the question.
  if (k.modelSet && k.vesa.empty()) return kGxErrNoVesa;
  if (info258 != nullptr) {
    std::memset(info258, 0, 258);
    std::memcpy(info258, "VESA", 4);
    info258[4] = 0x02;  // version 1.2
    info258[5] = 0x01;
  }
  return kGxOk;
}

int16_t GxSetAdapter(int16_t adapter) noexcept {
  if (adapter != kGxAdapterStandard && adapter != kGxAdapterVesa) return kGxErrParam;
  K().adapter = adapter;
  return kGxOk;
}

int16_t GxSetKernelFlag(int16_t) noexcept { return kGxOk; }

// The adapter returns to standard, so displays in the VESA list need a new GxSetAdapter call. The
// current mode stays set; the lists are consulted at the next mode set.
void GxSetAdapterModel(std::vector<int16_t> standard, std::vector<int16_t> vesa) {
  Kit& k = K();
  k.modelSet = true;
  k.standard = std::move(standard);
  k.vesa = std::move(vesa);
  k.adapter = kGxAdapterStandard;
}

void GxResetAdapterModel() {
  Kit& k = K();
  k.modelSet = false;
  k.standard.clear();
  k.vesa.clear();
  k.adapter = kGxAdapterStandard;
}

// ------------------------------------------------------------ memory

int16_t GxSetMemoryHooks(GxAllocHook alloc, GxFreeHook free, GxMaxAvailHook maxAvail) noexcept {
  Kit& k = K();
  k.alloc = alloc;
  k.free = free;
  k.maxAvail = maxAvail;
  return kGxOk;
}

int16_t GxSetWorkBuffer(void* buffer, uint32_t size) noexcept {
  K().workBuffer = buffer;
  K().workSize = size;
  return kGxOk;
}

int32_t GxOffscreenSize(int16_t display, int16_t w, int16_t h) noexcept {
  if (FindDisplay(display) == nullptr || w <= 0 || h <= 0) return kGxErrParam;
  // The largest request, 32767 x 32767, is 1,073,676,289 bytes and still fits in 32 bits. A
  // 16-colour image also takes a whole byte a pixel.
  return static_cast<int32_t>(w) * static_cast<int32_t>(h);
}

// The header is filled in only on success. Whatever `image` held before is overwritten without
// being freed, so an image that owns kit memory must go through GxFreeOffscreen first.
int16_t GxCreateOffscreen(int16_t, GxImage& image, int16_t display, int16_t w, int16_t h) noexcept {
  const int32_t size = GxOffscreenSize(display, w, h);
  if (size < 0) return kGxErrParam;
  const Kit& k = K();
  void* block = k.alloc != nullptr ? k.alloc(static_cast<uint32_t>(size))
                                   : static_cast<void*>(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
  if (block == nullptr) return kGxErrMemory;
  // Memory from a hook may hold anything, so it is cleared to give every new image colour 0
  // throughout.
  std::memset(block, 0, static_cast<size_t>(size));
  image.display = display;
  image.width = w;
  image.height = h;
  image.pixels = static_cast<uint8_t*>(block);
  image.kitMemory = true;
  return kGxOk;
}

int16_t GxAttachOffscreen(int16_t, GxImage& image, void* memory, int16_t display, int16_t w, int16_t h) noexcept {
  if (memory == nullptr || GxOffscreenSize(display, w, h) < 0) return kGxErrParam;
  image.display = display;
  image.width = w;
  image.height = h;
  image.pixels = static_cast<uint8_t*>(memory);
  image.kitMemory = false;
  return kGxOk;
}

int16_t GxFreeOffscreen(GxImage& image) noexcept {
  Kit& k = K();
  // The selection is cleared by the header's address, so later drawing does not follow a pointer
  // to a freed image.
  if (k.selected == &image) {
    k.selected = nullptr;
    k.toOffscreen = false;
  }
  if (image.kitMemory && image.pixels != nullptr) {
    // The hooks in force now decide how the block is released, not those in force when it was
    // allocated. Keep the same hooks for as long as kit images exist.
    if (k.alloc != nullptr) {
      if (k.free != nullptr) k.free(image.pixels);
    } else {
      delete[] image.pixels;
    }
  }
  // An emptied header has null pixels and no kit memory, so a second call on it frees nothing.
  image = GxImage{};
  return kGxOk;
}

// ------------------------------------------------------------ image copies

int16_t GxGetImage(GxImage& image, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t) noexcept {
  if (!K().graphics) return kGxErrNotGraphics;
  const gx_internal::Surface to = ImageSurface(image);
  if (!to.Valid()) return kGxErrParam;
  Rect r = Ordered(x1, y1, x2, y2);
  // A rectangle that starts off the screen keeps its offset: with x1 = -5, screen column 0 lands
  // in image column 5, and image columns 0..4 keep their old pixels.
  Blit(gx_internal::ScreenSurface(), r, to, 0, 0);
  return kGxOk;
}

int16_t GxPutImage(const GxImage& image, int16_t, int16_t x, int16_t y, int16_t) noexcept {
  if (!K().graphics) return kGxErrNotGraphics;
  const gx_internal::Surface from = ImageSurface(image);
  if (!from.Valid()) return kGxErrParam;
  Blit(from, Rect{0, 0, from.width - 1, from.height - 1}, gx_internal::ScreenSurface(), x, y);
  gx_internal::ScreenChanged();
  return kGxOk;
}

int16_t GxCopyOffscreen(const GxImage& from, int16_t x1, int16_t y1, int16_t x2, int16_t y2, GxImage& to,
                        int16_t x, int16_t y, int16_t) noexcept {
  const gx_internal::Surface a = ImageSurface(from);
  const gx_internal::Surface b = ImageSurface(to);
  if (!a.Valid() || !b.Valid()) return kGxErrParam;
  Blit(a, Ordered(x1, y1, x2, y2), b, x, y);
  return kGxOk;
}

int16_t GxScreenCopy(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t, int16_t x, int16_t y,
                     int16_t) noexcept {
  if (!K().graphics) return kGxErrNotGraphics;
  const gx_internal::Surface s = gx_internal::ScreenSurface();
  Blit(s, Ordered(x1, y1, x2, y2), s, x, y);
  gx_internal::ScreenChanged();
  return kGxOk;
}

// Only the address is kept, so the header must stay where it is until it is freed through
// GxFreeOffscreen, another image is selected or the mode changes.
int16_t GxSelectOffscreen(GxImage& image) noexcept {
  K().selected = &image;
  return kGxOk;
}

int16_t GxDrawToOffscreen(int16_t on) noexcept {
  K().toOffscreen = on != 0;
  return kGxOk;
}

// ------------------------------------------------------------ drawing state

int16_t GxSetViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2) noexcept {
  gx_internal::DrawState& s = K().state;
  s.vx1 = x1, s.vy1 = y1, s.vx2 = x2, s.vy2 = y2;
  return kGxOk;
}

int16_t GxGetViewport(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) noexcept {
  const gx_internal::DrawState& s = K().state;
  x1 = static_cast<int16_t>(s.vx1), y1 = static_cast<int16_t>(s.vy1);
  x2 = static_cast<int16_t>(s.vx2), y2 = static_cast<int16_t>(s.vy2);
  return kGxOk;
}

int16_t GxSetClipRegion(int16_t x1, int16_t y1, int16_t x2, int16_t y2) noexcept {
  gx_internal::DrawState& s = K().state;
  s.cx1 = x1, s.cy1 = y1, s.cx2 = x2, s.cy2 = y2;
  return kGxOk;
}

int16_t GxGetClipRegion(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) noexcept {
  const gx_internal::DrawState& s = K().state;
  x1 = static_cast<int16_t>(s.cx1), y1 = static_cast<int16_t>(s.cy1);
  x2 = static_cast<int16_t>(s.cx2), y2 = static_cast<int16_t>(s.cy2);
  return kGxOk;
}

int16_t GxSetClipping(int16_t on) noexcept {
  K().state.clipping = on != 0;
  return kGxOk;
}

int16_t GxSetColour(int16_t colour) noexcept {
  // Only the low 8 bits are kept, so -1 becomes 255. Reduction to 16 colours waits until a pixel
  // is written.
  K().state.colour = static_cast<uint8_t>(colour);
  return kGxOk;
}

int16_t GxGetColour() noexcept { return K().state.colour; }

int16_t GxSetFillBackColour(int16_t colour) noexcept {
  K().state.fillBack = static_cast<uint8_t>(colour);
  return kGxOk;
}

int16_t GxSetFillStyle(int16_t pattern, int16_t colour, int16_t) noexcept {
  if (pattern != kGxFillSolid && pattern != kGxFillDither) return kGxErrParam;
  gx_internal::DrawState& s = K().state;
  s.fillPattern = pattern;
  s.fillColour = static_cast<uint8_t>(colour);
  return kGxOk;
}

int16_t GxSetLineStyle(uint16_t pattern, int16_t thickness) noexcept {
  if (thickness < 1) return kGxErrParam;
  gx_internal::DrawState& s = K().state;
  s.linePattern = pattern;
  s.lineThickness = thickness;
  return kGxOk;
}

int16_t GxSetWriteMode(int16_t mode) noexcept {
  // The range test relies on the write modes being the consecutive values 0 to 3.
  if (mode < kGxWriteCopy || mode > kGxWriteXor) return kGxErrParam;
  K().state.writeMode = mode;
  return kGxOk;
}

int16_t GxGetWriteMode() noexcept { return K().state.writeMode; }

// ------------------------------------------------------------ the DAC

void SetDacRegisters(int first, int count, const uint8_t* rgb) noexcept {
  if (rgb == nullptr || first < 0 || first > 255 || count <= 0) return;
  // Cuts the run at register 255: first = 250 with count = 10 sets six registers and reads 18
  // bytes from `rgb`.
  count = std::min(count, 256 - first);
  Kit& k = K();
  for (int i = 0; i < count * 3; ++i) k.dac[first * 3 + i] = rgb[i] & 0x3F;
  ++k.generation;
}

void ReadDacRegisters(int first, int count, uint8_t* rgb) noexcept {
  if (rgb == nullptr || first < 0 || first > 255 || count <= 0) return;
  count = std::min(count, 256 - first);
  std::memcpy(rgb, K().dac + first * 3, static_cast<size_t>(count) * 3);
}

// ------------------------------------------------------------ the frame

int GxScreenWidth() noexcept { return K().graphics ? K().mode->width : 0; }
int GxScreenHeight() noexcept { return K().graphics ? K().mode->height : 0; }
// The pointer is borrowed from the frame buffer and holds only until the next mode change.
const uint8_t* GxScreenPixels() noexcept { return K().graphics ? K().screen.data() : nullptr; }

uint8_t GxScreenPixel(int x, int y) noexcept {
  const Kit& k = K();
  if (!k.graphics || x < 0 || y < 0 || x >= k.mode->width || y >= k.mode->height) return 0;
  return k.screen[static_cast<size_t>(y) * static_cast<size_t>(k.mode->width) + static_cast<size_t>(x)];
}

uint64_t GxScreenGeneration() noexcept { return K().generation; }

namespace gx_internal {

DrawState& State() noexcept { return K().state; }

Surface ScreenSurface() noexcept {
  Kit& k = K();
  Surface s;
  if (!k.graphics) return s;
  s.pixels = k.screen.data();
  s.width = k.mode->width;
  s.height = k.mode->height;
  s.screen = true;
  s.mask = k.mode->colours == 16 ? 0x0F : 0xFF;
  return s;
}

Surface DrawSurface() noexcept {
  Kit& k = K();
  // With drawing switched off-screen but nothing selected, the screen is used. A selected image
  // without pixels gives an invalid surface instead, and DrawClip then lets nothing through.
  if (k.toOffscreen && k.selected != nullptr) return ImageSurface(*k.selected);
  return ScreenSurface();
}

Clip DrawClip(const Surface& s) noexcept {
  Clip c{0, 0, s.width - 1, s.height - 1};
  if (!s.Valid()) return Clip{};
  const DrawState& st = K().state;
  if (st.clipping) {
    // Clip corners are ordered here, not when set, so GxGetClipRegion returns them as given:
    // corners x 100 and 20 allow columns 20..100. A region wholly off the surface ends with x1 >
    // x2 or y1 > y2, which Clip::Empty reports.
    c.x1 = std::max(c.x1, std::min(st.cx1, st.cx2));
    c.y1 = std::max(c.y1, std::min(st.cy1, st.cy2));
    c.x2 = std::min(c.x2, std::max(st.cx1, st.cx2));
    c.y2 = std::min(c.y2, std::max(st.cy1, st.cy2));
  }
  return c;
}

// Code that writes to the screen surface calls this itself afterwards; Plot does not raise the
// counter.
void ScreenChanged() noexcept { ++K().generation; }

}  // namespace gx_internal

}  // namespace platform
