// The remote-terminal protocol end to end, in real time: the UI layer's
// port is the emulated PC's COM1, whose line is the master of a pty; on
// the slave side our own test terminal (tools/remote_peer) decodes the
// stream, answers the handshakes and hands the line to lrzsz's rb for the
// file push.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/console.h"
#include "platform/pc/line.h"
#include "platform/pc/machine.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "services/serial/uart.h"
#include "services/transfer/files.h"
#include "tests/gfxui/remote_fixture.h"
#include "tests/services/serial/serial_test_support.h"
#include "tests/support/pty_peer.h"

using namespace gfxui;

namespace {

using testsupport::HaveProgram;

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) out.push_back(l);
  return out;
}

class RemotePtyTest : public remotetest::RemoteUiBase {
 protected:
  void SetUp() override {
    RemoteUiBase::SetUp();
    if (!HaveProgram("rb")) GTEST_SKIP() << "rb is not installed (lrzsz)";
    ASSERT_GE(peer_.Master(), 0);
    // Real time, and no console: the waits sleep instead of taking scripted
    // input.
    platform::SetConsoleBackend(nullptr);
    platform::UseRealClock();
    serialtest::ResetComTables();
    platform::SetCurrentPc(&pc_);
    serialtest::StartLayers();
    services::TransferUnitInit();
    std::filesystem::create_directories(board->Path("PEER"));
  }
  void TearDown() override {
    UiLayer().port.reset();
    Unplug();
    peer_.CloseMaster();
    // The exit chain (run there) still finds the machine.
    RemoteUiBase::TearDown();
    platform::SetCurrentPc(nullptr);
    serialtest::ResetComTables();
  }

  std::string PeerDir() const { return board->Path("PEER"); }
  std::string PeerLog() const { return board->Path("peer.log"); }
  std::string PeerErrors() const { return board->Path("peer.err"); }

  // Starts the terminal with extra arguments and puts our COM1, cabled to
  // it, under the UI layer as a UART port.
  void StartPeer(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {std::string(TALLOWICK_BINARY_DIR) + "/tools/remote_peer", "--log", PeerLog()};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(peer_.Start(args, PeerDir(), PeerErrors()));
    line_ = std::make_unique<platform::HostLine>(peer_.Master(), platform::HostLineOptions{.rtsGatesInput = true});
    uart_ = &pc_.AddUart(0x3F8, 4);
    uart_->AttachLine(line_.get());
    services::UartSerialPort* port = services::UartSerialPort::Open({.baud = 115200});
    ASSERT_NE(port, nullptr) << services::LinkState().LinkStatus;
    port_ = port;
    UiLayer().port.reset(port);
    UiLayer().commMode = 1;
    remotetest::UseRemoteTerminal(terminal_);
  }
  // Lets the last bytes reach the terminal, then hangs up the line.
  void HangUp() {
    int quiet = 0;
    for (int i = 0; i < 3000 && quiet < 50; ++i) {
      platform::IdlePc(1000);
      quiet = port_->OutputCount() == 0 && line_->Unsent() == 0 ? quiet + 1 : 0;
    }
    UiLayer().port.reset();
    port_ = nullptr;
    Unplug();
    peer_.CloseMaster();
  }
  void Unplug() {
    if (uart_ != nullptr) uart_->AttachLine(nullptr);
    line_.reset();
  }

  platform::PcMachine pc_;
  testsupport::PtyPeer peer_{/*holdSlave=*/false};
  std::unique_ptr<platform::HostLine> line_;
  platform::Uart* uart_ = nullptr;
  services::UartSerialPort* port_ = nullptr;
  RemoteTerminal terminal_;
};

TEST_F(RemotePtyTest, TheNameDialogAndAFilePushReachARealTerminal) {
  std::string content = serialtest::Pattern(30000, 7);
  board->Write("PIC.TED", content);
  StartPeer({"--after", "tS TEMPED \"@PIC\"", "\\x06xB(NO)"});

  // The photo program's name dialog, a key for its field, and the field
  // text that pushes a file.
  remotetest::NameDialogCalls();
  FieldKey('a', kKeyOrdinary);
  SetFieldText("TEMPED", "@PIC");

  // The terminal's button event comes back through the key reader.
  int16_t event = kUiNothing;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (event != kUiButton && std::chrono::steady_clock::now() < deadline) {
    GetKey();
    event = PollEvent();
  }
  EXPECT_EQ(event, kUiButton);
  EXPECT_EQ(FiredItemName(), "NO");
  CloseWindow("NOTEWIN");
  HangUp();

  EXPECT_EQ(peer_.Wait(std::chrono::seconds(30)).code, 0) << ReadHost(PeerLog()) << ReadHost(PeerErrors());
  const std::vector<std::string> expected = {
      "O 42,42,42",
      "@ZQ",
      "WO NOTEWIN \"ZQphoto\" 64,100 514x90 modal=1",
      "O 0,0,0",
      "WT 8,12 font=0 \"Gif File Name : \"",
      "tP TEMPED \"\" 152,10 length=42",
      "tA TEMPED",
      "tS TEMPED \"!\"",
      "O 0,0,42",
      "BP NO kind=1 206,32 100x21",
      "WT 240,36 font=0 \"DONE\"",
      "K key=61 kind=2",
      // rb ended by itself before the next question reached the terminal.
      "ZTR rb=0",
      "@ZQ",
      "tS TEMPED \"@PIC\"",
      "WD NOTEWIN",
  };
  EXPECT_EQ(Lines(ReadHost(PeerLog())), expected) << ReadHost(PeerErrors());
  EXPECT_EQ(ReadHost(PeerDir() + "/pic.ted"), content);
}

// The last bytes a transfer hands the emulated UART (its transmit FIFO)
// would reach the line only when the machine runs again: the transfer waits
// for them before it ends, so nothing needs to pump the line afterwards.
TEST_F(RemotePtyTest, APushedFileIsWhollyOnTheLineWhenThePushReturns) {
  std::string content = serialtest::Pattern(20000, 8);
  board->Write("LAST.TED", content);
  StartPeer({});
  SendRemoteString("ZTR");
  SendRemoteFile("", "LAST.TED");
  // From here on nothing serves the line: rb must end with what it got.
  bool ended = false;
  for (int i = 0; i < 2000 && !ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ended = ReadHost(PeerLog()).find("ZTR rb=") != std::string::npos;
  }
  EXPECT_EQ(ReadHost(PeerLog()), "ZTR rb=0\n") << ReadHost(PeerErrors());
  EXPECT_EQ(ReadHost(PeerDir() + "/last.ted"), content);
  HangUp();
  EXPECT_EQ(peer_.Wait(std::chrono::seconds(30)).code, 0) << ReadHost(PeerLog()) << ReadHost(PeerErrors());
}

}  // namespace
