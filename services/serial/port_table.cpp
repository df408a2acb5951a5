#include "services/serial/port_table.h"

#include "platform/pc/machine.h"
#include "platform/runtime/runtime.h"

namespace services {

SetUartProcedure SetUartProc = nullptr;
PutCharProcedure PutCharProc = nullptr;
PortState* OpenPortTable[kOpenPortEntries] = {};

namespace {

platform::ExitProcedure g_savedExit = nullptr;
bool g_exitInstalled = false;

}  // namespace

int EnterOpenPort(PortState& state, int first, int last) noexcept {
  if (first < 0) first = 0;
  if (last >= kOpenPortEntries) last = kOpenPortEntries - 1;
  for (int i = first; i <= last; ++i) {
    if (OpenPortTable[i] == nullptr) {
      OpenPortTable[i] = &state;
      state.TableEntry = i;
      return i;
    }
  }
  return -1;
}

void LeaveOpenPort(PortState& state) noexcept {
  for (PortState*& entry : OpenPortTable)
    if (entry == &state) entry = nullptr;
  state.TableEntry = -1;
}

void NoDeviceSetUart(uint8_t, uint16_t, uint8_t, uint8_t) { LinkState().LinkStatus = link::kNoDevice; }

void SelectNoDevice() noexcept { SetUartProc = NoDeviceSetUart; }

void PortTableInit() {
  SelectNoDevice();
  for (PortState*& entry : OpenPortTable) entry = nullptr;
  // Once on the chain until it has run: a second start-up must not make
  // the handler its own successor.
  if (!g_exitInstalled) {
    g_savedExit = platform::RuntimeState().ExitProc;
    platform::RuntimeState().ExitProc = ClosePortsAtExit;
    g_exitInstalled = true;
  }
  PutCharProc = nullptr;
}

void ClosePortsAtExit() {
  platform::RuntimeState().ExitProc = g_savedExit;
  g_exitInstalled = false;
  for (PortState*& entry : OpenPortTable) {
    if (entry == nullptr) continue;
    CloseProcedure close = entry->CloseProc;
    if (close != nullptr)
      close(entry);
    else
      entry = nullptr;  // nothing to close it with: at least forget it
  }
}

void SetIrqPriority(uint8_t irq) {
  if (irq > 7) return;
  uint8_t lowest = irq == 0 ? 7 : static_cast<uint8_t>(irq - 1);
  platform::OutPort(0x20, static_cast<uint8_t>(0xC0 + lowest));
}

}  // namespace services
