// The interrupt-driven port against a real peer: the emulated UART's line
// is a pty master, and `cat` on the slave side echoes every byte back.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/pc/line.h"
#include "platform/pc/machine.h"
#include "platform/runtime/runtime.h"
#include "services/serial/port_table.h"
#include "services/serial/port_wait.h"
#include "services/serial/uart.h"
#include "tests/services/serial/serial_test_support.h"
#include "tests/support/pty_peer.h"

using namespace services;

namespace {

class PtyPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunExitChain();
    platform::ResetRuntime();
    serialtest::ResetComTables();
    platform::SetCurrentPc(&pc_);
    serialtest::StartLayers();
  }
  void TearDown() override {
    platform::RunExitChain();
    platform::ResetRuntime();
    platform::SetCurrentPc(nullptr);
  }
  platform::PcMachine pc_;
};

}  // namespace

TEST_F(PtyPeerTest, CatEchoesEveryByteThroughTheInterruptDrivenPort) {
  // Nothing else holds the slave side, so the master hangs up with cat.
  testsupport::PtyPeer echo(/*holdSlave=*/false);
  ASSERT_TRUE(echo.Start({"cat"}, ".", "/dev/null"));
  platform::HostLine line(echo.Master());
  pc_.AddUart(0x3F8, 4).AttachLine(&line);
  UartSerialPort* port = UartSerialPort::Open({.baud = 115200});
  ASSERT_NE(port, nullptr) << LinkState().LinkStatus;

  std::string message = serialtest::Pattern(3000, 42);
  std::string got;
  std::size_t queued = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (got.size() < message.size() && std::chrono::steady_clock::now() < deadline) {
    if (queued < message.size()) {
      uint16_t n = static_cast<uint16_t>(std::min<std::size_t>(256, message.size() - queued));
      uint16_t done = 0;
      WaitPutBlock(*port, 18, reinterpret_cast<const uint8_t*>(message.data() + queued), n, done);
      queued += done;
    }
    uint8_t ch = 0;
    WaitGetChar(*port, 2, ch);
    if (LinkState().LinkStatus == 0) got += static_cast<char>(ch);
    while (port->CharReady()) {
      port->GetChar(ch);
      got += static_cast<char>(ch);
    }
  }
  EXPECT_EQ(got.size(), message.size());
  EXPECT_EQ(got, message);
  EXPECT_EQ(port->State->Overflows, 0);
  EXPECT_TRUE(CarrierPresent(*port));

  // The peer goes away: the pty reports the hang-up and carrier drops.
  echo.Stop();
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (CarrierPresent(*port) && std::chrono::steady_clock::now() < deadline) port->TimedWait(1);
  EXPECT_FALSE(CarrierPresent(*port));
  delete port;
}
