// The expanded-memory driver as the swap store calls it: INT 67h with the
// status in AH turned into the swap store's codes.  Every call makes sure
// first that the driver was looked for; without one it is 9000, otherwise
// 0, or 9000 + the driver's status when that is not 0.
#pragma once
#include <cstdint>

namespace services {

// The module's state.
struct EmsDriverGlobals {
  // 0 before the first test, 1 when the driver is present, 9000 when it is
  // absent; once absent it stays absent (ResetEmsDriverState starts over).
  int16_t EmsDriverState = 0;
};
EmsDriverGlobals& EmsDriver() noexcept;
// The device name a driver carries at offset 0Ah of its INT 67h segment.
extern const char EmsDeviceName[9];

// Looks for the driver by its device name and sets EmsDriverState.
bool EmsDetect();
// Whether the driver is there, looking for it only the first time.
bool EmsDriverPresent();
int16_t EmsPageCounts(uint16_t& total, uint16_t& free);
int16_t EmsGetFrame(uint16_t& segment);
int16_t EmsAllocate(uint16_t pages, uint16_t& handle);
int16_t EmsMapPage(uint16_t handle, uint16_t logical, uint8_t physical);
int16_t EmsFree(uint16_t handle);

// The bytes at segment:offset inside the page frame, where the mapped
// pages are read and written; nil outside the frame or where nothing is
// mapped.
uint8_t* EmsFrameAddress(uint16_t segment, uint16_t offset);

// Tests: the driver is looked for again at the next call.
void ResetEmsDriverState() noexcept;

}  // namespace services
