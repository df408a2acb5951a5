/*
 * Drives the emulated hardware from the program's own calls. Poll pumps the host lines, runs the
 * character slots that are due and lets FOSSIL drivers service their UARTs; port accesses go
 * straight to the bus. These paths end in Deliver, which copies UART interrupt levels to the
 * interrupt controller and calls the vectors' handlers. The interrupt, handler and polling flags
 * keep handlers and polls from nesting. The free functions at the end forward to the current
 * machine.
 */
#include "platform/pc/machine.h"

#include "platform/pc/bios_serial.h"
#include "platform/pc/fossil.h"
#include "platform/runtime/clock.h"

namespace platform {
namespace {

PcMachine* g_current = nullptr;

PcMachine& EmptyPc() noexcept {
  static PcMachine pc;
  return pc;
}

// Restores the interrupt flag when a handler returns (IRET), even by an
// exception.
class HandlerFrame {
 public:
  // Holds references to the machine's two flags, so it must not outlive the machine.
  HandlerFrame(bool& on, bool& inHandler) noexcept : on_(on), in_(inHandler) {
    on_ = false;
    in_ = true;
  }
  ~HandlerFrame() {
    // Setting the flag to true restores it, because Deliver enters a handler only with interrupts
    // on.
    on_ = true;
    in_ = false;
  }
  HandlerFrame(const HandlerFrame&) = delete;
  HandlerFrame& operator=(const HandlerFrame&) = delete;

 private:
  bool& on_;
  bool& in_;
};

// Far more interrupts than any run of one poll can raise: a handler that
// keeps its condition raised would otherwise loop for ever.
constexpr int kMaxDeliveriesPerEntry = 100000;

}  // namespace

PcMachine::PcMachine() : bios_(std::make_unique<BiosSerial>(*this)) { pic_.Attach(bus_); }

PcMachine::~PcMachine() {
  // Keeps CurrentPc from returning a destroyed machine; it falls back to the empty one.
  if (g_current == this) g_current = nullptr;
}

Uart& PcMachine::AddUart(uint16_t base, int irq, UartKind kind) {
  // The UART lives on the heap, so the reference returned stays valid when the vector grows.
  ports_.push_back({std::make_unique<Uart>(kind, base, irq), nullptr});
  Uart& u = *ports_.back().uart;
  u.Attach(bus_);
  u.SkipTo(Now());
  return u;
}

Uart* PcMachine::UartAt(uint16_t base) noexcept {
  for (Port& p : ports_)
    if (p.uart->Base() == base) return p.uart.get();
  return nullptr;
}

// Skips bases without a UART and counts the others: with UARTs at 3F8h and 3E8h, port 0 is 3F8h,
// port 1 is 3E8h and port 2 gives 0.
uint16_t PcMachine::BiosComBase(int port) const noexcept {
  int n = 0;
  for (uint16_t base : kBiosComBases) {
    bool found = false;
    for (const Port& p : ports_) found = found || p.uart->Base() == base;
    if (!found) continue;
    if (n == port) return base;
    ++n;
  }
  return 0;
}

std::size_t PcMachine::OutputPending(uint16_t base) {
  for (Port& p : ports_) {
    if (p.uart->Base() != base) continue;
    std::size_t n = static_cast<std::size_t>(p.uart->TxCount());
    if (p.fossil) n += p.fossil->OutputCount();
    if (SerialLine* line = p.uart->Line()) n += line->Unsent();
    return n;
  }
  return 0;
}

FossilDriver* PcMachine::InstallFossil(int port, std::size_t inSize, std::size_t outSize) {
  uint16_t base = BiosComBase(port);
  // Installing twice returns the existing driver and ignores the new sizes.
  if (base == 0 || Fossil(port) != nullptr) return Fossil(port);
  for (Port& p : ports_) {
    if (p.uart->Base() != base) continue;
    fossils_.push_back(std::make_unique<FossilDriver>(*this, port, *p.uart, inSize, outSize));
    p.fossil = fossils_.back().get();
    return p.fossil;
  }
  return nullptr;
}

FossilDriver* PcMachine::Fossil(int port) noexcept {
  for (auto& f : fossils_)
    if (f->Port() == port) return f.get();
  return nullptr;
}

uint64_t PcMachine::Now() const noexcept { return NowMicros(); }

void PcMachine::RefreshIrqLines() noexcept {
  uint16_t levels = 0;
  uint16_t wired = 0;
  for (const Port& p : ports_) {
    int irq = p.uart->Irq();
    if (irq < 0 || irq > 15) continue;
    wired |= static_cast<uint16_t>(1u << irq);
    if (p.uart->IrqLevel()) levels |= static_cast<uint16_t>(1u << irq);
  }
  for (int irq = 0; irq < 16; ++irq)
    if (wired & (1u << irq)) pic_.SetLine(irq, (levels >> irq) & 1);
}

void PcMachine::DefaultHandler(int irq) {
  // The BIOS's handler for a line nobody hooked: end of interrupt only.
  if (irq >= 8) pic_.Out(PicPair::kSlavePort, kPicEndOfInterrupt);
  pic_.Out(PicPair::kMasterPort, kPicEndOfInterrupt);
}

void PcMachine::Deliver() {
  // Port accesses made by a handler come through here too and return at once; what they raise is
  // picked up by the loop below.
  if (!interruptsOn_ || inHandler_) return;
  for (int n = 0; n < kMaxDeliveriesPerEntry; ++n) {
    // The levels are read afresh each round, since the last handler may have cleared its condition
    // or raised another.
    RefreshIrqLines();
    int irq = pic_.PendingIrq();
    if (irq < 0) return;
    uint8_t vector = pic_.Acknowledge(irq);
    // Lives for one round, so the flags are back before the next interrupt is looked for.
    HandlerFrame frame(interruptsOn_, inHandler_);
    if (InterruptHandler h = vectors_[vector])
      h();
    else
      DefaultHandler(irq);
  }
}

uint8_t PcMachine::In(uint16_t port) {
  // The value is taken before interrupts run, so a handler cannot change what this read returns.
  uint8_t v = bus_.In(port);
  Deliver();
  return v;
}

void PcMachine::Out(uint16_t port, uint8_t value) {
  bus_.Out(port, value);
  Deliver();
}

bool PcMachine::DisableInterrupts() noexcept {
  bool was = interruptsOn_;
  interruptsOn_ = false;
  return was;
}

void PcMachine::RestoreInterrupts(bool enabled) {
  interruptsOn_ = enabled;
  // Interrupts held back while the flag was off are taken here; with enabled false this does
  // nothing.
  Deliver();
}

void PcMachine::Poll() {
  // A handler or a BIOS wait inside a poll does not start another.
  if (polling_ || inHandler_) return;
  polling_ = true;
  // Clears the flag on leaving, even when a handler throws; otherwise later polls would all return
  // early.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{polling_};

  uint64_t now = Now();
  // Pumping first brings in host bytes for the slots below; the second pump sends what those slots
  // put out.
  for (Port& p : ports_)
    if (p.uart->Line()) p.uart->Line()->Pump();
  for (Port& p : ports_) {
    Uart& u = *p.uart;
    // Runs before the busy test so that queued output can reach the transmitter.
    if (p.fossil) p.fossil->Service();
    bool busy = !u.Idle() || (p.fossil && p.fossil->OutputPending());
    if (!busy) {
      // Idle time is passed over and not saved up as slots for later traffic.
      u.SkipTo(now);
    } else {
      int n = u.SlotsDue(now, kMaxSlotsPerPoll);
      for (int i = 0; i < n; ++i) {
        // Servicing before the slot offers it a byte to send; servicing after it collects what
        // arrived, before interrupts are delivered.
        if (p.fossil) p.fossil->Service();
        u.Slot();
        if (p.fossil) p.fossil->Service();
        Deliver();
      }
    }
    u.Update(now);
  }
  for (Port& p : ports_)
    if (p.uart->Line()) p.uart->Line()->Pump();
  Deliver();
}

void PcMachine::Idle(uint64_t micros) {
  if (VirtualClockActive()) {
    SleepMicros(micros);
  } else {
    bool waited = false;
    for (Port& p : ports_) {
      SerialLine* line = p.uart->Line();
      // The first line with something to wait for takes the whole wait; activity on later ones is
      // seen in the poll that follows.
      if (line && line->Wait(micros) != SerialLine::WaitResult::kNothing) {
        waited = true;
        break;
      }
    }
    if (!waited) SleepMicros(micros);
  }
  Poll();
}

void PcMachine::Int14(Registers& regs) {
  // BIOS and driver code runs with interrupts on.
  bool was = interruptsOn_;
  interruptsOn_ = true;
  // DX of 100h or more goes to the BIOS without a driver lookup.
  if (FossilDriver* f = regs.dx < 0x100 ? Fossil(regs.dx) : nullptr)
    f->Int14(regs);
  else
    bios_->Int14(regs);
  // The caller's flag returns before Deliver, so a caller that had interrupts off gets none here.
  interruptsOn_ = was;
  Deliver();
}

PcMachine& CurrentPc() noexcept { return g_current ? *g_current : EmptyPc(); }
void SetCurrentPc(PcMachine* machine) noexcept { g_current = machine; }

uint8_t InPort(uint16_t port) { return CurrentPc().In(port); }
void OutPort(uint16_t port, uint8_t value) { CurrentPc().Out(port, value); }
bool DisableInterrupts() noexcept { return CurrentPc().DisableInterrupts(); }
void RestoreInterrupts(bool enabled) { CurrentPc().RestoreInterrupts(enabled); }
InterruptHandler GetIntVector(uint8_t vector) noexcept { return CurrentPc().Vector(vector); }
void SetIntVector(uint8_t vector, InterruptHandler handler) noexcept { CurrentPc().SetVector(vector, handler); }
void PollPc() { CurrentPc().Poll(); }
void IdlePc(uint64_t micros) { CurrentPc().Idle(micros); }
std::size_t PcOutputPending(uint16_t base) { return CurrentPc().OutputPending(base); }
uint16_t PcBiosComBase(int port) noexcept { return CurrentPc().BiosComBase(port); }

}  // namespace platform
