// The emulated PC beneath the serial layers: the I/O port bus with the 8259
// pair and the UARTs on it, the processor's interrupt flag and vector table,
// and the BIOS serial service and FOSSIL driver behind INT 14h.  There are
// no threads: the hardware moves only when the program enters the machine
// (a port access, the interrupt flag going back on, INT 14h, a poll), and
// interrupts are delivered there, synchronously, to the installed handler.
// Time on the serial lines follows platform::NowMicros, so on the virtual
// clock a test decides how many characters pass.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pc/bus.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/pic.h"
#include "platform/pc/uart.h"
#include "platform/runtime/clock.h"

namespace platform {

class BiosSerial;
class FossilDriver;

// An interrupt service routine: the entry the vector points to.
using InterruptHandler = void (*)();

class PcMachine {
 public:
  // The standard bases the BIOS looks for at start-up, COM1 to COM4.
  static constexpr uint16_t kBiosComBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  // Character slots one poll may run through; a longer gap between polls
  // is as if the line had been idle for the rest.
  static constexpr int kMaxSlotsPerPoll = 1024;

  PcMachine();
  ~PcMachine();
  PcMachine(const PcMachine&) = delete;
  PcMachine& operator=(const PcMachine&) = delete;

  IoBus& Bus() noexcept { return bus_; }
  PicPair& Pic() noexcept { return pic_; }

  // A UART at base on an IRQ line.  The BIOS lists the UARTs found at its
  // four standard bases, in their order and without gaps, as POST does.
  Uart& AddUart(uint16_t base, int irq, UartKind kind = UartKind::k16550A);
  Uart* UartAt(uint16_t base) noexcept;
  // The base the BIOS gives port number port (0 = COM1), or 0.
  uint16_t BiosComBase(int port) const noexcept;
  // Bytes on their way out through the UART at base: in its transmitter, in
  // a FOSSIL driver's buffer, and taken by the cable but not yet delivered.
  std::size_t OutputPending(uint16_t base);

  // Loads a FOSSIL driver serving BIOS port number port over that port's
  // UART; nil when the BIOS has no such port.
  FossilDriver* InstallFossil(int port, std::size_t inSize = 1024, std::size_t outSize = 1024);
  FossilDriver* Fossil(int port) noexcept;
  BiosSerial& Bios() noexcept { return *bios_; }

  // --- The processor's side.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  // CLI: returns whether interrupts were enabled, for RestoreInterrupts.
  bool DisableInterrupts() noexcept;
  void RestoreInterrupts(bool enabled);
  bool InterruptsEnabled() const noexcept { return interruptsOn_; }
  bool InHandler() const noexcept { return inHandler_; }
  InterruptHandler Vector(uint8_t vector) const noexcept { return vectors_[vector]; }
  void SetVector(uint8_t vector, InterruptHandler handler) noexcept { vectors_[vector] = handler; }

  // Lets the hardware run up to now: lines move, interrupts are taken.
  void Poll();
  // Waits up to micros for line activity (on the virtual clock the time
  // simply passes), then polls.
  void Idle(uint64_t micros);
  // Serial services, INT 14h: the FOSSIL driver for the ports it serves,
  // the BIOS for the rest.
  void Int14(Registers& regs);

  // Polls until done() is true or timeoutMicros pass; the BIOS and the
  // FOSSIL driver wait this way.  Returns done().
  template <class Done>
  bool WaitFor(Done done, uint64_t timeoutMicros);

 private:
  struct Port {
    std::unique_ptr<Uart> uart;
    FossilDriver* fossil = nullptr;
  };
  void RefreshIrqLines() noexcept;
  void Deliver();
  void DefaultHandler(int irq);
  uint64_t Now() const noexcept;

  IoBus bus_;
  PicPair pic_;
  std::vector<Port> ports_;
  std::vector<std::unique_ptr<FossilDriver>> fossils_;
  std::unique_ptr<BiosSerial> bios_;
  InterruptHandler vectors_[256] = {};
  bool interruptsOn_ = true;
  bool inHandler_ = false;
  bool polling_ = false;
};

// The machine code above the platform runs on: an empty PC (no serial
// ports) until one is installed.  SetCurrentPc(nullptr) puts it back.
PcMachine& CurrentPc() noexcept;
void SetCurrentPc(PcMachine* machine) noexcept;

// The processor instructions of the serial layers, on the current machine.
uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);
bool DisableInterrupts() noexcept;
void RestoreInterrupts(bool enabled);
InterruptHandler GetIntVector(uint8_t vector) noexcept;
void SetIntVector(uint8_t vector, InterruptHandler handler) noexcept;
void PollPc();
void IdlePc(uint64_t micros);
std::size_t PcOutputPending(uint16_t base);
uint16_t PcBiosComBase(int port) noexcept;

template <class Done>
bool PcMachine::WaitFor(Done done, uint64_t timeoutMicros) {
  uint64_t start = NowMicros();
  for (;;) {
    Poll();
    if (done()) return true;
    uint64_t now = NowMicros();
    if (now - start >= timeoutMicros) return done();
    uint64_t left = timeoutMicros - (now - start);
    Idle(left < 1000 ? left : 1000);
    if (done()) return true;
  }
}

}  // namespace platform
