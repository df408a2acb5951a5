#include "gfxui/kit_memory.h"

#include "platform/runtime/heap.h"

namespace gfxui {

namespace {

KitHeapState g_kit;

}  // namespace

KitHeapState& KitHeap() noexcept { return g_kit; }

void* KitGetMem(uint32_t size) {
  // The whole size is allocated: the kit sizes images in 32 bits, and a
  // block cut to the low 16 bits would be overrun.  A block of nothing
  // could never be told from a free entry, so it is refused.
  if (size == 0) return nullptr;
  for (KitMemoryEntry& e : g_kit.KitMemoryTable) {
    if (e.block != nullptr || e.size != 0) continue;
    void* p = platform::GetMem(size);
    if (p != nullptr) {
      e.block = p;
      e.size = size;
    }
    return p;
  }
  return nullptr;
}

int16_t KitFreeMem(void* block) {
  for (KitMemoryEntry& e : g_kit.KitMemoryTable) {
    if (e.block == block && e.size > 0) {
      platform::FreeMem(e.block);
      e = KitMemoryEntry{};
      break;
    }
  }
  return 0;
}

uint32_t KitMaxAvail() {
  // Linux has no single largest block to report; the kit only needs to
  // know that an image of any screen's size fits.
  return 0x7FFFFFFFu;
}

void KitHeapInit() noexcept { g_kit = KitHeapState{}; }

}  // namespace gfxui
