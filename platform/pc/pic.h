// The AT's two 8259A interrupt controllers: the master at ports 20h/21h
// serving IRQ 0-7, the slave at A0h/A1h serving IRQ 8-15 and cascaded into
// the master's IRQ 2.  Inputs are edge-triggered, as the AT BIOS programs
// them: a request is latched when its line rises and stays latched until it
// is acknowledged.  Fully nested mode, with the priority rotation commands,
// specific and non-specific end of interrupt, the mask register and the
// IRR/ISR read-back.  After the BIOS's initialisation the master's vectors
// start at 08h and the slave's at 70h.
#pragma once
#include <cstdint>

#include "platform/pc/bus.h"

namespace platform {

// Each controller's command port and, after it, its data port: the mask
// register once the controller runs.
constexpr uint16_t kPicMasterCommand = 0x20, kPicMasterData = 0x21;
constexpr uint16_t kPicSlaveCommand = 0xA0, kPicSlaveData = 0xA1;
// The commands the drivers send to a command port: end of interrupt (the
// one in service with the highest priority), and set priority, plus the
// level that is to have the lowest.
constexpr uint8_t kPicEndOfInterrupt = 0x20;
constexpr uint8_t kPicSetPriority = 0xC0;

class PicPair final : public IoDevice {
 public:
  static constexpr uint16_t kMasterPort = kPicMasterCommand;
  static constexpr uint16_t kSlavePort = kPicSlaveCommand;
  static constexpr int kCascadeIrq = 2;

  PicPair() noexcept;

  // Maps the four ports.
  void Attach(IoBus& bus);

  // The level of an interrupt line (0-15); a rise latches a request.
  void SetLine(int irq, bool level) noexcept;

  // The IRQ that would interrupt the processor now (masks and the nesting
  // of requests in service applied), or -1.
  int PendingIrq() const noexcept;
  // The processor takes that interrupt: its request moves into service;
  // returns the vector.
  uint8_t Acknowledge(int irq) noexcept;

  // Inspection for tests (slave = false: the master).
  uint8_t Irr(bool slave) const noexcept { return chip(slave).irr; }
  uint8_t Isr(bool slave) const noexcept { return chip(slave).isr; }
  uint8_t Imr(bool slave) const noexcept { return chip(slave).imr; }
  // The level with the lowest priority (7 after start-up: IRQ 0 first).
  uint8_t LowestPriority(bool slave) const noexcept { return chip(slave).lowest; }

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  struct Chip {
    uint8_t irr = 0, isr = 0, imr = 0xFF;
    uint8_t lines = 0;
    uint8_t lowest = 7;
    uint8_t vectorBase = 0;
    bool readIsr = false;
    int initStep = 0;  // 0: running; 2, 3, 4: the ICW expected next
    bool single = false;
    bool needIcw4 = false;
  };
  Chip& chip(bool slave) noexcept { return slave ? slave_ : master_; }
  const Chip& chip(bool slave) const noexcept { return slave ? slave_ : master_; }

  // The level of chip c that would be granted, with extra requests ORed in
  // (the slave's output on the cascade line), or -1.
  static int Granted(const Chip& c, uint8_t extra) noexcept;
  static int HighestInService(const Chip& c) noexcept;
  uint8_t CascadeRequest() const noexcept;
  static void Command(Chip& c, uint8_t value) noexcept;
  static void Data(Chip& c, uint8_t value) noexcept;

  Chip master_;
  Chip slave_;
};

}  // namespace platform
