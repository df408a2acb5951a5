// The memory of the graphics kit, taken from the program's heap: the kit
// asks through these hooks (handed over by ScreenInit), and a table of ten
// blocks remembers what it holds.
#pragma once
#include <array>
#include <cstdint>

namespace gfxui {

struct KitMemoryEntry {
  void* block = nullptr;
  uint32_t size = 0;   // free: nil and 0
};
constexpr int kKitMemoryEntries = 10;

// The module's state, as the program starts with it.
struct KitHeapState {
  std::array<KitMemoryEntry, kKitMemoryEntries> KitMemoryTable{};
};

KitHeapState& KitHeap() noexcept;

// A block of `size` bytes in the first free entry; nil when the heap has
// none (under HeapErrorReturnNil) or all ten entries are taken.
void* KitGetMem(uint32_t size);
// Frees the block an entry holds and clears the entry; another pointer
// changes nothing.  Always 0.
int16_t KitFreeMem(void* block);
// The largest block the heap can give.
uint32_t KitMaxAvail();
// Module start-up: every entry free, the whole state as the program starts
// with it.
void KitHeapInit() noexcept;

}  // namespace gfxui
