/*
 * Drives PC serial ports through the UART's registers, with a receive ring and a transmit ring for
 * each port. The interrupt body moves arriving bytes into the receive ring, from which GetChar
 * takes them; UartPutChar and Queue fill the transmit ring and start it, and transmitter
 * interrupts then empty it. Open claims one of the interrupt entries, whose index is also the
 * port's place in the open-port table, and Close gives both back. Ring pointers and counts are
 * shared with the interrupt side, so the other code changes them with interrupts disabled.
 */
#include "services/serial/uart.h"

#include <algorithm>

#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/serial/port_table.h"
#include "services/system/tick_timer.h"

namespace services {

namespace {

using platform::InPort;
using platform::OutPort;

using Regs = platform::Uart;  // the UART's registers, by their offsets from the port's base
constexpr uint16_t kData = Regs::kData, kIer = Regs::kIer, kIir = Regs::kIir, kFcr = Regs::kFcr, kLcr = Regs::kLcr,
                   kMcr = Regs::kMcr, kLsr = Regs::kLsr, kMsr = Regs::kMsr, kScratch = Regs::kScratch;
constexpr uint16_t kDivisorLow = Regs::kDivisorLow, kDivisorHigh = Regs::kDivisorHigh;
constexpr uint8_t kLcrDlab = Regs::kLcrDlab;
constexpr uint8_t kLsrDataReady = 0x01, kLsrBreak = 0x10, kLsrThre = 0x20;
constexpr uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut2 = 0x08;
// 0Dh enables the receive, line status and modem status interrupts; 0Fh adds the transmitter's,
// bit 1.
constexpr uint8_t kIerAllButTx = 0x0D, kIerAll = 0x0F;
// A UART that keeps reporting a condition after this many passes is
// broken; the handler leaves it rather than hang the program.
constexpr int kMaxHandlerPasses = 1024;
constexpr uint16_t kSendNowTicks = 2;
constexpr uint16_t kOverflowLimit = 0xFFFF;

// The layer's state, with its exit handler's link in the chain.
struct UartLayer : UartLayerGlobals {
  platform::ExitLink exit;
};

UartLayer& L() noexcept {
  static UartLayer layer;
  return layer;
}

// end is one past the last byte. Head and tail are equal both when a ring is empty and when it is
// full, so the callers keep a separate count.
void Advance(uint8_t*& p, uint8_t* start, uint8_t* end) noexcept {
  if (++p == end) p = start;
}

void ReceiveBytes(PortState& s, uint8_t iir) {
  for (int n = 0; n < kMaxHandlerPasses; ++n) {
    uint8_t b = InPort(s.Base + kData);
    s.LastReceived = b;
    // The handshake lines are flipped once, when a byte arrives with the ring already at
    // HighWater; RxFlowHeld keeps the next byte from flipping them back. The byte in hand is still
    // stored, as the space above the mark is there for what the sender has under way.
    if ((s.McrFlowBits & 0x03) && s.InCount >= s.HighWater && !(s.RxFlowHeld & 1)) {
      s.ModemControlBits ^= s.McrFlowBits & 0x03;
      s.RxFlowHeld = 1;
      OutPort(s.Base + kMcr, s.ModemControlBits);
    }
    if (s.InCount < s.InSize) {
      *s.InHead = b;
      ++s.InCount;
      Advance(s.InHead, s.InStart, s.InEnd);
    } else if (s.Overflows < kOverflowLimit) {
      ++s.Overflows;  // held at its top so that a long flood never reads as none
    }
    // The top two bits of IIR show an active FIFO. Without one an interrupt brings a single byte;
    // with one, reading goes on until data-ready drops.
    if (!(iir & 0xC0)) return;
    uint8_t lsr = InPort(s.Base + kLsr);
    s.LineStatusBits |= lsr;
    if (!(lsr & kLsrDataReady)) return;
  }
}

// index is both the interrupt entry and the slot in the open-port table, so a port must sit in the
// slot that matches its installed handler. Causes are served until IIR bit 0 reports that none is
// pending.
void UartInterruptBody(int index) {
  PortState* s = PortTableState().OpenPortTable[index];
  if (s == nullptr) {
    // Nobody's: the line is acknowledged so that others are not blocked.
    OutPort(platform::kPicMasterCommand, platform::kPicEndOfInterrupt);
    return;
  }
  uint16_t base = s->Base;
  for (int n = 0; n < kMaxHandlerPasses; ++n) {
    uint8_t iir = InPort(base + kIir);
    if (iir & 0x01) break;
    // Bits 1 and 2 name the cause: 6 is line status, 4 received data, 2 transmitter empty and 0
    // modem status. A FIFO time-out reads as 0Ch, which the mask turns into 4, so it is served as
    // received data.
    switch (iir & 0x06) {
      case 0x06: {
        uint8_t lsr = InPort(base + kLsr);
        s->LineStatusBits |= lsr;
        if (lsr & kLsrBreak) s->BreakReceived = 1;
        break;
      }
      case 0x04:
        ReceiveBytes(*s, iir);
        break;
      case 0x02:
        s->TxIdle = 1;
        s->LineStatusBits |= InPort(base + kLsr);
        // With nothing to send, or output held, the transmitter interrupt is turned off;
        // UartTransmitNext turns it on again.
        if (s->OutCount != 0 && (s->OutputHeld & 0x03) == 0) {
          UartTransmitNext(*s);
        } else {
          OutPort(base + kIer, kIerAllButTx);
          s->TxInterruptOn = 0;
        }
        break;
      default:
        // Reading MSR clears its change bits, so those of CTS, DSR and carrier (0Bh) are carried
        // over until ModemStatus clears them. A change of CTS may also be what held output was
        // waiting for.
        s->ModemStatusBits = static_cast<uint8_t>(InPort(base + kMsr) | (s->ModemStatusBits & 0x0B));
        if (s->OutCount != 0) UartTransmitNext(*s);
        break;
    }
  }
  if (s->Flags & kFlagSlaveIrq) OutPort(platform::kPicSlaveCommand, platform::kPicEndOfInterrupt);
  OutPort(platform::kPicMasterCommand, platform::kPicEndOfInterrupt);
  // The 8259 reacts to edges on a PC's serial lines. A cause that arose after the last IIR read
  // would keep the line high and bring no new edge; dropping IER to 0 and restoring it makes one.
  if (s->NoIerRearm != 1) {
    uint8_t ier = InPort(base + kIer);
    OutPort(base + kIer, 0);
    OutPort(base + kIer, ier);
  }
}

}  // namespace

void UartInterrupt1() { UartInterruptBody(0); }
void UartInterrupt2() { UartInterruptBody(1); }
void UartInterrupt3() { UartInterruptBody(2); }
void UartInterrupt4() { UartInterruptBody(3); }

UartLayerGlobals& UartLayerState() noexcept { return L(); }

void ResetUartLayer() noexcept { L() = UartLayer{}; }

// A zero argument means not given. With only one of irq and vector given, the other is derived:
// irq 4 gives vector 0Ch, irq 10 gives 72h, and vector 0Bh gives irq 3. With both given they are
// stored as they are.
void SetUart(uint8_t com, uint16_t base, uint8_t irq, uint8_t vector) {
  LinkState().LinkStatus = 0;
  if (com >= kComPorts) return;
  UartLayer& l = L();
  if (base != 0) l.UartComBase[com] = base;
  if (irq != 0) {
    l.UartComIrq[com] = irq;
    if (vector == 0) l.UartComVector[com] = static_cast<uint8_t>(irq < 8 ? irq + 0x08 : irq + 0x68);
  }
  if (vector != 0) {
    l.UartComVector[com] = vector;
    if (irq == 0) l.UartComIrq[com] = static_cast<uint8_t>(vector <= 0x0F ? vector - 0x08 : vector - 0x68);
  }
}

void UartPutChar(PortState& s, uint8_t ch) {
  LinkState().LinkStatus = 0;
  if (s.BufferedOutput) {
    if (s.OutCount < s.OutSize && s.OutHead != nullptr) {
      bool was = platform::DisableInterrupts();
      *s.OutHead = ch;
      ++s.OutCount;
      Advance(s.OutHead, s.OutStart, s.OutEnd);
      // Only an idle transmitter needs a start; otherwise the interrupt to come takes the byte in
      // its turn.
      if (s.TxIdle) UartTransmitNext(s);
      platform::RestoreInterrupts(was);
    } else {
      PortReportError(s, kWarning + link::kNotAccepted);
    }
    return;
  }
  if (InPort(s.Base + kLsr) & kLsrThre)
    OutPort(s.Base + kData, ch);
  else
    PortReportError(s, kWarning + link::kNotAccepted);
}

void UartSetFifo(uint16_t base, bool on, uint8_t level) {
  OutPort(base + kFcr, kFifoOn);
  // The level is rounded down to a trigger the chip has, 1, 4, 8 or 14 bytes: 10 gives 81h, a
  // trigger at 8.
  uint8_t trigger = level < 4 ? 0x01 : level < 8 ? 0x41 : level < 14 ? 0x81 : 0xC1;
  OutPort(base + kFcr, on ? trigger : kFifoOff);
}

// Needs at least one byte in the ring and interrupts off, since it reads OutTail without looking
// at OutCount. With hardware flow the mask and compare value are both 10h, so a clear CTS bit
// leaves a difference and holds the output; the modem status interrupt tries again.
void UartTransmitNext(PortState& s) {
  if (((s.ModemStatusBits ^ s.MsrFlowCompare) & s.MsrFlowMask) != 0) {
    s.OutputHeld = 1;
    return;
  }
  OutPort(s.Base + kIer, kIerAll);
  s.TxInterruptOn = 1;
  // A busy transmitter leaves the byte in the ring: the transmitter
  // interrupt, now enabled, takes it when the holding register empties.
  if (!UartWriteThr(s, *s.OutTail)) return;
  s.OutputHeld = 0;
  --s.OutCount;
  Advance(s.OutTail, s.OutStart, s.OutEnd);
}

// With waitTicks 0 a busy holding register returns false at once, as the interrupt path needs.
// TxIdle is cleared even then if the transmitter interrupt is on, because that interrupt will
// carry the output on.
bool UartWriteThr(PortState& s, uint8_t ch, uint16_t waitTicks) {
  if (s.TxInterruptOn == 1) s.TxIdle = 0;
  if (!(InPort(s.Base + kLsr) & kLsrThre)) {
    if (waitTicks == 0) return false;
    TickTimer timer;
    StartTimer(timer, waitTicks);
    while (!(InPort(s.Base + kLsr) & kLsrThre)) {
      if (TimerExpired(timer)) return false;
      platform::PollPc();
    }
  }
  OutPort(s.Base + kData, ch);
  return true;
}

// Goes straight to the holding register, ahead of whatever the ring still holds and without regard
// to output flow control.
void UartSendNow(PortState& s, uint8_t ch) {
  LinkState().LinkStatus = 0;
  if (!UartWriteThr(s, ch, kSendNowTicks)) PortReportError(s, kWarning + link::kNotAccepted);
}

void SelectUartLayer() noexcept { PortTableState().SetUartProc = SetUart; }

void UartExitProc() { L().exit.HandOver(); }

void UartLayerInit() {
  UartLayer& l = L();
  SelectUartLayer();
  l.exit.Install(UartExitProc);
  l.UartInterruptEntries[0] = UartInterrupt1;
  l.UartInterruptEntries[1] = UartInterrupt2;
  l.UartInterruptEntries[2] = UartInterrupt3;
  l.UartInterruptEntries[3] = UartInterrupt4;
  for (bool& used : l.UartEntryInUse) used = false;
  PortTableState().PutCharProc = UartPutChar;
}

UartType DetectUartType(uint16_t base) {
  // Loopback: the modem status must follow the modem control outputs.
  uint8_t mcr = InPort(base + kMcr);
  // 10h selects loopback with all four outputs off, 1Fh the same with all on; the upper half of
  // MSR must read 0 and then F0h. An address without a UART does not follow both. The old MCR is
  // put back before the result is judged.
  OutPort(base + kMcr, 0x10);
  bool quiet = (InPort(base + kMsr) & 0xF0) == 0x00;
  OutPort(base + kMcr, 0x1F);
  bool loud = (InPort(base + kMsr) & 0xF0) == 0xF0;
  OutPort(base + kMcr, mcr);
  if (!quiet || !loud) return kNoUartType;
  OutPort(base + kFcr, kFifoOn);
  // With the FIFO switched on, both top bits of IIR mark a 16550A, and bit 7 alone a 16550.
  uint8_t fifo = InPort(base + kIir) & 0xC0;
  OutPort(base + kFcr, kFifoOff);
  if (fifo == 0xC0) return k16550A;
  if (fifo == 0x80) return k16550;
  // Two complementary patterns make every bit of the scratch register prove itself as both 0 and
  // 1.
  OutPort(base + kScratch, 0x55);
  if (InPort(base + kScratch) != 0x55) return k8250B;
  OutPort(base + kScratch, 0xAA);
  if (InPort(base + kScratch) != 0xAA) return k8250B;
  return k8250A16450;
}

// --- UartSerialPort

UartSerialPort* UartSerialPort::Open(const UartPortSettings& st) {
  // All refusals come before the hardware is set up: settings, resources, conflicts, a free entry,
  // the UART itself and memory, in that order. Each returns null with its reason in LinkStatus.
  LinkState().LinkStatus = 0;
  if (st.com >= kComPorts || st.baud < 10 || st.baud > 115200 || st.parity > 4 || st.dataBits < 5 ||
      st.dataBits > 8 || st.stopBits < 1 || st.stopBits > 2 || st.inSize == 0 || st.outSize == 0) {
    LinkState().LinkStatus = link::kBadSettings;
    return nullptr;
  }
  UartLayer& l = L();
  uint16_t base = l.UartComBase[st.com];
  uint8_t irq = l.UartComIrq[st.com];
  uint8_t vector = l.UartComVector[st.com];
  // This also catches an irq that wrapped in SetUart: vector 20h less 68h is stored as B8h.
  if (base == 0 || irq > 15) {
    LinkState().LinkStatus = link::kNoUart;
    return nullptr;
  }
  for (int i = 0; i < kUartInterruptEntries; ++i) {
    const PortState* other = PortTableState().OpenPortTable[i];
    if (other == nullptr) continue;
    // The cast relies on these first slots holding only ports whose Owner is a UartSerialPort or
    // null.
    const auto* port = static_cast<const UartSerialPort*>(other->Owner);
    // One port per base, and one per vector: an entry does not chain.
    if (other->Base == base || (port != nullptr && port->vector_ == vector)) {
      LinkState().LinkStatus = link::kPortBusy;
      return nullptr;
    }
  }
  int entry = -1;
  for (int i = 0; i < kUartInterruptEntries; ++i) {
    if (!l.UartEntryInUse[i] && PortTableState().OpenPortTable[i] == nullptr && l.UartInterruptEntries[i] != nullptr) {
      entry = i;
      break;
    }
  }
  if (entry < 0) {
    LinkState().LinkStatus = link::kPortBusy;
    return nullptr;
  }
  UartType type = DetectUartType(base);
  if (type == kNoUartType) {
    LinkState().LinkStatus = link::kNoUart;
    return nullptr;
  }

  UartSerialPort* port = platform::NewChecked<UartSerialPort>();
  if (port == nullptr) {
    LinkState().LinkStatus = link::kNoMemory;
    return nullptr;
  }
  PortState& s = port->state_;
  void* in = nullptr;
  void* out = nullptr;
  if (!GetMemChecked(in, st.inSize) || !GetMemChecked(out, st.outSize)) {
    FreeMemChecked(in, st.inSize);
    delete port;
    LinkState().LinkStatus = link::kNoMemory;
    return nullptr;
  }
  port->State = &s;
  port->type_ = type;
  port->irq_ = irq;
  port->vector_ = vector;
  port->interruptEntry_ = entry;
  l.UartEntryInUse[entry] = true;

  // Integer division, so Baud holds the rate really set: a request for 50000 gives divisor 2 and a
  // Baud of 57600.
  uint16_t divisor = static_cast<uint16_t>(115200 / st.baud);
  s.Base = base;
  s.Flags = static_cast<uint16_t>((st.flags & ~kFlagSlaveIrq) | (irq >= 8 ? kFlagSlaveIrq : 0));
  s.InSize = st.inSize;
  s.OutSize = st.outSize;
  // Three quarters and one quarter of the ring: with 1024 bytes, flow stops at 768 and resumes at
  // 256. The gap keeps the line from toggling with each byte.
  s.HighWater = static_cast<uint16_t>(st.inSize - st.inSize / 4);
  s.LowWater = static_cast<uint16_t>(st.inSize / 4);
  s.Baud = static_cast<int32_t>(115200 / divisor);
  s.InStart = s.InHead = s.InTail = static_cast<uint8_t*>(in);
  s.InEnd = s.InStart + st.inSize;
  s.OutStart = s.OutHead = s.OutTail = static_cast<uint8_t*>(out);
  s.OutEnd = s.OutStart + st.outSize;
  s.BiosPort = static_cast<int8_t>(st.com);
  s.TxIdle = 1;
  s.BufferedOutput = 1;
  s.BlockCapable = 1;
  if (st.hardwareFlow) {
    s.McrFlowBits = kMcrRts;
    s.MsrFlowMask = 0x10;
    s.MsrFlowCompare = 0x10;
  }
  s.CloseProc = CloseEntry;
  s.ErrorHook = DefaultErrorHook;
  s.Owner = port;
  PortTableState().OpenPortTable[entry] = &s;
  s.TableEntry = entry;

  uint8_t lcr = static_cast<uint8_t>((st.dataBits - 5) | (st.stopBits == 2 ? 0x04 : 0) | kParityBits[st.parity]);
  bool was = platform::DisableInterrupts();
  port->savedIer_ = InPort(base + kIer);
  port->savedLcr_ = InPort(base + kLcr);
  port->savedMcr_ = InPort(base + kMcr);
  // Interrupts go off at the UART before DLAB is set, since DLAB puts the divisor latches at the
  // offsets of the data register and IER. For the same reason IER has to be saved first.
  OutPort(base + kIer, 0);
  OutPort(base + kLcr, static_cast<uint8_t>(port->savedLcr_ | kLcrDlab));
  port->savedDll_ = InPort(base + kDivisorLow);
  port->savedDlm_ = InPort(base + kDivisorHigh);
  OutPort(base + kDivisorLow, static_cast<uint8_t>(divisor & 0xFF));
  OutPort(base + kDivisorHigh, static_cast<uint8_t>(divisor >> 8));
  OutPort(base + kLcr, lcr);
  if (type == k16550A && st.fifoLevel != 0)
    UartSetFifo(base, true, st.fifoLevel);
  else if (type >= k16550)
    UartSetFifo(base, false, 0);
  // Whatever the UART held from before is not this port's.
  for (int i = 0; i < 32 && (InPort(base + kLsr) & kLsrDataReady); ++i) InPort(base + kData);
  // Reading IIR clears a pending transmitter interrupt, and the MSR read below drops old change
  // bits, of which only the line levels are kept.
  InPort(base + kIir);
  s.ModemStatusBits = static_cast<uint8_t>(InPort(base + kMsr) & 0xF0);
  // On a PC, OUT2 gates the UART's interrupt onto the bus; without it no handler would run.
  s.ModemControlBits = kMcrDtr | kMcrRts | kMcrOut2;
  OutPort(base + kMcr, s.ModemControlBits);
  port->savedVector_ = platform::GetIntVector(vector);
  // The vector is in place before the line is unmasked, and the UART's own interrupts are enabled
  // last, so no interrupt finds a half-built port.
  platform::SetIntVector(vector, L().UartInterruptEntries[entry]);
  uint16_t maskPort = irq < 8 ? platform::kPicMasterData : platform::kPicSlaveData;
  uint8_t bit = static_cast<uint8_t>(1u << (irq & 7));
  uint8_t mask = InPort(maskPort);
  port->irqWasMasked_ = (mask & bit) != 0;
  OutPort(maskPort, static_cast<uint8_t>(mask & ~bit));
  if (irq >= 8) {
    const auto cascade = static_cast<uint8_t>(1u << platform::PicPair::kCascadeIrq);
    OutPort(platform::kPicMasterData, static_cast<uint8_t>(InPort(platform::kPicMasterData) & ~cascade));
  }
  OutPort(base + kIer, kIerAllButTx);
  port->open_ = true;
  platform::RestoreInterrupts(was);
  return port;
}

UartSerialPort::~UartSerialPort() { Close(); }

// entry is the table slot itself, which Close clears by way of LeaveOpenPort, so Owner is read
// first. The port object is closed here but not deleted.
void UartSerialPort::CloseEntry(PortState*& entry) {
  if (entry == nullptr) return;
  auto* port = static_cast<UartSerialPort*>(entry->Owner);
  if (port != nullptr) port->Close();
  entry = nullptr;
}

void UartSerialPort::Close() {
  if (!open_) return;
  PortState& s = state_;
  uint16_t base = s.Base;
  // Must come first: the transmit ring is emptied by interrupts, which the next steps switch off.
  DrainOutput();
  bool was = platform::DisableInterrupts();
  OutPort(base + kIer, 0);
  uint16_t maskPort = irq_ < 8 ? platform::kPicMasterData : platform::kPicSlaveData;
  uint8_t bit = static_cast<uint8_t>(1u << (irq_ & 7));
  uint8_t mask = InPort(maskPort);
  OutPort(maskPort, static_cast<uint8_t>(irqWasMasked_ ? (mask | bit) : (mask & ~bit)));
  platform::SetIntVector(vector_, savedVector_);
  if (type_ >= k16550) UartSetFifo(base, false, 0);
  OutPort(base + kLcr, static_cast<uint8_t>(savedLcr_ | kLcrDlab));
  OutPort(base + kDivisorLow, savedDll_);
  OutPort(base + kDivisorHigh, savedDlm_);
  OutPort(base + kLcr, savedLcr_);
  OutPort(base + kMcr, savedMcr_);
  OutPort(base + kIer, savedIer_);
  // Makes a second Close do nothing, as when the destructor follows CloseEntry.
  open_ = false;
  platform::RestoreInterrupts(was);

  // The buffers are freed only after the old vector is back and the slot is empty, so the handler
  // can no longer reach them. The sizes are zeroed after that, as the release needs them.
  LeaveOpenPort(s);
  if (interruptEntry_ >= 0) L().UartEntryInUse[interruptEntry_] = false;
  interruptEntry_ = -1;
  void* in = s.InStart;
  void* out = s.OutStart;
  FreeMemChecked(in, s.InSize);
  FreeMemChecked(out, s.OutSize);
  s.InStart = s.InHead = s.InTail = s.InEnd = nullptr;
  s.OutStart = s.OutHead = s.OutTail = s.OutEnd = nullptr;
  s.InCount = s.OutCount = 0;
  s.InSize = s.OutSize = 0;
}

// Call with interrupts off and after InCount has been lowered. The same exclusive-or that dropped
// the lines raises them again.
void UartSerialPort::ReleaseReceiveFlow() noexcept {
  PortState& s = state_;
  if (!(s.RxFlowHeld & 1) || s.InCount > s.LowWater) return;
  s.ModemControlBits ^= s.McrFlowBits & 0x03;
  s.RxFlowHeld = 0;
  OutPort(s.Base + kMcr, s.ModemControlBits);
}

// Returns what has gathered since the last call; with interrupts off, no bit can arrive between
// the read and the clear and be lost.
uint8_t UartSerialPort::TakeLineStatus() {
  bool was = platform::DisableInterrupts();
  uint8_t v = state_.LineStatusBits;
  state_.LineStatusBits = 0;
  state_.BreakReceived = 0;
  platform::RestoreInterrupts(was);
  return v;
}

void UartSerialPort::SetModemLines(bool dtr, bool rts) {
  if (!open_) return;
  PortState& s = state_;
  bool was = platform::DisableInterrupts();
  uint8_t lines = static_cast<uint8_t>((dtr ? kMcrDtr : 0) | (rts ? kMcrRts : 0));
  // While input is held, the flow lines are stored flipped, so that the release brings them to
  // what was asked. With RTS flow, a request for both lines writes 1 now and 3 on release.
  if (s.RxFlowHeld & 1) lines ^= s.McrFlowBits & 0x03;
  s.ModemControlBits = static_cast<uint8_t>((s.ModemControlBits & ~0x03) | lines);
  OutPort(s.Base + kMcr, s.ModemControlBits);
  platform::RestoreInterrupts(was);
}

void UartSerialPort::GetChar(uint8_t& ch) {
  LinkState().LinkStatus = 0;
  PortState& s = state_;
  // An empty ring is reported as a time-out warning without waiting, and ch is left as it was.
  if (!open_ || s.InCount == 0) {
    ReportError(kWarning + link::kTimeOut);
    return;
  }
  bool was = platform::DisableInterrupts();
  ch = *s.InTail;
  Advance(s.InTail, s.InStart, s.InEnd);
  --s.InCount;
  ReleaseReceiveFlow();
  platform::RestoreInterrupts(was);
}

void UartSerialPort::PutChar(uint8_t ch) {
  if (!open_) {
    LinkState().LinkStatus = 0;
    ReportError(kWarning + link::kNotAccepted);
    return;
  }
  UartPutChar(state_, ch);
}

bool UartSerialPort::CharReady() {
  platform::PollPc();
  return state_.InCount > 0;
}

bool UartSerialPort::CanSend() {
  platform::PollPc();
  return open_ && state_.OutCount < state_.OutSize;
}

void UartSerialPort::Queue(const uint8_t* buffer, uint16_t count, uint16_t& done) {
  LinkState().LinkStatus = 0;
  done = 0;
  PortState& s = state_;
  if (!open_ || buffer == nullptr) {
    if (count != 0) ReportError(kWarning + link::kNotAccepted);
    return;
  }
  bool was = platform::DisableInterrupts();
  // Takes what fits and refuses the rest: with 1000 of 1024 bytes in use, a block of 100 gives
  // done 24 and a not-accepted warning.
  uint16_t n = std::min<uint16_t>(count, static_cast<uint16_t>(s.OutSize - s.OutCount));
  for (uint16_t i = 0; i < n; ++i) {
    *s.OutHead = buffer[i];
    Advance(s.OutHead, s.OutStart, s.OutEnd);
  }
  s.OutCount = static_cast<uint16_t>(s.OutCount + n);
  if (n != 0 && s.TxIdle) UartTransmitNext(s);
  platform::RestoreInterrupts(was);
  done = n;
  if (n < count) ReportError(kWarning + link::kNotAccepted);
}

void UartSerialPort::PutBlock(const uint8_t* buffer, uint16_t count, uint16_t& done) {
  Queue(buffer, count, done);
}

void UartSerialPort::PutBlockDirect(const uint8_t* buffer, uint16_t count, uint16_t& done) {
  Queue(buffer, count, done);
}

void UartSerialPort::DiscardInput() {
  if (!open_) return;
  PortState& s = state_;
  bool was = platform::DisableInterrupts();
  s.InHead = s.InTail = s.InStart;
  s.InCount = 0;
  // With InCount at 0 the low mark is always met, so a held sender is let go here.
  ReleaseReceiveFlow();
  platform::RestoreInterrupts(was);
}

// A byte already in the UART still goes out. The transmitter interrupt then finds the ring empty
// and turns itself off.
void UartSerialPort::DiscardOutput() {
  if (!open_) return;
  PortState& s = state_;
  bool was = platform::DisableInterrupts();
  s.OutHead = s.OutTail = s.OutStart;
  s.OutCount = 0;
  platform::RestoreInterrupts(was);
}

uint16_t UartSerialPort::InputCount() {
  platform::PollPc();
  return state_.InCount;
}

// The last answer of a transfer is often still in the ring: it must reach
// the far end, or the other side waits for it in vain.
void UartSerialPort::DrainOutput() {
  if (open_) DrainBeforeClose(state_.Base, state_.Baud, &state_.OutCount);
}

uint16_t UartSerialPort::OutputCount() {
  platform::PollPc();
  return state_.OutCount;
}

uint16_t UartSerialPort::OutputRoom() {
  platform::PollPc();
  return static_cast<uint16_t>(state_.OutSize - state_.OutCount);
}

void UartSerialPort::TimedWait(uint16_t ticks) {
  TickTimer timer;
  StartTimer(timer, ticks);
  while (!TimerExpired(timer) && !AbortWhileWaiting()) platform::IdlePc(1000);
}

uint8_t UartSerialPort::ModemControl() {
  const PortState& s = state_;
  uint8_t v = s.ModemControlBits;
  // Undoes the flip made by flow control, so the caller sees the lines as requested, not as they
  // stand during a hold.
  if (s.RxFlowHeld & 1) v ^= s.McrFlowBits & 0x03;
  return v;
}

// The low byte of selector picks the bits returned, the high byte the change bits to clear
// afterwards: 0080h reads carrier and clears nothing, FFFFh reads all and clears 0Bh.
uint8_t UartSerialPort::ModemStatus(uint16_t selector) {
  platform::PollPc();
  bool was = platform::DisableInterrupts();
  uint8_t v = static_cast<uint8_t>(state_.ModemStatusBits & (selector & 0xFF));
  state_.ModemStatusBits &= static_cast<uint8_t>(~((selector >> 8) & 0x0B));
  platform::RestoreInterrupts(was);
  return v;
}

}  // namespace services
