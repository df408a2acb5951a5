// The transfer engine against an independent peer: Debian's lrzsz (sx, rx,
// sb, rb) on the slave side of a pty, our side through the emulated UART
// whose line is the pty master, in real time.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/pc_line.h"
#include "platform/pc_machine.h"
#include "platform/runtime.h"
#include "services/port_table.h"
#include "services/serial_uart.h"
#include "services/transfer_files.h"
#include "services/xmodem.h"
#include "services/ymodem.h"
#include "tests/services/serial_test_support.h"
#include "tests/support/temp_board.h"

extern char** environ;

using namespace services;

namespace {

// A dated moment with even seconds, as DOS dates keep them.
constexpr time_t kDateA = 1710148408;  // 2024-03-11 09:13:28 UTC
constexpr time_t kDateB = 1000000000;  // 2001-09-09 01:46:40 UTC

bool HaveProgram(const char* name) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  return false;
}

// One lrzsz program on the slave side of a fresh pty, in a folder, its
// messages in a log for when a test fails.
//
// lrzsz flushes its terminal both ways as it exits.  On a serial line its
// last answer would be on the wire by then; on a pty it may still sit in
// the kernel's buffer and be thrown away.  A peer whose last act is an
// answer we must read (rx acknowledging the end of the file) therefore
// answers through a pipe, while it still reads the line from the pty.
class PtyPeer {
 public:
  PtyPeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name == nullptr) return;
    slaveName_ = name;
    // Held open for the pty's whole life, so the master never reads as
    // hung up between two programs or after the last.
    keepSlave_ = open(name, O_RDWR | O_NOCTTY);
  }
  ~PtyPeer() {
    Stop();
    if (answers_ >= 0) close(answers_);
    if (keepSlave_ >= 0) close(keepSlave_);
    if (master_ >= 0) close(master_);
  }
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  bool Start(const std::vector<std::string>& args, const std::string& folder, const std::string& log,
             bool answerByPipe) {
    if (master_ < 0 || slaveName_.empty()) return false;
    int slave = open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) return false;
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    int out = slave;
    int pipeFds[2] = {-1, -1};
    if (answerByPipe) {
      if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
      out = pipeFds[1];
      answers_ = pipeFds[0];
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, slave, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addclose(&actions, master_);
    if (keepSlave_ >= 0) posix_spawn_file_actions_addclose(&actions, keepSlave_);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(slave);
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    if (rc != 0) pid_ = -1;
    return pid_ > 0;
  }
  int Master() const { return master_; }
  // Where the peer's bytes come from: the pty master, or the pipe.
  int Answers() const { return answers_ >= 0 ? answers_ : master_; }
  // The exit status once the program has ended within the time, else -1.
  int Wait(std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) return -1;
      platform::IdlePc(2000);  // our side keeps serving the line meanwhile
    }
    return -1;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int master_ = -1;
  int keepSlave_ = -1;
  int answers_ = -1;
  std::string slaveName_;
  pid_t pid_ = -1;
};

void IdleOnTheLine(TransferEngine& e) {
  if (!e.Port->CharReady()) platform::IdlePc(1000);
}

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteHost(const std::string& path, const std::string& bytes, time_t mtime) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  utimbuf times{mtime, mtime};
  utime(path.c_str(), &times);
}

time_t MtimeOf(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

class LrzszTest : public ::testing::Test {
 public:
  void SetUp() override {
    for (const char* p : {"sx", "rx", "sb", "rb"})
      if (!HaveProgram(p)) GTEST_SKIP() << p << " is not installed (lrzsz)";
    // lrzsz dates are seconds since 1970 in UTC; ours are local: let the
    // two agree, as TimeZoneHours 0 takes them to.
    const char* tz = getenv("TZ");
    hadTz_ = tz != nullptr;
    if (hadTz_) oldTz_ = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
    platform::RunExitChain();
    platform::ResetRuntime();
    platform::UseRealClock();
    serialtest::ResetComTables();
    platform::SetCurrentPc(&pc_);
    serialtest::StartLayers();
    TransferUnitInit();
    board_ = std::make_unique<testsupport::TempBoard>();
    std::filesystem::create_directories(board_->Path("PEER"));
    std::filesystem::create_directories(board_->Path("IN"));
    ASSERT_TRUE(peer_.Master() >= 0);
  }
  void TearDown() override {
    peer_.Stop();
    delete port_;
    port_ = nullptr;
    platform::RunExitChain();
    platform::ResetRuntime();
    platform::SetCurrentPc(nullptr);
    board_.reset();
    if (hadTz_)
      setenv("TZ", oldTz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

  std::string PeerDir() const { return board_->Path("PEER"); }
  std::string PeerLog() const { return board_->Path("peer.log"); }
  // Starts the peer, cables our COM1 to it and opens the port.
  void StartPeer(const std::vector<std::string>& args, bool answerByPipe = false) {
    ASSERT_TRUE(peer_.Start(args, PeerDir(), PeerLog(), answerByPipe)) << args[0];
    line_ = std::make_unique<platform::HostLine>(peer_.Answers(), peer_.Master(),
                                                 platform::HostLineOptions{.rtsGatesInput = true});
    pc_.AddUart(0x3F8, 4).AttachLine(line_.get());
    port_ = UartSerialPort::Open({.baud = 115200});
    ASSERT_NE(port_, nullptr) << LinkStatus;
  }
  // The peer's end; its messages are shown when it did not end well.
  void ExpectPeerDone() {
    int rc = peer_.Wait(std::chrono::seconds(30));
    EXPECT_EQ(rc, 0) << ReadHost(PeerLog());
  }
  // Waiting generous enough for a loaded machine, short enough that a
  // lost handshake costs little.
  void Tune(TransferEngine& e) {
    e.IdleHook = IdleOnTheLine;
    e.HandshakeWait = 36;
  }

  platform::PcMachine pc_;
  PtyPeer peer_;
  std::unique_ptr<platform::HostLine> line_;
  UartSerialPort* port_ = nullptr;
  std::unique_ptr<testsupport::TempBoard> board_;
  bool hadTz_ = false;
  std::string oldTz_;
};

std::string Pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  unsigned x = seed;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

// Our XMODEM sender to rx; rx asks for CRC.
void SendToRx(LrzszTest& t, bool use1K, std::size_t size) {
  std::string content = Pattern(size, 11);
  WriteHost(t.board_->Path("SEND.BIN"), content, kDateA);
  t.StartPeer({"rx", "-c", "-b", "got.bin"}, true);
  if (t.port_ == nullptr) return;
  XmodemTransfer x(t.port_, use1K, false);
  t.Tune(x);
  x.FileName = "SEND.BIN";
  x.BeginSend();
  ASSERT_EQ(LinkStatus, 0);
  StepResult r;
  do {
    r = x.SendStep();
    if (r == kStepWaiting) x.IdleHook(x);
  } while (r != kStepFinished);
  EXPECT_EQ(LinkStatus, 0) << ReadHost(t.PeerLog());
  t.ExpectPeerDone();
  std::string got = ReadHost(t.PeerDir() + "/got.bin");
  // XMODEM knows no size: the last block's padding may stay.
  ASSERT_GE(got.size(), content.size());
  EXPECT_EQ(got.substr(0, content.size()), content);
  EXPECT_EQ(got.substr(content.size()), std::string(got.size() - content.size(), '\x1A'));
  if (size % 1024 == 0) {
    EXPECT_EQ(got, content);
  }
}

// sx to our XMODEM receiver, which asks for CRC.
void ReceiveFromSx(LrzszTest& t, bool use1K, std::size_t size) {
  std::string content = Pattern(size, 12);
  WriteHost(t.PeerDir() + "/out.bin", content, kDateA);
  std::vector<std::string> args = {"sx", "-b"};
  if (use1K) args.push_back("-k");
  args.push_back("out.bin");
  t.StartPeer(args);
  if (t.port_ == nullptr) return;
  XmodemTransfer x(t.port_, use1K, false);
  t.Tune(x);
  x.FileName = "IN\\GOT.BIN";
  x.ReceiveFiles();
  EXPECT_EQ(LinkStatus, 0) << ReadHost(t.PeerLog());
  t.ExpectPeerDone();
  std::string got = ReadHost(t.board_->Path("IN/GOT.BIN"));
  // sx sends the tail of a 1K transfer in 128-byte blocks.
  EXPECT_EQ(got.size() % 128, 0u);
  EXPECT_LT(got.size() - size, use1K ? 1024u : 128u);
  EXPECT_EQ(got.substr(0, content.size()), content);
  EXPECT_EQ(got.substr(content.size()), std::string(got.size() - content.size(), '\x1A'));
}

TEST_F(LrzszTest, XmodemCrcToRx) { SendToRx(*this, false, 15000); }
TEST_F(LrzszTest, Xmodem1KToRx) { SendToRx(*this, true, 20480); }
TEST_F(LrzszTest, XmodemCrcFromSx) { ReceiveFromSx(*this, false, 15000); }
TEST_F(LrzszTest, Xmodem1KFromSx) { ReceiveFromSx(*this, true, 20000); }

TEST_F(LrzszTest, YmodemBatchToRb) {
  std::string a = Pattern(12345, 21), b = Pattern(4096, 22);
  WriteHost(board_->Path("OUT/ALPHA.BIN"), a, kDateA);
  WriteHost(board_->Path("OUT/BETA.DAT"), b, kDateB);
  WriteHost(board_->Path("OUT/EMPTY.TXT"), "", kDateA);
  StartPeer({"rb", "-b"});
  ASSERT_NE(port_, nullptr);
  YmodemTransfer* y = YmodemTransfer::YmodemInit(port_, true, false);
  ASSERT_NE(y, nullptr);
  Tune(*y);
  y->SetFileMask("OUT\\*.*");
  y->SendFiles();
  EXPECT_EQ(LinkStatus, 0) << ReadHost(PeerLog());
  delete y;
  ExpectPeerDone();
  EXPECT_EQ(ReadHost(PeerDir() + "/alpha.bin"), a);
  EXPECT_EQ(ReadHost(PeerDir() + "/beta.dat"), b);
  EXPECT_TRUE(std::filesystem::exists(PeerDir() + "/empty.txt"));
  EXPECT_EQ(ReadHost(PeerDir() + "/empty.txt"), "");
  EXPECT_EQ(MtimeOf(PeerDir() + "/alpha.bin"), kDateA);
  EXPECT_EQ(MtimeOf(PeerDir() + "/beta.dat"), kDateB);
}

TEST_F(LrzszTest, YmodemBatchFromSb) {
  std::string a = Pattern(10000, 31), b = Pattern(777, 32);
  WriteHost(PeerDir() + "/first.bin", a, kDateA);
  WriteHost(PeerDir() + "/second.txt", b, kDateB);
  WriteHost(PeerDir() + "/empty.dat", "", kDateB);
  StartPeer({"sb", "-b", "first.bin", "empty.dat", "second.txt"});
  ASSERT_NE(port_, nullptr);
  YmodemTransfer* y = YmodemTransfer::YmodemInit(port_, true, false);
  ASSERT_NE(y, nullptr);
  Tune(*y);
  y->ReceiveDir = "IN";
  y->ReceiveFiles();
  EXPECT_EQ(LinkStatus, 0) << ReadHost(PeerLog());
  delete y;
  ExpectPeerDone();
  EXPECT_EQ(ReadHost(board_->Path("IN/FIRST.BIN")), a);
  EXPECT_EQ(ReadHost(board_->Path("IN/SECOND.TXT")), b);
  EXPECT_TRUE(std::filesystem::exists(board_->Path("IN/EMPTY.DAT")));
  EXPECT_EQ(ReadHost(board_->Path("IN/EMPTY.DAT")), "");
  EXPECT_EQ(MtimeOf(board_->Path("IN/FIRST.BIN")), kDateA);
  EXPECT_EQ(MtimeOf(board_->Path("IN/SECOND.TXT")), kDateB);
}

}  // namespace
