// What the two memory-backed swap stores (expanded and extended memory)
// do alike: positioning, the block transfer between the caller's buffer and
// the store's memory a piece at a time, and the close that gives every
// block back.  A back end supplies its own steps as a traits class:
//
//   using Store = ...;                        // with position, maxSize, sizeUsed, blocks
//   using Block = ...;                        // with next, handle
//   static constexpr int16_t kBeyondMax;      // 9500, 7500
//   static int16_t Grow(Store*, int64_t byte);  // make the store hold that byte
//   static void SetPosition(Store*, int64_t position);
//   static bool PastHeld(const Store*);       // the position lies past the memory held
//   // Makes the piece at the position reachable (maps its page) and gives
//   // how many of `left` bytes it holds from there.
//   static int16_t Reach(Store*, int64_t left, int64_t& length);
//   static int16_t Put(Store*, const uint8_t* from, int64_t length);
//   static int16_t Get(Store*, uint8_t* to, int64_t length);
//   static int16_t Free(uint16_t handle);     // gives one block's memory back
//   static OpenStores<Store>& Stores();
//
// Every operation reports through SwapError.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/runtime/heap.h"
#include "services/swap/open_stores.h"
#include "services/swap/store.h"

namespace services::memory_store {

template <class B>
void Seek(typename B::Store* store, int32_t position) {
  if (store == nullptr) return;
  SwapState().SwapError = kSwapOk;
  if (position < 0 || position > store->maxSize) {
    SwapState().SwapError = B::kBeyondMax;
    return;
  }
  // At the maximum size itself no byte can be written: nothing to hold.
  if (position < store->maxSize) {
    if (int16_t e = B::Grow(store, position)) {
      SwapState().SwapError = e;
      return;
    }
  }
  B::SetPosition(store, position);
  // The piece that holds the position is made reachable, when it is held.
  if (!B::PastHeld(store)) {
    int64_t none = 0;
    SwapState().SwapError = B::Reach(store, 0, none);
  }
}

template <class B>
void Write(typename B::Store* store, const void* buffer, int32_t count) {
  if (store == nullptr) return;
  SwapState().SwapError = kSwapOk;
  if (count <= 0) return;
  const int64_t end = int64_t{store->position} + count;
  if (end > store->maxSize) {
    SwapState().SwapError = B::kBeyondMax;
    return;
  }
  // Room for the last byte before anything is copied, so a write the
  // memory cannot hold changes nothing.
  if (int16_t e = B::Grow(store, end - 1)) {
    SwapState().SwapError = e;
    return;
  }
  store->sizeUsed = static_cast<int32_t>(std::max<int64_t>(store->sizeUsed, end));
  const auto* from = static_cast<const uint8_t*>(buffer);
  for (int64_t left = count; left > 0;) {
    int64_t length = 0;
    int16_t e = B::Reach(store, left, length);
    if (e == kSwapOk) e = B::Put(store, from, length);
    if (e != kSwapOk) {
      SwapState().SwapError = e;
      return;
    }
    from += length;
    left -= length;
    B::SetPosition(store, store->position + length);
  }
}

template <class B>
void Read(typename B::Store* store, void* buffer, int32_t count) {
  if (store == nullptr) return;
  SwapState().SwapError = kSwapOk;
  if (count <= 0) return;
  auto* to = static_cast<uint8_t*>(buffer);
  const int64_t end = int64_t{store->position} + count;
  if (end > store->maxSize) {
    std::memset(to, 0, static_cast<std::size_t>(count));
    SwapState().SwapError = B::kBeyondMax;
    return;
  }
  for (int64_t left = count; left > 0;) {
    if (B::PastHeld(store)) {
      // Past the memory held: never written.
      std::memset(to, 0, static_cast<std::size_t>(left));
      B::SetPosition(store, end);
      return;
    }
    int64_t length = 0;
    int16_t e = B::Reach(store, left, length);
    if (e == kSwapOk) e = B::Get(store, to, length);
    if (e != kSwapOk) {
      // What could not be read is zeros, never stale buffer contents.
      std::memset(to, 0, static_cast<std::size_t>(left));
      SwapState().SwapError = e;
      return;
    }
    to += length;
    left -= length;
    B::SetPosition(store, store->position + length);
  }
}

template <class B>
void Close(typename B::Store* store) {
  if (store == nullptr) return;
  B::Stores().Unlink(store);
  SwapState().SwapError = kSwapOk;
  // Every block is given back even when one fails, so no memory is kept
  // that could have gone back.
  for (auto* b = store->blocks; b != nullptr;) {
    const int16_t e = B::Free(b->handle);
    if (e != kSwapOk && SwapState().SwapError == kSwapOk) SwapState().SwapError = e;
    auto* next = b->next;
    delete b;
    b = next;
  }
  delete store;
}

// A block record for the memory under handle; nil, with the memory given
// back, when the record cannot be allocated.
template <class B>
typename B::Block* NewBlock(uint16_t handle) {
  auto* block = platform::NewChecked<typename B::Block>();
  if (block == nullptr) {
    (void)B::Free(handle);
    return nullptr;
  }
  block->handle = handle;
  return block;
}

// A store record whose first block is the memory under handle; nil, with
// the memory given back, when the records cannot be allocated.
template <class B>
typename B::Store* NewStore(uint16_t handle) {
  auto* store = platform::NewChecked<typename B::Store>();
  if (store == nullptr) {
    (void)B::Free(handle);
    return nullptr;
  }
  store->blocks = NewBlock<B>(handle);
  if (store->blocks == nullptr) {
    delete store;
    return nullptr;
  }
  return store;
}

// Appends a block to the store's list (the store's memory grows by it).
template <class Block>
void AppendBlock(Block*& blocks, Block* block) noexcept {
  Block** tail = &blocks;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = block;
}

}  // namespace services::memory_store
