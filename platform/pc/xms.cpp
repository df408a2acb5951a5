/*
 * Emulates an extended memory driver behind a register-style call. XmsEntryCall picks the function
 * from AH, and the helpers work on one shared DriverMemory that owns the blocks and handles.
 * Results go back in the registers: AX = 1 with BL = 0 for plain success, AX = 0 with an error
 * code in BL for failure. The small functions at the end expose the same state for queries and
 * set-up.
 */
#include "platform/pc/xms.h"

#include <cstring>
#include <vector>

#include "platform/pc/driver_memory.h"

namespace platform {
namespace {

struct Driver {
  // Kilobytes; handle 0 names the program's own memory in a move.
  DriverMemory memory{"KIVO_XMS_KB", 1, kXmsMaxKb};
};

// Built on first use and shared by all callers, so configuration, open handles and armed failures
// persist between calls.
Driver& D() {
  static Driver d;
  return d;
}

void Fail(Registers& r, uint8_t error) {
  r.ax = 0;
  r.set_bl(error);
}

void Succeed(Registers& r) {
  r.ax = 1;
  r.set_bl(0);
}

void QueryFree(Driver& d, Registers& r) {
  // Blocks are not fragmented here: the largest free block is all of it.
  const int free = d.memory.FreeUnits();
  r.ax = static_cast<uint16_t>(free);
  r.dx = static_cast<uint16_t>(free);
  r.set_bl(free == 0 ? kXmsAllMemoryAllocated : 0);
}

void Allocate(Driver& d, Registers& r) {
  const int kb = r.dx;
  // Memory is tested before handles, so a request that fails on both counts reports the memory
  // error. A refused request leaves DX as it was.
  if (kb > d.memory.FreeUnits()) return Fail(r, kXmsAllMemoryAllocated);
  if (!d.memory.HandleFree(kXmsMaxHandles)) return Fail(r, kXmsAllHandlesInUse);
  const uint16_t handle = d.memory.Allocate(kb);
  Succeed(r);
  r.dx = handle;
}

void Free(Driver& d, Registers& r) {
  if (!d.memory.Free(r.dx)) return Fail(r, kXmsInvalidHandle);
  Succeed(r);
}

void HandleInfo(Driver& d, Registers& r) {
  if (d.memory.Find(r.dx) == nullptr) return Fail(r, kXmsInvalidHandle);
  r.ax = 1;
  r.set_bh(0);
  // BL carries the number of handles still free, which is why Succeed, which zeroes BL, is not
  // used here.
  r.set_bl(static_cast<uint8_t>(kXmsMaxHandles - d.memory.OpenHandles()));
  r.dx = static_cast<uint16_t>(d.memory.UnitsOf(r.dx));
}

// One side of a move: the bytes it names, or the error that refuses it.
struct Side {
  uint8_t* bytes = nullptr;
  uint8_t error = 0;
};

Side Resolve(Driver& d, uint16_t handle, uint64_t offset, uint32_t length, uint8_t badHandle,
             uint8_t badOffset) {
  if (handle == 0) {
    // The program's own memory: the offset is its address, taken on trust
    // as the real driver took a far pointer.
    if (offset == 0) return {nullptr, badOffset};
    return {reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(offset)), 0};
  }
  std::vector<uint8_t>* block = d.memory.Find(handle);
  if (block == nullptr) return {nullptr, badHandle};
  const uint64_t size = block->size();
  // Testing the offset first selects the error and keeps the sum below from wrapping. In a block
  // of 1024 bytes, offset 1000 with length 24 fits, length 26 is a length error and offset 1025 is
  // an offset error; offset 1024 passes only with length 0.
  if (offset > size) return {nullptr, badOffset};
  if (offset + length > size) return {nullptr, kXmsInvalidLength};
  return {block->data() + offset, 0};
}

// Both sides are resolved before any byte is copied, so a refused move changes no memory. The
// source is checked first and its error wins when both are bad.
void Move(Driver& d, Registers& r, XmsMoveStruct* m) {
  if (m == nullptr) return Fail(r, kXmsInvalidLength);
  if (m->length % 2 != 0) return Fail(r, kXmsInvalidLength);
  const Side src = Resolve(d, m->sourceHandle, m->sourceOffset, m->length, kXmsInvalidSourceHandle,
                           kXmsInvalidSourceOffset);
  if (src.error) return Fail(r, src.error);
  const Side dst = Resolve(d, m->destHandle, m->destOffset, m->length, kXmsInvalidDestHandle,
                           kXmsInvalidDestOffset);
  if (dst.error) return Fail(r, dst.error);
  // Source and destination may overlap, for example within one block, so memcpy would not do.
  if (m->length > 0) std::memmove(dst.bytes, src.bytes, m->length);
  Succeed(r);
}

}  // namespace

void XmsEntryCall(Registers& r, XmsMoveStruct* move) {
  Driver& d = D();
  // With no driver present the registers stay untouched, so the caller sees neither success nor an
  // error code.
  if (!d.memory.Present()) return;
  const uint8_t function = r.ah();
  // An armed failure returns before the function runs, so no block is allocated, freed or written.
  // An error code of 0 would count as no failure.
  if (const uint8_t failed = d.memory.ArmedFailure(function)) return Fail(r, failed);
  switch (function) {
    case kXmsGetVersion:
      r.ax = kXmsVersion;
      r.bx = 0x0350;
      r.dx = 0;
      break;
    case kXmsQueryFree:
      QueryFree(d, r);
      break;
    case kXmsAllocate:
      Allocate(d, r);
      break;
    case kXmsFreeBlock:
      Free(d, r);
      break;
    case kXmsMoveBlock:
      Move(d, r, move);
      break;
    case kXmsHandleInfo:
      HandleInfo(d, r);
      break;
    default:
      Fail(r, kXmsNotImplemented);
      break;
  }
}

bool XmsPresent() { return D().memory.Present(); }

int XmsFreeKb() { return D().memory.FreeUnits(); }
int XmsTotalKb() { return D().memory.TotalUnits(); }
int XmsOpenHandles() { return D().memory.OpenHandles(); }

void XmsConfigure(int kilobytes) { D().memory.Configure(kilobytes); }

void XmsFailNth(uint8_t function, int n, uint8_t error) { D().memory.FailNth(function, n, error); }

}  // namespace platform
