/*
 * Models the UART as register state plus a line clock that the caller drives. Out queues bytes in
 * the transmit FIFO, LoadShiftRegister moves them to the shift register, and Slot passes them to
 * the line and brings received bytes into the receive FIFO for In to read. The interrupt output is
 * not stored: IrqLevel derives it from Identify, which looks at the enable bits, queues and
 * pending flags. The caller asks SlotsDue how many slots have passed, runs Slot for them, and
 * calls Update for the time-out.
 */
#include "platform/pc/uart.h"

namespace platform {
namespace {

constexpr uint8_t kDr = 0x01, kOe = 0x02, kBi = 0x10, kThre = 0x20, kTemt = 0x40;
constexpr uint8_t kErrorBits = 0x1E;
constexpr uint8_t kIerRx = 0x01, kIerTx = 0x02, kIerLine = 0x04, kIerModem = 0x08;
constexpr uint8_t kMcrOut2 = 0x08, kMcrLoop = 0x10;
constexpr uint8_t kDlab = Uart::kLcrDlab;

}  // namespace

Uart::Uart(UartKind kind, uint16_t base, int irq) noexcept : kind_(kind), base_(base), irq_(irq) {}

void Uart::Attach(IoBus& bus) { bus.Map(base_, kind_ == UartKind::k8250 ? 7 : 8, this); }

void Uart::AttachLine(SerialLine* line) noexcept {
  line_ = line;
  // The line learns DTR and RTS before its own lines are sampled, so a peer that responds to them
  // at once is already in the snapshot.
  if (line_ && !(mcr_ & kMcrLoop)) line_->LocalLines(mcr_);
  // A cable plugged in before the program started shows no changes.
  msr_ = CurrentModemLines();
}

int Uart::Trigger() const noexcept {
  static constexpr int kLevels[4] = {1, 4, 8, 14};
  // The two top FCR bits become an index from 0 to 3: 80h gives 2, a trigger of 8 bytes.
  return kLevels[fcrTrigger_ >> 6];
}

uint8_t Uart::Lsr() const noexcept {
  uint8_t v = lsrErrors_;
  if (rx_.count > 0) v |= kDr;
  if (tx_.count == 0) v |= kThre;
  if (tx_.count == 0 && !tsrBusy_) v |= kTemt;
  return v;
}

uint8_t Uart::CurrentModemLines() const noexcept {
  if (mcr_ & kMcrLoop) {
    // DTR -> DSR, RTS -> CTS, OUT1 -> RI, OUT2 -> DCD.
    uint8_t v = 0;
    if (mcr_ & 0x01) v |= SerialLine::kDsr;
    if (mcr_ & 0x02) v |= SerialLine::kCts;
    if (mcr_ & 0x04) v |= SerialLine::kRi;
    if (mcr_ & 0x08) v |= SerialLine::kDcd;
    return v;
  }
  return line_ ? static_cast<uint8_t>(line_->PeerLines() & 0xF0) : 0;
}

// Deltas accumulate until In reads the MSR, so a line that changes and changes back still leaves
// its bit. With CTS on before and CTS and DSR on now, 10h becomes 30h, the change is 20h and the
// MSR ends as 32h.
void Uart::RefreshModemLines() noexcept {
  uint8_t now = CurrentModemLines();
  uint8_t was = msr_ & 0xF0;
  uint8_t changed = now ^ was;
  uint8_t deltas = msr_ & 0x0F;
  if (changed & SerialLine::kCts) deltas |= 0x01;
  if (changed & SerialLine::kDsr) deltas |= 0x02;
  if ((was & SerialLine::kRi) && !(now & SerialLine::kRi)) deltas |= 0x04;  // trailing edge
  if (changed & SerialLine::kDcd) deltas |= 0x08;
  msr_ = static_cast<uint8_t>(now | deltas);
}

// The order of the tests is the interrupt priority. Nothing is cleared here, so IrqLevel may poll
// it freely; the register accesses in In and Out remove the causes.
uint8_t Uart::Identify() const noexcept {
  if ((ier_ & kIerLine) && lsrErrors_) return 0x06;
  if (ier_ & kIerRx) {
    if (FifoActive()) {
      if (rx_.count >= Trigger()) return 0x04;
      if (rx_.count > 0 && timeoutPending_) return 0x0C;
    } else if (rx_.count > 0) {
      return 0x04;
    }
  }
  if ((ier_ & kIerTx) && thrPending_) return 0x02;
  if ((ier_ & kIerModem) && (msr_ & 0x0F)) return 0x00;
  return 0x01;
}

bool Uart::IrqLevel() const noexcept { return (mcr_ & kMcrOut2) && !(Identify() & 0x01); }

void Uart::LoadShiftRegister() noexcept {
  if (tsrBusy_ || tx_.count == 0) return;
  tsr_ = tx_.Pop();
  tsrBusy_ = true;
  // The transmitter interrupt is raised when the last queued byte leaves, not for each byte of a
  // filled FIFO.
  if (tx_.count == 0) thrPending_ = true;
}

void Uart::Receive(uint8_t b) noexcept {
  if (rx_.count >= RxCapacity()) {
    lsrErrors_ |= kOe;  // only loopback gets here: the line itself waits
    return;
  }
  rx_.Push(b);
  lastRxActivity_ = lineTime_;
  timeoutPending_ = false;
}

uint8_t Uart::In(uint16_t port) {
  uint16_t reg = static_cast<uint16_t>(port - base_);
  switch (reg) {
    case kData:
      if (lcr_ & kDlab) return dll_;
      // Reading an empty receiver returns the previous byte again.
      if (rx_.count > 0) lastRbr_ = rx_.Pop();
      lastRxActivity_ = lineTime_;
      timeoutPending_ = false;
      return lastRbr_;
    case kIer:
      return (lcr_ & kDlab) ? dlm_ : ier_;
    case kIir: {
      uint8_t id = Identify();
      // Only a read that reports the transmitter clears it; if a receive condition hides it, it
      // stays pending for a later read.
      if (id == 0x02) thrPending_ = false;  // reading it clears the THRE condition
      if (kind_ == UartKind::k16550A && fifoOn_) id |= 0xC0;
      if (kind_ == UartKind::k16550 && fifoOn_) id |= 0x80;
      return id;
    }
    case kLcr:
      return lcr_;
    case kMcr:
      return mcr_;
    case kLsr: {
      uint8_t v = Lsr();
      lsrErrors_ = 0;
      return v;
    }
    case kMsr: {
      RefreshModemLines();
      uint8_t v = msr_;
      msr_ &= 0xF0;
      return v;
    }
    case kScratch:
      return kind_ == UartKind::k8250 ? 0xFF : scratch_;
    default:
      return 0xFF;
  }
}

void Uart::Out(uint16_t port, uint8_t value) {
  uint16_t reg = static_cast<uint16_t>(port - base_);
  switch (reg) {
    case kData:
      if (lcr_ & kDlab) {
        dll_ = value;
        return;
      }
      if (tx_.count < TxCapacity()) tx_.Push(value);  // a full THR drops the write
      // This must come before the load: with an idle shift register the byte moves on at once and
      // the load raises the interrupt again, which clearing afterwards would lose.
      thrPending_ = false;
      LoadShiftRegister();
      return;
    case kIer: {
      if (lcr_ & kDlab) {
        dlm_ = value;
        return;
      }
      uint8_t was = ier_;
      ier_ = value & 0x0F;
      // Enabling the transmitter interrupt while the THR is empty raises it
      // at once, the behaviour every PC driver relies on.
      if ((ier_ & kIerTx) && !(was & kIerTx) && tx_.count == 0) thrPending_ = true;
      return;
    }
    case kFcr: {
      if (kind_ != UartKind::k16550 && kind_ != UartKind::k16550A) return;
      bool on = (value & 0x01) != 0;
      // Switching the FIFO either way changes the capacity on a 16550A, so bytes queued under the
      // old mode are discarded.
      if (on != fifoOn_) {
        rx_.Clear();
        tx_.Clear();
      }
      fifoOn_ = on;
      if (on) {
        if (value & 0x02) rx_.Clear();
        if (value & 0x04) tx_.Clear();
        fcrTrigger_ = value & 0xC0;
      }
      if (tx_.count == 0 && (ier_ & kIerTx)) thrPending_ = true;
      return;
    }
    case kLcr:
      lcr_ = value;
      return;
    case kMcr:
      mcr_ = value & 0x1F;
      if (line_ && !(mcr_ & kMcrLoop)) line_->LocalLines(mcr_);
      RefreshModemLines();
      return;
    case kScratch:
      if (kind_ != UartKind::k8250) scratch_ = value;
      return;
    default:
      return;  // LSR and MSR writes are factory tests
  }
}

uint64_t Uart::CharMicros() const noexcept {
  uint32_t divisor = static_cast<uint32_t>(dlm_) << 8 | dll_;
  if (divisor == 0) divisor = 65536;
  // Bits in half bits: start, 5-8 data, parity, 1, 1.5 or 2 stop.
  uint32_t halfBits = 2 + 2 * (5 + (lcr_ & 3)) + ((lcr_ & 0x08) ? 2 : 0);
  halfBits += (lcr_ & 0x04) ? ((lcr_ & 3) == 0 ? 3 : 4) : 2;
  // With the divisor at 12 and 8 data bits, no parity and 1 stop bit, there are 20 half bits: 20 *
  // 12 * 1000000 / 230400 gives 1041 microseconds, rounded down.
  uint64_t micros = uint64_t{halfBits} * divisor * 1000000 / (2 * uint64_t{kClockHz});
  return micros == 0 ? 1 : micros;
}

// Only counts the slots; Slot itself advances lineTime_, so the caller must run as many as are
// returned or they come due again. The first call, or a clock that went back, just sets the
// starting point.
int Uart::SlotsDue(uint64_t now, int cap) noexcept {
  if (!lineTimeSet_ || now < lineTime_) {
    lineTime_ = now;
    lineTimeSet_ = true;
    return 0;
  }
  uint64_t cm = CharMicros();
  uint64_t n = (now - lineTime_) / cm;
  if (n > static_cast<uint64_t>(cap)) {
    // With cap 4 and 1041 microseconds a character, 10000 elapsed would be 9 slots; the line time
    // moves to 4164 before now and 4 are returned.
    lineTime_ = now - uint64_t(cap) * cm;
    n = static_cast<uint64_t>(cap);
  }
  return static_cast<int>(n);
}

bool Uart::Idle() const noexcept {
  if (tsrBusy_ || tx_.count > 0) return false;
  if (mcr_ & kMcrLoop) return true;
  // Input waiting behind a full receiver counts as idle, since no slot could take it in.
  return !(line_ && line_->HasInput() && rx_.count < RxCapacity());
}

void Uart::Slot() noexcept {
  // Advanced first, so a byte received in this slot is stamped with the slot's end.
  lineTime_ += CharMicros();
  bool loop = (mcr_ & kMcrLoop) != 0;
  if (tsrBusy_) {
    if (loop) {
      Receive(tsr_);
      tsrBusy_ = false;
    } else if (line_ == nullptr) {
      tsrBusy_ = false;  // an unconnected port sends into the void
    } else if (line_->CanSend()) {
      line_->Send(tsr_);
      tsrBusy_ = false;
    }
  }
  LoadShiftRegister();
  // Room is checked before the byte is taken off the line, because Receive would drop it as an
  // overrun.
  if (!loop && line_ && rx_.count < RxCapacity()) {
    uint8_t b;
    if (line_->Receive(b)) Receive(b);
  }
  RefreshModemLines();
}

void Uart::Update(uint64_t now) noexcept {
  RefreshModemLines();
  // At or above the trigger level Identify already reports 04h, so the time-out serves only a
  // shorter remainder.
  if (FifoActive() && rx_.count > 0 && rx_.count < Trigger() && !timeoutPending_ &&
      now >= lastRxActivity_ + 4 * CharMicros())
    timeoutPending_ = true;
}

void Uart::InjectBreak() noexcept {
  lsrErrors_ |= kBi;
  if (rx_.count < RxCapacity()) rx_.Push(0);
  lastRxActivity_ = lineTime_;
}

// The mask keeps out the data-ready and transmitter bits, which Lsr computes from the queues.
void Uart::InjectLineErrors(uint8_t bits) noexcept { lsrErrors_ |= bits & kErrorBits; }

}  // namespace platform
