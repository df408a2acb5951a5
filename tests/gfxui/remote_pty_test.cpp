// The remote-terminal protocol end to end, in real time: the UI layer's
// port is the emulated PC's COM1, whose line is the master of a pty; on
// the slave side our own test terminal (tools/remote_peer) decodes the
// stream, answers the handshakes and hands the line to lrzsz's rb for the
// file push.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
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

extern char** environ;

using namespace gfxui;

namespace {

bool HaveProgram(const char* name) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  return false;
}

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

// The test terminal on the slave side of a fresh pty, started in a folder.
class PeerOnPty {
 public:
  PeerOnPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    if (const char* name = ptsname(master_)) slaveName_ = name;
  }
  ~PeerOnPty() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseMaster();
  }
  PeerOnPty(const PeerOnPty&) = delete;
  PeerOnPty& operator=(const PeerOnPty&) = delete;

  bool Start(const std::vector<std::string>& args, const std::string& folder, const std::string& errors) {
    if (master_ < 0 || slaveName_.empty()) return false;
    int slave = open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return false;
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, slave, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 1);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(slave);
    if (rc != 0) pid_ = -1;
    return pid_ > 0;
  }
  int Master() const { return master_; }
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  // The exit status once the terminal has ended by itself within the time,
  // else -1.  Nothing serves the line meanwhile.
  int Wait(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  int master_ = -1;
  std::string slaveName_;
  pid_t pid_ = -1;
};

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
  PeerOnPty peer_;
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

  EXPECT_EQ(peer_.Wait(std::chrono::seconds(30)), 0) << ReadHost(PeerLog()) << ReadHost(PeerErrors());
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
  EXPECT_EQ(peer_.Wait(std::chrono::seconds(30)), 0) << ReadHost(PeerLog()) << ReadHost(PeerErrors());
}

}  // namespace
