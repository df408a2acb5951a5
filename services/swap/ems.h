// The expanded-memory (EMS) back end of the swap store: a store is a run of
// 16 KB logical pages, got from the driver in one or more allocations, and
// its bytes are reached a page at a time through physical page 0 of the
// page frame.
#pragma once
#include <cstdint>

namespace services {

// One allocation of pages under one EMS handle; the store's logical pages
// run through its blocks in list order.
struct EmsBlock {
  EmsBlock* next = nullptr;
  uint16_t handle = 0;
  uint16_t pages = 0;
};

// One open EMS store, on the list of all of them (newest first).
struct EmsStore {
  EmsStore* next = nullptr;
  uint16_t offsetInPage = 0;   // the position's offset within its page
  uint16_t frameSegment = 0;
  int32_t position = 0;
  uint16_t pages = 0;          // in all its blocks
  EmsBlock* blocks = nullptr;
  int32_t maxSize = 0;
  int32_t sizeUsed = 0;        // the highest position + count written
};

constexpr int32_t kEmsPageSize = 16384;
// A store grows by at least this many pages while that many are free.
constexpr uint16_t EmsGrowStep = 16;

// The new store, or nil with SwapError set: 9000 without a driver, 9136
// when no page is free, 9000 + the driver's status when a call fails.
// A store holds at least one page, whatever its initial size.
EmsStore* EmsStoreCreate(int32_t initialSize, int32_t maxSize);
// Positions run from 0 to the maximum size (beyond: 9500, nothing
// changes).  A position where a byte may be written that lies past the
// pages held grows the store to hold it.
void EmsStoreSeek(EmsStore* store, int32_t position);
// Each read and write maps its own pages, so stores (and anyone else using
// the page frame) may be used in turn.  A read or a write that would end
// past the maximum size moves nothing (9500; a read gives zeros); a range
// never written reads as zeros, past the pages held without growing the
// store; what a failed read could not read is zeros too.
void EmsStoreRead(EmsStore* store, void* buffer, int32_t count);
void EmsStoreWrite(EmsStore* store, const void* buffer, int32_t count);
// Releases every block (the first failure is SwapError) and frees the store.
void EmsStoreClose(EmsStore* store);

// The open EMS stores, newest first (tests and diagnostics).
EmsStore* EmsStoreList() noexcept;

}  // namespace services
