// xfer: runs one XMODEM or YMODEM transfer of the engine from the command
// line, through the emulated PC's COM1 whose cable is a host terminal
// device (a serial port or one side of a pty), so the engine can be tried
// against any other program by hand.
//
//   xfer DEVICE send    xmodem|xmodem-1k|ymodem|ymodem-g FILE...
//   xfer DEVICE receive xmodem|xmodem-1k FILE
//   xfer DEVICE receive ymodem|ymodem-g [FOLDER]
//
// Names are DOS paths of the current drive (see the README); progress goes
// to the standard error: the bytes of the file so far, the rate, the time
// the engine expects the rest to take, and each warning in words.  The exit
// code is 0 after a transfer that ended well and 1 otherwise, with the final
// status printed.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/path.h"
#include "platform/pc/line.h"
#include "platform/pc/machine.h"
#include "platform/runtime/runtime.h"
#include "services/serial/port_table.h"
#include "services/serial/uart.h"
#include "services/system/support.h"
#include "services/transfer/files.h"
#include "services/transfer/xmodem.h"
#include "services/transfer/ymodem.h"

namespace {

using namespace services;

// One run: the files named on the command line, and the state of the
// progress line on the standard error.
struct Run {
  std::vector<std::string> names;
  std::size_t next = 0;
  uint16_t shownWarning = 0;  // the warning last put into words
  bool lineOpen = false;      // the progress line waits for its end
};

Run& RunOf(TransferEngine& e) { return *static_cast<Run*>(e.HookData); }

// The files named on the command line, one a call.
bool NextFromList(TransferEngine& e, std::string& name) {
  Run& run = RunOf(e);
  if (run.next >= run.names.size()) return false;
  name = run.names[run.next++];
  return true;
}

// What a status means, in words; empty for success.
std::string StatusText(uint16_t status) {
  switch (status % kWarning) {
    case 0: return {};
    case link::kTimeOut: return "no answer in time";
    case link::kAborted: return "stopped";
    case link::kNotAccepted: return "the line did not take the data";
    case link::kNoMemory: return "not enough memory";
    case link::kHandshakeCancelled: return "the other side cancelled at the start";
    case link::kCancelled: return "the transfer was cancelled";
    case link::kDuplicateBlock: return "a block came twice (kept once)";
    case link::kBlockNumber: return "a block came out of order";
    case link::kMaskPathNotFound: return "the folder of the files to send is not there";
    case link::kNoMatch: return "no file to send";
    case link::kRenamed: return "a file of that name exists: the new one is received under another name";
    case link::kRefusedExisting: return "a file of that name exists: not received";
    case link::kBadHeaderDate: return "the sender's date of the file is not readable: it keeps today's";
    case link::kUnexpectedChar: return "noise on the line";
    case link::kBlockCheck: return "a damaged block, asked for again";
    case link::kNoReceiveName: return "no name to receive into";
    case link::kRefusedByHook: return "the file was refused";
    case link::kTooManyErrors: return "too many errors";
    default: return status % kWarning < 256 ? platform::DosErrorText(status % kWarning) : "error";
  }
}

// mm:ss, or h:mm:ss.
std::string Duration(int32_t seconds) {
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  else
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

void EndLine(Run& run) {
  if (run.lineOpen) std::fputc('\n', stderr);
  run.lineOpen = false;
}

void ShowStatus(TransferEngine& e, bool starting, bool ending) {
  Run& run = RunOf(e);
  if (starting) std::fprintf(stderr, "xfer: starting\n");
  // Each warning once, in words, on a line of its own.
  const uint16_t status = LinkState().LinkStatus;
  uint16_t warning = status >= kWarning && status != kWarning + link::kStarting ? status : 0;
  if (warning != 0 && warning != run.shownWarning) {
    EndLine(run);
    std::fprintf(stderr, "xfer: %s%s%s (%u)\n", e.FileName.c_str(), e.FileName.empty() ? "" : ": ",
                 StatusText(warning).c_str(), warning);
  }
  run.shownWarning = warning;
  // The engine's estimate of the time left counts TurnaroundMs lost per
  // block, a second by default as on the modems of its day; on this line
  // it is what the blocks so far have lost beyond their own line time.
  int32_t blocks = e.BlockLen != 0 ? e.BytesTransferred / e.BlockLen : 0;
  if (e.ElapsedTicks >= 18 && blocks > 0 && e.Cps != 0) {
    int64_t perBlockMs = int64_t{e.ElapsedTicks} * 10000 / 182 / blocks;
    int64_t lineMs = int64_t{e.BlockLen + e.Overhead} * 1000 / e.Cps;
    e.TurnaroundMs = static_cast<uint16_t>(std::clamp<int64_t>(perBlockMs - lineMs, 0, 60000));
  }
  // A YMODEM header on its way has no file name yet, nor the file's size.
  if (!e.FileName.empty()) {
    // Whole blocks are counted: the last one may hold padding past the end.
    int32_t bytes = e.FileSize > 0 ? std::min(e.BytesTransferred, e.FileSize) : e.BytesTransferred;
    char rate[32] = "    - B/s";
    if (e.ElapsedTicks > 0)
      std::snprintf(rate, sizeof rate, "%5ld B/s",
                    static_cast<long>(int64_t{bytes} * 182 / (int64_t{e.ElapsedTicks} * 10)));
    std::string left = e.FileSize > 0 ? Duration(e.EstimateSeconds(e.BytesRemaining)) + " left" : std::string();
    std::fprintf(stderr, "\r%-12s %9ld / %-9ld %s  %-11s errors %u ", e.FileName.c_str(), static_cast<long>(bytes),
                 static_cast<long>(e.FileSize), rate, left.c_str(), e.TotalErrors);
    run.lineOpen = true;
  }
  if (ending) EndLine(run);
}

void ShowLog(TransferEngine& e, uint16_t code) {
  static const char* const kWhat[] = {"receiving", "received", "reception failed", "refused",
                                      "sending",   "sent",     "sending failed"};
  if (code >= 7) return;
  Run& run = RunOf(e);
  EndLine(run);
  std::fprintf(stderr, "xfer: %s %s\n", kWhat[code], e.FileName.c_str());
}

int Usage() {
  std::fprintf(stderr,
               "usage: xfer DEVICE send xmodem|xmodem-1k|ymodem|ymodem-g FILE...\n"
               "       xfer DEVICE receive xmodem|xmodem-1k FILE\n"
               "       xfer DEVICE receive ymodem|ymodem-g [FOLDER]\n");
  return 2;
}

int Xfer(const std::vector<std::string>& args) {
  if (args.size() < 3) return Usage();
  const std::string& device = args[0];
  bool sending = args[1] == "send";
  if (!sending && args[1] != "receive") return Usage();
  const std::string& protocol = args[2];
  bool ymodem = protocol == "ymodem" || protocol == "ymodem-g";
  bool use1K = protocol != "xmodem";
  bool useG = protocol == "ymodem-g";
  if (!ymodem && protocol != "xmodem" && protocol != "xmodem-1k") return Usage();
  std::vector<std::string> files(args.begin() + 3, args.end());
  if (sending && files.empty()) return Usage();
  if (!sending && !ymodem && files.size() != 1) return Usage();
  if (!sending && ymodem && files.size() > 1) return Usage();

  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(device.c_str());
    return 1;
  }
  termios t{};
  if (tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  platform::InitDrives();
  SupportUnitInit();
  TransferUnitInit();
  platform::PcMachine pc;
  platform::SetCurrentPc(&pc);
  PortTableInit();
  UartLayerInit();
  platform::HostLine line(fd, {.rtsGatesInput = true});
  pc.AddUart(0x3F8, 4).AttachLine(&line);
  UartSerialPort* port = UartSerialPort::Open({.baud = 115200});
  if (port == nullptr) {
    std::fprintf(stderr, "xfer: COM1 does not open (%u)\n", LinkState().LinkStatus);
    return 1;
  }

  Run run{files};
  std::unique_ptr<XmodemTransfer> engine(ymodem ? YmodemTransfer::YmodemInit(port, use1K, useG)
                                                : XmodemTransfer::Create(port, use1K, useG));
  if (engine == nullptr) {
    std::fprintf(stderr, "xfer: no memory for the transfer\n");
    return 1;
  }
  engine->StatusHook = ShowStatus;
  engine->LogHook = ShowLog;
  engine->HookData = &run;
  if (sending) {
    if (ymodem)
      engine->NextFileHook = NextFromList;
    else
      engine->FileName = files[0];
    engine->SendFiles();
  } else {
    if (ymodem)
      engine->ReceiveDir = files.empty() ? std::string() : files[0];
    else
      engine->FileName = files[0];
    engine->ReceiveFiles();
  }
  uint16_t status = LinkState().LinkStatus;
  engine.reset();
  delete port;
  platform::SetCurrentPc(nullptr);
  close(fd);
  if (status == 0)
    std::fprintf(stderr, "xfer: done\n");
  else
    std::fprintf(stderr, "xfer: failed: %s (status %u)\n", StatusText(status).c_str(), status);
  return status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return platform::RunMain(argc, argv, Xfer); }
