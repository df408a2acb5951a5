/*
 * Answers the serial service by polling a Uart's registers. Int14 turns the port number in DX into
 * a base address and a Uart, then dispatches on AH and leaves its results in the caller's
 * registers. BiosLineSetting only computes a line setting and ProgramLine only writes one, so
 * either can be used alone.
 */
#include "platform/pc/bios_serial.h"

#include "platform/pc/machine.h"

namespace platform {
namespace {

constexpr uint8_t kDr = 0x01, kThre = 0x20, kTimeOut = 0x80;

uint8_t LcrOf(uint8_t parameters) noexcept {
  uint8_t lcr = parameters & 0x07;  // data bits, stop bits
  if (parameters & 0x08) lcr |= (parameters & 0x10) ? 0x18 : 0x08;  // odd or even
  return lcr;
}

}  // namespace

LineSetting BiosLineSetting(uint8_t parameters) noexcept {
  // The divisors are 115200 over the speed. E3h has index 7, so divisor 12 (9600), and line
  // control 03h: 8 data bits, no parity, 1 stop bit.
  static constexpr uint16_t kDivisors[8] = {1047, 768, 384, 192, 96, 48, 24, 12};
  return {kDivisors[parameters >> 5], LcrOf(parameters)};
}

void ProgramLine(Uart& u, LineSetting setting) {
  const uint16_t b = u.Base();
  // With the latch bit set, the next two writes reach the divisor instead of the data and
  // interrupt enable registers. Divisor 1047 (0417h) goes out as 17h, then 04h.
  u.Out(b + Uart::kLcr, Uart::kLcrDlab);
  u.Out(b + Uart::kDivisorLow, static_cast<uint8_t>(setting.divisor & 0xFF));
  u.Out(b + Uart::kDivisorHigh, static_cast<uint8_t>(setting.divisor >> 8));
  u.Out(b + Uart::kLcr, setting.lcr);
}

bool BiosSerial::Wait(Uart& u, uint8_t reg, uint8_t mask) {
  return pc_.WaitFor([&] { return (u.In(u.Base() + reg) & mask) == mask; }, timeout_);
}

void BiosSerial::Status(Uart& u, Registers& regs) {
  regs.set_ah(u.In(u.Base() + Uart::kLsr));
  regs.set_al(u.In(u.Base() + Uart::kMsr));
}

void BiosSerial::Int14(Registers& regs) {
  uint16_t base = regs.dx < 4 ? pc_.BiosComBase(regs.dx) : 0;
  Uart* u = base ? pc_.UartAt(base) : nullptr;
  if (u == nullptr) {
    regs.set_ah(0xFF);
    return;
  }
  uint16_t b = u->Base();
  switch (regs.ah()) {
    case 0x00: {
      ProgramLine(*u, BiosLineSetting(regs.al()));
      u->Out(b + Uart::kIer, 0);
      Status(*u, regs);
      return;
    }
    case 0x01: {
      u->Out(b + Uart::kMcr, 0x03);
      // The first wait that runs out ends the chain and the byte is not sent. Each wait has its
      // own time limit, so a call can take up to three of them.
      bool ok = Wait(*u, Uart::kMsr, SerialLine::kDsr) && Wait(*u, Uart::kMsr, SerialLine::kCts) &&
                Wait(*u, Uart::kLsr, kThre);
      if (ok) u->Out(b + Uart::kData, regs.al());
      uint8_t lsr = u->In(b + Uart::kLsr);
      regs.set_ah(ok ? lsr : static_cast<uint8_t>(lsr | kTimeOut));
      pc_.Poll();
      return;
    }
    case 0x02: {
      // RTS stays up, so a peer on hardware flow control keeps sending.
      u->Out(b + Uart::kMcr, 0x03);
      bool ok = Wait(*u, Uart::kMsr, SerialLine::kDsr) && Wait(*u, Uart::kLsr, kDr);
      if (!ok) {
        regs.set_ah(static_cast<uint8_t>(u->In(b + Uart::kLsr) | kTimeOut));
        return;
      }
      uint8_t lsr = u->In(b + Uart::kLsr);
      regs.set_al(u->In(b + Uart::kData));
      // Keeps only the error bits. Bit 7 must stay clear because it would read as a timeout: a
      // line status of 61h comes back as 00h.
      regs.set_ah(lsr & 0x1E);
      return;
    }
    case 0x03:
      pc_.Poll();
      Status(*u, regs);
      return;
    case 0x05:
      if (regs.al() == 0x00) {
        regs.set_bl(u->In(b + Uart::kMcr));
      } else if (regs.al() == 0x01) {
        u->Out(b + Uart::kMcr, regs.bl() & 0x1F);
      } else {
        regs.set_ah(0xFF);
        return;
      }
      Status(*u, regs);
      return;
    default:
      regs.set_ah(0xFF);
      return;
  }
}

}  // namespace platform
