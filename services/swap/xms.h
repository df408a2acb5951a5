// The extended-memory (XMS) back end of the swap store: a store is a run of
// blocks of extended memory, each under its own XMS handle, and its bytes
// are moved between them and the caller's buffer by the driver.
#pragma once
#include <cstdint>

namespace services {

// One block of extended memory; the store's bytes run through its blocks
// in list order.
struct XmsBlock {
  XmsBlock* next = nullptr;
  uint16_t handle = 0;
  int32_t size = 0;  // bytes, a multiple of 1024
};

// One open XMS store, on the list of all of them (newest first).
struct XmsStore {
  XmsStore* next = nullptr;
  XmsBlock* currentBlock = nullptr;  // the block holding the position
  int32_t offsetInBlock = 0;
  int32_t position = 0;
  int32_t allocated = 0;             // bytes in all blocks
  XmsBlock* blocks = nullptr;
  int32_t maxSize = 0;               // raised to a multiple of 1024
  int32_t sizeUsed = 0;              // the highest position + count written
};

// A store grows by at least this many bytes while that much is free.
constexpr int32_t XmsGrowStep = 262144;

// The new store, or nil with SwapError set: 7000 without a driver, 7160
// when no extended memory is free, 7000 + the driver's error when a call
// fails.  Both sizes are raised to whole kilobytes; a store holds at least
// one.
XmsStore* XmsStoreCreate(int32_t initialSize, int32_t maxSize);
// Positions run from 0 to the maximum size (beyond: 7500, nothing
// changes).  A position where a byte may be written that lies past the
// memory held grows the store to hold it.
void XmsStoreSeek(XmsStore* store, int32_t position);
// A read or a write that would end past the maximum size moves nothing
// (7500; a read gives zeros); a range never written reads as zeros, past
// the memory held without growing the store; what a failed read could not
// read is zeros too.  Chunks of odd length move whole: the driver moves
// even lengths only, and the last byte goes through a two-byte buffer
// without touching the bytes beside it.
void XmsStoreRead(XmsStore* store, void* buffer, int32_t count);
void XmsStoreWrite(XmsStore* store, const void* buffer, int32_t count);
// Frees every block (the first failure is SwapError) and the store.
void XmsStoreClose(XmsStore* store);

// The open XMS stores, newest first (tests and diagnostics).
XmsStore* XmsStoreList() noexcept;

}  // namespace services
