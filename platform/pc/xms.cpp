#include "platform/pc/xms.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/env.h"

namespace platform {
namespace {

constexpr std::size_t kKb = 1024;

struct Armed {
  uint8_t function;
  int left;
  uint8_t error;
};

struct Driver {
  bool configured = false;  // capacity known (from the environment or a test)
  bool present = false;
  int totalKb = 0;
  int freeKb = 0;
  // Handles are never 0: 0 names the program's own memory in a move.
  std::map<uint16_t, std::vector<uint8_t>> blocks;
  std::vector<Armed> armed;
};

Driver& D() {
  static Driver d;
  return d;
}

int CapacityFromEnvironment() {
  const std::string v = GetEnv("KIVO_XMS_KB");
  int kb = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), kb);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return 0;
  return kb;
}

void Setup(int kilobytes) {
  Driver& d = D();
  d.blocks.clear();
  d.armed.clear();
  d.configured = true;
  d.present = kilobytes > 0;
  d.totalKb = d.present ? std::min(kilobytes, kXmsMaxKb) : 0;
  d.freeKb = d.totalKb;
}

Driver& Ready() {
  Driver& d = D();
  if (!d.configured) Setup(CapacityFromEnvironment());
  return d;
}

uint8_t ArmedError(Driver& d, uint8_t function) {
  uint8_t error = 0;
  for (auto it = d.armed.begin(); it != d.armed.end();) {
    if (it->function == function && --it->left == 0) {
      if (error == 0) error = it->error;
      it = d.armed.erase(it);
      continue;
    }
    ++it;
  }
  return error;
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
  r.ax = static_cast<uint16_t>(d.freeKb);
  r.dx = static_cast<uint16_t>(d.freeKb);
  r.set_bl(d.freeKb == 0 ? kXmsAllMemoryAllocated : 0);
}

void Allocate(Driver& d, Registers& r) {
  const int kb = r.dx;
  if (kb > d.freeKb) return Fail(r, kXmsAllMemoryAllocated);
  if (static_cast<int>(d.blocks.size()) >= kXmsMaxHandles) return Fail(r, kXmsAllHandlesInUse);
  uint16_t handle = 1;
  while (d.blocks.count(handle)) ++handle;
  d.blocks.emplace(handle, std::vector<uint8_t>(static_cast<std::size_t>(kb) * kKb));
  d.freeKb -= kb;
  Succeed(r);
  r.dx = handle;
}

void Free(Driver& d, Registers& r) {
  const auto it = d.blocks.find(r.dx);
  if (it == d.blocks.end()) return Fail(r, kXmsInvalidHandle);
  d.freeKb += static_cast<int>(it->second.size() / kKb);
  d.blocks.erase(it);
  Succeed(r);
}

void HandleInfo(Driver& d, Registers& r) {
  const auto it = d.blocks.find(r.dx);
  if (it == d.blocks.end()) return Fail(r, kXmsInvalidHandle);
  r.ax = 1;
  r.set_bh(0);
  r.set_bl(static_cast<uint8_t>(kXmsMaxHandles - static_cast<int>(d.blocks.size())));
  r.dx = static_cast<uint16_t>(it->second.size() / kKb);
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
  const auto it = d.blocks.find(handle);
  if (it == d.blocks.end()) return {nullptr, badHandle};
  const uint64_t size = it->second.size();
  if (offset > size) return {nullptr, badOffset};
  if (offset + length > size) return {nullptr, kXmsInvalidLength};
  return {it->second.data() + offset, 0};
}

void Move(Driver& d, Registers& r, XmsMoveStruct* m) {
  if (m == nullptr) return Fail(r, kXmsInvalidLength);
  if (m->length % 2 != 0) return Fail(r, kXmsInvalidLength);
  const Side src = Resolve(d, m->sourceHandle, m->sourceOffset, m->length, kXmsInvalidSourceHandle,
                           kXmsInvalidSourceOffset);
  if (src.error) return Fail(r, src.error);
  const Side dst = Resolve(d, m->destHandle, m->destOffset, m->length, kXmsInvalidDestHandle,
                           kXmsInvalidDestOffset);
  if (dst.error) return Fail(r, dst.error);
  if (m->length > 0) std::memmove(dst.bytes, src.bytes, m->length);
  Succeed(r);
}

}  // namespace

void XmsEntryCall(Registers& r, XmsMoveStruct* move) {
  Driver& d = Ready();
  if (!d.present) return;
  const uint8_t function = r.ah();
  if (const uint8_t failed = ArmedError(d, function)) return Fail(r, failed);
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

bool XmsPresent() { return Ready().present; }

int XmsFreeKb() { return Ready().freeKb; }
int XmsTotalKb() { return Ready().totalKb; }
int XmsOpenHandles() { return static_cast<int>(Ready().blocks.size()); }

void XmsConfigure(int kilobytes) {
  if (kilobytes < 0) {
    D().configured = false;
    Ready();
    return;
  }
  Setup(kilobytes);
}

void XmsFailNth(uint8_t function, int n, uint8_t error) {
  if (n < 1 || error == 0) return;
  Ready().armed.push_back(Armed{function, n, error});
}

}  // namespace platform
