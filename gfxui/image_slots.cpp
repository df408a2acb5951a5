/*
 * Copies screen rectangles to and from the swap store through a zeroed 16000-byte buffer. The
 * state in g_slots ties the calls together: a slot lists its strips with their block numbers, and
 * BlockMap marks the blocks those strips hold. A save claims blocks and fills the list; a restore
 * only reads it, so a picture can be put back repeatedly until the slot is freed or saved over.
 * SlotStore has to be set before a save.
 */
#include "gfxui/image_slots.h"

#include <cstdio>
#include <cstring>

#include "gfxui/draw_wrappers.h"
#include "gfxui/gfx_helpers.h"
#include "gfxui/screen_services.h"
#include "gfxui/ui_layer.h"
#include "platform/console/console.h"
#include "platform/gx/kit.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"

namespace gfxui {

namespace {

ImageSlotTableState g_slots;

bool ValidSlot(int16_t slot) noexcept { return slot >= 1 && slot <= kImageSlots; }

// The one buffer a save or restore moves its blocks through.
class BlockBuffer {
 public:
  BlockBuffer() : p_(static_cast<uint8_t*>(platform::GetMem(kSwapBlockSize))) {
    if (p_ != nullptr) std::memset(p_, 0, kSwapBlockSize);
  }
  ~BlockBuffer() { platform::FreeMem(p_); }
  BlockBuffer(const BlockBuffer&) = delete;
  BlockBuffer& operator=(const BlockBuffer&) = delete;
  uint8_t* Data() const noexcept { return p_; }

 private:
  uint8_t* p_;
};

[[noreturn]] void NoStore(int16_t slot) {
  platform::GxSetMode(0);
  platform::SetTextMode(25);
  char line[32];
  std::snprintf(line, sizeof line, "ERROR @ %3d%5d", slot, services::SwapState().SwapError);
  platform::WriteLine(line);
  platform::Halt(0);
}

}  // namespace

ImageSlotTableState& ImageSlotTable() noexcept { return g_slots; }

void ResetImageSlots() noexcept { g_slots = ImageSlotTableState{}; }

int16_t FindFreeBlock() noexcept {
  // Only 5600000 / 16000 = 350 of the map's 800 bytes are searched. The block found is not claimed
  // here: the caller marks it before asking again, or it would get the same one twice.
  for (int b = 1; b <= kUsableSwapBlocks; ++b) {
    if (g_slots.BlockMap[static_cast<size_t>(b - 1)] == 0) return static_cast<int16_t>(b);
  }
  return 0;
}

void SaveImageSlot(int16_t, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t slot) {
  if (UiLayer().NoDisplay == 1 || !ValidSlot(slot)) return;
  ImageSlot& s = g_slots.ImageSlots[static_cast<size_t>(slot)];
  // Freed before the list is cleared below, since the strips hold the record of which blocks to
  // give back. The test on saved keeps an empty slot from sounding the tone.
  if (s.saved == 1) FreeImageSlot(slot);
  s.saved = 0;
  s.stripHeight = 0;
  s.strips.clear();
  if (g_slots.SlotStore == nullptr) NoStore(slot);

  // The tallest strip (stepping by two rows) whose image, with one row to
  // spare, fits a block.
  int h = y2 - y1 + 1;
  while (GfxImageSize(x1, y1, x2, static_cast<int16_t>(y1 + h)) > kSwapBlockSize && h > 0) h -= 2;
  const int width = x2 - x1 + 1;
  // Steps of two can pass zero: an odd height may go 3, 1, -1. The slot then stays empty.
  if (h <= 0 || width <= 0) return;

  BlockBuffer buffer;
  if (buffer.Data() == nullptr) return;
  s.stripHeight = static_cast<int16_t>(h);
  s.width = static_cast<int16_t>(width);
  // Rows 0..99 with h = 40 give 99 / 40 + 1 = 3 strips of 40, 40 and 20 rows; rows 0..79 give 79 /
  // 40 + 1 = 2, with no empty strip at the end.
  const int count = (y2 - y1) / h + 1;
  s.saved = 1;
  for (int i = 0, top = y1; i < count; ++i, top += h) {
    ImageStrip strip;
    strip.height = static_cast<int16_t>(i == count - 1 ? y2 - top + 1 : h);
    const int16_t b = FindFreeBlock();
    if (b != 0) {
      g_slots.BlockMap[static_cast<size_t>(b - 1)] = 1;
      // A short last strip would otherwise carry rows of the strip before it into its block.
      std::memset(buffer.Data(), 0, kSwapBlockSize);
      platform::GxImage image;
      platform::GxAttachOffscreen(0, image, buffer.Data(), Screen().DisplayCode, s.width, strip.height);
      platform::GxGetImage(image, x1, static_cast<int16_t>(top), x2, static_cast<int16_t>(top + strip.height - 1), 0);
      services::SwapSeek(g_slots.SlotStore, (b - 1) * kSwapBlockSize);
      if (services::SwapState().SwapError == services::kSwapOk)
        services::SwapWrite(g_slots.SlotStore, buffer.Data(), kSwapBlockSize);
      if (services::SwapState().SwapError == services::kSwapOk) {
        strip.block = b;
      } else {
        // A block that could not be written would put back whatever the
        // store held there; the strip is left out instead.
        g_slots.BlockMap[static_cast<size_t>(b - 1)] = 0;
      }
    }
    // A strip without a block is listed too, because the restore needs its height to place the
    // strips below it.
    s.strips.push_back(strip);
  }
}

void RestoreImageSlot(int16_t, int16_t x, int16_t y, int16_t slot) {
  if (UiLayer().NoDisplay == 1 || !ValidSlot(slot)) return;
  const ImageSlot& s = g_slots.ImageSlots[static_cast<size_t>(slot)];
  if (s.saved == 0 || s.strips.empty() || g_slots.SlotStore == nullptr) return;
  BlockBuffer buffer;
  if (buffer.Data() == nullptr) return;
  for (const ImageStrip& strip : s.strips) {
    if (strip.block != 0) {
      services::SwapSeek(g_slots.SlotStore, (strip.block - 1) * kSwapBlockSize);
      if (services::SwapState().SwapError == services::kSwapOk)
        services::SwapRead(g_slots.SlotStore, buffer.Data(), kSwapBlockSize);
      if (services::SwapState().SwapError == services::kSwapOk) {
        // Each strip with its own height: the last one is shorter, and the
        // rows after it in the block are not part of the picture.
        platform::GxImage image;
        platform::GxAttachOffscreen(0, image, buffer.Data(), Screen().DisplayCode, s.width, strip.height);
        platform::GxPutImage(image, 0, x, y, 0);
      }
    }
    // Moves down for a left-out strip as well: heights 40, 40 and 20 from y = 10 land at 10, 50
    // and 90.
    y = static_cast<int16_t>(y + strip.height);
  }
}

void FreeImageSlot(int16_t slot) {
  if (UiLayer().NoDisplay == 1 || !ValidSlot(slot)) return;
  ImageSlot& s = g_slots.ImageSlots[static_cast<size_t>(slot)];
  if (s.saved == 1 && !s.strips.empty()) {
    for (const ImageStrip& strip : s.strips) {
      if (strip.block != 0) g_slots.BlockMap[static_cast<size_t>(strip.block - 1)] = 0;
    }
    // The list keeps its old block numbers, so this flag is what stops a second free from
    // releasing blocks another slot has claimed since.
    s.saved = 0;
  } else {
    Tone(300, 5);
  }
}

}  // namespace gfxui
