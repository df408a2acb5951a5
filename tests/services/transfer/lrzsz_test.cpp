// The transfer engine against an independent peer: Debian's lrzsz (sx, rx,
// sb, rb) on the slave side of a pty, our side through the emulated UART
// whose line is the pty master, in real time.  Every transfer ends as a
// user's would: our engine goes, the port closes, nothing serves the line
// any more, and the peer must end by itself, well and soon.
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/path.h"
#include "platform/pc/line.h"
#include "platform/pc/machine.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "services/serial/port_table.h"
#include "services/serial/uart.h"
#include "services/transfer/files.h"
#include "services/transfer/xmodem.h"
#include "services/transfer/ymodem.h"
#include "tests/services/serial/serial_test_support.h"
#include "tests/services/transfer/lrzsz_peer.h"
#include "tests/support/temp_board.h"

using namespace services;
using lrzsz::NoisyLine;
using lrzsz::PtyPeer;

namespace {

// A dated moment with even seconds, as DOS dates keep them.
constexpr time_t kDateA = 1710148408;  // 2024-03-11 09:13:28 UTC
constexpr time_t kDateB = 1000000000;  // 2001-09-09 01:46:40 UTC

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
  // How soon after our side is done the peer must have ended.
  static constexpr auto kPeerEndsWithin = std::chrono::seconds(5);
  static constexpr const char* kPeerLog = "peer.log";

  void SetUp() override {
    for (const char* p : {"sx", "rx", "sb", "rb"})
      if (!lrzsz::HaveProgram(p)) GTEST_SKIP() << p << " is not installed (lrzsz)";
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
  std::string PeerLog() const { return board_->Path(kPeerLog); }
  std::string PeerLogText() const { return board_->Read(kPeerLog); }
  // Starts the peer, cables our COM1 to it (through noise, when given) and
  // opens the port.
  void StartPeer(const std::vector<std::string>& args, bool answerByPipe = false, const NoisyLine::Noise* toUs = nullptr,
                 const NoisyLine::Noise* fromUs = nullptr) {
    ASSERT_TRUE(peer_.Start(args, PeerDir(), PeerLog(), answerByPipe)) << args[0];
    line_ = std::make_unique<platform::HostLine>(peer_.Answers(), peer_.Master(),
                                                 platform::HostLineOptions{.rtsGatesInput = true});
    platform::SerialLine* cable = line_.get();
    if (toUs != nullptr) {
      noisy_ = std::make_unique<NoisyLine>(*line_, *toUs, *fromUs);
      cable = noisy_.get();
    }
    pc_.AddUart(0x3F8, 4).AttachLine(cable);
    port_ = UartSerialPort::Open({.baud = 115200});
    ASSERT_NE(port_, nullptr) << LinkState().LinkStatus;
  }
  // Our side is done: the transfer object is gone already, the port closes
  // now, and from here on nothing serves the line.  The peer must end by
  // itself, with success, within a few seconds.
  void ExpectPeerEndsByItself() {
    auto over = PtyPeer::Clock::now();
    delete port_;
    port_ = nullptr;
    PtyPeer::End end = peer_.Wait(std::chrono::seconds(40));
    EXPECT_EQ(end.code, 0) << PeerLogText();
    if (end.code >= 0) {
      EXPECT_LT(end.at - over, kPeerEndsWithin) << PeerLogText();
    }
  }
  // Waiting generous enough for a loaded machine, short enough that a
  // lost handshake costs little.
  void Tune(TransferEngine& e) {
    e.HandshakeWait = 36;
  }

  platform::PcMachine pc_;
  PtyPeer peer_;
  std::unique_ptr<platform::HostLine> line_;
  std::unique_ptr<NoisyLine> noisy_;
  UartSerialPort* port_ = nullptr;
  std::unique_ptr<testsupport::TempBoard> board_;
  bool hadTz_ = false;
  std::string oldTz_;
};

using testsupport::Pattern;

struct XmodemMode {
  bool use1K = false;
  bool useG = false;
  bool checksum = false;  // the receiver asks for the 8-bit checksum (NAK)
};

// Our XMODEM sender to rx; rx asks for CRC with -c, else for the checksum.
// rx has no G mode: a G sender must notice and wait for its answers.
void SendToRx(LrzszTest& t, XmodemMode m, std::size_t size) {
  std::string content = Pattern(size, 11);
  WriteHost(t.board_->Path("SEND.BIN"), content, kDateA);
  std::vector<std::string> args = {"rx"};
  if (!m.checksum) args.push_back("-c");
  args.insert(args.end(), {"-b", "got.bin"});
  t.StartPeer(args, true);
  if (t.port_ == nullptr) return;
  auto x = std::make_unique<XmodemTransfer>(t.port_, m.use1K, m.useG);
  t.Tune(*x);
  x->FileName = "SEND.BIN";
  x->BeginSend();
  ASSERT_EQ(LinkState().LinkStatus, 0);
  StepResult r;
  do {
    r = x->SendStep();
    if (r == kStepWaiting) x->IdleHook(*x);
  } while (r != kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, 0) << t.PeerLogText();
  EXPECT_EQ(x->CheckType, m.checksum ? kCheckSum : kCheckCrc16);
  x.reset();
  t.ExpectPeerEndsByItself();
  std::string got = t.board_->Read("PEER/got.bin");
  // XMODEM knows no size: the last block's padding may stay.
  ASSERT_GE(got.size(), content.size());
  EXPECT_EQ(got.substr(0, content.size()), content);
  EXPECT_EQ(got.substr(content.size()), std::string(got.size() - content.size(), '\x1A'));
  if (size % 1024 == 0) {
    EXPECT_EQ(got, content);
  }
}

// sx to our XMODEM receiver, which asks for CRC or for the checksum.
void ReceiveFromSx(LrzszTest& t, XmodemMode m, std::size_t size) {
  std::string content = Pattern(size, 12);
  WriteHost(t.PeerDir() + "/out.bin", content, kDateA);
  std::vector<std::string> args = {"sx", "-b"};
  if (m.use1K) args.push_back("-k");
  args.push_back("out.bin");
  t.StartPeer(args);
  if (t.port_ == nullptr) return;
  auto x = std::make_unique<XmodemTransfer>(t.port_, m.use1K, false);
  t.Tune(*x);
  if (m.checksum) x->CheckType = kCheckSum;
  x->FileName = "IN\\GOT.BIN";
  x->ReceiveFiles();
  EXPECT_EQ(LinkState().LinkStatus, 0) << t.PeerLogText();
  x.reset();
  t.ExpectPeerEndsByItself();
  std::string got = t.board_->Read("IN/GOT.BIN");
  // sx sends the tail of a 1K transfer in 128-byte blocks.
  EXPECT_EQ(got.size() % 128, 0u);
  EXPECT_LT(got.size() - size, m.use1K ? 1024u : 128u);
  EXPECT_EQ(got.substr(0, content.size()), content);
  EXPECT_EQ(got.substr(content.size()), std::string(got.size() - content.size(), '\x1A'));
}

TEST_F(LrzszTest, XmodemCrcToRx) { SendToRx(*this, {}, 15000); }
TEST_F(LrzszTest, XmodemChecksumToRx) { SendToRx(*this, {.checksum = true}, 9000); }
TEST_F(LrzszTest, Xmodem1KToRx) { SendToRx(*this, {.use1K = true}, 20480); }
TEST_F(LrzszTest, Xmodem1KGToRxWaitsForItsAnswers) { SendToRx(*this, {.use1K = true, .useG = true}, 5000); }
TEST_F(LrzszTest, XmodemCrcFromSx) { ReceiveFromSx(*this, {}, 15000); }
TEST_F(LrzszTest, XmodemChecksumFromSx) { ReceiveFromSx(*this, {.checksum = true}, 9000); }
TEST_F(LrzszTest, Xmodem1KFromSx) { ReceiveFromSx(*this, {.use1K = true}, 20000); }

struct PeerFile {
  const char* name;  // as the peer has it; ours is its upper-case form
  std::size_t size;
  time_t date;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

// Our YMODEM batch (every file of OUT) to rb.
void BatchToRb(LrzszTest& t, bool use1K, bool useG, const std::vector<PeerFile>& files) {
  for (const PeerFile& f : files)
    WriteHost(t.board_->Path("OUT/" + Upper(f.name)), Pattern(f.size, static_cast<unsigned>(f.size) + 21), f.date);
  t.StartPeer({"rb", "-b"});
  if (t.port_ == nullptr) return;
  std::unique_ptr<YmodemTransfer> y(YmodemTransfer::YmodemInit(t.port_, use1K, useG));
  ASSERT_NE(y, nullptr);
  t.Tune(*y);
  y->SetFileMask("OUT\\*.*");
  y->SendFiles();
  EXPECT_EQ(LinkState().LinkStatus, 0) << t.PeerLogText();
  // rb has no G mode: a G sender goes on as plain YMODEM.
  EXPECT_EQ(y->GMode, 0);
  y.reset();
  t.ExpectPeerEndsByItself();
  for (const PeerFile& f : files) {
    SCOPED_TRACE(f.name);
    std::string rel = std::string("PEER/") + f.name;
    std::string at = t.board_->Path(rel);
    EXPECT_TRUE(std::filesystem::exists(at));
    EXPECT_EQ(t.board_->Read(rel), Pattern(f.size, static_cast<unsigned>(f.size) + 21));
    EXPECT_EQ(MtimeOf(at), f.date);
  }
}

// sb's batch to our YMODEM receiver, which asks with "C" or, in G mode, "G".
void BatchFromSb(LrzszTest& t, bool useG, const std::vector<PeerFile>& files) {
  std::vector<std::string> args = {"sb", "-b"};
  for (const PeerFile& f : files) {
    WriteHost(t.PeerDir() + "/" + f.name, Pattern(f.size, static_cast<unsigned>(f.size) + 31), f.date);
    args.push_back(f.name);
  }
  // In G mode sb ends right after its end block, unanswered, and its exit
  // would flush that block out of the pty before we read it.
  t.StartPeer(args, useG);
  if (t.port_ == nullptr) return;
  std::unique_ptr<YmodemTransfer> y(YmodemTransfer::YmodemInit(t.port_, true, useG));
  ASSERT_NE(y, nullptr);
  t.Tune(*y);
  y->ReceiveDir = "IN";
  y->ReceiveFiles();
  EXPECT_EQ(LinkState().LinkStatus, 0) << t.PeerLogText();
  y.reset();
  t.ExpectPeerEndsByItself();
  for (const PeerFile& f : files) {
    SCOPED_TRACE(f.name);
    std::string rel = "IN/" + Upper(f.name);
    std::string at = t.board_->Path(rel);
    EXPECT_TRUE(std::filesystem::exists(at));
    EXPECT_EQ(t.board_->Read(rel), Pattern(f.size, static_cast<unsigned>(f.size) + 31));
    EXPECT_EQ(MtimeOf(at), f.date);
  }
}

TEST_F(LrzszTest, YmodemBatchToRb) {
  BatchToRb(*this, true, false, {{"alpha.bin", 12345, kDateA}, {"beta.dat", 4096, kDateB}, {"empty.txt", 0, kDateA}});
}
TEST_F(LrzszTest, Ymodem128ToRb) { BatchToRb(*this, false, false, {{"short.txt", 300, kDateB}}); }
// The sizes that once reached rb as empty files, reported sent.
TEST_F(LrzszTest, YmodemGToRbGoesOnAsPlainYmodem) {
  BatchToRb(*this, true, true,
            {{"one.bin", 1, kDateA}, {"k.bin", 1000, kDateB}, {"k1.bin", 1024, kDateA}, {"k2.bin", 1025, kDateB}});
}
TEST_F(LrzszTest, YmodemBatchFromSb) {
  BatchFromSb(*this, false, {{"first.bin", 10000, kDateA}, {"empty.dat", 0, kDateB}, {"second.txt", 777, kDateB}});
}
TEST_F(LrzszTest, YmodemGFromSb) { BatchFromSb(*this, true, {{"stream.bin", 30000, kDateA}, {"tail.txt", 5, kDateB}}); }

// A line that flips about one byte in 2000 and drops one in 5000, each way,
// the same bytes on every run.  sx and sb wait 5 s for a lost answer.
constexpr NoisyLine::Noise kNoiseToUs{.seed = 20240311, .flipEvery = 2000, .dropEvery = 5000};
constexpr NoisyLine::Noise kNoiseFromUs{.seed = 19730303, .flipEvery = 2000, .dropEvery = 5000};

TEST_F(LrzszTest, ANoisyReceptionFromSxArrivesIntact) {
  std::string content = Pattern(12000, 41);
  WriteHost(PeerDir() + "/noisy.bin", content, kDateA);
  StartPeer({"sx", "-b", "-t", "50", "noisy.bin"}, false, &kNoiseToUs, &kNoiseFromUs);
  ASSERT_NE(port_, nullptr);
  auto x = std::make_unique<XmodemTransfer>(port_, false, false);
  Tune(*x);
  x->FileName = "IN\\NOISY.BIN";
  x->ReceiveFiles();
  EXPECT_EQ(LinkState().LinkStatus, 0) << PeerLogText();
  EXPECT_GT(x->TotalErrors, 0);
  x.reset();
  EXPECT_GT(noisy_->FlipsIn() + noisy_->DropsIn(), 3);
  ExpectPeerEndsByItself();
  std::string got = board_->Read("IN/NOISY.BIN");
  ASSERT_GE(got.size(), content.size());
  EXPECT_EQ(got.substr(0, content.size()), content);
}

TEST_F(LrzszTest, ANoisyYmodem1KReceptionFromSbArrivesIntact) {
  std::string a = Pattern(7000, 42), b = Pattern(1500, 43);
  WriteHost(PeerDir() + "/noisy.bin", a, kDateA);
  WriteHost(PeerDir() + "/second.txt", b, kDateB);
  StartPeer({"sb", "-k", "-b", "-t", "50", "noisy.bin", "second.txt"}, false, &kNoiseToUs, &kNoiseFromUs);
  ASSERT_NE(port_, nullptr);
  std::unique_ptr<YmodemTransfer> y(YmodemTransfer::YmodemInit(port_, true, false));
  ASSERT_NE(y, nullptr);
  Tune(*y);
  y->ReceiveDir = "IN";
  y->ReceiveFiles();
  EXPECT_EQ(LinkState().LinkStatus, 0) << PeerLogText();
  y.reset();
  EXPECT_GT(noisy_->FlipsIn() + noisy_->DropsIn(), 3);
  ExpectPeerEndsByItself();
  EXPECT_EQ(board_->Read("IN/NOISY.BIN"), a);
  EXPECT_EQ(board_->Read("IN/SECOND.TXT"), b);
  EXPECT_EQ(MtimeOf(board_->Path("IN/SECOND.TXT")), kDateB);
}

// The sender dies half-way: nothing is left under the file's name, and the
// older file of that name is as it was.
TEST_F(LrzszTest, ASenderKilledHalfWayLeavesNoFile) {
  WriteHost(PeerDir() + "/src.bin", Pattern(102400, 44), kDateA);
  WriteHost(board_->Path("IN/SRC.BIN"), "the older file", kDateB);
  StartPeer({"sb", "-b", "src.bin"});
  ASSERT_NE(port_, nullptr);
  std::unique_ptr<YmodemTransfer> y(YmodemTransfer::YmodemInit(port_, true, false));
  ASSERT_NE(y, nullptr);
  Tune(*y);
  // A second for each of the waits that count up to giving up.
  y->HandshakeWait = 18;
  y->BlockWait = 18;
  y->ReceiveDir = "IN";
  y->ExistingFilePolicy = 2;  // overwrite, once the new file is complete
  y->BeginReceive();
  ASSERT_EQ(LinkState().LinkStatus, 0);
  bool killed = false;
  StepResult r;
  do {
    r = y->ReceiveStep();
    if (!killed && y->BytesTransferred >= 20000) {
      peer_.Stop();
      killed = true;
    }
    if (r == kStepWaiting) y->IdleHook(*y);
  } while (r != kStepFinished);
  EXPECT_TRUE(killed);
  EXPECT_NE(LinkState().LinkStatus, 0);
  y.reset();
  EXPECT_EQ(board_->Read("IN/SRC.BIN"), "the older file");
  EXPECT_EQ(MtimeOf(board_->Path("IN/SRC.BIN")), kDateB);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(board_->Path("IN"))) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"SRC.BIN"});
}

// xfer as a user runs it, against sb, the two cabled by this test: the
// progress a user reads, a warning in words, the file in place, and both
// programs ending by themselves, well.
TEST_F(LrzszTest, XferReceivesFromSbAsAUserSeesIt) {
  std::string xfer = std::string(TALLOWICK_BINARY_DIR) + "/tools/xfer";
  ASSERT_EQ(access(xfer.c_str(), X_OK), 0) << xfer;
  std::string big = Pattern(30000, 51);
  WriteHost(PeerDir() + "/big.bin", big, kDateA);
  WriteHost(PeerDir() + "/old.txt", "1973", 100000000);  // before there were DOS dates
  WriteHost(board_->Path("IN/OLD.TXT"), "was here", kDateB);
  PtyPeer user;
  ASSERT_TRUE(user.Start({xfer, "/dev/stdin", "receive", "ymodem", "IN"}, board_->Root(), board_->Path("xfer.log"),
                         false));
  ASSERT_TRUE(peer_.Start({"sb", "-k", "-b", "big.bin", "old.txt"}, PeerDir(), PeerLog(), false));
  // The cable: whatever one side sends, the other receives.
  PtyPeer::End xferEnd, sbEnd;
  auto deadline = PtyPeer::Clock::now() + std::chrono::seconds(60);
  while ((xferEnd.code < 0 || sbEnd.code < 0) && PtyPeer::Clock::now() < deadline) {
    pollfd fds[2] = {{user.Master(), POLLIN, 0}, {peer_.Master(), POLLIN, 0}};
    poll(fds, 2, 10);
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        ASSERT_EQ(write(fds[1 - i].fd, buf, static_cast<std::size_t>(n)), n);
      }
    }
    if (xferEnd.code < 0) xferEnd = user.Wait(std::chrono::milliseconds(0));
    if (sbEnd.code < 0) sbEnd = peer_.Wait(std::chrono::milliseconds(0));
  }
  std::string shown = board_->Read("xfer.log");
  EXPECT_EQ(xferEnd.code, 0) << shown;
  EXPECT_EQ(sbEnd.code, 0) << PeerLogText();
  EXPECT_EQ(board_->Read("IN/BIG.BIN"), big);
  EXPECT_EQ(board_->Read("IN/OLD.TXT"), "was here");
  EXPECT_EQ(board_->Read("IN/$LD.TXT"), "1973");
  EXPECT_EQ(MtimeOf(board_->Path("IN/$LD.TXT")), 315532800);  // 1980-01-01 00:00:00
  // Progress lines: "NAME  bytes / size  rate B/s  mm:ss left  errors n".
  std::istringstream lines(shown);
  std::string line;
  int progress = 0;
  bool rate = false, left = false;
  while (std::getline(lines, line, '\r')) {
    std::istringstream in(line);
    std::string name, slash;
    long bytes = -1, size = -1;
    if (!(in >> name >> bytes >> slash >> size) || slash != "/") continue;
    ++progress;
    EXPECT_LE(bytes, size) << line;
    rate = rate || line.find(" B/s") != std::string::npos;
    left = left || line.find(" left") != std::string::npos;
  }
  EXPECT_GT(progress, 5) << shown;
  EXPECT_TRUE(rate) << shown;
  EXPECT_TRUE(left) << shown;
  EXPECT_NE(shown.find("IN\\$LD.TXT: a file of that name exists: the new one is received under another name (19910)"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("xfer: done"), std::string::npos) << shown;
}

}  // namespace
