// The table of open ports with the exit handler that closes whatever is
// still open when the program ends, the current device layer's two
// procedure variables, the no-device layer, and the 8259 priority setter.
#pragma once
#include <cstdint>

#include "services/serial/port.h"

namespace services {

// Sets a COM port's hardware resources for the current layer (com 0 = COM1).
using SetUartProcedure = void (*)(uint8_t com, uint16_t base, uint8_t irq, uint8_t vector);
// Sends one character through the current layer.
using PutCharProcedure = void (*)(PortState& state, uint8_t ch);

// Entries 1 to 36 of the open-port table are OpenPortTable[0] to [35]; the
// first four are the ports of the UART layer's four interrupt entries.
constexpr int kOpenPortEntries = 36;
constexpr int kUartEntries = 4;

// The module's state: the current layer's two procedures and the table.
struct PortTableGlobals {
  SetUartProcedure SetUartProc = nullptr;
  PutCharProcedure PutCharProc = nullptr;
  PortState* OpenPortTable[kOpenPortEntries] = {};
};
PortTableGlobals& PortTableState() noexcept;
// Tests, with the runtime's reset (which drops the exit chain): no layer,
// an empty table, the exit handler not in the chain.
void ResetPortTable() noexcept;

// Enters state in the first free entry from index first to last (0-based,
// inclusive); returns the index, or -1 when every one is taken.
int EnterOpenPort(PortState& state, int first = kUartEntries, int last = kOpenPortEntries - 1) noexcept;
// Clears the entry that holds state, if any.
void LeaveOpenPort(PortState& state) noexcept;

// The no-device layer.
void NoDeviceSetUart(uint8_t com, uint16_t base, uint8_t irq, uint8_t vector);
void SelectNoDevice() noexcept;

// Module start-up: the no-device layer current, the table empty, the exit
// handler added, no put-char.
void PortTableInit();
// The exit handler: hands the chain on, then closes every open entry
// through its CloseProc.
void ClosePortsAtExit();

// Makes irq (0-7) the master 8259's highest-priority line; 0 gives back
// the BIOS order.  Lines above 7 are left alone.
void SetIrqPriority(uint8_t irq);

}  // namespace services
