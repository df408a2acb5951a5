// The BIOS serial service, INT 14h, as the AT BIOS gives it: polled
// access to the UARTs it found at start-up, no interrupts, no buffers.
// Functions 00h (initialise: speed, parity, stop and data bits from AL),
// 01h (send AL, waiting for DSR, CTS and the transmitter), 02h (receive,
// waiting for DSR and data), 03h (status: AH line status, AL modem
// status) and the PS/2 extension 05h (AL = 00h read, 01h write the modem
// control register in BL).  A wait that runs out sets bit 7 of AH.  A port
// number the BIOS has no UART for, or a function it does not know, comes
// back with AH = FFh.
#pragma once
#include <cstdint>

#include "platform/pc/interrupts.h"

namespace platform {

class PcMachine;
class Uart;

class BiosSerial {
 public:
  static constexpr uint64_t kDefaultTimeoutMicros = 1000000;  // about the AT's count of 1

  explicit BiosSerial(PcMachine& pc) noexcept : pc_(pc) {}
  void Int14(Registers& regs);
  // How long each wait of a call may take.
  void SetTimeout(uint64_t micros) noexcept { timeout_ = micros; }

 private:
  void Status(Uart& u, Registers& regs);
  bool Wait(Uart& u, uint8_t reg, uint8_t mask);

  PcMachine& pc_;
  uint64_t timeout_ = kDefaultTimeoutMicros;
};

// The divisor latch and line control values of a BIOS-style parameter
// byte (AL of function 00h): speeds 110 to 9600 by bits 7-5, parity by
// bits 4-3, stop bits by bit 2, data bits by bits 1-0.
struct LineSetting {
  uint16_t divisor;
  uint8_t lcr;
};
LineSetting BiosLineSetting(uint8_t parameters) noexcept;
// Puts a setting into the UART: the divisor through the latch, then the
// line control value (which also closes the latch).
void ProgramLine(Uart& u, LineSetting setting);

}  // namespace platform
