/*
 * Runs a serial port through a FOSSIL driver, which does the buffering, by INT 14h calls on one
 * shared register block. Open starts the driver before it creates the port; Close drains, stops
 * the driver and leaves the open-port table, in that order. Sending goes through FossilPutChar,
 * whose choice between waiting and refusing is a flag in the register block: PutChar clears it,
 * the block sends set it and clear it again. The port counts the characters it hands over, and
 * starts again from 0 when Status finds the transmitter empty or output is discarded.
 */
#include "services/serial/fossil.h"

#include "platform/pc/machine.h"
#include "platform/runtime/heap.h"
#include "services/serial/port_table.h"
#include "services/system/tick_timer.h"

namespace services {
namespace {

platform::Registers g_regs;

constexpr uint16_t kSignature = 0x1954;
constexpr uint8_t kRda = 0x01, kThre = 0x20, kTsre = 0x40, kTimeOutBit = 0x80;

uint16_t Port(const PortState& s) { return static_cast<uint16_t>(static_cast<int16_t>(s.BiosPort)); }

platform::Registers Fossil(uint8_t function, uint8_t al, uint16_t port) {
  platform::Registers& r = g_regs;
  r.set_ah(function);
  r.set_al(al);
  r.dx = port;
  platform::Intr(0x14, r);
  return r;
}

}  // namespace

platform::Registers& FossilRegisters() noexcept { return g_regs; }

void FossilWaitForRoom(bool wait) noexcept {
  g_regs.flags = static_cast<uint16_t>(wait ? (g_regs.flags | kFossilWaitFlag) : (g_regs.flags & ~kFossilWaitFlag));
}

// Leaves 18911 in LinkStatus, the code with the warning class added, and touches no hardware.
void FossilSetUart(uint8_t, uint16_t, uint8_t, uint8_t) { LinkState().LinkStatus = kWarning + link::kFossilNoUart; }

void FossilPutChar(PortState& s, uint8_t ch) {
  LinkState().LinkStatus = 0;
  platform::Registers& r = g_regs;
  bool waiting = (r.flags & kFossilWaitFlag) != 0;
  r.set_al(ch);
  r.set_ah(waiting ? 0x01 : 0x0B);
  r.dx = Port(s);
  platform::Intr(0x14, r);
  if (!(r.flags & kFossilWaitFlag)) {
    // 0Bh: AX is 1 or 0, taken or not, and says nothing of the lines.
    if (r.ax == 0) PortReportError(s, kWarning + link::kNotAccepted);
    return;
  }
  if (r.ah() & kTimeOutBit) {
    // The driver gave up waiting for room: the character is not queued.
    PortReportError(s, kWarning + link::kNotAccepted);
    return;
  }
  // Of the modem status only carrier detect (bit 7) is kept, and of the line status data ready and
  // overrun.
  s.ModemStatusBits = r.al() & 0x80;
  s.LineStatusBits = r.ah() & 0x03;
}

void SelectFossilLayer() noexcept { PortTableState().SetUartProc = FossilSetUart; }

void FossilLayerInit() {
  SelectFossilLayer();
  PortTableState().PutCharProc = FossilPutChar;
}

FossilSerialPort* FossilSerialPort::Open(uint8_t port, int32_t baud, uint8_t parity, uint8_t dataBits,
                                         uint8_t stopBits, bool hardwareFlow) {
  // The index is the driver's speed code, with 19200 and 38400 in the places where the BIOS table
  // has 110 and 150: 38400 with 8 data bits, no parity and 1 stop bit gives 1 shl 5 or 3 = 23h.
  static constexpr int32_t kSpeeds[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};
  LinkState().LinkStatus = 0;
  int speed = -1;
  for (int i = 0; i < 8; ++i)
    if (kSpeeds[i] == baud) speed = i;
  // 7Fh is the highest port number that BiosPort, a signed byte, can hold.
  if (speed < 0 || parity > 2 || dataBits < 7 || dataBits > 8 || stopBits < 1 || stopBits > 2 || port > 0x7F) {
    LinkState().LinkStatus = link::kBadSettings;
    return nullptr;
  }
  if (Fossil(0x04, 0, port).ax != kSignature) {
    LinkState().LinkStatus = link::kNoFossil;
    return nullptr;
  }
  FossilSerialPort* p = platform::NewChecked<FossilSerialPort>();
  if (p == nullptr) {
    // Function 04h has already started the driver for this port, so giving up has to stop it
    // again.
    Fossil(0x05, 0, port);
    LinkState().LinkStatus = link::kNoMemory;
    return nullptr;
  }
  PortState& s = p->state_;
  p->State = &s;
  s.BiosPort = static_cast<int8_t>(port);
  s.Baud = baud;
  s.TxIdle = 1;
  s.BufferedOutput = 1;
  s.CloseProc = CloseEntry;
  s.Owner = p;
  s.ModemControlBits = 0x03;  // the driver raised DTR (and RTS) at its start
  if (EnterOpenPort(s) < 0) {
    Fossil(0x05, 0, port);
    // With open_ still false the destructor makes no driver call of its own.
    delete p;
    LinkState().LinkStatus = link::kPortBusy;
    return nullptr;
  }
  uint8_t parityBits = parity == 1 ? 0x08 : parity == 2 ? 0x18 : 0x00;
  Fossil(0x00, static_cast<uint8_t>(speed << 5 | parityBits | (stopBits == 2 ? 0x04 : 0) | (dataBits == 8 ? 3 : 2)),
         port);
  Fossil(0x0F, hardwareFlow ? 0x02 : 0x00, port);
  p->open_ = true;
  p->Status();
  return p;
}

FossilSerialPort::~FossilSerialPort() { Close(); }

void FossilSerialPort::Close() {
  if (!open_) return;
  // The driver must still be running for its buffer to empty, and open_ still set for DrainOutput
  // to act, hence the drain before function 05h.
  DrainOutput();
  open_ = false;
  Fossil(0x05, 0, Port(state_));
  LeaveOpenPort(state_);
}

// What the driver still holds goes out first (function 08h waits for it),
// then what the cable holds.
void FossilSerialPort::DrainOutput() {
  if (!open_) return;
  Fossil(0x08, 0, Port(state_));
  // At 38400 baud this wait allows 312 microseconds for each character pending at its start, plus
  // a second.
  DrainBeforeClose(platform::PcBiosComBase(state_.BiosPort), state_.Baud, nullptr);
}

void FossilSerialPort::CloseEntry(PortState*& entry) {
  if (entry == nullptr) return;
  if (auto* p = static_cast<FossilSerialPort*>(entry->Owner)) p->Close();
  entry = nullptr;
}

uint16_t FossilSerialPort::Status() {
  platform::Registers r = Fossil(0x03, 0, Port(state_));
  state_.LineStatusBits |= r.ah() & 0x03;
  state_.ModemStatusBits = r.al() & 0x80;
  if (r.ah() & kTsre) handedOver_ = 0;
  return r.ax;
}

// The RTS argument is ignored, so bit 1 of ModemControlBits keeps the value Open gave it.
void FossilSerialPort::SetModemLines(bool dtr, bool) {
  if (!open_) return;
  Fossil(0x06, dtr ? 1 : 0, Port(state_));
  state_.ModemControlBits = static_cast<uint8_t>((state_.ModemControlBits & ~0x01) | (dtr ? 0x01 : 0));
}

void FossilSerialPort::GetChar(uint8_t& ch) {
  LinkState().LinkStatus = 0;
  if (!open_ || !((Status() >> 8) & kRda)) {
    ReportError(kWarning + link::kTimeOut);
    return;
  }
  platform::Registers r = Fossil(0x02, 0, Port(state_));
  if (r.ah() & kTimeOutBit) {
    ReportError(kWarning + link::kTimeOut);
    return;
  }
  ch = r.al();
}

void FossilSerialPort::PutChar(uint8_t ch) {
  if (!open_) {
    LinkState().LinkStatus = 0;
    ReportError(kWarning + link::kNotAccepted);
    return;
  }
  FossilWaitForRoom(false);
  FossilPutChar(state_, ch);
  // Stops at FFFFh instead of wrapping to 0, which OutputCount would turn into a single character.
  if (LinkState().LinkStatus == 0 && handedOver_ < 0xFFFF) ++handedOver_;
}

bool FossilSerialPort::CharReady() { return open_ && ((Status() >> 8) & kRda); }

bool FossilSerialPort::CanSend() { return open_ && ((Status() >> 8) & kThre); }

void FossilSerialPort::Send(const uint8_t* buffer, uint16_t count, uint16_t& done) {
  LinkState().LinkStatus = 0;
  done = 0;
  // A closed port or nil buffer is an error only when there was something to send.
  if (!open_ || buffer == nullptr) {
    if (count != 0) ReportError(kWarning + link::kNotAccepted);
    return;
  }
  FossilWaitForRoom(true);
  for (uint16_t i = 0; i < count; ++i) {
    FossilPutChar(state_, buffer[i]);
    if (LinkState().LinkStatus != 0) break;
    done = static_cast<uint16_t>(i + 1);
    if (handedOver_ < 0xFFFF) ++handedOver_;
  }
  // Both ways out of the loop come through here, so the waiting mode does not outlast the block.
  FossilWaitForRoom(false);
}

void FossilSerialPort::PutBlock(const uint8_t* buffer, uint16_t count, uint16_t& done) { Send(buffer, count, done); }

void FossilSerialPort::PutBlockDirect(const uint8_t* buffer, uint16_t count, uint16_t& done) {
  Send(buffer, count, done);
}

void FossilSerialPort::DiscardInput() {
  if (open_) Fossil(0x0A, 0, Port(state_));
}

void FossilSerialPort::DiscardOutput() {
  if (!open_) return;
  Fossil(0x09, 0, Port(state_));
  handedOver_ = 0;
}

uint16_t FossilSerialPort::InputCount() { return CharReady() ? 1 : 0; }

uint16_t FossilSerialPort::OutputCount() {
  if (!open_) return 0;
  if ((Status() >> 8) & kTsre) return 0;
  // An upper bound, not the exact queue: after 10 characters it stays 10 until the transmitter is
  // empty, even when 7 have gone. The 1 covers a transmitter still busy with nothing counted, as
  // can happen after DiscardOutput.
  return handedOver_ == 0 ? 1 : handedOver_;
}

uint16_t FossilSerialPort::OutputRoom() { return CanSend() ? 0xFFFF : 0; }

void FossilSerialPort::TimedWait(uint16_t ticks) {
  TickTimer timer;
  StartTimer(timer, ticks);
  while (!TimerExpired(timer) && !AbortWhileWaiting()) platform::IdlePc(1000);
}

// The selector's high byte, which clears delta bits in the BIOS port, has no effect here: only bit
// 7 is ever stored.
uint8_t FossilSerialPort::ModemStatus(uint16_t selector) {
  if (open_) Status();
  return static_cast<uint8_t>(state_.ModemStatusBits & (selector & 0xFF));
}

}  // namespace services
