#include "services/swap/ems.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/ems.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/swap/ems_driver.h"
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

EmsStore* g_stores = nullptr;
bool g_exitInstalled = false;
platform::ExitProcedure g_savedExit = nullptr;

void ExitHandler() {
  platform::RuntimeState().ExitProc = g_savedExit;
  g_exitInstalled = false;
  while (g_stores != nullptr) EmsStoreClose(g_stores);
}

void InstallExitHandler() {
  if (g_exitInstalled) return;
  g_savedExit = platform::RuntimeState().ExitProc;
  platform::RuntimeState().ExitProc = ExitHandler;
  g_exitInstalled = true;
}

void Unlink(EmsStore* store) noexcept {
  for (EmsStore** link = &g_stores; *link != nullptr; link = &(*link)->next) {
    if (*link == store) {
      *link = store->next;
      store->next = nullptr;
      return;
    }
  }
}

int64_t PageOf(int64_t position) noexcept { return position / kEmsPageSize; }

void SetPosition(EmsStore* s, int64_t position) noexcept {
  s->position = static_cast<int32_t>(position);
  s->offsetInPage = static_cast<uint16_t>(position % kEmsPageSize);
}

// Makes the store hold logical page `page`: the missing pages and, while
// they are free, enough more for a grow step.
int16_t Grow(EmsStore* s, int64_t page) {
  if (page < s->pages) return kSwapOk;
  uint16_t total = 0, free = 0;
  if (int16_t e = EmsPageCounts(total, free)) return e;
  const int64_t need = page + 1 - s->pages;
  const int64_t pages = std::max<int64_t>(need, std::min<int64_t>(EmsGrowStep, free));
  if (s->pages + pages > kMostPages) return kMoreThanTotal;
  uint16_t handle = 0;
  if (int16_t e = EmsAllocate(static_cast<uint16_t>(pages), handle)) return e;
  EmsBlock* block = platform::NewChecked<EmsBlock>();
  if (block == nullptr) {
    (void)EmsFree(handle);
    return kSwapNoMemory;
  }
  block->handle = handle;
  block->pages = static_cast<uint16_t>(pages);
  EmsBlock** tail = &s->blocks;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = block;
  s->pages = static_cast<uint16_t>(s->pages + pages);
  return kSwapOk;
}

// Maps the page that holds the position to physical page 0.
int16_t MapPosition(EmsStore* s) {
  int64_t page = PageOf(s->position);
  for (EmsBlock* b = s->blocks; b != nullptr; b = b->next) {
    if (page < b->pages) return EmsMapPage(b->handle, static_cast<uint16_t>(page), 0);
    page -= b->pages;
  }
  return kLogicalPageRange;
}

// The bytes of the mapped page from the position on, and how many of them
// a transfer of `left` bytes takes.
struct Span {
  uint8_t* bytes;
  int64_t count;
};

Span MappedSpan(EmsStore* s, int64_t left) {
  const int64_t room = kEmsPageSize - s->offsetInPage;
  return Span{EmsFrameAddress(s->frameSegment, s->offsetInPage), std::min(room, left)};
}

}  // namespace

EmsStore* EmsStoreList() noexcept { return g_stores; }

EmsStore* EmsStoreCreate(int32_t initialSize, int32_t maxSize) {
  SwapError = kSwapOk;
  if (!EmsDriverPresent()) {
    SwapError = kSwapEmsBase;
    return nullptr;
  }
  InstallExitHandler();
  uint16_t total = 0, free = 0;
  if (int16_t e = EmsPageCounts(total, free)) {
    SwapError = e;
    return nullptr;
  }
  // A size of 0 still takes a page: the driver allocates no empty handle,
  // and "no free pages" would be wrong with pages free.
  const int64_t wanted = std::max<int64_t>(initialSize, 1);
  const int64_t pages = std::min<int64_t>((wanted + kEmsPageSize - 1) / kEmsPageSize, free);
  if (pages == 0) {
    SwapError = kNoFreePages;
    return nullptr;
  }
  uint16_t frame = 0, handle = 0;
  if (int16_t e = EmsGetFrame(frame)) {
    SwapError = e;
    return nullptr;
  }
  if (int16_t e = EmsAllocate(static_cast<uint16_t>(pages), handle)) {
    SwapError = e;
    return nullptr;
  }
  EmsStore* store = platform::NewChecked<EmsStore>();
  EmsBlock* block = store == nullptr ? nullptr : platform::NewChecked<EmsBlock>();
  if (block == nullptr) {
    delete store;
    (void)EmsFree(handle);
    SwapError = kSwapNoMemory;
    return nullptr;
  }
  block->handle = handle;
  block->pages = static_cast<uint16_t>(pages);
  store->frameSegment = frame;
  store->pages = static_cast<uint16_t>(pages);
  store->blocks = block;
  store->maxSize = maxSize;
  store->next = g_stores;
  g_stores = store;
  if (int16_t e = EmsMapPage(handle, 0, 0)) {
    (void)EmsFree(handle);
    Unlink(store);
    delete block;
    delete store;
    SwapError = e;
    return nullptr;
  }
  return store;
}

void EmsStoreSeek(EmsStore* store, int32_t position) {
  if (store == nullptr) return;
  SwapError = kSwapOk;
  if (position < 0 || position > store->maxSize) {
    SwapError = kSwapEmsBeyondMax;
    return;
  }
  // At the maximum size itself no byte can be written: nothing to hold.
  if (position < store->maxSize) {
    if (int16_t e = Grow(store, PageOf(position))) {
      SwapError = e;
      return;
    }
  }
  SetPosition(store, position);
  if (PageOf(position) < store->pages) SwapError = MapPosition(store);
}

void EmsStoreWrite(EmsStore* store, const void* buffer, int32_t count) {
  if (store == nullptr) return;
  SwapError = kSwapOk;
  if (count <= 0) return;
  const int64_t end = int64_t{store->position} + count;
  if (end > store->maxSize) {
    SwapError = kSwapEmsBeyondMax;
    return;
  }
  // Room for the last byte before anything is copied, so a write the
  // memory cannot hold changes nothing.
  if (int16_t e = Grow(store, PageOf(end - 1))) {
    SwapError = e;
    return;
  }
  store->sizeUsed = static_cast<int32_t>(std::max<int64_t>(store->sizeUsed, end));
  const auto* from = static_cast<const uint8_t*>(buffer);
  for (int64_t left = count; left > 0;) {
    if (int16_t e = MapPosition(store)) {
      SwapError = e;
      return;
    }
    const Span span = MappedSpan(store, left);
    if (span.bytes == nullptr) {
      SwapError = kFrameMissing;
      return;
    }
    std::memcpy(span.bytes, from, static_cast<std::size_t>(span.count));
    from += span.count;
    left -= span.count;
    SetPosition(store, store->position + span.count);
  }
}

void EmsStoreRead(EmsStore* store, void* buffer, int32_t count) {
  if (store == nullptr) return;
  SwapError = kSwapOk;
  if (count <= 0) return;
  auto* to = static_cast<uint8_t*>(buffer);
  const int64_t end = int64_t{store->position} + count;
  if (end > store->maxSize) {
    std::memset(to, 0, static_cast<std::size_t>(count));
    SwapError = kSwapEmsBeyondMax;
    return;
  }
  for (int64_t left = count; left > 0;) {
    if (PageOf(store->position) >= store->pages) {
      // Past the pages held: never written.
      std::memset(to, 0, static_cast<std::size_t>(left));
      SetPosition(store, end);
      return;
    }
    int16_t e = MapPosition(store);
    const Span span = MappedSpan(store, left);
    if (e == kSwapOk && span.bytes == nullptr) e = kFrameMissing;
    if (e != kSwapOk) {
      // What could not be read is zeros, never stale buffer contents.
      std::memset(to, 0, static_cast<std::size_t>(left));
      SwapError = e;
      return;
    }
    std::memcpy(to, span.bytes, static_cast<std::size_t>(span.count));
    to += span.count;
    left -= span.count;
    SetPosition(store, store->position + span.count);
  }
}

void EmsStoreClose(EmsStore* store) {
  if (store == nullptr) return;
  Unlink(store);
  SwapError = kSwapOk;
  // Every block is released even when one release fails, so no handle is
  // kept that could have gone back.
  for (EmsBlock* b = store->blocks; b != nullptr;) {
    const int16_t e = EmsFree(b->handle);
    if (e != kSwapOk && SwapError == kSwapOk) SwapError = e;
    EmsBlock* next = b->next;
    delete b;
    b = next;
  }
  delete store;
}

}  // namespace services
