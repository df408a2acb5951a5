// The heap and its error policy.  Allocations the programs check for nil go
// through GetMem; when it cannot allocate, the installed HeapError function
// decides: 1 (HeapErrorReturnNil) gives nil, 0 (no function) is run-time
// error 203.  A test seam makes the Nth such allocation fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace platform {

using HeapErrorFunction = int (*)(std::size_t size);

// The heap's state: the error function, nil when none is installed.
struct HeapGlobals {
  HeapErrorFunction HeapError = nullptr;
};
HeapGlobals& HeapState() noexcept;
// Tests: no error function and no failure armed.
void ResetHeap() noexcept;

void* GetMem(std::size_t size);
void FreeMem(void* block) noexcept;

// Makes the nth GetMem from now fail (1 = the next); 0 disarms.
void FailNthAllocation(int n) noexcept;

// The seam: true when this allocation is to fail (counts it).
bool SeamFailsAllocation() noexcept;
// A failed allocation: nil when HeapError says so, else run-time error 203.
void* HeapFailure(std::size_t size);

// How many bytes a new allocation may take before the machine runs short,
// as MaxAvail told a DOS program: the least of the memory the machine has
// available without swapping, what the control group (a container) allows
// beyond what it uses, and the process's address-space and data limits
// less what it uses.  On Linux an allocation beyond it often succeeds and
// fails only when its pages are touched, too late to be refused; callers
// with a large picture ask first.  UINT64_MAX when nothing limits it.
uint64_t MemoryAvailable() noexcept;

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
