// The interrupt-driven port against a real peer: the emulated UART's line
// is a pty master, and `cat` on the slave side echoes every byte back.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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

extern char** environ;

using namespace services;

namespace {

class PtyEcho {
 public:
  PtyEcho() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name == nullptr) return;
    int slave = open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, slave, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 1);
    posix_spawn_file_actions_addclose(&actions, master_);
    char cat[] = "cat";
    char* argv[] = {cat, nullptr};
    if (posix_spawnp(&pid_, "cat", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(slave);
  }
  ~PtyEcho() {
    Stop();
    if (master_ >= 0) close(master_);
  }
  PtyEcho(const PtyEcho&) = delete;
  PtyEcho& operator=(const PtyEcho&) = delete;

  bool Ready() const { return master_ >= 0 && pid_ > 0; }
  int Master() const { return master_; }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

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
  PtyEcho echo;
  ASSERT_TRUE(echo.Ready());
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
