// Numbered image slots: screen rectangles saved into the swap store in
// horizontal strips of whole 16000-byte blocks and put back later.  Windows
// keep what lies under them here.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "services/swap/store.h"

namespace gfxui {

constexpr int kImageSlots = 50;
constexpr int kSwapBlocks = 800;           // BlockMap's size
constexpr int32_t kSwapBlockSize = 16000;
constexpr int32_t kSlotStoreInitial = 400000;
constexpr int32_t kSlotStoreMax = 5600000;
// The blocks the store can hold at its largest: a block past it could never
// be written.
constexpr int kUsableSwapBlocks = kSlotStoreMax / kSwapBlockSize;

struct ImageStrip {
  int16_t block = 0;    // swap block 1.., 0 when the strip got none
  int16_t height = 0;   // rows
};

struct ImageSlot {
  std::vector<ImageStrip> strips;  // top to bottom
  int16_t width = 0;
  int16_t stripHeight = 0;         // rows of every strip but the last
  uint8_t saved = 0;
};

// The module's state, its members at the values the program starts with.
struct ImageSlotTableState {
  // Slots 1..50 (entry 0 is not used).
  std::array<ImageSlot, kImageSlots + 1> ImageSlots{};
  // Byte b - 1 is 1 while swap block b belongs to a slot.
  std::array<uint8_t, kSwapBlocks> BlockMap{};
  // The store, created by ScreenInit and closed by ScreenDone.
  services::SwapHandle* SlotStore = nullptr;
};

ImageSlotTableState& ImageSlotTable() noexcept;
// Every slot empty, every block free, and no store: the caller closes an
// open one first.
void ResetImageSlots() noexcept;
// The first free block the store can hold, 0 when none.
int16_t FindFreeBlock() noexcept;
// Saves the screen rectangle into the slot (a saved slot is freed first).
// A strip that finds no block, or whose block cannot be written, is left
// out.  Without a swap store the program ends with "ERROR @ " on the text
// screen.  `one` has no effect.
void SaveImageSlot(int16_t one, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t slot);
// Puts the slot's picture back with its top-left at (x, y); strips that
// were left out leave the screen as it is.
void RestoreImageSlot(int16_t one, int16_t x, int16_t y, int16_t slot);
// Gives the slot's blocks back; a slot that holds nothing sounds a tone.
void FreeImageSlot(int16_t slot);

}  // namespace gfxui
