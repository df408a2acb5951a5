/*
 * Keeps the table of open ports, through which interrupt code finds a PortState by index and the
 * exit handler finds what is still to be closed. The table holds bare pointers and owns nothing,
 * so a port must leave it before its memory goes. PortTableInit empties the table without closing
 * anything, so it has to run before the first port is entered.
 */
#include "services/serial/port_table.h"

#include "platform/pc/machine.h"
#include "platform/runtime/runtime.h"

namespace services {

namespace {

// The module's state, with the exit handler's link in the chain.
struct PortTable : PortTableGlobals {
  platform::ExitLink exit;
};

PortTable& T() noexcept {
  static PortTable table;
  return table;
}

}  // namespace

PortTableGlobals& PortTableState() noexcept { return T(); }

void ResetPortTable() noexcept { T() = PortTable{}; }

// The range is clamped to the table first; a range left empty by that gives -1, as a full one
// does.
int EnterOpenPort(PortState& state, int first, int last) noexcept {
  if (first < 0) first = 0;
  if (last >= kOpenPortEntries) last = kOpenPortEntries - 1;
  PortState** table = T().OpenPortTable;
  for (int i = first; i <= last; ++i) {
    if (table[i] == nullptr) {
      table[i] = &state;
      state.TableEntry = i;
      return i;
    }
  }
  return -1;
}

void LeaveOpenPort(PortState& state) noexcept {
  for (PortState*& entry : T().OpenPortTable)
    if (entry == &state) entry = nullptr;
  state.TableEntry = -1;
}

void NoDeviceSetUart(uint8_t, uint16_t, uint8_t, uint8_t) { LinkState().LinkStatus = link::kNoDevice; }

void SelectNoDevice() noexcept { T().SetUartProc = NoDeviceSetUart; }

void PortTableInit() {
  PortTable& t = T();
  SelectNoDevice();
  for (PortState*& entry : t.OpenPortTable) entry = nullptr;
  t.exit.Install(ClosePortsAtExit);
  t.PutCharProc = nullptr;
}

void ClosePortsAtExit() {
  PortTable& t = T();
  t.exit.HandOver();
  for (PortState*& entry : t.OpenPortTable) {
    if (entry == nullptr) continue;
    CloseProcedure close = entry->CloseProc;
    if (close != nullptr)
      close(entry);
    else
      entry = nullptr;  // nothing to close it with: at least forget it
  }
}

// The 8259 is told its lowest line and ranks the next one highest: irq 3 sends 2, and irq 0 wraps
// round to 7.
void SetIrqPriority(uint8_t irq) {
  if (irq > 7) return;
  uint8_t lowest = irq == 0 ? 7 : static_cast<uint8_t>(irq - 1);
  platform::OutPort(platform::kPicMasterCommand, static_cast<uint8_t>(platform::kPicSetPriority + lowest));
}

}  // namespace services
