// The program-wide heap policy and the root of the serial object types.
#pragma once
#include <cstddef>

namespace services {

// The ancestor of the port and transfer object types: no fields, a virtual
// destructor (the Done of its descendants).
class RootObject {
 public:
  RootObject() noexcept = default;  // RootObjectInit
  virtual ~RootObject() = default;  // Done
  RootObject(const RootObject&) = default;
  RootObject& operator=(const RootObject&) = default;
};

// Allocates size bytes through the platform heap; true when p is not nil.
bool GetMemChecked(void*& p, std::size_t size);
// Frees p when it is not nil and sets it to nil.
void FreeMemChecked(void*& p, std::size_t size) noexcept;

// The heap-error function that turns a failed allocation into nil: 1 for
// a request that cannot be met, 2 for the size-0 call the heap makes after
// it has grown (the answer is ignored there).
int HeapErrorReturnNil(std::size_t size) noexcept;

// Module start-up: installs HeapErrorReturnNil as the heap-error function.
void SupportUnitInit() noexcept;

}  // namespace services
