/*
 * Wraps the INT 67h calls the swap store needs. Each wrapper loads its registers and goes through
 * Call, which checks for the driver first; results are copied out only on success, so a caller's
 * variables stay unchanged on failure. Page contents are reached without an interrupt, through the
 * pointer EmsFrameAddress works out.
 */
#include "services/swap/ems_driver.h"

#include <cstring>

#include "platform/pc/ems.h"
#include "platform/pc/interrupts.h"
#include "services/swap/store.h"

namespace services {

const char EmsDeviceName[9] = "EMMXXXX0";

EmsDriverGlobals& EmsDriver() noexcept {
  static EmsDriverGlobals state;
  return state;
}

namespace {

constexpr int16_t kPresent = 1;
constexpr uint8_t kEmsInterrupt = 0x67;
constexpr uint16_t kNameOffset = 0x000A;

// Issues the call when the driver is there: 0 or 9000 + AH.
int16_t Call(platform::Registers& r) {
  if (!EmsDriverPresent()) return kSwapEmsBase;
  platform::Intr(kEmsInterrupt, r);
  // Status 88h, for example, becomes 9000 + 136 = 9136.
  return r.ah() == 0 ? kSwapOk : static_cast<int16_t>(kSwapEmsBase + r.ah());
}

platform::Registers With(uint8_t function) {
  platform::Registers r;
  r.set_ah(function);
  return r;
}

}  // namespace

bool EmsDetect() {
  platform::Registers r;
  r.ax = 0x3567;  // get the INT 67h vector
  platform::Intr(0x21, r);
  char name[8] = {};
  // Only the vector's segment counts; the handler's offset in BX is ignored, as the name sits at a
  // fixed place in that segment.
  platform::ReadRealMemory(platform::Linear(r.es, kNameOffset), name, sizeof name);
  // Compares the eight name characters without the terminating zero of EmsDeviceName.
  const bool found = std::memcmp(name, EmsDeviceName, sizeof name) == 0;
  EmsDriver().EmsDriverState = found ? kPresent : kSwapEmsBase;
  return found;
}

bool EmsDriverPresent() {
  if (EmsDriver().EmsDriverState == 0) EmsDetect();
  return EmsDriver().EmsDriverState == kPresent;
}

int16_t EmsPageCounts(uint16_t& total, uint16_t& free) {
  platform::Registers r = With(platform::kEmsGetPageCounts);
  const int16_t e = Call(r);
  if (e == kSwapOk) {
    total = r.dx;
    free = r.bx;
  }
  return e;
}

int16_t EmsGetFrame(uint16_t& segment) {
  platform::Registers r = With(platform::kEmsGetFrame);
  const int16_t e = Call(r);
  if (e == kSwapOk) segment = r.bx;
  return e;
}

int16_t EmsAllocate(uint16_t pages, uint16_t& handle) {
  platform::Registers r = With(platform::kEmsAllocate);
  r.bx = pages;
  const int16_t e = Call(r);
  if (e == kSwapOk) handle = r.dx;
  return e;
}

int16_t EmsMapPage(uint16_t handle, uint16_t logical, uint8_t physical) {
  platform::Registers r = With(platform::kEmsMapPage);
  r.set_al(physical);
  r.bx = logical;
  r.dx = handle;
  return Call(r);
}

int16_t EmsFree(uint16_t handle) {
  platform::Registers r = With(platform::kEmsDeallocate);
  r.dx = handle;
  return Call(r);
}

uint8_t* EmsFrameAddress(uint16_t segment, uint16_t offset) {
  // The frame is the emulated driver's memory: its four physical pages lie
  // one after the other from the frame segment on.
  if (segment < platform::kEmsFrameSegment) return nullptr;
  // A segment counts 16 bytes, hence the shift. One segment past the frame's start with offset
  // 16380 gives 16396, which is byte 12 of physical page 1.
  const uint32_t at = (static_cast<uint32_t>(segment - platform::kEmsFrameSegment) << 4) + offset;
  const int physical = static_cast<int>(at / platform::kEmsPageBytes);
  uint8_t* page = platform::EmsFramePage(physical);
  // The pointer is good up to the end of this physical page, so callers must limit their length to
  // it.
  return page == nullptr ? nullptr : page + at % platform::kEmsPageBytes;
}

// Forgets only the detection result; handles already allocated are not freed.
void ResetEmsDriverState() noexcept { EmsDriver() = EmsDriverGlobals{}; }

}  // namespace services
