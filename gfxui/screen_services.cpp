/*
 * Sets the video mode, computes the palette and turns colours and icons into kit drawing calls.
 * The state in g_screen ties the functions together: SetVideoMode settles ColourCount and
 * DisplayCode, BuildPalette then fills ScreenPalette, and NearestColour searches that palette for
 * an index which SetFillColour turns into a fill. The mode therefore has to be set before
 * ScreenInit, which ends by building the palette, because ColourCount decides whether the colour
 * registers are touched. ScreenDone undoes ScreenInit. Colours are handled in 6-bit DAC units,
 * 0..63.
 */
#include "gfxui/screen_services.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "gfxui/builtin_icons.h"
#include "gfxui/draw_wrappers.h"
#include "gfxui/gfx_helpers.h"
#include "gfxui/image_slots.h"
#include "gfxui/kit_memory.h"
#include "gfxui/mouse_pointer.h"
#include "gfxui/ui_layer.h"
#include "platform/gx/draw.h"
#include "platform/gx/kit.h"
#include "platform/runtime/runtime.h"

namespace gfxui {

// BuildPalette puts these at indexes 0..15 of ScreenPalette. Index 0 is (1, 1, 1), so it is not an
// exact match for black.
const std::array<Rgb, 16> SystemColours = {{
    {1, 1, 1}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42}, {42, 0, 0}, {42, 0, 42}, {42, 21, 0}, {44, 44, 44},
    {24, 24, 24}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {61, 61, 61},
}};

// These land at palette indexes 228..253: entry 212 + n of the build area, moved up by the 16
// system colours.
const std::array<Rgb, 26> SkinTones = {{
    {43, 25, 21}, {62, 52, 42}, {52, 31, 23}, {58, 37, 29}, {52, 35, 27}, {52, 25, 19}, {54, 39, 39},
    {50, 29, 33}, {47, 33, 31}, {43, 21, 14}, {27, 17, 8},  {21, 8, 6},   {52, 29, 21}, {22, 20, 14},
    {35, 23, 16}, {33, 11, 8},  {20, 10, 8},  {45, 23, 18}, {38, 23, 20}, {46, 30, 22}, {37, 22, 20},
    {32, 12, 9},  {49, 41, 35}, {32, 18, 22}, {43, 26, 20}, {62, 52, 45},
}};

// Entries 0..15 pair a colour with itself, so in 16-colour mode those indexes mean the same solid
// colours as in 256-colour mode. {2, 7} stands at 23 and 47 and {11, 7} at 28 and 49;
// NearestColour keeps the first of equals, so it never returns 47 or 49.
const std::array<DitherPair, 64> DitherPairTable = {{
    {0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},   {7, 7},    // 0..7
    {8, 8},   {9, 9},   {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15},  // 8..15
    {16, 16}, {0, 8},   {8, 7},   {15, 7},  {0, 9},   {8, 9},   {2, 10},  {2, 7},    // 16..23
    {2, 14},  {2, 15},  {1, 11},  {11, 3},  {11, 7},  {5, 4},   {6, 4},   {4, 8},    // 24..31
    {4, 9},   {4, 13},  {5, 13},  {5, 12},  {5, 6},   {5, 8},   {5, 1},   {4, 1},    // 32..39
    {5, 9},   {2, 6},   {3, 6},   {8, 6},   {7, 6},   {12, 6},  {3, 7},   {2, 7},    // 40..47
    {10, 7},  {11, 7},  {12, 7},  {13, 7},  {14, 7},  {9, 8},   {11, 9},  {12, 9},   // 48..55
    {13, 9},  {11, 10}, {14, 10}, {15, 10}, {13, 11}, {14, 11}, {15, 11}, {12, 13},  // 56..63
}};

namespace {

ScreenServicesState g_screen;

// The kit's work buffer, lent to it once for the whole run.  It is no part
// of the state a reset puts back: the kit keeps its address.
std::vector<uint8_t> g_workBuffer;

// Halves go up: the green step 15.75 * 2 = 31.5 gives 32.
int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

void SetRgb(Palette& p, int entry, int r, int g, int b) {
  p[static_cast<size_t>(entry * 3)] = static_cast<uint8_t>(r);
  p[static_cast<size_t>(entry * 3 + 1)] = static_cast<uint8_t>(g);
  p[static_cast<size_t>(entry * 3 + 2)] = static_cast<uint8_t>(b);
}

// One 256-colour mode with its VESA retry: the global state follows the
// attempt whether or not it worked, as the next attempt overwrites it.
bool Try256(int16_t code, int16_t maxX, int16_t maxY, int16_t charHeight) {
  // The result is true when the mode could NOT be set, which is what lets SetVideoMode use it
  // directly as its fall-through flag. The fields are written before the attempt, so after a
  // failure they describe a mode that is not on, until the next step overwrites them.
  g_screen.VesaUsed = 0;
  g_screen.ScreenMaxX = maxX;
  g_screen.ScreenMaxY = maxY;
  g_screen.CharHeight = charHeight;
  auto attempt = [&] {
    platform::GxSetDisplay(code);
    const bool failed = platform::GxSetMode(1) < 0;
    g_screen.DisplayCode = code;
    g_screen.ColourCount = 256;
    platform::GxSetKernelFlag(0);
    return failed;
  };
  bool failed = attempt();
  uint8_t info[258];
  // Only the sign of the detection result is used, not the contents of info. The adapter chosen
  // here is not put back, so later steps of the chain start with it.
  if (failed && platform::GxVesaDetect(info) >= 0) {
    g_screen.VesaUsed = 1;
    platform::GxSetAdapter(platform::kGxAdapterVesa);
    failed = attempt();
  }
  return failed;
}

}  // namespace

ScreenServicesState& Screen() noexcept { return g_screen; }

void ResetScreenServices() noexcept { g_screen = ScreenServicesState{}; }

void SwapInts(int16_t& a, int16_t& b) noexcept { ExchangeInts(a, b); }

// A choice outside 1..4 sets no mode, but still resets the three size fields and the line kind.
void SetVideoMode(uint8_t choice) {
  if (UiLayer().NoDisplay == 1) return;
  g_screen.CharHeight = 16;
  g_screen.ScreenMaxX = 639;
  g_screen.ScreenMaxY = 479;
  // Each step runs when it is the one chosen or the step before it failed.
  bool fallThrough = false;
  // The steps run in falling resolution, not in order of choice number. With choice 3, if 1024 x
  // 768 fails both attempts, the flag makes the 800 x 600 step run; if that works the flag turns
  // false, the remaining steps are skipped, and ScreenMaxX is 799 with CharHeight 14.
  if (choice == 3) fallThrough = Try256(platform::kGxDisplay1024x768x256, 1023, 767, 16);
  if (choice == 4 || fallThrough) fallThrough = Try256(platform::kGxDisplay800x600x256, 799, 599, 14);
  if (choice == 1 || fallThrough) fallThrough = Try256(platform::kGxDisplay640x480x256, 639, 479, 16);
  if (choice == 2 || fallThrough) {
    g_screen.VesaUsed = 0;
    g_screen.ScreenMaxX = 639;
    g_screen.ScreenMaxY = 479;
    g_screen.CharHeight = 16;
    platform::GxSetDisplay(platform::kGxDisplay640x480x16);
    const int16_t r = platform::GxSetMode(1);
    g_screen.DisplayCode = platform::kGxDisplay640x480x16;
    if (r < 0) platform::Halt(0);
    g_screen.ColourCount = 16;
    platform::GxSetKernelFlag(0);
  }
  GfxSetLineKind(0, 0, 1);
}

// The second argument of SetDacRegisters is a count, hence last + 1; it is worked as int, so last
// = 255 gives 256 and does not wrap. BuildPalette's call with 16 and 239 writes 240 registers,
// 16..255.
void SetDacBlock(Palette palette, uint8_t first, uint8_t last) {
  if (UiLayer().NoDisplay == 1 || g_screen.ColourCount == 16) return;
  platform::SetDacRegisters(first, last + 1, palette.data());
}

// The buffer needs room for 768 bytes. Under NoDisplay it keeps its old contents.
void ReadDac(uint8_t* buffer768) {
  if (UiLayer().NoDisplay == 1 || buffer768 == nullptr) return;
  platform::ReadDacRegisters(0, 256, buffer768);
}

// Leaves the finished palette in ScreenPalette but, in 256-colour mode, the screen black: whoever
// wants the colours visible must load ScreenPalette afterwards. Under NoDisplay the palette is
// still computed.
void BuildPalette() {
  Palette& build = g_screen.PaletteBuildArea;
  Palette& readBack = g_screen.PaletteReadBack;
  // The colour cube: red and blue in six steps, green in five, green
  // changing fastest.
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 5; ++j)
      for (int k = 0; k <= 4; ++k)
        SetRgb(build, 30 * i + 5 * j + k, Round(12.6 * i), Round(15.75 * k), Round(12.6 * j));
  // Entries 180..211 are greys from 0 to 62 in steps of 2, following the 6 * 6 * 5 = 180 cube
  // entries. As an example of the cube, i = 5, j = 0, k = 4 is entry 154, (63, 63, 0), which
  // becomes palette index 170.
  for (int n = 0; n <= 31; ++n) SetRgb(build, 180 + n, 2 * n, 2 * n, 2 * n);
  for (int n = 0; n < 26; ++n) {
    const Rgb& c = SkinTones[static_cast<size_t>(n)];
    SetRgb(build, 212 + n, c.r, c.g, c.b);
  }
  if (g_screen.ColourCount == 256) SetDacBlock(build, 16, 239);
  ReadDac(readBack.data());
  for (int n = 0; n < 16; ++n) {
    const Rgb& c = SystemColours[static_cast<size_t>(n)];
    SetRgb(readBack, n, c.r, c.g, c.b);
  }
  // Build entries 0..238 become palette indexes 16..254. Index 255 is not covered and keeps what
  // ReadDac delivered.
  std::memcpy(readBack.data() + 16 * 3, build.data(), 239 * 3);
  g_screen.ScreenPalette = readBack;
  if (UiLayer().NoDisplay == 1) return;
  ReadDac(readBack.data());
  // Clearing the build area does two jobs: it supplies the zeros that blank registers 0..254, and
  // it leaves entries 238 and 239, which no loop above fills, at zero for the next call.
  build.fill(0);
  SetDacBlock(build, 0, 254);
}

// Plain distance in R, G, B over ScreenPalette, so BuildPalette must have run; before that all
// entries are zero and the answer is 0. Black (0, 0, 0) gives 16, the first cube colour, and not
// 0; only the solid search in 16-colour mode gives 0.
int16_t NearestColour(uint16_t r, uint16_t g, uint16_t b, uint8_t solidOnly) {
  if (UiLayer().NoDisplay == 1) return 0;
  const bool sixteen = g_screen.ColourCount != 256;
  const int candidates = !sixteen ? 256 : solidOnly != 0 ? 16 : 64;
  float best = 9999.0f;
  int16_t result = 0;
  const Palette& palette = g_screen.ScreenPalette;
  for (int i = 0; i < candidates; ++i) {
    double cr, cg, cb;
    if (!sixteen) {
      cr = palette[static_cast<size_t>(i * 3)];
      cg = palette[static_cast<size_t>(i * 3 + 1)];
      cb = palette[static_cast<size_t>(i * 3 + 2)];
    } else {
      const DitherPair p = DitherPairTable[static_cast<size_t>(i)];
      // A dither counts as the average of its two colours: pair 17 is {0, 8}, (1 + 24) / 2 = 12.5
      // in each component.
      auto mean = [&](int c) {
        return (palette[static_cast<size_t>(p.first * 3 + c)] + palette[static_cast<size_t>(p.second * 3 + c)]) / 2.0;
      };
      cr = mean(0);
      cg = mean(1);
      cb = mean(2);
    }
    // The blue difference loses its fraction, which matters only for dither averages. Asking for
    // (12, 12, 12) against 12.5 gives differences 0.5, 0.5 and 0, a distance of about 0.71.
    const double dr = cr - r, dg = cg - g, db = std::trunc(cb - b);
    const auto d = static_cast<float>(std::sqrt(dr * dr + dg * dg + db * db));
    // The strict comparison keeps the lowest index among equals, and an exact match ends the
    // search.
    if (d < best) {
      result = static_cast<int16_t>(i);
      best = d;
      if (best == 0.0f) break;
    }
  }
  return result;
}

void SetFillColour(int16_t index) {
  if (UiLayer().NoDisplay == 1) return;
  if (g_screen.ColourCount == 256) {
    GfxSetFill(1, index);
    platform::GxSetFillBackColour(0);
    return;
  }
  // The table knows indexes 0..63 only; others take the colour their low
  // four bits name, solid.
  if (index < 0 || index > 63) {
    // For example, 200 becomes 8 and -1 becomes 15.
    GfxSetFill(1, static_cast<int16_t>(index & 15));
    return;
  }
  const DitherPair pair = DitherPairTable[static_cast<size_t>(index)];
  // Index 21 is the pair {8, 9}: fill style 11 with 8 as the fill colour and 9 behind it. Below 16
  // both halves are equal and style 1 is enough.
  GfxSetFill(index < 16 ? 1 : 11, pair.first);
  platform::GxSetFillBackColour(pair.second);
}

// The table carries no length, so the caller must keep index within it. The icon is composed off
// screen over a copy of the background and put back in one piece.
void DrawIcon(int16_t x, int16_t y, int16_t index, const uint8_t* table) {
  if (UiLayer().NoDisplay == 1 || table == nullptr || index < 0) return;
  Icon icon;
  std::memcpy(icon.data(), table + static_cast<size_t>(kIconBytes) * static_cast<size_t>(index), kIconBytes);
  int16_t vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;
  platform::GxGetViewport(vx1, vy1, vx2, vy2);
  const int left = vx1 + x, top = vy1 + y;
  const int ex = std::min(left + 30, static_cast<int>(vx2)), ey = std::min(top + 30, static_cast<int>(vy2));
  const int w = ex - left, h = ey - top;
  // Negative sizes mean the position lies beyond the viewport's right or bottom edge, so nothing
  // is drawn.
  if (w < 0 || h < 0) return;
  platform::GxImage image;
  if (platform::GxCreateOffscreen(0, image, g_screen.DisplayCode, 30, 30) < 0) Tone(300, 20);
  // The background has to be read before any pixel is set, since transparent cells are simply
  // skipped below and show what was copied here.
  platform::GxGetImage(image, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + 29),
                       static_cast<int16_t>(top + 29), 0);
  platform::GxSelectOffscreen(image);
  platform::GxDrawToOffscreen(1);
  GfxSetClipWindow(-1, -1, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1), 1);
  for (int i = 1; i <= 30; ++i) {
    for (int j = 1; j <= 30; ++j) {
      const uint8_t c = icon[static_cast<size_t>((i - 1) * 30 + (j - 1))];
      if (c != 16 && c != 255) platform::GxPutPixel(static_cast<int16_t>(i), static_cast<int16_t>(j), c);
    }
  }
  // Puts the clip window back to the viewport saved above; without this, later drawing would stay
  // cut to the icon's size.
  GfxSetClipWindow(vx1, vy1, vx2, vy2, 1);
  platform::GxDrawToOffscreen(0);
  platform::GxPutImage(image, 0, static_cast<int16_t>(left), static_cast<int16_t>(top), 0);
  platform::GxFreeOffscreen(image);
}

// The meaning of c1..c3 depends on the style: edge colours and filling for 1 and 2, filling alone
// for 3, border and filling for 4. Style 5 is a complete window frame and takes only c1, its inner
// area.
void DrawBevel(int16_t style, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t c1, int16_t c2, int16_t c3) {
  if (UiLayer().NoDisplay == 1) return;
  GfxSetDrawMode(0);
  // The light lines come last and so own the top right and bottom left corners. Exchanging the two
  // colours turns a raised edge into a sunken one.
  auto edges = [&](int16_t a1, int16_t b1, int16_t a2, int16_t b2, int16_t light, int16_t dark) {
    GfxSetColour(dark);
    GfxLine(a1, b2, a2, b2);
    GfxLine(a2, b1, a2, b2);
    GfxSetColour(light);
    GfxLine(a1, b1, a1, b2);
    GfxLine(a1, b1, a2, b1);
  };
  auto bar = [](int16_t a1, int16_t b1, int16_t a2, int16_t b2, int16_t c) {
    GfxSetFill(1, c);
    GfxBar(a1, b1, a2, b2);
  };
  auto i16 = [](int v) { return static_cast<int16_t>(v); };
  switch (style) {
    case 1:
      edges(x1, y1, x2, y2, c1, c2);
      break;
    case 2:
      edges(x1, y1, x2, y2, c1, c2);
      bar(i16(x1 + 1), i16(y1 + 1), i16(x2 - 1), i16(y2 - 1), c3);
      break;
    case 3:
      bar(x1, y1, x2, y2, c1);
      break;
    case 4:
      GfxSetColour(c1);
      GfxRectangle(x1, y1, x2, y2);
      bar(i16(x1 + 1), i16(y1 + 1), i16(x2 - 1), i16(y2 - 1), c2);
      break;
    case 5:
      // A frame that is too small grows right and down: with x1 = 0 and x2 = 40, x2 becomes 60 and
      // the inner area spans 4..56. The parts below must follow the first call, whose filling
      // covers the whole inside.
      if (x2 - x1 < 60) x2 = i16(x1 + 60);
      if (y2 - y1 < 60) y2 = i16(y1 + 60);
      DrawBevel(4, x1, y1, x2, y2, 0, 7, 0);
      DrawBevel(4, i16(x1 + 4), i16(y1 + 23), i16(x2 - 4), i16(y2 - 4), 0, c1, 0);
      DrawBevel(2, i16(x1 + 24), i16(y1 + 5), i16(x2 - 5), i16(y1 + 22), 11, 1, 9);
      DrawBevel(2, i16(x1 + 5), i16(y1 + 5), i16(x1 + 22), i16(y1 + 22), 15, 8, 7);
      DrawBevel(1, i16(x1 + 1), i16(y1 + 1), i16(x2 - 1), i16(y2 - 1), 15, 8, 0);
      DrawBevel(1, i16(x1 + 3), i16(y1 + 3), i16(x2 - 3), i16(y2 - 3), 8, 15, 0);
      GfxSetColour(0);
      GfxRectangle(i16(x1 + 4), i16(y1 + 4), i16(x2 - 4), i16(y2 - 4));
      GfxRectangle(i16(x1 + 4), i16(y1 + 4), i16(x1 + 23), i16(y1 + 23));
      // The icon's 30 x 30 cells reach past the small box drawn for it, so cells of FrameIcon out
      // there must be 16 or 255 or they paint over the title strip.
      DrawIcon(i16(x1 + 6), i16(y1 + 6), 0, g_screen.FrameIcon.data());
      break;
    default:
      break;
  }
}

void ScreenInit() {
  if (UiLayer().NoDisplay == 0) {
    // Filled only once, because a second assign could move memory whose address the kit still
    // holds.
    if (g_workBuffer.empty()) {
      g_workBuffer.assign(10000, 0);
      platform::GxSetWorkBuffer(g_workBuffer.data(), static_cast<uint32_t>(g_workBuffer.size()));
    }
    platform::GxSetMemoryHooks(KitGetMem, KitFreeMem, KitMaxAvail);
    // A second start-up keeps no store of the first open.
    ImageSlotTableState& slots = ImageSlotTable();
    // The old store is closed before the reset, while the slot table still holds its handle.
    services::SwapClose(slots.SlotStore);
    ResetImageSlots();
    slots.SlotStore = services::SwapCreate(services::kSwapDisk, kSlotStoreInitial, kSlotStoreMax);
    if (slots.SlotStore == nullptr) {
      Tone(300, 20);
      platform::Halt(0);
    }
    g_screen.BuiltinIconsPointer = BuiltinIcons;
  }
  // Runs under NoDisplay too, so ScreenPalette is filled for its readers even without a screen.
  BuildPalette();
}

void ScreenDone() {
  if (UiLayer().NoDisplay == 1) return;
  MousePointerDone();
  platform::GxSetMode(0);
  // Closed once: StopUI and the photo program may both end the screen.
  ImageSlotTableState& slots = ImageSlotTable();
  // Clearing the pointer makes a second call skip the close; the pointer clean-up and the switch
  // to text mode do run again.
  if (slots.SlotStore != nullptr) {
    services::SwapClose(slots.SlotStore);
    slots.SlotStore = nullptr;
  }
}

// Selects a display without setting a mode. ColourCount stays 16 until SetVideoMode succeeds with
// 256 colours, which keeps SetDacBlock off the colour registers until then.
void ScreenUnitInit() {
  g_screen.DisplayCode = platform::kGxDisplay640x480x256;
  platform::GxSetDisplay(platform::kGxDisplay640x480x256);
  g_screen.ColourCount = 16;
  g_screen.ScreenMaxX = 639;
  g_screen.ScreenMaxY = 479;
}

}  // namespace gfxui
