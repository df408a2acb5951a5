/*
 * Drives a file transfer as a loop of small protocol steps. SendFiles and ReceiveFiles begin the
 * transfer and, if the shared link status is still 0, repeat the step until it reports the finish,
 * idling through a hook whenever it waits. Status reports also go out through a hook, with a
 * nesting count marking the outermost start and end. File work is handed to the free functions of
 * the same names.
 */
#include "services/transfer/engine.h"

#include "platform/pc/machine.h"

#include "services/transfer/files.h"

namespace services {

// StatusHook and IdleHook are called without a null check, so switch one off by assigning a
// do-nothing function, not null.
void DefaultStatusHook(TransferEngine&, bool, bool) noexcept {}
void DefaultLogHook(TransferEngine&, uint16_t) noexcept {}
bool AcceptAnyFile(TransferEngine&) noexcept { return true; }
// A step that is waiting for the line gives the machine a millisecond to
// bring something, instead of calling again at once: a transfer left to its
// own loop never spins a core.
void DefaultIdleHook(TransferEngine& engine) {
  if (engine.Port == nullptr || !engine.Port->CharReady()) platform::IdlePc(1000);
}

TransferEngine::TransferEngine(SerialPort* port, uint16_t options) {
  LinkState().LinkStatus = 0;
  Port = port;
  TransferDefaults();
  Options = options;
  int32_t baud = (port != nullptr && port->State != nullptr) ? port->State->Baud : 0;
  // Ten line bits are counted for each byte, so 9600 baud gives 960. Without a port or a positive
  // rate Cps is 0, and EstimateSeconds then returns 0.
  Cps = static_cast<uint16_t>(baud > 0 ? baud / 10 : 0);
}

TransferEngine::~TransferEngine() {
  // A transfer stopped between steps must not leave its file open, a half
  // received file, or its window allocated (a sent file's too).
  DiscardReceivedFile();
  // FreeMemChecked needs a void* by reference, so a local stands in and the field is cleared
  // separately.
  void* window = FileBuffer;
  FreeMemChecked(window, kFileWindowSize);
  FileBuffer = nullptr;
  FileOpen = 0;
  if (OwnsPort != 0 && Port != nullptr) {
    delete Port;
    Port = nullptr;
  }
}

void TransferEngine::TransferDefaults() {
  FileSize = 0;
  FileDate = 0;
  StatusHook = DefaultStatusHook;
  CheckType = 0;
  HandshakeWait = 182;
  HandshakeRetries = 10;
  BlockLen = 128;
  Timeout = 1092;
  FileName.clear();
  NextFileHook = NextFileByMask;
  FileMask.clear();
  ReceiveDir.clear();
  LogHook = DefaultLogHook;
  AcceptHook = AcceptAnyFile;
  IdleHook = DefaultIdleHook;
  BytesRemaining = 0;
  BytesTransferred = 0;
  ElapsedTicks = 0;
  StatusNesting = 0;
  EotNaks = 1;
  Overhead = 0;
  TurnaroundMs = 0;
  // In ticks: 91 is about five seconds at 18.2 a second.
  StatusInterval = 91;
  ExistingFilePolicy = 0;
  FileOpen = 0;
  // Ownership has to be set after this call, or the destructor leaves the port undeleted.
  OwnsPort = 0;
}

void TransferEngine::SetFileMask(std::string_view mask) { FileMask = std::string(mask.substr(0, kFileNameMax)); }

void TransferEngine::StepToTheEnd(StepResult (TransferEngine::*step)()) {
  StepResult r;
  do {
    r = (this->*step)();
    if (r == kStepWaiting) IdleHook(*this);
  } while (r != kStepFinished);
}

void TransferEngine::SendFiles() {
  BeginSend();
  if (LinkState().LinkStatus == 0) StepToTheEnd(&TransferEngine::SendStep);
}

void TransferEngine::ReceiveFiles() {
  BeginReceive();
  if (LinkState().LinkStatus == 0) StepToTheEnd(&TransferEngine::ReceiveStep);
}

// Scales the line rate by the share of each block that is data, in whole percent. With Cps 960,
// BlockLen 128, Overhead 5 and TurnaroundMs 100, the turnaround costs 96 characters, a block 229,
// the efficiency is 55 and the rate 528, so 52800 bytes take 100 seconds.
int32_t TransferEngine::EstimateSeconds(int32_t size) {
  if (size == 0) return 0;
  int32_t turnaround = static_cast<int32_t>(static_cast<int64_t>(TurnaroundMs) * Cps / 1000);
  int32_t perBlock = BlockLen + Overhead + turnaround;
  if (perBlock <= 0) return 0;
  int32_t efficiency = static_cast<int32_t>(BlockLen) * 100 / perBlock;
  int32_t effective = static_cast<int32_t>(Cps) * efficiency / 100;
  return effective > 0 ? size / effective : 0;
}

bool TransferEngine::NextFileName(std::string& name) {
  return NextFileHook != nullptr && NextFileHook(*this, name);
}

// The services:: prefix is needed here and below: the bare name would find the member itself, not
// the free function.
void TransferEngine::OpenFileToSend() { services::OpenFileToSend(*this); }
bool TransferEngine::ReadFileBlock(uint8_t* block, uint16_t& count) {
  return services::ReadFileBlock(*this, block, count);
}
void TransferEngine::CloseFileSent() { services::CloseFileSent(*this); }
void TransferEngine::CreateReceivedFile() { services::CreateReceivedFile(*this); }
bool TransferEngine::WriteFileBlock(const uint8_t* block, uint16_t count) {
  return services::WriteFileBlock(*this, block, count);
}
void TransferEngine::CloseReceivedFile() { services::CloseReceivedFile(*this); }
bool TransferEngine::PlaceReceivedFile() { return services::PlaceReceivedFile(*this); }
void TransferEngine::DiscardReceivedFile() { services::DiscardReceivedFile(*this); }

void TransferEngine::AbortTransfer() {
  uint16_t saved = LinkState().LinkStatus;
  CancelTransfer();
  Port->ReportError(link::kCancelled);
  EndStatus();
  // The caller's status survives the cancelling calls, except kAborted, where whatever status they
  // leave stands.
  if (saved != link::kAborted) LinkState().LinkStatus = saved;
}

void TransferEngine::ReportStatus(bool starting, bool ending) {
  uint16_t saved = LinkState().LinkStatus;
  // The hook sees a hidden status as 0, and nothing it does to the status outlasts the call.
  if (LinkState().LinkStatus == link::kHidden) LinkState().LinkStatus = 0;
  StatusHook(*this, starting, ending);
  LinkState().LinkStatus = saved;
}

void TransferEngine::PrepareSend() {
  FindFirstPending = 1;
  SetProtocolActive(true);
  LinkState().LinkStatus = 0;
}

void TransferEngine::PrepareReceive() {
  SetProtocolActive(true);
  LinkState().LinkStatus = 0;
}

void TransferEngine::ResetCounters() {
  // While a status is open, the size and the bytes remaining are kept and only the running counts
  // restart.
  if (StatusNesting == 0) {
    FileSize = 0;
    BytesRemaining = 0;
  }
  BytesTransferred = 0;
  ElapsedTicks = 0;
  ErrorCount = 0;
  BlockNum = 0;
  TotalErrors = 0;
}

void TransferEngine::BeginStatus() {
  // Reported before the count rises, as EndStatus reports after it falls, so of two nested pairs
  // only the outer one passes starting and ending as true.
  ReportStatus(StatusNesting == 0, false);
  ++StatusNesting;
}

void TransferEngine::EndStatus() {
  if (StatusNesting == 0) return;
  --StatusNesting;
  ReportStatus(false, StatusNesting == 0);
}

bool TransferEngine::CheckUserAbort() {
  if (!Port->AbortRequested()) return false;
  // Set before AbortTransfer, which checks for this value when deciding whether to restore the
  // status.
  LinkState().LinkStatus = link::kAborted;
  AbortTransfer();
  return true;
}

void TransferEngine::PeriodicStatus() {
  if (StatusNesting == 0) return;
  if (!TimerExpired(StatusTimer) && ForceStatus == 0) return;
  // A forced report is used up once and also restarts the interval.
  ForceStatus = 0;
  StartTimer(StatusTimer, StatusInterval);
  ReportStatus(false, false);
}

void TransferEngine::SetProtocolActive(bool active) {
  if (Port == nullptr || Port->State == nullptr) return;
  // A transfer that ends has its last bytes (the final ACK, the end of the
  // batch) on the line before it says so, whether the port is closed next
  // or kept open for more.
  if (!active) Port->DrainOutput();
  Port->State->ProtocolActive = active ? 1 : 0;
}

bool TransferEngine::CountError(uint16_t limit) noexcept {
  ++ErrorCount;
  ++TotalErrors;
  // The limit itself is still tolerated: with 10, the eleventh error since ErrorCount was last
  // cleared returns true.
  return ErrorCount > limit;
}

}  // namespace services
