/*
 * Exercises the table of open serial ports and the exit handler that closes what is still entered
 * there. The tests either open real UART, BIOS and FOSSIL ports on the fixture's emulated PC or
 * enter bare PortState records by hand. Running the exit chain stands for the end of the program;
 * afterwards the table, the hardware and an older exit handler are inspected.
 */
#include "services/serial/port_table.h"

#include <gtest/gtest.h>

#include "platform/pc/fossil.h"
#include "platform/runtime/runtime.h"
#include "services/serial/bios.h"
#include "services/serial/fossil.h"
#include "services/serial/uart.h"
#include "tests/services/serial/serial_test_support.h"

using namespace services;

namespace {

int g_beforeRan = 0;
void Before() { ++g_beforeRan; }

class PortTableTest : public serialtest::SerialMachineTest {};

}  // namespace

TEST_F(PortTableTest, ExitHandlerClosesEveryOpenPortAndHandsOn) {
  // SetUp has already started the layers, so their handlers are run off the chain first. Before
  // has to be installed ahead of StartLayers to become the older handler that they hand on to.
  platform::RunExitChain();
  platform::ResetRuntime();
  g_beforeRan = 0;
  platform::RuntimeState().ExitProc = Before;
  serialtest::StartLayers();

  AddPort(0x3F8, 4);
  AddPort(0x2F8, 3);
  platform::FossilDriver* driver = pc_.InstallFossil(1);
  UartSerialPort* uart = UartSerialPort::Open({.baud = 115200});
  BiosSerialPort* bios = BiosSerialPort::Open(0);
  FossilSerialPort* fossil = FossilSerialPort::Open(1);
  ASSERT_NE(uart, nullptr);
  ASSERT_NE(bios, nullptr);
  ASSERT_NE(fossil, nullptr);
  EXPECT_EQ(pc_.Vector(0x0C), UartInterrupt1);
  EXPECT_TRUE(driver->Active());

  platform::RunExitChain();
  for (PortState* e : PortTableState().OpenPortTable) EXPECT_EQ(e, nullptr);
  EXPECT_FALSE(uart->IsOpen());
  EXPECT_FALSE(bios->IsOpen());
  EXPECT_FALSE(fossil->IsOpen());
  EXPECT_EQ(pc_.Vector(0x0C), nullptr) << "the IRQ vector is the BIOS's again";
  // Bit 4 of the mask register belongs to IRQ 4, COM1's line here; a set bit means masked.
  EXPECT_EQ(pc_.Pic().Imr(false) & 0x10, 0x10);
  EXPECT_FALSE(driver->Active());
  EXPECT_EQ(g_beforeRan, 1) << "the handler installed before still ran";
  // The objects outlive the close; disposing of them later is harmless.
  delete uart;
  delete bios;
  delete fossil;
}

TEST_F(PortTableTest, StartUpTwiceKeepsOneHandlerOnTheChain) {
  platform::RunExitChain();
  platform::ResetRuntime();
  g_beforeRan = 0;
  platform::RuntimeState().ExitProc = Before;
  PortTableInit();
  PortTableInit();
  UartLayerInit();
  UartLayerInit();
  platform::RunExitChain();  // would loop for ever with a handler as its own successor
  EXPECT_EQ(g_beforeRan, 1);
}

TEST_F(PortTableTest, EntriesWithoutACloseAreForgotten) {
  PortState orphan;
  ASSERT_EQ(EnterOpenPort(orphan), kUartEntries);
  PortState second;
  ASSERT_EQ(EnterOpenPort(second), kUartEntries + 1);
  LeaveOpenPort(orphan);
  EXPECT_EQ(PortTableState().OpenPortTable[kUartEntries], nullptr);
  EXPECT_EQ(orphan.TableEntry, -1);
  platform::RunExitChain();
  EXPECT_EQ(PortTableState().OpenPortTable[kUartEntries + 1], nullptr);
}

TEST_F(PortTableTest, TableFullRefusesAPort) {
  PortState states[kOpenPortEntries];
  // Fills the entries past the UART ones, the range a BIOS port draws from; the UART entries that
  // stay free do not help it.
  for (int i = kUartEntries; i < kOpenPortEntries; ++i) ASSERT_EQ(EnterOpenPort(states[i]), i);
  AddPort(0x3F8, 4);
  EXPECT_EQ(BiosSerialPort::Open(0), nullptr);
  EXPECT_EQ(LinkState().LinkStatus, link::kPortBusy);
  // The records live in this stack frame, so the table must drop them before TearDown runs the
  // exit chain over it.
  for (PortState*& e : PortTableState().OpenPortTable) e = nullptr;
}
