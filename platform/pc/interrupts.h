// Software interrupts as the DOS programs issued them (INT 21h, 15h, 2Fh,
// 28h, ...), with the 8086 register set they pass.  Code above the platform
// issues an interrupt through the installed host; the host stands for the
// machine under the program.  On Linux that machine is plain DOS: no
// multitasker answers, the DOS idle call waits briefly on input, and the
// serial services (INT 14h) are those of the emulated PC (pc_machine.h).
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// The register set of an Intr call.  Word registers with their byte halves.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;

  static constexpr uint8_t Lo(uint16_t w) noexcept { return static_cast<uint8_t>(w & 0xFF); }
  static constexpr uint8_t Hi(uint16_t w) noexcept { return static_cast<uint8_t>(w >> 8); }
  static constexpr uint16_t SetLo(uint16_t w, uint8_t b) noexcept {
    return static_cast<uint16_t>((w & 0xFF00) | b);
  }
  static constexpr uint16_t SetHi(uint16_t w, uint8_t b) noexcept {
    return static_cast<uint16_t>((w & 0x00FF) | (b << 8));
  }

  constexpr uint8_t al() const noexcept { return Lo(ax); }
  constexpr uint8_t ah() const noexcept { return Hi(ax); }
  constexpr uint8_t bl() const noexcept { return Lo(bx); }
  constexpr uint8_t bh() const noexcept { return Hi(bx); }
  constexpr uint8_t cl() const noexcept { return Lo(cx); }
  constexpr uint8_t ch() const noexcept { return Hi(cx); }
  constexpr uint8_t dl() const noexcept { return Lo(dx); }
  constexpr uint8_t dh() const noexcept { return Hi(dx); }
  constexpr void set_al(uint8_t b) noexcept { ax = SetLo(ax, b); }
  constexpr void set_ah(uint8_t b) noexcept { ax = SetHi(ax, b); }
  constexpr void set_bl(uint8_t b) noexcept { bx = SetLo(bx, b); }
  constexpr void set_bh(uint8_t b) noexcept { bx = SetHi(bx, b); }
  constexpr void set_cl(uint8_t b) noexcept { cx = SetLo(cx, b); }
  constexpr void set_ch(uint8_t b) noexcept { cx = SetHi(cx, b); }
  constexpr void set_dl(uint8_t b) noexcept { dx = SetLo(dx, b); }
  constexpr void set_dh(uint8_t b) noexcept { dx = SetHi(dx, b); }

  bool operator==(const Registers&) const = default;
};

// Real-mode addresses: 20 bits, so a far pointer stepped below offset 0
// reaches into the paragraphs before its segment.
constexpr uint32_t kRealMemorySize = 0x100000;
constexpr uint32_t Linear(uint16_t segment, uint16_t offset) noexcept {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & (kRealMemorySize - 1);
}

// The machine under the program.
class InterruptHost {
 public:
  virtual ~InterruptHost() = default;
  // Issues INT number with regs; the registers come back as the handler
  // left them.
  virtual void Intr(uint8_t number, Registers& regs) = 0;
  // Copies n bytes of real-mode memory from a linear address (wrapping at
  // 1 MB).  Memory the host does not model reads as 0.
  virtual void ReadMemory(uint32_t linear, void* dest, std::size_t n) = 0;
  // Calls the far entry point segment:offset of a driver (the extended-
  // memory driver is called so), with regs.  data stands for a structure
  // the call takes in DS:SI, since a Linux address fits in no segment and
  // offset.  Where no driver is, nothing answers: the registers come back
  // as they went.
  virtual void FarCall(uint16_t /*segment*/, uint16_t /*offset*/, Registers& /*regs*/, void* /*data*/) {}
};

// The host of a Linux program: plain DOS with no multitasker.  It answers
// the DOS calls the programs make as MS-DOS 6.22 does when nothing else is
// loaded, never touches the host's date or time, and makes the DOS idle
// interrupt (INT 28h) a short wait on input, so that polling loops idle.
// INT 67h goes to the emulated expanded-memory driver (platform/ems.h),
// whose vector and device name it reports only when the driver is present;
// INT 2Fh finds the emulated extended-memory driver (platform/xms.h) and
// its entry point answers a FarCall, both only when that one is present.
class PlainDosHost final : public InterruptHost {
 public:
  // The INT 21h vector it reports; like all memory here, the bytes before
  // it read as 0, so no signature is found there.
  static constexpr uint16_t kInt21Segment = 0x0070;
  static constexpr uint16_t kInt21Offset = 0x0100;
  static constexpr int kIdleWaitMs = 10;

  void Intr(uint8_t number, Registers& regs) override;
  void ReadMemory(uint32_t linear, void* dest, std::size_t n) override;
  void FarCall(uint16_t segment, uint16_t offset, Registers& regs, void* data) override;
};

// The host interrupts go to; the plain DOS host until a test installs
// another.  SetInterruptHost(nullptr) puts the plain host back.
InterruptHost& CurrentInterruptHost() noexcept;
void SetInterruptHost(InterruptHost* host) noexcept;

// Through the current host.
void Intr(uint8_t number, Registers& regs);
void ReadRealMemory(uint32_t linear, void* dest, std::size_t n);
void FarCall(uint16_t segment, uint16_t offset, Registers& regs, void* data = nullptr);

}  // namespace platform
