/*
 * Reads fixed-size pictures from the icon file and implements the Canvas's named icon cache, area
 * operations and scroll bar. The cache fills its slots by stamp: storing a new name replaces the
 * entry with the lowest stamp, and looking up or drawing an icon does not renew its stamp. The
 * area operations take the mouse pointer off the screen before touching pixels and show it again
 * afterwards, so that it is neither copied nor painted over. Those that apply the viewport reset
 * it before they return.
 */
#include "gfxui/icons.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "gfxui/canvas.h"
#include "gfxui/image_slots.h"
#include "gfxui/mouse_pointer.h"
#include "gfxui/ui_layer.h"
#include "platform/dos/file.h"
#include "platform/gx/draw.h"
#include "platform/gx/kit.h"

namespace gfxui {
namespace {

int16_t I16(int v) { return static_cast<int16_t>(v); }

int ReadRecord(platform::RecordFile& file, int record, Icon& icon) {
  // Reading into a scratch copy keeps a partly read record out of the caller's icon.
  Icon scratch;
  int error = file.Seek(record);
  if (error == 0) error = file.Read(scratch.data());
  if (error == 0) icon = scratch;
  return error;
}

std::unique_ptr<Icon> ReadNew(platform::RecordFile& file, int record) {
  auto icon = std::make_unique<Icon>();
  if (ReadRecord(file, record, *icon) != 0) return nullptr;
  return icon;
}

}  // namespace

int ReadIconRecord(std::string_view dosPath, int record, Icon& icon) {
  platform::RecordFile file(kIconBytes);
  int error = file.Open(dosPath, platform::DosFile::Mode::Read);
  if (error != 0) return error;
  error = ReadRecord(file, record, icon);
  // The file is closed even after a failed read, and the read's error takes precedence over one
  // from closing.
  const int closed = file.Close();
  return error != 0 ? error : closed;
}

bool ReadIconFile(ButtonIconSet& set) {
  platform::RecordFile file(kIconBytes);
  if (file.Open(UiLayer().DataDir + std::string(kIconFileName), platform::DosFile::Mode::Read) != 0) return false;
  set.released3 = ReadNew(file, 1);
  set.pressed3 = ReadNew(file, 2);
  set.released4 = ReadNew(file, 5);
  set.pressed4 = ReadNew(file, 6);
  // The result is ignored on purpose: a failed read leaves the present FrameIcon in place.
  ReadRecord(file, kFrameIconRecord, Screen().FrameIcon);
  file.Close();
  return true;
}

// ------------------------------------------------------------ icon cache

void Canvas::StoreIcon(std::string_view name, const Icon& icon) {
  for (const CanvasIconEntry& e : IconDirectory) {
    if (e.name == name) return;  // the cached picture is kept
  }
  // Finds the slot to replace; on equal stamps the lowest index wins.
  size_t oldest = 0;
  for (size_t k = 1; k < IconDirectory.size(); ++k) {
    if (IconDirectory[k].stamp < IconDirectory[oldest].stamp) oldest = k;
  }
  if (IconStampCounter == UINT16_MAX) {
    // Before the counter wraps, the stamps are numbered again from 1 in the
    // order they had, so the cache still gives up the oldest Icon first.
    std::array<size_t, kCanvasIcons> order;
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return IconDirectory[a].stamp < IconDirectory[b].stamp; });
    // Stamps 10, 40, 20 would become 1, 3, 2. The slot chosen above remains the right one, because
    // the stable sort keeps the order and the ties.
    uint16_t next = 0;
    for (size_t k : order) IconDirectory[k].stamp = ++next;
    IconStampCounter = next;
  }
  Icons[oldest] = icon;
  IconDirectory[oldest].stamp = ++IconStampCounter;
  IconDirectory[oldest].name = std::string(name.substr(0, kIconNameMax));
}

bool Canvas::HasIcon(std::string_view name) { return IconPtr(name) != nullptr; }

// The pointer leads into the cache itself, so a later StoreIcon may put another picture behind it.
// Copy the icon if it must outlast that.
const Icon* Canvas::IconPtr(std::string_view name) {
  for (size_t k = 0; k < IconDirectory.size(); ++k) {
    if (IconDirectory[k].name == name) return &Icons[k];
  }
  return nullptr;
}

void Canvas::DrawIconByName(std::string_view name, int16_t x, int16_t y) {
  const Icon* icon = IconPtr(name);
  if (icon == nullptr) return;
  ApplyViewport();
  DrawIcon(x, y, 0, icon->data());
  ResetViewport();
}

// ------------------------------------------------------------ areas

void Canvas::FloodFill(int16_t x, int16_t y, int16_t fillColour, int16_t borderColour) {
  HidePointer();
  ApplyViewport();
  MapPoint(x, y);
  SetFillColour(fillColour);
  platform::GxFloodFill(x, y, borderColour);
  ResetViewport();
  ShowPointer();
}

void Canvas::ScrollArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t dx, int16_t dy) {
  HideMouseNear(x1, y1, x2, y2);
  // The view origin is added by hand, as no viewport is applied here. The sums are kept in int and
  // narrowed only for the copy.
  int ax1 = x1 + ViewX1, ay1 = y1 + ViewY1, ax2 = x2 + ViewX1, ay2 = y2 + ViewY1;
  int tx = ax1, ty = ay1;
  // The source shrinks on the side that would leave the rectangle. For rows 0 to 99, dy = -10
  // copies rows 10 to 99 to row 0, and dy = 10 copies rows 0 to 89 to row 10. The strip left
  // behind is not painted here.
  if (dy < 0) ay1 -= dy;
  if (dx < 0) ax1 -= dx;
  if (dy > 0) ay2 -= dy, ty += dy;
  if (dx > 0) ax2 -= dx, tx += dx;
  // A shift as large as the rectangle leaves nothing of it to move; the kit
  // would turn the corners round and copy pixels from outside.
  if (ax1 <= ax2 && ay1 <= ay2) platform::GxScreenCopy(I16(ax1), I16(ay1), I16(ax2), I16(ay2), 0, I16(tx), I16(ty), 0);
  ShowMouse();
}

void Canvas::SaveArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t slot) {
  HideMouseNear(x1, y1, x2, y2);
  ApplyViewport();
  SaveImageSlot(1, x1, y1, x2, y2, slot);
  ResetViewport();
  ShowMouse();
}

void Canvas::RestoreArea(int16_t x, int16_t y, int16_t slot) {
  // Only a corner is known, not the size of the saved picture, so the pointer is hidden outright
  // instead of by rectangle.
  HidePointer();
  ApplyViewport();
  RestoreImageSlot(1, x, y, slot);
  ResetViewport();
  ShowPointer();
}

// ------------------------------------------------------------ frames

void Canvas::Bevel(int16_t style, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t c1, int16_t c2, int16_t c3) {
  HideMouseNear(x1, y1, x2, y2);
  ApplyViewport();
  DrawBevel(style, x1, y1, x2, y2, c1, c2, c3);
  ResetViewport();
  ShowMouse();
}

// The raised and flat thumbs share one rectangle and style, so drawing the flat one at the same
// position goes over the raised one's edges.
void Canvas::HThumbRaised(int16_t x, int16_t y) { Bevel(1, I16(x + 1), I16(y + 1), I16(x + 8), I16(y + 11), 15, 8, 0); }
void Canvas::HThumbFlat(int16_t x, int16_t y) { Bevel(1, I16(x + 1), I16(y + 1), I16(x + 8), I16(y + 11), 7, 7, 0); }
void Canvas::VThumbRaised(int16_t x, int16_t y) { Bevel(1, I16(x + 1), I16(y + 1), I16(x + 11), I16(y + 8), 15, 8, 0); }
void Canvas::VThumbFlat(int16_t x, int16_t y) { Bevel(1, I16(x + 1), I16(y + 1), I16(x + 11), I16(y + 8), 7, 7, 0); }

// Any value of vertical other than 1 gives a horizontal bar. thumbPos counts pixels from the start
// of the track and is not clamped, so the caller keeps the thumb inside.
void Canvas::ScrollBar(uint8_t vertical, int16_t x, int16_t y, int16_t length, int16_t thumbPos) {
  HidePointer();
  ApplyViewport();
  if (vertical == 1) {
    DrawIcon(x, y, 7, Screen().BuiltinIconsPointer);
    DrawIcon(x, I16(y + length - 11), 6, Screen().BuiltinIconsPointer);
  } else {
    DrawIcon(x, y, 10, Screen().BuiltinIconsPointer);
    DrawIcon(I16(x + length - 11), y, 9, Screen().BuiltinIconsPointer);
  }
  // The viewport and pointer are restored first because Bevel does its own hiding and viewport
  // handling.
  ResetViewport();
  ShowPointer();
  if (vertical == 1) {
    // With y = 0 and length = 100 the end icons sit at 0 and 89, this frame spans 13 to 87, the
    // inner area 14 to 86, and a thumb at position 0 covers rows 15 to 22.
    Bevel(1, I16(x + 1), I16(y + 13), I16(x + 15), I16(y + length - 13), 8, 15, 7);
    Bevel(3, I16(x + 2), I16(y + 14), I16(x + 14), I16(y + length - 14), 7, 0, 0);
    VThumbRaised(I16(x + 2), I16(y + 14 + thumbPos));
  } else {
    Bevel(3, I16(x + 14), I16(y + 1), I16(x + length - 11), I16(y + 15), 7, 0, 0);
    Bevel(1, I16(x + 13), I16(y + 1), I16(x + length - 13), I16(y + 15), 8, 15, 0);
    HThumbRaised(I16(x + 14 + thumbPos), I16(y + 2));
  }
}

}  // namespace gfxui
