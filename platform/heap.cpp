/*
 * Wraps malloc so that a real failure and an armed test failure take the same path through
 * HeapError.
 */
#include "platform/heap.h"

#include <cstdlib>

#include "platform/runtime.h"

namespace platform {

HeapErrorFunction HeapError = nullptr;

namespace {
int g_failIn = 0;
}

void FailNthAllocation(int n) noexcept { g_failIn = n; }

bool SeamFailsAllocation() noexcept {
  if (g_failIn <= 0) return false;
  // Armed with 3, this gives false twice, then true, and rests disarmed at 0.
  return --g_failIn == 0;
}

void* HeapFailure(std::size_t size) {
  if (HeapError != nullptr && HeapError(size) == 1) return nullptr;
  RunError(203);
}

void* GetMem(std::size_t size) {
  if (SeamFailsAllocation()) return HeapFailure(size);
  // malloc(0) may return null, which would pass for a failure.
  void* p = std::malloc(size == 0 ? 1 : size);
  return p ? p : HeapFailure(size);
}

void FreeMem(void* block) noexcept { std::free(block); }

}  // namespace platform
