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
// to the standard error.  The exit code is 0 after a transfer that ended
// well and 1 otherwise, with the final status printed.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/pc_line.h"
#include "platform/pc_machine.h"
#include "platform/runtime.h"
#include "services/port_table.h"
#include "services/serial_uart.h"
#include "services/support.h"
#include "services/transfer_files.h"
#include "services/xmodem.h"
#include "services/ymodem.h"

namespace {

using namespace services;

struct FileList {
  std::vector<std::string> names;
  std::size_t next = 0;
};

// The files named on the command line, one a call.
bool NextFromList(TransferEngine& e, std::string& name) {
  auto* list = static_cast<FileList*>(e.HookData);
  if (list->next >= list->names.size()) return false;
  name = list->names[list->next++];
  return true;
}

void ShowStatus(TransferEngine& e, bool starting, bool ending) {
  if (starting) std::fprintf(stderr, "xfer: starting\n");
  std::fprintf(stderr, "\r%-20s %9ld / %-9ld block %5u errors %u%s", e.FileName.c_str(),
               static_cast<long>(e.BytesTransferred), static_cast<long>(e.FileSize), e.BlockNum, e.TotalErrors,
               ending ? "\n" : "");
}

void ShowLog(TransferEngine& e, uint16_t code) {
  static const char* const kWhat[] = {"receiving", "received", "reception failed", "refused",
                                      "sending",   "sent",     "sending failed"};
  if (code < 7) std::fprintf(stderr, "\nxfer: %s %s\n", kWhat[code], e.FileName.c_str());
}

void IdleOnTheLine(TransferEngine& e) {
  if (!e.Port->CharReady()) platform::IdlePc(1000);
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
    std::fprintf(stderr, "xfer: COM1 does not open (%u)\n", LinkStatus);
    return 1;
  }

  FileList list{files};
  std::unique_ptr<XmodemTransfer> engine(ymodem ? YmodemTransfer::YmodemInit(port, use1K, useG)
                                                : XmodemTransfer::Create(port, use1K, useG));
  if (engine == nullptr) {
    std::fprintf(stderr, "xfer: no memory for the transfer\n");
    return 1;
  }
  engine->StatusHook = ShowStatus;
  engine->LogHook = ShowLog;
  engine->IdleHook = IdleOnTheLine;
  engine->HookData = &list;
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
  uint16_t status = LinkStatus;
  engine.reset();
  delete port;
  platform::SetCurrentPc(nullptr);
  close(fd);
  std::fprintf(stderr, "\nxfer: %s (status %u)\n", status == 0 ? "done" : "failed", status);
  return status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return platform::RunMain(argc, argv, Xfer); }
