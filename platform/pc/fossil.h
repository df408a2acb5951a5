// A FOSSIL driver (the published INT 14h serial driver interface,
// revision 5) for one port: interrupt-driven in its own right, with an
// input and an output buffer, so the program only moves bytes in and out
// of the buffers.  The machine runs its service routine at every character
// slot of the port's line.  Functions: 00h speed and frame (AL as the
// FOSSIL table gives it), 01h send waiting for room, 02h receive waiting
// for a byte, 03h status, 04h initialise (AX = 1954h), 05h de-initialise,
// 06h DTR, 08h drain the output, 09h purge output, 0Ah purge input, 0Bh
// send without waiting (AX = 1 taken, 0 not), 0Ch peek (FFFFh: nothing),
// 0Fh flow control (bit 1: send only while CTS is up).
//
// Status word (AX): AH bit 0 data waiting, bit 1 input overrun, bit 5 room
// in the output buffer, bit 6 output buffer and transmitter empty; AL bit 7
// carrier detect, bit 3 always set.  A wait of 01h, 02h or 08h that runs
// out (the driver gives up after a second) sets AH bit 7.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/pc/interrupts.h"

namespace platform {

class PcMachine;
class Uart;

class FossilDriver {
 public:
  static constexpr uint16_t kSignature = 0x1954;
  static constexpr uint8_t kMaxFunction = 0x1B;
  static constexpr uint8_t kRevision = 5;
  static constexpr uint64_t kDefaultTimeoutMicros = 1000000;

  FossilDriver(PcMachine& pc, int port, Uart& uart, std::size_t inSize, std::size_t outSize);

  int Port() const noexcept { return port_; }
  Uart& Device() noexcept { return uart_; }

  // The driver's interrupt service: moves received bytes into the input
  // buffer and the next output byte into the transmitter.
  void Service();
  bool OutputPending() const noexcept { return !out_.empty(); }

  void Int14(Registers& regs);
  void SetTimeout(uint64_t micros) noexcept { timeout_ = micros; }

  // Inspection for tests.
  bool Active() const noexcept { return active_; }
  std::size_t InputCount() const noexcept { return in_.size(); }
  std::size_t OutputCount() const noexcept { return out_.size(); }

 private:
  uint16_t Status();
  bool Room() const noexcept { return out_.size() < outSize_; }

  PcMachine& pc_;
  int port_;
  Uart& uart_;
  std::size_t inSize_, outSize_;
  std::deque<uint8_t> in_, out_;
  bool active_ = false;
  bool overrun_ = false;
  bool ctsFlow_ = false;
  uint64_t timeout_ = kDefaultTimeoutMicros;
};

}  // namespace platform
