#include "platform/pc/interrupts.h"

#include <cstring>

#include "platform/console/console.h"
#include "platform/pc/ems.h"
#include "platform/pc/machine.h"
#include "platform/pc/xms.h"

namespace platform {
namespace {

constexpr uint16_t kCarry = 0x0001;

// MS-DOS 6.22 with nothing loaded beside it.
void PlainDos(Registers& r) {
  switch (r.ah()) {
    case 0x2B:
      // Set date: refused as an invalid date.  A Linux program has no
      // business setting the machine's clock, and the only caller is the
      // DESQview probe, whose date (year 4445h) is invalid anyway.
      r.set_al(0xFF);
      break;
    case 0x30:
      r.set_al(6);
      r.set_ah(22);
      r.bx = 0xFF00;  // OEM: Microsoft
      r.cx = 0;
      break;
    case 0x35:
      if (r.al() == 0x21) {
        r.es = PlainDosHost::kInt21Segment;
        r.bx = PlainDosHost::kInt21Offset;
      } else if (r.al() == 0x67 && EmsPresent()) {
        r.es = kEmsDriverSegment;
        r.bx = kEmsEntryOffset;
      } else {
        r.es = 0;
        r.bx = 0;
      }
      break;
    default:
      // An unknown function returns AL = 0.
      r.set_al(0);
      break;
  }
}

InterruptHost* g_host = nullptr;

PlainDosHost& ThePlainHost() noexcept {
  static PlainDosHost host;
  return host;
}

}  // namespace

void PlainDosHost::Intr(uint8_t number, Registers& regs) {
  switch (number) {
    case 0x21:
      PlainDos(regs);
      break;
    case 0x15:
      // No BIOS extension here: "function not supported".
      regs.set_ah(0x86);
      regs.flags |= kCarry;
      break;
    case 0x28:
      WaitForInput(kIdleWaitMs);
      break;
    case 0x67:
      EmsInterrupt(regs);
      break;
    case 0x14:
      // Serial services: the BIOS (or a FOSSIL driver) of the emulated PC.
      CurrentPc().Int14(regs);
      break;
    case 0x2F:
      // The multiplex interrupt: only the extended-memory driver is there.
      if (regs.ax == kXmsInstallCheck && XmsPresent()) {
        regs.set_al(kXmsInstalled);
      } else if (regs.ax == kXmsGetEntry && XmsPresent()) {
        regs.es = kXmsEntrySegment;
        regs.bx = kXmsEntryOffset;
      }
      break;
    default:
      // Every other vector: no answer.
      break;
  }
}

void PlainDosHost::ReadMemory(uint32_t linear, void* dest, std::size_t n) {
  std::memset(dest, 0, n);
  // The expanded-memory driver's device name, where a program looks for it.
  if (!EmsPresent()) return;
  const uint32_t name = Linear(kEmsDriverSegment, kEmsNameOffset);
  constexpr uint32_t kNameLength = sizeof kEmsDeviceName - 1;
  auto* out = static_cast<uint8_t*>(dest);
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t at = (linear + static_cast<uint32_t>(i)) & (kRealMemorySize - 1);
    if (at >= name && at < name + kNameLength) out[i] = static_cast<uint8_t>(kEmsDeviceName[at - name]);
  }
}

void PlainDosHost::FarCall(uint16_t segment, uint16_t offset, Registers& regs, void* data) {
  if (segment == kXmsEntrySegment && offset == kXmsEntryOffset) {
    XmsEntryCall(regs, static_cast<XmsMoveStruct*>(data));
  }
}

InterruptHost& CurrentInterruptHost() noexcept { return g_host ? *g_host : ThePlainHost(); }

void SetInterruptHost(InterruptHost* host) noexcept { g_host = host; }

void Intr(uint8_t number, Registers& regs) { CurrentInterruptHost().Intr(number, regs); }

void ReadRealMemory(uint32_t linear, void* dest, std::size_t n) {
  CurrentInterruptHost().ReadMemory(linear & (kRealMemorySize - 1), dest, n);
}

void FarCall(uint16_t segment, uint16_t offset, Registers& regs, void* data) {
  CurrentInterruptHost().FarCall(segment, offset, regs, data);
}

}  // namespace platform
