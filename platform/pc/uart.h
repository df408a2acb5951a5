// A PC serial port's UART at base + 0..7: the 8250, 16450, 16550 and
// 16550A as a driver sees them.  Receiver buffer / transmitter holding
// register and divisor latch at +0/+1, interrupt enable at +1,
// identification / FIFO control at +2, line control +3, modem control +4,
// line status +5, modem status +6, scratch +7 (not on the 8250).  The
// 16550A has 16-byte receive and transmit FIFOs with the receive trigger
// levels 1, 4, 8 and 14 and the character time-out; the 16550 reports its
// FIFO in the identification register but works without one, as its broken
// FIFO had to be left alone.  The interrupt output reaches the 8259 only
// while OUT2 is set, as on the PC.
//
// Time on the line moves in character slots (Slot): in each, the shift
// register hands one byte to the line and the receiver takes one from it.
// The line is lossless: a byte that finds the receiver full stays on the
// line, as though the far end waited; only loopback mode can overrun.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/pc/bus.h"

namespace platform {

enum class UartKind : uint8_t { k8250, k16450, k16550, k16550A };

// The far end of the cable as the UART sees it.
class SerialLine {
 public:
  static constexpr uint8_t kCts = 0x10, kDsr = 0x20, kRi = 0x40, kDcd = 0x80;

  virtual ~SerialLine() = default;
  // Moves bytes between the line's buffers and whatever lies behind it;
  // the machine calls it at the start and the end of each poll.
  virtual void Pump() {}
  // Whether the line can take one more byte now.
  virtual bool CanSend() = 0;
  virtual void Send(uint8_t byte) = 0;
  // A byte from the peer, when one is on the wire.
  virtual bool Receive(uint8_t& byte) = 0;
  virtual bool HasInput() = 0;
  // The modem status lines the peer drives (kCts, kDsr, kRi, kDcd).
  virtual uint8_t PeerLines() = 0;
  // The modem control register as the UART drives it (DTR 01h, RTS 02h).
  virtual void LocalLines(uint8_t /*mcr*/) {}
  // Bytes the line has taken and not yet delivered to whatever lies behind
  // it: a port that closes waits for them.
  virtual std::size_t Unsent() const { return 0; }
  // Blocks up to micros until whatever lies behind the line has something
  // for it or can take what it holds.  kNothing: there is nothing to wait
  // on, the caller must pass the time itself.
  enum class WaitResult { kReady, kTimedOut, kNothing };
  virtual WaitResult Wait(uint64_t /*micros*/) { return WaitResult::kNothing; }
};

class Uart final : public IoDevice {
 public:
  // Register offsets.
  static constexpr uint16_t kData = 0, kIer = 1, kIir = 2, kFcr = 2, kLcr = 3, kMcr = 4,
                            kLsr = 5, kMsr = 6, kScratch = 7;
  // The divisor latch, in place of the first two while the line control
  // register's DLAB bit is set.
  static constexpr uint16_t kDivisorLow = 0, kDivisorHigh = 1;
  static constexpr uint8_t kLcrDlab = 0x80;
  static constexpr uint32_t kClockHz = 115200;  // 1.8432 MHz / 16
  static constexpr int kFifoDepth = 16;

  Uart(UartKind kind, uint16_t base, int irq) noexcept;

  UartKind Kind() const noexcept { return kind_; }
  uint16_t Base() const noexcept { return base_; }
  int Irq() const noexcept { return irq_; }

  void Attach(IoBus& bus);
  void AttachLine(SerialLine* line) noexcept;
  SerialLine* Line() const noexcept { return line_; }

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  // The interrupt output as the 8259 sees it.
  bool IrqLevel() const noexcept;

  // Microseconds per character at the programmed speed and frame.
  uint64_t CharMicros() const noexcept;
  // Character slots due by now (at most cap; an older backlog is dropped,
  // as an idle line does not save up time).
  int SlotsDue(uint64_t now, int cap) noexcept;
  // One character time passes on the line.
  void Slot() noexcept;
  // Nothing to send and nothing arriving: the line time can skip to now.
  bool Idle() const noexcept;
  void SkipTo(uint64_t now) noexcept {
    lineTime_ = now;
    lineTimeSet_ = true;
  }
  // Re-reads the peer's modem lines (delta bits on changes) and, for the
  // 16550A, raises the character time-out after four idle character times.
  void Update(uint64_t now) noexcept;

  // For tests: a break or line errors (PE 04h, FE 08h) arriving now.
  void InjectBreak() noexcept;
  void InjectLineErrors(uint8_t bits) noexcept;
  // The modem control register as last written.
  uint8_t Mcr() const noexcept { return mcr_; }
  bool FifoActive() const noexcept { return kind_ == UartKind::k16550A && fifoOn_; }
  int RxCount() const noexcept { return rx_.count; }
  int TxCount() const noexcept { return tx_.count + (tsrBusy_ ? 1 : 0); }

 private:
  struct Fifo {
    std::array<uint8_t, kFifoDepth> bytes{};
    int head = 0, count = 0;
    void Push(uint8_t b) noexcept {
      bytes[(head + count) % kFifoDepth] = b;
      ++count;
    }
    uint8_t Pop() noexcept {
      uint8_t b = bytes[head];
      head = (head + 1) % kFifoDepth;
      --count;
      return b;
    }
    void Clear() noexcept { head = count = 0; }
  };

  int RxCapacity() const noexcept { return FifoActive() ? kFifoDepth : 1; }
  int TxCapacity() const noexcept { return FifoActive() ? kFifoDepth : 1; }
  int Trigger() const noexcept;
  uint8_t Lsr() const noexcept;
  uint8_t CurrentModemLines() const noexcept;
  void RefreshModemLines() noexcept;
  // The highest-priority condition: 06h, 04h, 0Ch, 02h, 00h, or 01h none.
  uint8_t Identify() const noexcept;
  void LoadShiftRegister() noexcept;
  void Receive(uint8_t b) noexcept;

  UartKind kind_;
  uint16_t base_;
  int irq_;
  SerialLine* line_ = nullptr;

  Fifo rx_, tx_;
  uint8_t tsr_ = 0;
  bool tsrBusy_ = false;
  uint8_t ier_ = 0, lcr_ = 0, mcr_ = 0, scratch_ = 0;
  uint8_t dll_ = 12, dlm_ = 0;  // 9600 baud until programmed
  uint8_t lsrErrors_ = 0;       // OE, PE, FE, BI until LSR is read
  uint8_t msr_ = 0;             // lines in bits 4-7, deltas in 0-3
  uint8_t lastRbr_ = 0;
  bool fifoOn_ = false;
  uint8_t fcrTrigger_ = 0;  // FCR bits 7-6
  bool thrPending_ = false;
  bool timeoutPending_ = false;
  uint64_t lineTime_ = 0;
  bool lineTimeSet_ = false;
  uint64_t lastRxActivity_ = 0;
};

}  // namespace platform
