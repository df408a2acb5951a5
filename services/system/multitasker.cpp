#include "services/system/multitasker.h"

#include <cstring>

#include "platform/pc/interrupts.h"

namespace services {
namespace {

using platform::Registers;

uint8_t g_kind = kPlainDos;

// Each probe starts from a cleared register set: registers a probe does
// not name are not prepared, and clearing them keeps the answers of a host
// reproducible.
Registers Issue(uint8_t number, Registers regs) {
  platform::Intr(number, regs);
  return regs;
}

Registers WithAx(uint16_t ax) {
  Registers r;
  r.ax = ax;
  return r;
}

bool DesqView() {
  Registers r = WithAx(0x2B01);
  r.cx = 0x4445;  // "DE"
  r.dx = 0x5351;  // "SQ"
  r = Issue(0x21, r);
  return r.al() != 0xFF && r.bx >= 0x021A;
}

bool TopView() {
  Registers r = WithAx(0x1022);
  r.bx = 0;
  r = Issue(0x15, r);
  return r.bx != 0;
}

uint8_t DosMajorVersion() { return Issue(0x21, WithAx(0x3000)).al(); }

bool WindowsEnhanced() {
  uint8_t al = Issue(0x2F, WithAx(0x1600)).al();
  return al != 0x00 && al != 0x01 && al != 0x80 && al != 0xFF;
}

bool IntF4Host() {
  uint8_t al = Issue(0x21, WithAx(0xF400)).al();
  return al == 1 || al == 2;
}

bool WindowsStandard() { return Issue(0x2F, WithAx(0x4680)).ax == 0; }

bool TaskSwitcher() {
  Registers r = WithAx(0x4B02);
  r.bx = 0;
  r.es = 0;
  r.di = 0;
  r = Issue(0x2F, r);
  if (r.es == 0 && r.di == 0) return false;
  return r.ax == 0;
}

// The five bytes just before the INT 21h entry point, taken as a linear
// address so that an entry offset below 5 reaches into the previous
// paragraph.
bool MdosPlus() {
  Registers r = WithAx(0x3521);
  r = Issue(0x21, r);
  uint32_t entry = platform::Linear(r.es, r.bx);
  uint32_t from = (entry + platform::kRealMemorySize - 5) & (platform::kRealMemorySize - 1);
  char bytes[5];
  platform::ReadRealMemory(from, bytes, sizeof bytes);
  return std::memcmp(bytes, "MDOS+", 5) == 0;
}

bool Int15Dx0798() { return Issue(0x15, WithAx(0x0000)).dx == 0x0798; }

uint8_t Detect() {
  if (DesqView()) return kDesqView;
  if (TopView()) return kTopView;
  if (DosMajorVersion() == 20) return kOs2;
  if (WindowsEnhanced()) return kWindowsEnhanced;
  if (IntF4Host()) return kIntF4;
  if (WindowsStandard()) return kWindowsStandard;
  if (TaskSwitcher()) return kTaskSwitcher;
  if (MdosPlus()) return kMdosPlus;
  if (Int15Dx0798()) return kInt15Dx0798;
  if (DosMajorVersion() == 30) return kDosVersion30;
  return kPlainDos;
}

}  // namespace

void DetectMultitasker() { g_kind = Detect(); }

uint8_t MultitaskerKind() noexcept { return g_kind; }

void GiveUpTimeSlice() {
  switch (g_kind) {
    case kPlainDos:
    case kWindowsStandard:
    case kTaskSwitcher:
    case kInt15Dx0798:
      Issue(0x28, Registers{});
      break;
    case kDesqView:
      Issue(0x15, WithAx(0x1000));
      break;
    case kMdosPlus:
      Issue(0x15, WithAx(0x0000));
      break;
    case kOs2:
    case kWindowsEnhanced:
      Issue(0x2F, WithAx(0x1680));
      break;
    case kIntF4: {
      Registers r;
      r.set_al(5);
      Issue(0xF4, r);
      break;
    }
    case kTopView:
      Issue(0x15, WithAx(0x101A));
      Issue(0x15, WithAx(0x1000));
      Issue(0x15, WithAx(0x1025));
      break;
    default:
      break;
  }
}

}  // namespace services
