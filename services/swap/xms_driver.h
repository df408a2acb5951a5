// The extended-memory driver as the swap store calls it: found through
// INT 2Fh, called at its entry point, with AX = 1 for success and the error
// in BL turned into the swap store's codes.  Every call makes sure first
// that the entry point is known, looking for it while it is 0000:0000;
// without a driver it is 7000, otherwise 0 or 7000 + BL.
#pragma once
#include <cstdint>

#include "platform/pc/xms.h"

namespace services {

struct FarEntry {
  uint16_t segment = 0;
  uint16_t offset = 0;
  bool Known() const noexcept { return segment != 0 || offset != 0; }
};
// The module's state.
struct XmsDriverGlobals {
  // The driver's entry point, 0000:0000 until found.
  FarEntry XmsEntry;
};
XmsDriverGlobals& XmsDriver() noexcept;

// Looks for the driver and, when it is there, its entry point.
bool XmsDetect();
// Bytes in the largest free block and free in all; the driver's answer is
// taken as it comes (an empty memory is 0 and 0, not an error).
int16_t XmsQueryFree(int32_t& largest, int32_t& total);
// A block of size bytes, rounded up to whole kilobytes.
int16_t XmsAllocate(int32_t size, uint16_t& handle);
int16_t XmsFree(uint16_t handle);
// Moves move.length bytes (an even number); handle 0 with the address of
// the program's bytes as its offset (PtrToLinear).
int16_t XmsMove(platform::XmsMoveStruct& move);

// Tests: the entry point is looked for again at the next call.
void ResetXmsEntry() noexcept;

}  // namespace services
