/*
 * Supplies the expanded-memory steps that the shared templates in memory_store call through the
 * traits class Ems, and builds new stores itself. A write first grows the store to cover its last
 * byte, then alternates between mapping one page and copying through the page frame. A seek below
 * the maximum size grows the store too, while a read does not. Failures come back as nonzero codes
 * and end up in SwapError. The open stores hang on one list, which the exit handler empties.
 */
#include "services/swap/ems.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/ems.h"
#include "services/swap/ems_driver.h"
#include "services/swap/memory_store.h"
#include "services/swap/store.h"

namespace services {
namespace {

constexpr int16_t kNoFreePages = kSwapEmsBase + platform::kEmsMoreThanFree;
constexpr int16_t kMoreThanTotal = kSwapEmsBase + platform::kEmsMoreThanTotal;
constexpr int16_t kLogicalPageRange = kSwapEmsBase + platform::kEmsLogicalPageRange;
constexpr int16_t kFrameMissing = kSwapEmsBase + platform::kEmsInternalError;
// 9136: what a store gets when not one page is free at its creation.
static_assert(kNoFreePages == 9136);
constexpr int64_t kMostPages = 0xFFFF;

OpenStores<EmsStore>& Stores() noexcept {
  static OpenStores<EmsStore> stores;
  return stores;
}

// EmsStoreClose unlinks the store before deleting it, which is what lets the loop in
// CloseAllAtExit end.
void ExitHandler() { Stores().CloseAllAtExit(EmsStoreClose); }

int64_t PageOf(int64_t position) noexcept { return position / kEmsPageSize; }

// The back end's steps for the shared transfer: a piece is the rest of the
// position's page, reached by mapping that page to physical page 0.
struct Ems {
  using Store = EmsStore;
  using Block = EmsBlock;
  static constexpr int16_t kBeyondMax = kSwapEmsBeyondMax;

  // Makes the store hold the page of `byte`: the missing pages and, while
  // they are free, enough more for a grow step.
  static int16_t Grow(EmsStore* s, int64_t byte) {
    const int64_t page = PageOf(byte);
    if (page < s->pages) return kSwapOk;
    uint16_t total = 0, free = 0;
    if (int16_t e = EmsPageCounts(total, free)) return e;
    const int64_t need = page + 1 - s->pages;
    // The need wins over the free count. With 2 pages held, byte 50000 lies on page 3, so 2 pages
    // are needed: 100 free pages give 16, 5 free give 5, and 1 free still asks for 2, which the
    // driver has to refuse.
    const int64_t pages = std::max<int64_t>(need, std::min<int64_t>(EmsGrowStep, free));
    // An int32_t position can reach page 131071, but the page count is a uint16_t, so the total is
    // checked before the casts below could wrap.
    if (s->pages + pages > kMostPages) return kMoreThanTotal;
    uint16_t handle = 0;
    if (int16_t e = EmsAllocate(static_cast<uint16_t>(pages), handle)) return e;
    EmsBlock* block = memory_store::NewBlock<Ems>(handle);
    // NewBlock has already given the handle back, so nothing is left to release here.
    if (block == nullptr) return kSwapNoMemory;
    block->pages = static_cast<uint16_t>(pages);
    memory_store::AppendBlock(s->blocks, block);
    s->pages = static_cast<uint16_t>(s->pages + pages);
    return kSwapOk;
  }

  static void SetPosition(EmsStore* s, int64_t position) noexcept {
    s->position = static_cast<int32_t>(position);
    // Must change together with position: Reach picks the page from one and the length from the
    // other. Position 40000 is page 2, offset 7232.
    s->offsetInPage = static_cast<uint16_t>(position % kEmsPageSize);
  }

  static bool PastHeld(const EmsStore* s) noexcept { return PageOf(s->position) >= s->pages; }

  static int16_t Reach(EmsStore* s, int64_t left, int64_t& length) {
    // A piece stops at the page's end: at offset 16000 with 1000 bytes left it is 384 long. Seek
    // passes 0 left and wants just the mapping.
    length = std::min<int64_t>(kEmsPageSize - s->offsetInPage, left);
    int64_t page = PageOf(s->position);
    for (EmsBlock* b = s->blocks; b != nullptr; b = b->next) {
      if (page < b->pages) return EmsMapPage(b->handle, static_cast<uint16_t>(page), 0);
      // Turns the store's page number into one within the next handle: with blocks of 2 and 16
      // pages, page 5 is logical page 3 of the second.
      page -= b->pages;
    }
    return kLogicalPageRange;
  }

  // Relies on the Reach just before it, which mapped the page and cut length to fit it.
  static int16_t Put(EmsStore* s, const uint8_t* from, int64_t length) {
    uint8_t* bytes = EmsFrameAddress(s->frameSegment, s->offsetInPage);
    if (bytes == nullptr) return kFrameMissing;
    std::memcpy(bytes, from, static_cast<std::size_t>(length));
    return kSwapOk;
  }

  static int16_t Get(EmsStore* s, uint8_t* to, int64_t length) {
    const uint8_t* bytes = EmsFrameAddress(s->frameSegment, s->offsetInPage);
    if (bytes == nullptr) return kFrameMissing;
    std::memcpy(to, bytes, static_cast<std::size_t>(length));
    return kSwapOk;
  }

  static int16_t Free(uint16_t handle) { return EmsFree(handle); }
  static OpenStores<EmsStore>& Stores() noexcept { return services::Stores(); }
};

}  // namespace

EmsStore* EmsStoreList() noexcept { return Stores().head; }

EmsStore* EmsStoreCreate(int32_t initialSize, int32_t maxSize) {
  SwapGlobals& swap = SwapState();
  swap.SwapError = kSwapOk;
  if (!EmsDriverPresent()) {
    swap.SwapError = kSwapEmsBase;
    return nullptr;
  }
  Stores().InstallExitHandler(ExitHandler);
  uint16_t total = 0, free = 0;
  if (int16_t e = EmsPageCounts(total, free)) {
    swap.SwapError = e;
    return nullptr;
  }
  // A size of 0 still takes a page: the driver allocates no empty handle,
  // and "no free pages" would be wrong with pages free.
  const int64_t wanted = std::max<int64_t>(initialSize, 1);
  // Rounds up, so 16385 bytes take 2 pages. Too few free pages merely shorten the first block;
  // Grow asks for the rest later.
  const int64_t pages = std::min<int64_t>((wanted + kEmsPageSize - 1) / kEmsPageSize, free);
  if (pages == 0) {
    swap.SwapError = kNoFreePages;
    return nullptr;
  }
  uint16_t frame = 0, handle = 0;
  // Asked before the allocation, so a failure here leaves no handle to give back.
  if (int16_t e = EmsGetFrame(frame)) {
    swap.SwapError = e;
    return nullptr;
  }
  if (int16_t e = EmsAllocate(static_cast<uint16_t>(pages), handle)) {
    swap.SwapError = e;
    return nullptr;
  }
  EmsStore* store = memory_store::NewStore<Ems>(handle);
  if (store == nullptr) {
    swap.SwapError = kSwapNoMemory;
    return nullptr;
  }
  EmsBlock* block = store->blocks;
  block->pages = static_cast<uint16_t>(pages);
  store->frameSegment = frame;
  store->pages = static_cast<uint16_t>(pages);
  store->maxSize = maxSize;
  Stores().Add(store);
  if (int16_t e = EmsMapPage(handle, 0, 0)) {
    memory_store::Close<Ems>(store);
    // Set after Close, which overwrites SwapError with its own result.
    swap.SwapError = e;
    return nullptr;
  }
  return store;
}

void EmsStoreSeek(EmsStore* store, int32_t position) { memory_store::Seek<Ems>(store, position); }

void EmsStoreWrite(EmsStore* store, const void* buffer, int32_t count) {
  memory_store::Write<Ems>(store, buffer, count);
}

void EmsStoreRead(EmsStore* store, void* buffer, int32_t count) { memory_store::Read<Ems>(store, buffer, count); }

void EmsStoreClose(EmsStore* store) { memory_store::Close<Ems>(store); }

}  // namespace services
