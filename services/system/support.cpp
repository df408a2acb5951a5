/*
 * Wraps the platform heap so that callers can test a failed allocation as a null pointer, once
 * SupportUnitInit has installed the heap-error function.
 */
#include "services/system/support.h"

#include "platform/runtime/heap.h"

namespace services {

bool GetMemChecked(void*& p, std::size_t size) {
  p = platform::GetMem(size);
  return p != nullptr;
}

void FreeMemChecked(void*& p, std::size_t) noexcept {
  if (p == nullptr) return;
  platform::FreeMem(p);
  // Cleared so that a repeated call on the same variable returns early.
  p = nullptr;
}

int HeapErrorReturnNil(std::size_t size) noexcept { return size == 0 ? 2 : 1; }

void SupportUnitInit() noexcept { platform::HeapState().HeapError = &HeapErrorReturnNil; }

}  // namespace services
