/*
 * Turns extended-memory requests into register calls on the driver's far entry point. The entry is
 * looked up through the multiplex interrupt the first time it is needed and kept in one shared
 * state, so callers need no setup step. Most requests pass through a common path that maps the
 * driver's answer to a swap code; the free-memory query reads its registers itself.
 */
#include "services/swap/xms_driver.h"

#include "platform/pc/interrupts.h"
#include "services/swap/store.h"

namespace services {

XmsDriverGlobals& XmsDriver() noexcept {
  static XmsDriverGlobals state;
  return state;
}

namespace {

constexpr uint8_t kMultiplex = 0x2F;
constexpr uint16_t kSuccess = 1;
constexpr int64_t kKb = 1024;
// Sizes go to the driver as 16-bit kilobyte counts.
constexpr int64_t kMostKb = 0xFFFF;

bool EntryKnown() { return XmsDriver().XmsEntry.Known() || XmsDetect(); }

int16_t Call(platform::Registers& r, void* data = nullptr) {
  if (!EntryKnown()) return kSwapXmsBase;
  platform::FarCall(XmsDriver().XmsEntry.segment, XmsDriver().XmsEntry.offset, r, data);
  // An error code of A0h, for example, becomes 7000 + 160 = 7160.
  return r.ax == kSuccess ? kSwapOk : static_cast<int16_t>(kSwapXmsBase + r.bl());
}

platform::Registers With(uint8_t function) {
  platform::Registers r;
  r.set_ah(function);
  return r;
}

}  // namespace

bool XmsDetect() {
  platform::Registers r;
  r.ax = platform::kXmsInstallCheck;
  platform::Intr(kMultiplex, r);
  if (r.al() != platform::kXmsInstalled) return false;
  // Clears what the first interrupt left in the registers before the entry is asked for; the
  // answer comes back in ES:BX.
  r = platform::Registers{};
  r.ax = platform::kXmsGetEntry;
  platform::Intr(kMultiplex, r);
  XmsDriver().XmsEntry = FarEntry{r.es, r.bx};
  return XmsDriver().XmsEntry.Known();
}

int16_t XmsQueryFree(int32_t& largest, int32_t& total) {
  platform::Registers r = With(platform::kXmsQueryFree);
  if (!EntryKnown()) return kSwapXmsBase;
  // Bypasses Call because AX holds the largest block in kilobytes here, not a success flag.
  platform::FarCall(XmsDriver().XmsEntry.segment, XmsDriver().XmsEntry.offset, r, nullptr);
  largest = static_cast<int32_t>(r.ax * kKb);
  total = static_cast<int32_t>(r.dx * kKb);
  return kSwapOk;
}

int16_t XmsAllocate(int32_t size, uint16_t& handle) {
  // 1025 bytes ask for 2 KB; 64 bits keep the rounding from overflowing near the int32 limit.
  const int64_t kb = (int64_t{size} + kKb - 1) / kKb;
  if (!EntryKnown()) return kSwapXmsBase;
  // More than a 16-bit count can ask for is more than any driver has.
  if (kb > kMostKb) return static_cast<int16_t>(kSwapXmsBase + platform::kXmsAllMemoryAllocated);
  platform::Registers r = With(platform::kXmsAllocate);
  r.dx = static_cast<uint16_t>(kb < 0 ? 0 : kb);
  const int16_t e = Call(r);
  // On failure the caller's handle keeps its old value.
  if (e == kSwapOk) handle = r.dx;
  return e;
}

int16_t XmsFree(uint16_t handle) {
  platform::Registers r = With(platform::kXmsFreeBlock);
  r.dx = handle;
  return Call(r);
}

int16_t XmsMove(platform::XmsMoveStruct& move) {
  platform::Registers r = With(platform::kXmsMoveBlock);
  return Call(r, &move);
}

void ResetXmsEntry() noexcept { XmsDriver() = XmsDriverGlobals{}; }

}  // namespace services
