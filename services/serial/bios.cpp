/*
 * Runs a serial port by polling INT 14h: an operation loads the shared register block, raises the
 * interrupt and reads the answer back. Open checks the settings, has the BIOS set the line, then
 * enters the port's state in the open-port table; Close drains the output before leaving that
 * table. The readiness tests and counts ask Status, which also gathers line and modem bits into
 * the port's state. Failures end up in LinkStatus, which the block send reads after each character
 * to know whether to go on.
 */
#include "services/serial/bios.h"

#include "platform/pc/machine.h"
#include "platform/runtime/heap.h"
#include "services/serial/port_table.h"
#include "services/system/tick_timer.h"

namespace services {
namespace {

platform::Registers g_regs;

constexpr uint8_t kDataReady = 0x01, kThre = 0x20, kTemt = 0x40, kTimeOutBit = 0x80;

platform::Registers Bios(uint8_t function, uint8_t al, const PortState& s) {
  platform::Registers& r = g_regs;
  r.set_ah(function);
  r.set_al(al);
  r.dx = static_cast<uint16_t>(static_cast<int16_t>(s.BiosPort));
  platform::Intr(0x14, r);
  return r;
}

}  // namespace

platform::Registers& BiosRegisters() noexcept { return g_regs; }

void BiosSetUart(uint8_t, uint16_t, uint8_t, uint8_t) {}

void BiosPutChar(PortState& s, uint8_t ch) {
  LinkState().LinkStatus = 0;
  platform::Registers r = Bios(0x01, ch, s);
  // AH = FFh is tested first because it has the time-out bit set too and would otherwise count as
  // a refused character.
  if (r.ah() == 0xFF) {
    PortReportError(s, kWarning + link::kBiosFailed);
  } else if (r.ah() & kTimeOutBit) {
    PortReportError(s, kWarning + link::kNotAccepted);
  } else {
    // AL comes back as the character sent, not as a modem status: only
    // the line status is news here.
    s.LineStatusBits |= r.ah();
  }
}

void SelectBiosLayer() noexcept { PortTableState().SetUartProc = BiosSetUart; }

void BiosLayerInit() {
  SelectBiosLayer();
  PortTableState().PutCharProc = BiosPutChar;
}

BiosSerialPort* BiosSerialPort::Open(uint8_t port, int32_t baud, uint8_t parity, uint8_t dataBits,
                                     uint8_t stopBits) {
  static constexpr int32_t kSpeeds[8] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
  LinkState().LinkStatus = 0;
  int speed = -1;
  for (int i = 0; i < 8; ++i)
    if (kSpeeds[i] == baud) speed = i;
  if (speed < 0 || parity > 2 || dataBits < 7 || dataBits > 8 || stopBits < 1 || stopBits > 2 || port > 3) {
    LinkState().LinkStatus = link::kBadSettings;
    return nullptr;
  }
  uint8_t parityBits = parity == 1 ? 0x08 : parity == 2 ? 0x18 : 0x00;
  // The speed's index in kSpeeds is its code in bits 7 to 5: 9600 with 8 data bits, no parity and
  // 1 stop bit gives 7 shl 5 or 3 = E3h.
  auto parameters = static_cast<uint8_t>(speed << 5 | parityBits | (stopBits == 2 ? 0x04 : 0) | (dataBits == 8 ? 3 : 2));
  PortState probe;
  probe.BiosPort = static_cast<int8_t>(port);
  if (Bios(0x00, parameters, probe).ah() == 0xFF) {
    LinkState().LinkStatus = link::kBiosFailed;
    return nullptr;
  }
  BiosSerialPort* p = platform::NewChecked<BiosSerialPort>();
  if (p == nullptr) {
    LinkState().LinkStatus = link::kNoMemory;
    return nullptr;
  }
  PortState& s = p->state_;
  p->State = &s;
  s.BiosPort = static_cast<int8_t>(port);
  s.Baud = baud;
  s.TxIdle = 1;
  s.CloseProc = CloseEntry;
  s.Owner = p;
  s.ModemControlBits = 0x03;  // the BIOS raises DTR and RTS to send
  if (EnterOpenPort(s) < 0) {
    // open_ is still false here, so the destructor's Close neither drains nor leaves a table the
    // port never entered.
    delete p;
    LinkState().LinkStatus = link::kPortBusy;
    return nullptr;
  }
  p->open_ = true;
  p->Status();
  return p;
}

BiosSerialPort::~BiosSerialPort() { Close(); }

// Draining comes before open_ is cleared, since DrainOutput does nothing on a closed port. A
// second call returns at once, so the destructor may follow an explicit Close.
void BiosSerialPort::Close() {
  if (!open_) return;
  DrainOutput();
  open_ = false;
  LeaveOpenPort(state_);
}

// The BIOS returns once the UART has taken a byte: the UART and the cable
// still have to send it.
void BiosSerialPort::DrainOutput() {
  if (open_) DrainBeforeClose(platform::PcBiosComBase(state_.BiosPort), state_.Baud, nullptr);
}

void BiosSerialPort::CloseEntry(PortState*& entry) {
  if (entry == nullptr) return;
  if (auto* p = static_cast<BiosSerialPort*>(entry->Owner)) p->Close();
  entry = nullptr;
}

uint16_t BiosSerialPort::Status() {
  platform::Registers r = Bios(0x03, 0, state_);
  if (r.ah() == 0xFF) return 0;
  state_.LineStatusBits |= r.ah();
  // The new modem status replaces the old except for delta bits 0, 1 and 3, which stay until
  // ModemStatus clears them: 01h held and 30h read give 31h.
  state_.ModemStatusBits = static_cast<uint8_t>(r.al() | (state_.ModemStatusBits & 0x0B));
  return r.ax;
}

void BiosSerialPort::SetModemLines(bool dtr, bool rts) {
  if (!open_) return;
  uint8_t lines = static_cast<uint8_t>((dtr ? 0x01 : 0) | (rts ? 0x02 : 0));
  platform::Registers& r = g_regs;
  r.set_ah(0x05);
  r.set_al(0x00);
  r.dx = static_cast<uint16_t>(static_cast<int16_t>(state_.BiosPort));
  platform::Intr(0x14, r);
  // When the BIOS cannot read the register, the value kept in the state is used. Only bits 0 and 1
  // change: 0Bh with DTR on and RTS off becomes 09h.
  uint8_t mcr = r.ah() == 0xFF ? state_.ModemControlBits : r.bl();
  mcr = static_cast<uint8_t>((mcr & ~0x03) | lines);
  r.set_ah(0x05);
  r.set_al(0x01);
  r.set_bl(mcr);
  platform::Intr(0x14, r);
  state_.ModemControlBits = mcr;
}

void BiosSerialPort::GetChar(uint8_t& ch) {
  LinkState().LinkStatus = 0;
  // Asking first keeps function 02h from waiting for a character that is not there; ch is left
  // unchanged on failure.
  if (!open_ || !((Status() >> 8) & kDataReady)) {
    ReportError(kWarning + link::kTimeOut);
    return;
  }
  platform::Registers r = Bios(0x02, 0, state_);
  if (r.ah() == 0xFF) {
    ReportError(kWarning + link::kBiosFailed);
  } else if (r.ah() & kTimeOutBit) {
    ReportError(kWarning + link::kTimeOut);
  } else {
    state_.LineStatusBits |= r.ah();
    ch = r.al();
  }
}

void BiosSerialPort::PutChar(uint8_t ch) {
  if (!open_) {
    LinkState().LinkStatus = 0;
    ReportError(kWarning + link::kNotAccepted);
    return;
  }
  BiosPutChar(state_, ch);
}

bool BiosSerialPort::CharReady() { return open_ && ((Status() >> 8) & kDataReady); }

bool BiosSerialPort::CanSend() { return open_ && ((Status() >> 8) & kThre); }

void BiosSerialPort::PutBlock(const uint8_t* buffer, uint16_t count, uint16_t& done) {
  LinkState().LinkStatus = 0;
  done = 0;
  // done counts the characters taken, so after a refusal of the third it is 2; a nil buffer sends
  // nothing and leaves LinkStatus 0.
  for (uint16_t i = 0; i < count && buffer != nullptr; ++i) {
    PutChar(buffer[i]);
    if (LinkState().LinkStatus != 0) return;
    done = static_cast<uint16_t>(i + 1);
  }
}

void BiosSerialPort::PutBlockDirect(const uint8_t* buffer, uint16_t count, uint16_t& done) {
  PutBlock(buffer, count, done);
}

void BiosSerialPort::DiscardInput() {
  // Whatever the UART holds now; a BIOS has nothing more to drop.
  for (int i = 0; i < 64 && CharReady(); ++i) Bios(0x02, 0, state_);
}

uint16_t BiosSerialPort::InputCount() { return CharReady() ? 1 : 0; }

uint16_t BiosSerialPort::OutputCount() { return open_ && !((Status() >> 8) & kTemt) ? 1 : 0; }

void BiosSerialPort::TimedWait(uint16_t ticks) {
  TickTimer timer;
  StartTimer(timer, ticks);
  while (!TimerExpired(timer) && !AbortWhileWaiting()) platform::IdlePc(1000);
}

uint8_t BiosSerialPort::ModemControl() { return state_.ModemControlBits; }

uint8_t BiosSerialPort::ModemStatus(uint16_t selector) {
  if (open_) Status();
  uint8_t v = static_cast<uint8_t>(state_.ModemStatusBits & (selector & 0xFF));
  // The selector's low byte picks the bits returned, its high byte the delta bits to forget
  // afterwards: 0B80h with 89h held returns 80h and leaves 80h.
  state_.ModemStatusBits &= static_cast<uint8_t>(~((selector >> 8) & 0x0B));
  return v;
}

}  // namespace services
