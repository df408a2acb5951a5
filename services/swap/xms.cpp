#include "services/swap/xms.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/pc/xms.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/swap/store.h"
#include "services/swap/xms_driver.h"

namespace services {
namespace {

constexpr int64_t kKb = 1024;
constexpr int16_t kNoFreeMemory = kSwapXmsBase + platform::kXmsAllMemoryAllocated;
static_assert(kNoFreeMemory == 7160);

XmsStore* g_stores = nullptr;
bool g_exitInstalled = false;
platform::ExitProcedure g_savedExit = nullptr;

void ExitHandler() {
  platform::RuntimeState().ExitProc = g_savedExit;
  g_exitInstalled = false;
  while (g_stores != nullptr) XmsStoreClose(g_stores);
}

void InstallExitHandler() {
  if (g_exitInstalled) return;
  g_savedExit = platform::RuntimeState().ExitProc;
  platform::RuntimeState().ExitProc = ExitHandler;
  g_exitInstalled = true;
}

void Unlink(XmsStore* store) noexcept {
  for (XmsStore** link = &g_stores; *link != nullptr; link = &(*link)->next) {
    if (*link == store) {
      *link = store->next;
      store->next = nullptr;
      return;
    }
  }
}

// Up to whole kilobytes; a size already whole stays.
int64_t WholeKb(int64_t size) noexcept { return (size + kKb - 1) / kKb * kKb; }

// Makes the store hold the byte at `position`: the missing memory and,
// while it is free, enough more for a grow step.
int16_t Grow(XmsStore* s, int64_t position) {
  if (position < s->allocated) return kSwapOk;
  int32_t largest = 0, total = 0;
  if (int16_t e = XmsQueryFree(largest, total)) return e;
  const int64_t need = WholeKb(position + 1 - s->allocated);
  const int64_t size = std::max<int64_t>(need, std::min<int64_t>(XmsGrowStep, total));
  if (int64_t{s->allocated} + size > std::numeric_limits<int32_t>::max()) return kNoFreeMemory;
  uint16_t handle = 0;
  if (int16_t e = XmsAllocate(static_cast<int32_t>(size), handle)) return e;
  XmsBlock* block = platform::NewChecked<XmsBlock>();
  if (block == nullptr) {
    (void)XmsFree(handle);
    return kSwapNoMemory;
  }
  block->handle = handle;
  block->size = static_cast<int32_t>(size);
  XmsBlock** tail = &s->blocks;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = block;
  s->allocated = static_cast<int32_t>(s->allocated + size);
  return kSwapOk;
}

// Sets the position and finds the block that holds it (none past the
// memory held).
void Locate(XmsStore* s, int64_t position) noexcept {
  s->position = static_cast<int32_t>(position);
  int64_t offset = position;
  XmsBlock* b = s->blocks;
  while (b != nullptr && offset >= b->size) {
    offset -= b->size;
    b = b->next;
  }
  s->currentBlock = b;
  s->offsetInBlock = b == nullptr ? 0 : static_cast<int32_t>(offset);
}

int16_t MoveEven(uint16_t sourceHandle, uint64_t sourceOffset, uint16_t destHandle, uint64_t destOffset,
                 int64_t length) {
  platform::XmsMoveStruct m;
  m.length = static_cast<uint32_t>(length);
  m.sourceHandle = sourceHandle;
  m.sourceOffset = sourceOffset;
  m.destHandle = destHandle;
  m.destOffset = destOffset;
  return XmsMove(m);
}

// The two bytes of the block that hold its byte `last`: from it on, or,
// at the end of the block, the one before and it.
int64_t PairStart(const XmsBlock* b, int64_t last) noexcept { return std::min<int64_t>(last, b->size - 2); }

int16_t ToBlock(const uint8_t* from, XmsBlock* b, int64_t offset, int64_t length) {
  const int64_t even = length & ~int64_t{1};
  if (even > 0) {
    if (int16_t e = MoveEven(0, PtrToLinear(from), b->handle, static_cast<uint64_t>(offset), even)) return e;
  }
  if (length == even) return kSwapOk;
  const int64_t last = offset + length - 1;
  const int64_t pair = PairStart(b, last);
  uint8_t two[2] = {};
  if (int16_t e = MoveEven(b->handle, static_cast<uint64_t>(pair), 0, PtrToLinear(two), 2)) return e;
  two[last - pair] = from[length - 1];
  return MoveEven(0, PtrToLinear(two), b->handle, static_cast<uint64_t>(pair), 2);
}

int16_t FromBlock(uint8_t* to, XmsBlock* b, int64_t offset, int64_t length) {
  const int64_t even = length & ~int64_t{1};
  if (even > 0) {
    if (int16_t e = MoveEven(b->handle, static_cast<uint64_t>(offset), 0, PtrToLinear(to), even)) return e;
  }
  if (length == even) return kSwapOk;
  const int64_t last = offset + length - 1;
  const int64_t pair = PairStart(b, last);
  uint8_t two[2] = {};
  if (int16_t e = MoveEven(b->handle, static_cast<uint64_t>(pair), 0, PtrToLinear(two), 2)) return e;
  to[length - 1] = two[last - pair];
  return kSwapOk;
}

}  // namespace

XmsStore* XmsStoreList() noexcept { return g_stores; }

XmsStore* XmsStoreCreate(int32_t initialSize, int32_t maxSize) {
  SwapError = kSwapOk;
  if (!XmsEntry.Known() && !XmsDetect()) {
    SwapError = kSwapXmsBase;
    return nullptr;
  }
  InstallExitHandler();
  // A size of 0 still takes a kilobyte: "no extended memory free" would be
  // wrong with memory free.
  int64_t initial = WholeKb(std::max<int32_t>(initialSize, 1));
  const int64_t max = maxSize < 0 ? maxSize : WholeKb(maxSize);
  int32_t largest = 0, total = 0;
  if (int16_t e = XmsQueryFree(largest, total)) {
    SwapError = e;
    return nullptr;
  }
  initial = std::min<int64_t>(initial, total);
  if (initial == 0) {
    SwapError = kNoFreeMemory;
    return nullptr;
  }
  uint16_t handle = 0;
  if (int16_t e = XmsAllocate(static_cast<int32_t>(initial), handle)) {
    SwapError = e;
    return nullptr;
  }
  XmsStore* store = platform::NewChecked<XmsStore>();
  XmsBlock* block = store == nullptr ? nullptr : platform::NewChecked<XmsBlock>();
  if (block == nullptr) {
    delete store;
    (void)XmsFree(handle);
    SwapError = kSwapNoMemory;
    return nullptr;
  }
  block->handle = handle;
  block->size = static_cast<int32_t>(initial);
  store->currentBlock = block;
  store->allocated = static_cast<int32_t>(initial);
  store->blocks = block;
  // Every int32 position lies within a maximum raised past the range.
  store->maxSize = static_cast<int32_t>(std::min<int64_t>(max, std::numeric_limits<int32_t>::max()));
  store->next = g_stores;
  g_stores = store;
  return store;
}

void XmsStoreSeek(XmsStore* store, int32_t position) {
  if (store == nullptr) return;
  SwapError = kSwapOk;
  if (position < 0 || position > store->maxSize) {
    SwapError = kSwapXmsBeyondMax;
    return;
  }
  // At the maximum size itself no byte can be written: nothing to hold.
  if (position < store->maxSize) {
    if (int16_t e = Grow(store, position)) {
      SwapError = e;
      return;
    }
  }
  Locate(store, position);
}

void XmsStoreWrite(XmsStore* store, const void* buffer, int32_t count) {
  if (store == nullptr) return;
  SwapError = kSwapOk;
  if (count <= 0) return;
  const int64_t end = int64_t{store->position} + count;
  if (end > store->maxSize) {
    SwapError = kSwapXmsBeyondMax;
    return;
  }
  // Room for the last byte before anything is moved, so a write the memory
  // cannot hold changes nothing.
  if (int16_t e = Grow(store, end - 1)) {
    SwapError = e;
    return;
  }
  store->sizeUsed = static_cast<int32_t>(std::max<int64_t>(store->sizeUsed, end));
  const auto* from = static_cast<const uint8_t*>(buffer);
  for (int64_t left = count; left > 0;) {
    Locate(store, store->position);
    XmsBlock* b = store->currentBlock;
    const int64_t chunk = std::min<int64_t>(b->size - store->offsetInBlock, left);
    if (int16_t e = ToBlock(from, b, store->offsetInBlock, chunk)) {
      SwapError = e;
      return;
    }
    from += chunk;
    left -= chunk;
    Locate(store, store->position + chunk);
  }
}

void XmsStoreRead(XmsStore* store, void* buffer, int32_t count) {
  if (store == nullptr) return;
  SwapError = kSwapOk;
  if (count <= 0) return;
  auto* to = static_cast<uint8_t*>(buffer);
  const int64_t end = int64_t{store->position} + count;
  if (end > store->maxSize) {
    std::memset(to, 0, static_cast<std::size_t>(count));
    SwapError = kSwapXmsBeyondMax;
    return;
  }
  for (int64_t left = count; left > 0;) {
    Locate(store, store->position);
    XmsBlock* b = store->currentBlock;
    if (b == nullptr) {
      // Past the memory held: never written.
      std::memset(to, 0, static_cast<std::size_t>(left));
      Locate(store, end);
      return;
    }
    const int64_t chunk = std::min<int64_t>(b->size - store->offsetInBlock, left);
    if (int16_t e = FromBlock(to, b, store->offsetInBlock, chunk)) {
      // What could not be read is zeros, never stale buffer contents.
      std::memset(to, 0, static_cast<std::size_t>(left));
      SwapError = e;
      return;
    }
    to += chunk;
    left -= chunk;
    Locate(store, store->position + chunk);
  }
}

void XmsStoreClose(XmsStore* store) {
  if (store == nullptr) return;
  Unlink(store);
  SwapError = kSwapOk;
  // Every block is freed even when one free fails, so no memory is kept
  // that could have gone back.
  for (XmsBlock* b = store->blocks; b != nullptr;) {
    const int16_t e = XmsFree(b->handle);
    if (e != kSwapOk && SwapError == kSwapOk) SwapError = e;
    XmsBlock* next = b->next;
    delete b;
    b = next;
  }
  delete store;
}

}  // namespace services
