#include "platform/pc/ems.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/env.h"

namespace platform {
namespace {

using Page = std::array<uint8_t, kEmsPageBytes>;

struct Mapping {
  uint16_t handle = 0;
  uint16_t logical = 0;
  bool mapped = false;
};

struct Armed {
  uint8_t function;
  int left;
  uint8_t status;
};

struct Driver {
  bool configured = false;  // capacity known (from the environment or a test)
  bool present = false;
  int totalPages = 0;
  int freePages = 0;
  uint8_t version = 0x40;
  // Handle 0 belongs to the operating system; programs get 1 upwards.
  std::map<uint16_t, std::vector<std::unique_ptr<Page>>> handles;
  std::array<Mapping, kEmsPhysicalPages> frame{};
  std::vector<Armed> armed;
};

Driver& D() {
  static Driver d;
  return d;
}

int CapacityFromEnvironment() {
  const std::string v = GetEnv("KIVO_EMS_KB");
  int kb = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), kb);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return 0;
  return kb;
}

void Setup(int kilobytes) {
  Driver& d = D();
  d.handles.clear();
  d.frame = {};
  d.armed.clear();
  d.version = 0x40;
  d.configured = true;
  d.present = kilobytes > 0;
  d.totalPages = d.present ? std::min(kilobytes / 16, kEmsMaxPages) : 0;
  d.freePages = d.totalPages;
}

Driver& Ready() {
  Driver& d = D();
  if (!d.configured) Setup(CapacityFromEnvironment());
  return d;
}

// An armed failure for this call, or 0.
uint8_t ArmedStatus(Driver& d, uint8_t function) {
  uint8_t status = 0;
  for (auto it = d.armed.begin(); it != d.armed.end();) {
    if (it->function == function && --it->left == 0) {
      if (status == 0) status = it->status;
      it = d.armed.erase(it);
      continue;
    }
    ++it;
  }
  return status;
}

void Allocate(Driver& d, Registers& r) {
  const int pages = r.bx;
  if (pages == 0) {
    r.set_ah(kEmsZeroPages);
    return;
  }
  if (pages > d.totalPages) {
    r.set_ah(kEmsMoreThanTotal);
    return;
  }
  if (pages > d.freePages) {
    r.set_ah(kEmsMoreThanFree);
    return;
  }
  uint16_t handle = 1;
  while (handle < kEmsMaxHandles && d.handles.count(handle)) ++handle;
  if (handle >= kEmsMaxHandles) {
    r.set_ah(kEmsNoMoreHandles);
    return;
  }
  std::vector<std::unique_ptr<Page>> storage;
  storage.reserve(static_cast<std::size_t>(pages));
  for (int i = 0; i < pages; ++i) storage.push_back(std::make_unique<Page>());
  d.handles.emplace(handle, std::move(storage));
  d.freePages -= pages;
  r.dx = handle;
  r.set_ah(kEmsOk);
}

void Map(Driver& d, Registers& r) {
  const auto it = d.handles.find(r.dx);
  if (it == d.handles.end()) {
    r.set_ah(kEmsInvalidHandle);
    return;
  }
  if (r.al() >= kEmsPhysicalPages) {
    r.set_ah(kEmsPhysicalPageRange);
    return;
  }
  Mapping& m = d.frame[r.al()];
  if (r.bx == 0xFFFF) {
    m = Mapping{};
    r.set_ah(kEmsOk);
    return;
  }
  if (r.bx >= it->second.size()) {
    r.set_ah(kEmsLogicalPageRange);
    return;
  }
  m = Mapping{r.dx, r.bx, true};
  r.set_ah(kEmsOk);
}

void Deallocate(Driver& d, Registers& r) {
  const auto it = d.handles.find(r.dx);
  if (it == d.handles.end()) {
    r.set_ah(kEmsInvalidHandle);
    return;
  }
  for (Mapping& m : d.frame)
    if (m.mapped && m.handle == r.dx) m = Mapping{};
  d.freePages += static_cast<int>(it->second.size());
  d.handles.erase(it);
  r.set_ah(kEmsOk);
}

}  // namespace

void EmsInterrupt(Registers& r) {
  Driver& d = Ready();
  if (!d.present) return;
  const uint8_t function = r.ah();
  if (const uint8_t failed = ArmedStatus(d, function)) {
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
      r.bx = static_cast<uint16_t>(d.freePages);
      r.dx = static_cast<uint16_t>(d.totalPages);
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

bool EmsPresent() { return Ready().present; }

uint8_t* EmsFramePage(int physical) {
  Driver& d = Ready();
  if (physical < 0 || physical >= kEmsPhysicalPages) return nullptr;
  const Mapping& m = d.frame[static_cast<std::size_t>(physical)];
  if (!m.mapped) return nullptr;
  return d.handles.at(m.handle)[m.logical]->data();
}

int EmsFreePages() { return Ready().freePages; }
int EmsTotalPages() { return Ready().totalPages; }
int EmsOpenHandles() { return static_cast<int>(Ready().handles.size()); }

void EmsConfigure(int kilobytes) {
  if (kilobytes < 0) {
    D().configured = false;
    Ready();
    return;
  }
  Setup(kilobytes);
}

void EmsSetVersion(uint8_t bcd) { Ready().version = bcd; }

void EmsFailNth(uint8_t function, int n, uint8_t status) {
  if (n < 1 || status == 0) return;
  Ready().armed.push_back(Armed{function, n, status});
}

}  // namespace platform
