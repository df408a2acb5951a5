#include "services/swap/xms.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/pc/xms.h"
#include "services/swap/memory_store.h"
#include "services/swap/store.h"
#include "services/swap/xms_driver.h"

namespace services {
namespace {

constexpr int64_t kKb = 1024;
constexpr int16_t kNoFreeMemory = kSwapXmsBase + platform::kXmsAllMemoryAllocated;
static_assert(kNoFreeMemory == 7160);

OpenStores<XmsStore>& Stores() noexcept {
  static OpenStores<XmsStore> stores;
  return stores;
}

void ExitHandler() { Stores().CloseAllAtExit(XmsStoreClose); }

// Up to whole kilobytes; a size already whole stays.
int64_t WholeKb(int64_t size) noexcept { return (size + kKb - 1) / kKb * kKb; }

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

// The back end's steps for the shared transfer: a piece is the rest of the
// block that holds the position, moved by the driver.
struct Xms {
  using Store = XmsStore;
  using Block = XmsBlock;
  static constexpr int16_t kBeyondMax = kSwapXmsBeyondMax;

  // Makes the store hold `byte`: the missing memory and, while it is free,
  // enough more for a grow step.
  static int16_t Grow(XmsStore* s, int64_t byte) {
    if (byte < s->allocated) return kSwapOk;
    int32_t largest = 0, total = 0;
    if (int16_t e = XmsQueryFree(largest, total)) return e;
    const int64_t need = WholeKb(byte + 1 - s->allocated);
    const int64_t size = std::max<int64_t>(need, std::min<int64_t>(XmsGrowStep, total));
    if (int64_t{s->allocated} + size > std::numeric_limits<int32_t>::max()) return kNoFreeMemory;
    uint16_t handle = 0;
    if (int16_t e = XmsAllocate(static_cast<int32_t>(size), handle)) return e;
    XmsBlock* block = memory_store::NewBlock<Xms>(handle);
    if (block == nullptr) return kSwapNoMemory;
    block->size = static_cast<int32_t>(size);
    memory_store::AppendBlock(s->blocks, block);
    s->allocated = static_cast<int32_t>(s->allocated + size);
    return kSwapOk;
  }

  static void SetPosition(XmsStore* s, int64_t position) noexcept { Locate(s, position); }
  static bool PastHeld(const XmsStore* s) noexcept { return s->position >= s->allocated; }
  // The store may have grown since the position was set: its block is
  // found again.
  static int16_t Reach(XmsStore* s, int64_t left, int64_t& length) noexcept {
    Locate(s, s->position);
    length = std::min<int64_t>(s->currentBlock->size - s->offsetInBlock, left);
    return kSwapOk;
  }
  static int16_t Put(XmsStore* s, const uint8_t* from, int64_t length) {
    return ToBlock(from, s->currentBlock, s->offsetInBlock, length);
  }
  static int16_t Get(XmsStore* s, uint8_t* to, int64_t length) {
    return FromBlock(to, s->currentBlock, s->offsetInBlock, length);
  }
  static int16_t Free(uint16_t handle) { return XmsFree(handle); }
  static OpenStores<XmsStore>& Stores() noexcept { return services::Stores(); }
};

}  // namespace

XmsStore* XmsStoreList() noexcept { return Stores().head; }

XmsStore* XmsStoreCreate(int32_t initialSize, int32_t maxSize) {
  SwapState().SwapError = kSwapOk;
  if (!XmsDriver().XmsEntry.Known() && !XmsDetect()) {
    SwapState().SwapError = kSwapXmsBase;
    return nullptr;
  }
  Stores().InstallExitHandler(ExitHandler);
  // A size of 0 still takes a kilobyte: "no extended memory free" would be
  // wrong with memory free.
  int64_t initial = WholeKb(std::max<int32_t>(initialSize, 1));
  const int64_t max = maxSize < 0 ? maxSize : WholeKb(maxSize);
  int32_t largest = 0, total = 0;
  if (int16_t e = XmsQueryFree(largest, total)) {
    SwapState().SwapError = e;
    return nullptr;
  }
  initial = std::min<int64_t>(initial, total);
  if (initial == 0) {
    SwapState().SwapError = kNoFreeMemory;
    return nullptr;
  }
  uint16_t handle = 0;
  if (int16_t e = XmsAllocate(static_cast<int32_t>(initial), handle)) {
    SwapState().SwapError = e;
    return nullptr;
  }
  XmsStore* store = memory_store::NewStore<Xms>(handle);
  if (store == nullptr) {
    SwapState().SwapError = kSwapNoMemory;
    return nullptr;
  }
  XmsBlock* block = store->blocks;
  block->size = static_cast<int32_t>(initial);
  store->currentBlock = block;
  store->allocated = static_cast<int32_t>(initial);
  // Every int32 position lies within a maximum raised past the range.
  store->maxSize = static_cast<int32_t>(std::min<int64_t>(max, std::numeric_limits<int32_t>::max()));
  Stores().Add(store);
  return store;
}

void XmsStoreSeek(XmsStore* store, int32_t position) { memory_store::Seek<Xms>(store, position); }

void XmsStoreWrite(XmsStore* store, const void* buffer, int32_t count) {
  memory_store::Write<Xms>(store, buffer, count);
}

void XmsStoreRead(XmsStore* store, void* buffer, int32_t count) { memory_store::Read<Xms>(store, buffer, count); }

void XmsStoreClose(XmsStore* store) { memory_store::Close<Xms>(store); }

}  // namespace services
