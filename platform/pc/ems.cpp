/*
 * Answers INT 67h from one process-wide Driver. EmsInterrupt tests for presence, then for an armed
 * failure, and only then dispatches on AH, so a call made to fail leaves pages and mappings alone.
 * The page frame is a table, not memory: Map records a handle and logical page, and EmsFramePage
 * turns them into an address inside that handle's block. A slot must therefore not outlive its
 * handle.
 */
#include "platform/pc/ems.h"

#include <array>

#include "platform/pc/driver_memory.h"

namespace platform {
namespace {

struct Mapping {
  uint16_t handle = 0;
  uint16_t logical = 0;
  bool mapped = false;
};

struct Driver {
  // Pages of 16 KB; handle 0 belongs to the operating system.
  DriverMemory memory{"KIVO_EMS_KB", static_cast<int>(kEmsPageBytes / 1024), kEmsMaxPages};
  uint8_t version = 0x40;
  std::array<Mapping, kEmsPhysicalPages> frame{};
};

Driver& D() {
  static Driver d;
  return d;
}

void Allocate(Driver& d, Registers& r) {
  const int pages = r.bx;
  if (pages == 0) {
    r.set_ah(kEmsZeroPages);
    return;
  }
  // Tested before the free count so that the two refusals differ: with 64 pages in all and 10
  // free, 100 gives 87h and 20 gives 88h.
  if (pages > d.memory.TotalUnits()) {
    r.set_ah(kEmsMoreThanTotal);
    return;
  }
  if (pages > d.memory.FreeUnits()) {
    r.set_ah(kEmsMoreThanFree);
    return;
  }
  // One less than the maximum, because handle 0, the system's, takes one of the 255 without being
  // in the table.
  if (!d.memory.HandleFree(kEmsMaxHandles - 1)) {
    r.set_ah(kEmsNoMoreHandles);
    return;
  }
  r.dx = d.memory.Allocate(pages);
  r.set_ah(kEmsOk);
}

void Map(Driver& d, Registers& r) {
  if (d.memory.Find(r.dx) == nullptr) {
    r.set_ah(kEmsInvalidHandle);
    return;
  }
  if (r.al() >= kEmsPhysicalPages) {
    r.set_ah(kEmsPhysicalPageRange);
    return;
  }
  Mapping& m = d.frame[r.al()];
  // Has to precede the range test, which would refuse FFFFh. Unmapping still needs an open handle
  // in DX.
  if (r.bx == 0xFFFF) {
    m = Mapping{};
    r.set_ah(kEmsOk);
    return;
  }
  if (r.bx >= d.memory.UnitsOf(r.dx)) {
    r.set_ah(kEmsLogicalPageRange);
    return;
  }
  m = Mapping{r.dx, r.bx, true};
  r.set_ah(kEmsOk);
}

void Deallocate(Driver& d, Registers& r) {
  if (!d.memory.Free(r.dx)) {
    r.set_ah(kEmsInvalidHandle);
    return;
  }
  // EmsFramePage uses the block of a mapped handle without a null test, and the freed number can
  // be given out again, so its slots are cleared here.
  for (Mapping& m : d.frame)
    if (m.mapped && m.handle == r.dx) m = Mapping{};
  r.set_ah(kEmsOk);
}

}  // namespace

void EmsInterrupt(Registers& r) {
  Driver& d = D();
  if (!d.memory.Present()) return;
  const uint8_t function = r.ah();
  if (const uint8_t failed = d.memory.ArmedFailure(function)) {
    r.set_ah(failed);
    return;
  }
  switch (function) {
    case kEmsGetStatus:
      r.set_ah(kEmsOk);
      break;
    case kEmsGetFrame:
      r.bx = kEmsFrameSegment;
      r.set_ah(kEmsOk);
      break;
    case kEmsGetPageCounts:
      r.bx = static_cast<uint16_t>(d.memory.FreeUnits());
      r.dx = static_cast<uint16_t>(d.memory.TotalUnits());
      r.set_ah(kEmsOk);
      break;
    case kEmsAllocate:
      Allocate(d, r);
      break;
    case kEmsMapPage:
      Map(d, r);
      break;
    case kEmsDeallocate:
      Deallocate(d, r);
      break;
    case kEmsGetVersion:
      r.set_al(d.version);
      r.set_ah(kEmsOk);
      break;
    default:
      r.set_ah(kEmsUndefinedFunction);
      break;
  }
}

bool EmsPresent() { return D().memory.Present(); }

uint8_t* EmsFramePage(int physical) {
  Driver& d = D();
  if (physical < 0 || physical >= kEmsPhysicalPages) return nullptr;
  const Mapping& m = d.frame[static_cast<std::size_t>(physical)];
  if (!m.mapped) return nullptr;
  // Logical page 2 starts 32768 bytes into the block. The pointer holds until the handle is freed
  // or the driver is configured anew.
  return d.memory.Find(m.handle)->data() + std::size_t{m.logical} * kEmsPageBytes;
}

int EmsFreePages() { return D().memory.FreeUnits(); }
int EmsTotalPages() { return D().memory.TotalUnits(); }
int EmsOpenHandles() { return D().memory.OpenHandles(); }

void EmsConfigure(int kilobytes) {
  Driver& d = D();
  d.memory.Configure(kilobytes);
  d.frame = {};
  d.version = 0x40;
}

void EmsSetVersion(uint8_t bcd) { D().version = bcd; }

void EmsFailNth(uint8_t function, int n, uint8_t status) { D().memory.FailNth(function, n, status); }

}  // namespace platform
