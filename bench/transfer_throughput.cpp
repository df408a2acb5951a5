// What a YMODEM-1K transfer makes of the line: a file of 2 MiB (or the KiB
// given) sent to lrzsz's rb and received from its sb, through the emulated
// COM1 at 115200 baud on a pty, as the end-to-end tests run them.  Prints,
// each way, the bytes per second as a fraction of the line rate (11520
// bytes a second with 10 bits a character) and the processor time the
// transfer took as a share of its wall time.  The whole transfer counts,
// handshakes and the peer's own pauses included; the data alone (from the
// first block to the last acknowledged, as the engine times it) is shown
// beside it.
//   build/bin/transfer_throughput [KIB]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/path.h"
#include "platform/pc/line.h"
#include "platform/pc/machine.h"
#include "services/serial/port_table.h"
#include "services/serial/uart.h"
#include "services/system/support.h"
#include "services/transfer/files.h"
#include "services/transfer/ymodem.h"
#include "tests/services/transfer/lrzsz_peer.h"
#include "tests/support/pattern.h"

namespace {

using namespace services;
using Clock = std::chrono::steady_clock;

constexpr int32_t kBaud = 115200;
constexpr double kLineBytesPerSecond = kBaud / 10.0;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One transfer against the peer; false when it failed.
bool Run(const char* what, bool sending, const std::string& folder, const std::string& content) {
  std::string peerDir = folder + "/PEER";
  std::filesystem::create_directories(peerDir);
  std::filesystem::create_directories(folder + "/IN");
  std::vector<std::string> args = sending ? std::vector<std::string>{"rb", "-b"}
                                          : std::vector<std::string>{"sb", "-k", "-b", "big.bin"};
  if (sending)
    std::ofstream(folder + "/BIG.BIN", std::ios::binary) << content;
  else
    std::ofstream(peerDir + "/big.bin", std::ios::binary) << content;

  platform::PcMachine pc;
  platform::SetCurrentPc(&pc);
  PortTableInit();
  UartLayerInit();
  lrzsz::PtyPeer peer;
  if (!peer.Start(args, peerDir, folder + "/peer.log", false)) {
    std::fprintf(stderr, "%s: %s does not start\n", what, args[0].c_str());
    return false;
  }
  platform::HostLine line(peer.Answers(), peer.Master(), {.rtsGatesInput = true});
  pc.AddUart(0x3F8, 4).AttachLine(&line);
  UartSerialPort* port = UartSerialPort::Open({.baud = kBaud});
  if (port == nullptr) {
    std::fprintf(stderr, "%s: COM1 does not open (%u)\n", what, LinkState().LinkStatus);
    return false;
  }
  std::unique_ptr<YmodemTransfer> y(YmodemTransfer::YmodemInit(port, true, false));
  y->HandshakeWait = 36;
  // The file's own time, as the engine kept it when the file was done.
  int32_t dataTicks = 0;
  y->HookData = &dataTicks;
  y->LogHook = [](TransferEngine& e, uint16_t code) {
    if (code == kLogReceived || code == kLogSent) *static_cast<int32_t*>(e.HookData) = e.ElapsedTicks;
  };
  double cpu0 = CpuSeconds();
  auto t0 = Clock::now();
  if (sending) {
    y->SetFileMask("BIG.BIN");
    y->SendFiles();
  } else {
    y->ReceiveDir = "IN";
    y->ReceiveFiles();
  }
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  double cpu = CpuSeconds() - cpu0;
  uint16_t status = LinkState().LinkStatus;
  double dataSeconds = dataTicks * 10.0 / 182.0;
  y.reset();
  delete port;
  lrzsz::PtyPeer::End end = peer.Wait(std::chrono::seconds(30));
  platform::SetCurrentPc(nullptr);
  std::string got = ReadHost(sending ? peerDir + "/big.bin" : folder + "/IN/BIG.BIN");
  bool intact = got == content;
  double rate = static_cast<double>(content.size()) / seconds;
  double dataRate = dataSeconds > 0 ? static_cast<double>(content.size()) / dataSeconds : 0;
  std::printf("%-20s %8zu bytes in %6.1f s: %6.0f B/s = %.3f of the line rate (data alone %.3f); CPU %.1f %%%s\n",
              what, content.size(), seconds, rate, rate / kLineBytesPerSecond, dataRate / kLineBytesPerSecond,
              100.0 * cpu / seconds, status != 0 || end.code != 0 || !intact ? "  (FAILED)" : "");
  return status == 0 && end.code == 0 && intact;
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* p : {"rb", "sb"}) {
    if (!lrzsz::HaveProgram(p)) {
      std::fprintf(stderr, "%s is missing (Debian package lrzsz)\n", p);
      return 1;
    }
  }
  long kib = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2048;
  if (kib <= 0) {
    std::fprintf(stderr, "usage: transfer_throughput [KIB]\n");
    return 2;
  }
  std::string content = testsupport::Pattern(static_cast<std::size_t>(kib) * 1024, 2024);
  char folder[] = "/tmp/xferbenchXXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  std::filesystem::current_path(folder);
  // lrzsz dates are seconds since 1970 in UTC, ours are local.
  setenv("TZ", "UTC0", 1);
  platform::InitDrives();
  SupportUnitInit();
  TransferUnitInit();
  std::printf("YMODEM-1K at %d baud over a pty, %ld KiB each way\n", kBaud, kib);
  bool ok = Run("send to rb", true, folder, content);
  ok = Run("receive from sb -k", false, folder, content) && ok;
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}
