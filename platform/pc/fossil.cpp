/*
 * Serves INT 14h for one port from two byte queues. Int14 works on the queues and starts its waits
 * through the machine's WaitFor, whose polls call Service; Service in turn carries bytes between
 * the queues and the UART registers. A waiting call therefore makes progress only because polling
 * re-enters this driver.
 */
#include "platform/pc/fossil.h"

#include "platform/pc/bios_serial.h"
#include "platform/pc/machine.h"

namespace platform {
namespace {

constexpr uint8_t kDr = 0x01, kOe = 0x02, kThre = 0x20, kTemt = 0x40;

// The FOSSIL speed codes of AL bits 7-5: 300 to 9600, then 19200 and 38400.
uint16_t FossilDivisor(uint8_t code) noexcept {
  // Divisors of 115200: AL = E3h gives code 7, divisor 12, so 9600 baud; code 0 gives 6, so 19200.
  static constexpr uint16_t kDivisors[8] = {6, 3, 384, 192, 96, 48, 24, 12};
  return kDivisors[code & 7];
}

}  // namespace

FossilDriver::FossilDriver(PcMachine& pc, int port, Uart& uart, std::size_t inSize, std::size_t outSize)
    : pc_(pc), port_(port), uart_(uart), inSize_(inSize ? inSize : 1), outSize_(outSize ? outSize : 1) {}

void FossilDriver::Service() {
  uint16_t b = uart_.Base();
  uint8_t lsr = uart_.In(b + Uart::kLsr);
  // A full input queue leaves further bytes in the UART instead of dropping them here.
  while ((lsr & kDr) && in_.size() < inSize_) {
    in_.push_back(uart_.In(b + Uart::kData));
    lsr = uart_.In(b + Uart::kLsr);
  }
  if (lsr & kOe) overrun_ = true;
  if ((lsr & kThre) && !out_.empty()) {
    // MSR bit 4 is CTS. While it is down the byte stays queued for a later call.
    bool clear = !ctsFlow_ || (uart_.In(b + Uart::kMsr) & 0x10);
    if (clear) {
      uart_.Out(b + Uart::kData, out_.front());
      out_.pop_front();
    }
  }
}

uint16_t FossilDriver::Status() {
  uint16_t b = uart_.Base();
  uint8_t ah = 0;
  if (!in_.empty()) ah |= 0x01;
  if (overrun_) ah |= 0x02;
  // Reading the status consumes the overrun mark, so one overrun is reported once, by whichever
  // function asks first.
  overrun_ = false;
  if (Room()) ah |= 0x20;
  // An empty queue is not enough: the last byte may still be shifting out.
  if (out_.empty() && (uart_.In(b + Uart::kLsr) & kTemt)) ah |= 0x40;
  uint8_t al = static_cast<uint8_t>(0x08 | (uart_.In(b + Uart::kMsr) & 0x80));
  return static_cast<uint16_t>(ah << 8 | al);
}

void FossilDriver::Int14(Registers& regs) {
  uint16_t b = uart_.Base();
  switch (regs.ah()) {
    case 0x00: {
      ProgramLine(uart_, {FossilDivisor(static_cast<uint8_t>(regs.al() >> 5)), BiosLineSetting(regs.al()).lcr});
      regs.ax = Status();
      return;
    }
    case 0x01: {
      bool ok = pc_.WaitFor([&] { return Room(); }, timeout_);
      if (ok) out_.push_back(regs.al());
      pc_.Poll();
      regs.ax = Status();
      // On a timeout the byte was not queued; the bit goes in after Status, which rewrites AX.
      if (!ok) regs.set_ah(regs.ah() | 0x80);
      return;
    }
    case 0x02: {
      bool ok = pc_.WaitFor([&] { return !in_.empty(); }, timeout_);
      if (!ok) {
        regs.ax = 0x8000;
        return;
      }
      // The assignment also zeroes AH, which marks success.
      regs.ax = in_.front();
      in_.pop_front();
      return;
    }
    case 0x03:
      pc_.Poll();
      regs.ax = Status();
      return;
    case 0x04:
      active_ = true;
      uart_.Out(b + Uart::kMcr, uart_.Mcr() | 0x03);
      regs.ax = kSignature;
      regs.set_bl(kMaxFunction);
      regs.set_bh(kRevision);
      return;
    case 0x05:
      active_ = false;
      return;
    case 0x06:
      // 1Eh drops DTR (bit 0) and keeps MCR bits 1 to 4.
      uart_.Out(b + Uart::kMcr, regs.al() ? (uart_.Mcr() | 0x01) : (uart_.Mcr() & 0x1E));
      return;
    case 0x08: {
      bool ok = pc_.WaitFor([&] { return out_.empty() && (uart_.In(b + Uart::kLsr) & kTemt); }, timeout_);
      regs.ax = Status();
      if (!ok) regs.set_ah(regs.ah() | 0x80);
      return;
    }
    case 0x09:
      out_.clear();
      return;
    case 0x0A:
      in_.clear();
      return;
    case 0x0B:
      if (Room()) {
        out_.push_back(regs.al());
        regs.ax = 1;
      } else {
        regs.ax = 0;
      }
      pc_.Poll();
      return;
    case 0x0C:
      // The byte stays queued. A real one is at most 00FFh, so FFFFh is unambiguous.
      regs.ax = in_.empty() ? 0xFFFF : in_.front();
      return;
    case 0x0F:
      ctsFlow_ = (regs.al() & 0x02) != 0;
      return;
    default:
      return;  // a function this driver does not have leaves the registers
  }
}

}  // namespace platform
