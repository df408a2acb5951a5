// The heap and its error policy.  Allocations the programs check for nil go
// through GetMem; when it cannot allocate, the installed HeapError function
// decides: 1 (HeapErrorReturnNil) gives nil, 0 (no function) is run-time
// error 203.  A test seam makes the Nth such allocation fail.
#pragma once
#include <cstddef>
#include <new>
#include <utility>

namespace platform {

using HeapErrorFunction = int (*)(std::size_t size);
extern HeapErrorFunction HeapError;

void* GetMem(std::size_t size);
void FreeMem(void* block) noexcept;

// Makes the nth GetMem from now fail (1 = the next); 0 disarms.
void FailNthAllocation(int n) noexcept;

// The seam: true when this allocation is to fail (counts it).
bool SeamFailsAllocation() noexcept;
// A failed allocation: nil when HeapError says so, else run-time error 203.
void* HeapFailure(std::size_t size);

// `new T(args...)` under the same seam and policy: nullptr when the
// allocation failed and the heap error function returns nil.
template <class T, class... Args>
T* NewChecked(Args&&... args) {
  if (SeamFailsAllocation()) return static_cast<T*>(HeapFailure(sizeof(T)));
  T* p = new (std::nothrow) T(std::forward<Args>(args)...);
  if (p == nullptr) return static_cast<T*>(HeapFailure(sizeof(T)));
  return p;
}

}  // namespace platform
