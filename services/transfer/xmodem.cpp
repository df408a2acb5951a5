/*
 * Sends and receives a file in numbered blocks with a checksum or CRC, as two state machines that
 * the caller advances step by step. A step looks at the user's abort, runs the action for XmState
 * and says whether to call again at once or to idle first. Sending goes from handshake through
 * read, send and reply for a block, then to the EOT exchange. Receiving asks for blocks, collects,
 * checks and answers them, then stores them in a work file that takes its final name at the end.
 * LinkStatus carries the outcome between the methods, with kEndOfFile as the mark of success until
 * the finishing action turns it into 0. ReplyTimer serves one wait after another, so a state that
 * tests it relies on the step before having started it.
 */
#include "services/transfer/xmodem.h"

#include <cstring>

#include "platform/pc/machine.h"
#include "platform/runtime/heap.h"
#include "services/serial/port_wait.h"
#include "services/system/crc.h"
#include "services/system/paths.h"

namespace services {

XmodemGlobals& XmodemState() noexcept {
  static XmodemGlobals state;
  return state;
}

void ResetXmodemState() noexcept { XmodemState() = XmodemGlobals{}; }

namespace {

// About a minute at 18.2 ticks a second.
constexpr uint16_t kSendWaitTicks = 1092;  // for a block to leave the port
constexpr uint64_t kIdleMicros = 1000;
// A step reads at most this much line noise before it answers it.
constexpr int kMaxNoisePerStep = 2048;

}  // namespace

// GMode, CheckType and ProtocolKind must be set before SetTransferKind, which derives the final
// kind from them. G mode forces 1K blocks: use1K false with useG true gives BlockLen 1024 and
// kKindXmodem1KG. With both false the kind becomes kKindXmodem, and CheckHandshakeReply raises it
// to kKindXmodemCrc when the receiver asks for CRC.
XmodemTransfer::XmodemTransfer(SerialPort* port, bool use1K, bool useG, uint16_t options)
    : TransferEngine(port, options) {
  Use1K = use1K ? 1 : 0;
  BlockWait = 91;
  BlockErrorLimit = 5;
  Overhead = 5;
  TurnaroundMs = 1000;
  EotExtraWait = 182;
  GMode = useG ? 1 : 0;
  if (useG) {
    EotNaks = 0;
    Use1K = 1;
    TurnaroundMs = 0;
  }
  CheckType = kCheckCrc16;
  ProtocolKind = kKindXmodemCrc;
  SetTransferKind(Use1K != 0);
}

// Returns null when memory runs out; the error goes through the port if there is one, else
// straight into LinkStatus.
XmodemTransfer* XmodemTransfer::Create(SerialPort* port, bool use1K, bool useG, uint16_t options) {
  auto* x = platform::NewChecked<XmodemTransfer>(port, use1K, useG, options);
  if (x == nullptr) {
    if (port != nullptr)
      port->ReportError(link::kNoMemory);
    else
      LinkState().LinkStatus = link::kNoMemory;
  }
  return x;
}

XmodemTransfer::~XmodemTransfer() { ReleaseBlockBuffer(); }

void XmodemTransfer::ReleaseBlockBuffer() noexcept {
  void* p = BlockBuffer;
  FreeMemChecked(p, kReceiveBufferSize);
  BlockBuffer = nullptr;
}

// Block length, start character and kind change together here. The old ProtocolKind decides
// between the XMODEM and YMODEM families, so it must be valid on entry. YMODEM has no kind of its
// own for 1K blocks: without G mode it stays kKindYmodem at either length.
void XmodemTransfer::SetTransferKind(bool use1K) {
  Use1K = use1K ? 1 : 0;
  BlockLen = use1K ? 1024 : 128;
  StartChar = use1K ? kStx : kSoh;
  bool ymodem = ProtocolKind >= kKindYmodem;
  if (!use1K)
    ProtocolKind = ymodem ? kKindYmodem : kKindXmodem;
  else if (GMode != 0)
    ProtocolKind = ymodem ? kKindYmodemG : kKindXmodem1KG;
  else
    ProtocolKind = ymodem ? kKindYmodem : kKindXmodem1K;
}

// Starts one more wait for the handshake and counts it, the first included. With HandshakeRetries
// 10, ten calls succeed and the eleventh reports the timeout, so a silent receiver is given 10 x
// 182 ticks, about 100 seconds.
bool XmodemTransfer::HandshakeRetry() {
  StartTimer(ReplyTimer, HandshakeWait);
  ++HandshakeCount;
  if (HandshakeCount > HandshakeRetries) {
    Port->ReportError(link::kTimeOut);
    return false;
  }
  return true;
}

void XmodemTransfer::BeginSend() {
  PrepareSend();
  ResetCounters();
  LinkState().LinkStatus = link::kStarting;
  BeginStatus();
  // kStarting is meant for the opening of the status bracket; later steps take a status other than
  // 0 as a failure.
  LinkState().LinkStatus = 0;
  XmState = kXsStart;
}

void XmodemTransfer::UpdateBlockCheck(uint8_t ch) {
  if (CheckType == kCheckCrc16)
    BlockCheck = Crc16Update(ch, static_cast<uint16_t>(BlockCheck));
  else
    BlockCheck = ChecksumUpdate(ch, static_cast<uint16_t>(BlockCheck & 0xFF));
}

void XmodemTransfer::SendBlockCheck() {
  if (CheckType == kCheckCrc16) {
    // The CRC is complete only after sixteen zero bits have followed the data. The receiving side
    // does the same before it compares, and the high byte travels first: 0x31C3 goes out as 0x31,
    // 0xC3.
    UpdateBlockCheck(0);
    UpdateBlockCheck(0);
    Port->PutChar(static_cast<uint8_t>(BlockCheck >> 8));
    if (LinkState().LinkStatus != 0) return;
  }
  Port->PutChar(static_cast<uint8_t>(BlockCheck));
}

// Reads the check from the line, whereas CheckReceivedBlock finds it in the collected buffer.
// BlockCheck must already have run over the data. An abort while waiting ends the transfer and
// counts as a mismatch.
bool XmodemTransfer::ReceiveBlockCheck() {
  uint8_t high = 0, low = 0;
  if (CheckType == kCheckCrc16) {
    UpdateBlockCheck(0);
    UpdateBlockCheck(0);
    Port->GetChar(high);
    if (LinkState().LinkStatus == link::kAborted) {
      AbortTransfer();
      return false;
    }
  }
  Port->GetChar(low);
  if (LinkState().LinkStatus == link::kAborted) {
    AbortTransfer();
    return false;
  }
  if (CheckType == kCheckCrc16) return high == static_cast<uint8_t>(BlockCheck >> 8) && low == static_cast<uint8_t>(BlockCheck);
  return low == static_cast<uint8_t>(BlockCheck);
}

void XmodemTransfer::CancelTransfer() {
  // The reason for cancelling is kept, because the port calls below can change LinkStatus.
  uint16_t saved = LinkState().LinkStatus;
  Port->DiscardOutput();
  // Three CANs are what CountCancel needs on a receiving side; CheckBlockReply gives up at the
  // second.
  static constexpr char kSequence[] = {kCan, kCan, kCan, kBs, kBs, kBs};
  Port->PutString(std::string_view(kSequence, sizeof kSequence));
  TickTimer timer;
  StartTimer(timer, 3);
  while (LinkState().LinkStatus == 0 && Port->OutputCount() != 0) {
    if (TimedOutOrAborted(*Port, timer)) break;
    platform::IdlePc(kIdleMicros);
  }
  // The rest of a block in flight is dropped, so it cannot start another
  // exchange: half a second, or one block time on a slow line.
  int32_t ticks = Cps != 0 ? (BlockLen / Cps) * 18 : 0;
  // The division is in whole seconds: 1024 bytes at 240 characters a second give 4 x 18 = 72
  // ticks, while 128 bytes at 960 give 0 and so the half second.
  if (ticks == 0) ticks = 9;
  StartTimer(timer, ticks);
  while (!TimerExpired(timer)) {
    uint8_t ch = 0;
    while (Port->CharReady()) Port->GetChar(ch);
    platform::IdlePc(kIdleMicros);
  }
  // An earlier error survives the cancelling, so a failed disk write is still reported as such.
  // Callers that want another reason report it after this call, not before.
  LinkState().LinkStatus = saved != 0 ? saved : link::kCancelled;
}

uint8_t XmodemTransfer::HandshakeChar() {
  if (GMode != 0) return kStreamRequest;
  return CheckType == kCheckCrc16 ? kCrcRequest : kNak;
}

// A failed read counts as an error here, so callers must not count it again; LinkStatus keeps the
// cause.
bool XmodemTransfer::ReadReply(uint8_t& ch) {
  Port->GetChar(ch);
  if (LinkState().LinkStatus == 0) return true;
  ++ErrorCount;
  ++TotalErrors;
  return false;
}

// The receiver chooses the check by the character it sends, and the sender adapts: NAK means
// checksum, the other two requests mean CRC-16. TRUE means that a usable request came. A CAN ends
// the handshake at once in AwaitHandshake, while an unknown character costs one retry.
bool XmodemTransfer::CheckHandshakeReply() {
  uint8_t ch = 0;
  if (!ReadReply(ch)) return false;
  switch (ch) {
    case kCan:
      Port->ReportError(link::kHandshakeCancelled);
      break;
    case kNak:
      CheckType = kCheckSum;
      LeaveGMode();
      break;
    case kCrcRequest:
      CheckType = kCheckCrc16;
      // Only the plain kind changes; the 1K and YMODEM kinds keep their names whichever check is
      // used.
      if (ProtocolKind == kKindXmodem) ProtocolKind = kKindXmodemCrc;
      LeaveGMode();
      break;
    case kStreamRequest:
      GMode = 1;
      CheckType = kCheckCrc16;
      break;
    default:
      ++ErrorCount;
      ++TotalErrors;
      LinkState().LinkStatus = link::kUnexpectedChar;
      break;
  }
  return LinkState().LinkStatus == 0;
}

void XmodemTransfer::LeaveGMode() noexcept {
  // A receiver that asks so has no G mode: streamed blocks would be taken
  // as unanswered ones, and the file would be reported sent without being
  // there.
  if (GMode == 0) return;
  GMode = 0;
  TurnaroundMs = 1000;
  if (ProtocolKind == kKindXmodem1KG) ProtocolKind = kKindXmodem1K;
  if (ProtocolKind == kKindYmodemG) ProtocolKind = kKindYmodem;
}

// Counts whole blocks, padding included: a file of 1000 bytes in 128-byte blocks ends with
// BytesTransferred 1024, while BytesRemaining stops at 0. FilePos moves on by the length actually
// sent, so after a fall from 1024 to 128 the next read starts right behind the piece that was
// acknowledged.
void XmodemTransfer::BlockAcknowledged() noexcept {
  BytesTransferred += BlockLen;
  BytesRemaining = BytesRemaining > BlockLen ? BytesRemaining - BlockLen : 0;
  ElapsedTicks = TicksElapsed(TransferTimer);
  ++BlockNum;
  FilePos += BlockLen;
}

bool XmodemTransfer::CheckBlockReply() {
  uint8_t ch = 0;
  if (GMode != 0) {
    // Streamed blocks get no reply, so the block counts as delivered at once. The line is still
    // looked at for a CAN, and here a single one cancels.
    LinkState().LinkStatus = 0;
    BlockAcknowledged();
    if (Port->CharReady()) {
      Port->GetChar(ch);
      if (LinkState().LinkStatus == 0 && ch == kCan) Port->ReportError(link::kCancelled);
    }
    return LinkState().LinkStatus == 0;
  }
  if (!ReadReply(ch)) return false;
  // Two CANs cancel only when no other character comes between them.
  if (ch != kCan) CanCount = 0;
  if (ch == kAck) {
    BlockAcknowledged();
    return true;
  }
  if (ch == kCan) {
    // One CAN may be noise: the reply is awaited further, and the block is
    // not taken as acknowledged.
    ++CanCount;
    if (CanCount >= 2) Port->ReportError(link::kCancelled);
    return false;
  }
  // A NAK arrives here like any stray character: it is counted, and XsWaitReply sends the same
  // block again.
  ++ErrorCount;
  ++TotalErrors;
  Port->ReportError(kWarning + link::kUnexpectedChar);
  return false;
}

// Sends the block in the buffer under the current BlockNum. The caller must have waited for room
// in the port. Errors past the limit first shorten the blocks, and end the transfer only if they
// are already short.
void XmodemTransfer::SendBlock(const uint8_t* block) {
  if (ErrorCount > BlockErrorLimit) {
    if (Use1K != 0 && BlockLen == 1024) {
      // With limit 5 the sixth error in a row leads here. The first 128 bytes of the buffer go out
      // under the same number, and ErrorCount starts afresh. If the 1024-byte block held the last
      // 600 bytes of the file, LastBlockRead is taken back; the later reads then end with a piece
      // of 600 - 512 = 88 real bytes.
      BlockLen = 128;
      StartChar = kSoh;
      ErrorCount = 0;
      // The block goes on in 128-byte pieces: only the piece that holds the
      // end of the file ends it.
      if (DataCount > 128) LastBlockRead = 0;
    } else {
      // Cancelling comes first: it leaves kCancelled when no error was set, and the report then
      // puts the real reason in its place.
      CancelTransfer();
      Port->ReportError(link::kTooManyErrors);
      return;
    }
  }
  // The number wraps at 256 and is followed by its complement: BlockNum 258 goes out as 2 and 253.
  uint8_t n = static_cast<uint8_t>(BlockNum);
  const uint8_t head[3] = {StartChar, n, static_cast<uint8_t>(255 - n)};
  for (uint8_t c : head) {
    Port->PutChar(c);
    if (LinkState().LinkStatus != 0) return;
  }
  uint16_t done = 0;
  Port->PutBlockDirect(block, BlockLen, done);
  if (LinkState().LinkStatus != 0) return;
  BlockCheck = 0;
  for (uint16_t i = 0; i < BlockLen; ++i) UpdateBlockCheck(block[i]);
  SendBlockCheck();
}

void XmodemTransfer::SendEndOfFile(bool first) {
  LinkState().LinkStatus = 0;
  if (first) {
    ErrorCount = 0;
    EotNakCount = 0;
    // BlockAcknowledged has already moved on to the next number; this returns to that of the last
    // block sent.
    --BlockNum;
  }
  Port->PutChar(kEot);
}

// TRUE ends the exchange, with the result in LinkStatus; FALSE asks for another EOT. Receivers may
// refuse an EOT on purpose, so the first two NAKs are free. From the third on they count: with
// limit 5 the eighth NAK brings ErrorCount to 6, and XsEotAgain gives up.
bool XmodemTransfer::CheckEotReply() {
  uint8_t ch = 0;
  if (!ReadReply(ch)) return false;
  switch (ch) {
    case kAck:
      LinkState().LinkStatus = link::kEndOfFile;
      return true;
    case kCan:
      LinkState().LinkStatus = link::kCancelled;
      return true;
    case kNak:
      ++EotNakCount;
      if (EotNakCount >= 3) {
        ++ErrorCount;
        ++TotalErrors;
      }
      return false;
    default:
      ++ErrorCount;
      ++TotalErrors;
      return false;
  }
}

void XmodemTransfer::SendReplyChar(uint8_t ch) {
  // A streaming sender expects no ACK for its blocks; requests and NAKs still go out.
  if (ch == kAck && GMode != 0) return;
  Port->PutChar(ch);
}

// TRUE gives a character that can start a block or end the file. FALSE means noise or nothing
// usable, and the caller then purges the line before it answers. Characters read with an error are
// passed over.
bool XmodemTransfer::WaitBlockStart(uint8_t& ch) {
  LinkState().LinkStatus = 0;
  for (int n = 0; n < kMaxNoisePerStep && Port->CharReady(); ++n) {
    Port->GetChar(ch);
    if (LinkState().LinkStatus != 0) continue;
    if (ch == kSoh || ch == kStx || ch == kEot || ch == kCan) return true;
    // What follows a character that starts nothing is the rest of a
    // damaged block: an EOT or CAN among its data bytes must not be taken
    // for one, so none of it is read as anything (the caller purges).
    Port->ReportError(kWarning + link::kUnexpectedChar);
    EotCount = 0;
    CanCount = 0;
    return false;
  }
  return false;
}

// Puts off the reply until the line is quiet, so that the sender's answer does not mix with the
// rest of a damaged block. PurgeTimer bounds this on a line that never falls silent. With
// lineQuiet the run-out QuietTimer is left alone, and the next PurgeStep can answer at once.
void XmodemTransfer::BeginPurge(uint8_t reply, bool lineQuiet) {
  Purging = 1;
  PurgeReply = reply;
  if (!lineQuiet) StartTimer(QuietTimer, kQuietTicks);
  StartTimer(PurgeTimer, kPurgeLimitTicks);
  StartTimer(ReplyTimer, HandshakeWait);
}

// TRUE means that the purge took this step, including the step that sends the reply, so
// XrWaitSender must do nothing else in it.
bool XmodemTransfer::PurgeStep() {
  if (Purging == 0) return false;
  bool arrived = false;
  for (int n = 0; n < kMaxNoisePerStep && Port->CharReady(); ++n) {
    uint8_t ch = 0;
    Port->GetChar(ch);
    arrived = true;
  }
  // Each arrival starts the quiet period again.
  if (arrived) StartTimer(QuietTimer, kQuietTicks);
  if (!TimerExpired(QuietTimer) && !TimerExpired(PurgeTimer)) return true;
  Purging = 0;
  LinkState().LinkStatus = 0;
  Port->PutChar(PurgeReply);
  // The sender's time to answer runs from the reply, not from the start of the purge.
  StartTimer(ReplyTimer, HandshakeWait);
  return true;
}

// FALSE means that the reception was given up and XmState is already kXrFinish, so the caller must
// not set another state. In G mode the first fault is final, since a streamed block cannot be
// asked for again. lastReply is what later timeouts repeat.
bool XmodemTransfer::AnswerWhenQuiet(uint8_t& lastReply, uint8_t reply, bool quietMayHaveCome) {
  if (GMode != 0 || CountError(BlockErrorLimit)) {
    GiveUpReceiving();
    return false;
  }
  lastReply = reply;
  BeginPurge(reply, quietMayHaveCome && TimerExpired(QuietTimer));
  return true;
}

// The remainder strips the kWarning mark, so the code matches with or without it.
bool XmodemTransfer::DamagedBlock(uint16_t status) const noexcept {
  return status % kWarning == link::kBlockCheck && GMode == 0;
}

uint16_t XmodemTransfer::CheckAndAnswer(uint8_t* block, uint16_t& count, uint8_t& reply) {
  CheckReceivedBlock(block, count, reply);
  const uint16_t status = LinkState().LinkStatus;
  // A damaged block gets its NAK later, from PurgeStep; other outcomes are answered now. The
  // status is put back afterwards because sending can change it.
  if (!DamagedBlock(status)) SendReplyChar(reply);
  if (status != 0) LinkState().LinkStatus = status;
  return status;
}

void XmodemTransfer::GiveUpReceiving() {
  Purging = 0;
  CancelTransfer();
  Port->ReportError(link::kTimeOut);
  XmState = kXrFinish;
}

// The buffer holds number, complement, data and check; the start character is not in it. BlockLen
// must already match that character. On success the data is moved to the front of the buffer and
// count is set; otherwise count stays as it was and LinkStatus is not 0.
void XmodemTransfer::CheckReceivedBlock(uint8_t* block, uint16_t& count, uint8_t& reply) {
  LinkState().LinkStatus = 0;
  reply = kNak;
  uint8_t number = block[0];
  if (block[1] != static_cast<uint8_t>(255 - number)) {
    // One damaged byte of the two: the block is damaged like one whose
    // check fails, and is asked for again.
    ++ErrorCount;
    ++TotalErrors;
    Port->DiscardInput();
    Port->ReportError(kWarning + link::kBlockCheck);
    return;
  }
  const uint8_t* data = block + 2;
  BlockCheck = 0;
  for (uint16_t i = 0; i < BlockLen; ++i) UpdateBlockCheck(data[i]);
  bool good;
  if (CheckType == kCheckCrc16) {
    UpdateBlockCheck(0);
    UpdateBlockCheck(0);
    good = data[BlockLen] == static_cast<uint8_t>(BlockCheck >> 8) &&
           data[BlockLen + 1] == static_cast<uint8_t>(BlockCheck);
  } else {
    good = data[BlockLen] == static_cast<uint8_t>(BlockCheck);
  }
  if (!good) {
    ++ErrorCount;
    ++TotalErrors;
    Port->DiscardInput();
    Port->ReportError(kWarning + link::kBlockCheck);
    return;
  }
  // The sender missed the ACK and repeated the block: it is acknowledged again, and the warning
  // status keeps XrCheck from storing it twice. The comparison is in 8 bits, so with BlockNum 256
  // the expected number is 0 and the duplicate is 255.
  if (number == static_cast<uint8_t>(BlockNum - 1)) {
    reply = kAck;
    ErrorCount = 0;
    Port->ReportError(kWarning + link::kDuplicateBlock);
    return;
  }
  // Neither the expected block nor the one before it: the two sides have lost step, and a repeat
  // could not mend that.
  if (number != static_cast<uint8_t>(BlockNum)) {
    CancelTransfer();
    Port->ReportError(link::kBlockNumber);
    return;
  }
  reply = kAck;
  LinkState().LinkStatus = 0;
  // Source and target overlap by all but two bytes, which memcpy does not allow.
  std::memmove(block, data, BlockLen);
  ++BlockNum;
  BytesTransferred += BlockLen;
  BytesRemaining = BytesRemaining > BlockLen ? BytesRemaining - BlockLen : 0;
  ElapsedTicks = TicksElapsed(TransferTimer);
  ErrorCount = 0;
  count = BlockLen;
}

// --- The send machine.

StepResult XmodemTransfer::XmodemSendStep() {
  if (XmState == kXsFinished) return kStepFinished;
  if (CheckUserAbort()) {
    // The abort changes the state before the action runs, so this same step closes the file and
    // ends the status.
    XmState = kXsFinish;
    ForceStatus = 0;
  }
  PeriodicStatus();
  SendAction();
  switch (XmState) {
    case kXsHandshake:
    case kXsWaitRoom:
    case kXsWaitSent:
    case kXsWaitReply:
    case kXsWaitLastSent:
    case kXsWaitEotReply:
      return kStepWaiting;
    case kXsFinished:
      return kStepFinished;
    default:
      return kStepAgain;
  }
}

void XmodemTransfer::SendAction() {
  switch (XmState) {
    case kXsStart: XsStart(); return;
    case kXsHandshake: XsHandshake(); return;
    case kXsReadBlock: XsReadBlock(); return;
    case kXsWaitRoom: XsWaitRoom(); return;
    case kXsSend: XsSend(); return;
    case kXsWaitSent: XsWaitSent(); return;
    case kXsWaitReply: XsWaitReply(); return;
    case kXsWaitLastSent: XsWaitLastSent(); return;
    case kXsFirstEot: XsFirstEot(); return;
    case kXsEotAgain: XsEotAgain(); return;
    case kXsWaitEotReply: XsWaitEotReply(); return;
    case kXsFinish: XsFinish(); return;
    default:
      return;
  }
}

void XmodemTransfer::XsStart() {
  ResetCounters();
  LastBlockRead = 0;
  ReleaseBlockBuffer();
  void* p = nullptr;
  if (!GetMemChecked(p, kSendBufferSize)) {
    Port->ReportError(link::kNoMemory);
    // Nothing has been logged or opened yet, so the machine ends here without passing through
    // XsFinish.
    EndStatus();
    SetProtocolActive(false);
    XmState = kXsFinished;
    return;
  }
  BlockBuffer = static_cast<uint8_t*>(p);
  FileName = UpcaseCopy(FileName);
  LogHook(*this, kLogSendBegins);
  OpenFileToSend();
  if (LinkState().LinkStatus != 0) {
    XmState = kXsFinish;
    return;
  }
  BlockNum = FirstBlockNumber();
  // A single waiting character may be the receiver's request and is kept; more than one is taken
  // as left over from before.
  if (Port->InputCount() > 1) Port->DiscardInput();
  HandshakeCount = 0;
  XmState = HandshakeRetry() ? kXsHandshake : kXsFinish;
}

XmodemTransfer::Handshake XmodemTransfer::AwaitHandshake() {
  if (Port->CharReady()) {
    if (CheckHandshakeReply()) {
      StartTimer(TransferTimer, 0);
      // Streamed blocks cannot be repeated, so the first error must be enough to end the transfer.
      if (GMode != 0) BlockErrorLimit = 0;
      return Handshake::kAnswered;
    }
    if (LinkState().LinkStatus == link::kHandshakeCancelled || !HandshakeRetry()) return Handshake::kFailed;
  } else if (TimerExpired(ReplyTimer) && !HandshakeRetry()) {
    return Handshake::kFailed;
  }
  return Handshake::kWaiting;
}

// One character still in the port counts as gone. When the timer runs out the wait ends too, so a
// stuck line cannot hold the machine here.
bool XmodemTransfer::OutputGone() { return Port->OutputCount() <= 1 || TimerExpired(ReplyTimer); }

bool XmodemTransfer::AwaitBlockSent() {
  if (!OutputGone()) return false;
  // The wait for the reply starts only when the block has left. At 240 characters a second a 1K
  // block takes over four seconds, nearly all of the 91 ticks of BlockWait.
  StartTimer(ReplyTimer, BlockWait);
  return true;
}

// TRUE at the third CAN. A CAN also drops the EOTs seen so far, so silence after it is taken as a
// cancel and not as the end of the file.
bool XmodemTransfer::CountCancel() {
  EotCount = 0;
  ++CanCount;
  if (CanCount <= 2) return false;
  CancelTransfer();
  return true;
}

void XmodemTransfer::XsHandshake() {
  switch (AwaitHandshake()) {
    case Handshake::kAnswered:
      FilePos = 0;
      XmState = kXsReadBlock;
      return;
    case Handshake::kFailed:
      XmState = kXsFinish;
      return;
    case Handshake::kWaiting:
      return;
  }
}

void XmodemTransfer::XsReadBlock() {
  // DataCount goes in as the length wanted and comes back as the real data bytes. Repeats of a
  // block bypass this state, so ErrorCount counts the failures of one block.
  DataCount = BlockLen;
  ErrorCount = 0;
  LastBlockRead = ReadFileBlock(BlockBuffer, DataCount) ? 1 : 0;
  StartTimer(ReplyTimer, Timeout);
  XmState = kXsWaitRoom;
}

void XmodemTransfer::XsWaitRoom() {
  // Five characters surround the data: start, number, complement and two of CRC. A 1K block
  // therefore waits until more than 1029 are free.
  if (Port->OutputRoom() > BlockLen + 5) {
    XmState = kXsSend;
  } else if (TimerExpired(ReplyTimer)) {
    Port->ReportError(link::kNotAccepted);
    XmState = kXsFinish;
  }
}

void XmodemTransfer::XsSend() {
  // This test must come before that of DataCount: a read error also gives a count of 0, and would
  // otherwise be sent as a normal end of file. An empty file has status 0 and goes straight to
  // EOT.
  if (LinkState().LinkStatus != 0) {
    CancelTransfer();
    XmState = kXsFinish;
  } else if (DataCount == 0) {
    XmState = kXsFirstEot;
  } else {
    SendBlock(BlockBuffer);
    if (LinkState().LinkStatus != 0) {
      Port->DiscardOutput();
      XmState = kXsFinish;
      return;
    }
    if (GMode != 0) {
      XmState = kXsWaitReply;
    } else {
      StartTimer(ReplyTimer, kSendWaitTicks);
      XmState = kXsWaitSent;
    }
    ForceStatus = 1;
  }
}

void XmodemTransfer::XsWaitSent() {
  if (AwaitBlockSent()) XmState = kXsWaitReply;
}

void XmodemTransfer::XsWaitReply() {
  if (GMode != 0 || Port->CharReady()) {
    if (CheckBlockReply()) {
      if (LastBlockRead != 0) {
        // The time the port's full output buffer needs at the line's speed, doubled below: 4096
        // bytes at 960 a second give 4, so up to 8 seconds.
        int32_t seconds = Cps != 0 && Port->State != nullptr ? Port->State->OutSize / Cps : 0;
        StartTimer(ReplyTimer, 2 * SecondsToTicks(seconds));
        XmState = kXsWaitLastSent;
      } else {
        XmState = kXsReadBlock;
      }
    } else if (LinkState().LinkStatus == link::kCancelled) {
      Port->DiscardOutput();
      XmState = kXsFinish;
    } else if (CanCount == 0) {
      // The old status must go, or XsSend would cancel on it. After a first CAN none of these
      // branches applies, and the state goes on waiting.
      LinkState().LinkStatus = 0;
      XmState = kXsWaitRoom;
    }
  } else if (TimerExpired(ReplyTimer)) {
    ++ErrorCount;
    ++TotalErrors;
    XmState = kXsSend;
  }
}

void XmodemTransfer::XsWaitLastSent() {
  if (OutputGone()) XmState = kXsFirstEot;
}

void XmodemTransfer::XsFirstEot() {
  SendEndOfFile(true);
  // In G mode the receiver may still be busy with streamed blocks, so it gets 91 + 182 = 273 ticks
  // for the first EOT.
  StartTimer(ReplyTimer, BlockWait + (GMode != 0 ? EotExtraWait : 0));
  XmState = kXsWaitEotReply;
}

void XmodemTransfer::XsEotAgain() {
  SendEndOfFile(false);
  StartTimer(ReplyTimer, BlockWait);
  if (ErrorCount > BlockErrorLimit) {
    Port->ReportError(link::kTooManyErrors);
    XmState = kXsFinish;
  } else {
    XmState = kXsWaitEotReply;
  }
}

void XmodemTransfer::XsWaitEotReply() {
  if (Port->CharReady()) {
    XmState = CheckEotReply() ? kXsFinish : kXsEotAgain;
  } else if (TimerExpired(ReplyTimer)) {
    // A receiver that never answers must not be asked for ever.
    ++ErrorCount;
    ++TotalErrors;
    XmState = kXsEotAgain;
  }
}

void XmodemTransfer::XsFinish() {
  if (LinkState().LinkStatus == link::kCancelled) Port->DiscardInput();
  CloseFileSent();
  // Only an acknowledged EOT leaves kEndOfFile. Any other status is logged as a failure and stays
  // in LinkStatus for the caller.
  if (LinkState().LinkStatus == link::kEndOfFile) {
    LinkState().LinkStatus = 0;
    LogHook(*this, kLogSent);
  } else {
    LogHook(*this, kLogSendFailed);
  }
  EndStatus();
  ReleaseBlockBuffer();
  SetProtocolActive(false);
  XmState = kXsFinished;
}

// --- The receive machine.

void XmodemTransfer::XmodemBeginReceive() {
  PrepareReceive();
  XmState = kXrStart;
  Purging = 0;
  ReleaseBlockBuffer();
  ResetCounters();
}

bool XmodemTransfer::CompleteReceivedFile() { return PlaceReceivedFile(); }

// Ends the reception without touching LinkStatus, so the result set before remains readable.
void XmodemTransfer::FinishReceive() {
  Purging = 0;
  ReleaseBlockBuffer();
  EndStatus();
  SetProtocolActive(false);
  XmState = kXrFinished;
}

StepResult XmodemTransfer::XmodemReceiveStep() {
  if (XmState == kXrFinished) return kStepFinished;
  if (CheckUserAbort()) XmState = kXrFinish;
  // The action's result says whether the periodic status may run in this step, not whether the
  // action succeeded.
  if (ReceiveAction()) PeriodicStatus();
  switch (XmState) {
    case kXrWaitSender:
    case kXrWaitBlockStart:
    case kXrCollect:
      return kStepWaiting;
    case kXrFinished:
      return kStepFinished;
    default:
      return kStepAgain;
  }
}

bool XmodemTransfer::ReceiveAction() {
  switch (XmState) {
    case kXrStart: return XrStart();
    case kXrWaitSender: return XrWaitSender();
    case kXrWaitBlockStart: return XrWaitBlockStart();
    case kXrCollect: return XrCollect();
    case kXrCheck: return XrCheck();
    case kXrRefused: return XrRefused();
    case kXrFinish: return XrFinish();
    default:
      return false;
  }
}

bool XmodemTransfer::XrStart() {
  LinkState().LinkStatus = link::kStarting;
  BeginStatus();
  ReleaseBlockBuffer();
  void* p = nullptr;
  if (!GetMemChecked(p, kReceiveBufferSize)) {
    Port->ReportError(link::kNoMemory);
    FinishReceive();
    return false;
  }
  BlockBuffer = static_cast<uint8_t*>(p);
  std::memset(BlockBuffer, 0, kReceiveBufferSize);
  if (FileName.empty()) {
    Port->ReportError(link::kNoReceiveName);
    FinishReceive();
    return false;
  }
  FileName = UpcaseCopy(FileName);
  LogHook(*this, kLogReceiveBegins);
  if (!AcceptHook(*this)) {
    CancelTransfer();
    Port->ReportError(kWarning + link::kRefusedByHook);
    XmState = kXrRefused;
    return false;
  }
  CreateReceivedFile();
  // A file taken under another name comes back with status 0, so anything else here means that no
  // work file was created.
  if (LinkState().LinkStatus != 0) {
    CancelTransfer();
    XmState = kXrFinish;
    return false;
  }
  XrFirstHandshake();
  return true;
}

void XmodemTransfer::XrFirstHandshake() {
  FilePos = 0;
  uint8_t& reply = XmodemState().ReplyChar;
  reply = HandshakeChar();
  SendReplyChar(reply);
  BlockNum = 1;
  EotCount = 0;
  CanCount = 0;
  StartTimer(ReplyTimer, HandshakeWait);
  FirstBlockPending = 1;
  // Number and complement, plus two check bytes for CRC or one for the checksum. A 128-byte block
  // is thus complete at 132 or 131 characters.
  TrailerLen = CheckType == kCheckCrc16 ? 4 : 3;
  XmState = kXrWaitSender;
}

bool XmodemTransfer::XrWaitSender() {
  if (PurgeStep()) return true;
  if (Port->CharReady()) {
    // The character is left unread for XrWaitBlockStart.
    XmState = kXrWaitBlockStart;
  } else if (TimerExpired(ReplyTimer)) {
    if (CountError(BlockErrorLimit)) {
      Port->ReportError(link::kTimeOut);
      XmState = kXrFinish;
      return true;
    }
    uint8_t& reply = XmodemState().ReplyChar;
    // The fourth silent wait makes the change; the sender then gets a full set of tries with NAK.
    if (reply == kCrcRequest && ErrorCount > 3) {
      // A sender that does not answer "C" may know only the checksum.
      reply = kNak;
      ErrorCount = 0;
      // The checksum is one byte shorter than the CRC: 4 becomes 3.
      --TrailerLen;
      CheckType = kCheckSum;
    }
    Port->PutChar(reply);
    StartTimer(ReplyTimer, HandshakeWait);
  }
  return true;
}

bool XmodemTransfer::XrWaitBlockStart() {
  if (Port->CharReady()) {
    if (FirstBlockPending != 0) {
      StartTimer(TransferTimer, 0);
      FirstBlockPending = 0;
      // The handshake is over: from here errors count from the first block.
      ErrorCount = 0;
      // Set only now, because the handshake itself may need repeats in G mode too.
      if (GMode != 0) BlockErrorLimit = 0;
    }
    uint8_t ch = 0;
    if (WaitBlockStart(ch))
      XrTakeBlockStart(ch);
    else
      XrAnswerNoise();
  } else if (TimerExpired(ReplyTimer)) {
    XrNoBlockStart();
  }
  return true;
}

void XmodemTransfer::XrTakeBlockStart(uint8_t ch) {
  if (ch == kSoh || ch == kStx) {
    // The sender picks the length block by block, so one that falls back to 128 bytes in mid-file
    // is followed.
    BlockLen = ch == kSoh ? 128 : 1024;
    Received = 0;
    StartTimer(ReplyTimer, BlockWait);
    StartTimer(QuietTimer, kQuietTicks);
    XmState = kXrCollect;
  } else if (ch == kCan) {
    if (CountCancel()) XmState = kXrFinish;
  } else {
    CanCount = 0;
    ++EotCount;
    // With EotNaks 1 the first EOT is refused and the second accepted, which keeps a stray EOT
    // from ending the file. In G mode EotNaks is 0 and the first one counts.
    if (EotCount > EotNaks) {
      Port->PutChar(kAck);
      LinkState().LinkStatus = link::kEndOfFile;
      XmState = kXrFinish;
    } else {
      Port->PutChar(kNak);
      StartTimer(ReplyTimer, BlockWait);
    }
  }
}

void XmodemTransfer::XrAnswerNoise() {
  // Before the first block the sender is asked again as at the start; a
  // NAK then could turn it to the checksum.  A line that only ever brings
  // noise ends the reception.
  uint8_t& reply = XmodemState().ReplyChar;
  if (AnswerWhenQuiet(reply, BlockNum != 1 ? kNak : reply, false)) XmState = kXrWaitSender;
}

void XmodemTransfer::XrNoBlockStart() {
  // An EOT was refused and nothing followed: the sender is taken to be done, and the file as
  // complete.
  if (EotCount != 0) {
    Port->PutChar(kAck);
    LinkState().LinkStatus = link::kEndOfFile;
    XmState = kXrFinish;
  } else if (CanCount != 0) {
    // The sender began to cancel: the file is not complete.
    Port->ReportError(link::kCancelled);
    XmState = kXrFinish;
  } else if (CountError(BlockErrorLimit)) {
    Port->ReportError(link::kTimeOut);
    XmState = kXrFinish;
  } else {
    // Repeats the last answer: a lost ACK would otherwise leave the sender waiting.
    SendReplyChar(XmodemState().ReplyChar);
    StartTimer(ReplyTimer, BlockWait);
    XmState = kXrWaitSender;
  }
}

// Takes at most 9 characters a step, so the caller regains control often: a block of 132 needs at
// least 15 steps. A character read with an error is not stored; the block then stays short and is
// asked for again. Received must be 0 when a block starts.
bool XmodemTransfer::CollectBlock(uint8_t* buffer, uint16_t whole) {
  int taken = 0;
  for (; taken < 9 && Received < whole && Port->CharReady(); ++taken) {
    uint8_t ch = 0;
    Port->GetChar(ch);
    if (LinkState().LinkStatus != 0) break;
    buffer[Received++] = ch;
  }
  if (taken > 0) StartTimer(QuietTimer, kQuietTicks);
  return Received >= whole;
}

bool XmodemTransfer::XrCollect() {
  if (CollectBlock(BlockBuffer, static_cast<uint16_t>(BlockLen + TrailerLen))) {
    XmState = kXrCheck;
  } else if (TimerExpired(QuietTimer) || TimerExpired(ReplyTimer)) {
    // The line went quiet inside the block: a byte was lost on the way,
    // and the sender waits for an answer.  A block that stops short
    // counts as an error like a damaged one.
    if (AnswerWhenQuiet(XmodemState().ReplyChar, kNak, true)) {
      Port->ReportError(kWarning + link::kTimeOut);
      XmState = kXrWaitSender;
    }
  }
  return true;
}

bool XmodemTransfer::XrCheck() {
  uint16_t count = 0;
  const uint16_t status = CheckAndAnswer(BlockBuffer, count, XmodemState().ReplyChar);
  if (status == 0) return XrStoreBlock(count);
  XrAfterBadBlock(status);
  return false;
}

bool XmodemTransfer::XrStoreBlock(uint16_t count) {
  if (!WriteFileBlock(BlockBuffer, count)) {
    FilePos += count;
    StartTimer(ReplyTimer, BlockWait);
    ForceStatus = 1;
    XmState = kXrWaitBlockStart;
    return true;
  }
  // The block was acknowledged before it was written, so a NAK can no longer bring it back and the
  // transfer is cancelled. The write error stays in LinkStatus.
  CancelTransfer();
  XmState = kXrFinish;
  return false;
}

void XmodemTransfer::XrAfterBadBlock(uint16_t status) {
  // After a wrong number CheckReceivedBlock has already cancelled; in G mode any bad block has to
  // end the transfer.
  if (status == link::kBlockNumber || GMode != 0) {
    if (GMode != 0) CancelTransfer();
    Port->DiscardOutput();
    XmState = kXrFinish;
  } else if (ErrorCount > BlockErrorLimit) {
    // Bad blocks without end: the sender is told to stop.
    GiveUpReceiving();
  } else {
    ForceStatus = 1;
    if (DamagedBlock(status))
      BeginPurge(kNak);
    else
      StartTimer(ReplyTimer, HandshakeWait);
    XmState = kXrWaitSender;
  }
}

bool XmodemTransfer::XrRefused() {
  CloseReceivedFile();
  DiscardReceivedFile();
  LogHook(*this, kLogRefused);
  FinishReceive();
  return false;
}

bool XmodemTransfer::XrFinish() {
  // Closing writes the rest of the window, so it must come before the rename. A write error here
  // replaces kEndOfFile, and the file is then discarded instead of put in place.
  CloseReceivedFile();
  if (LinkState().LinkStatus == link::kEndOfFile) {
    // Cleared first, so that an error from putting the file in place remains as the result.
    LinkState().LinkStatus = 0;
    LogHook(*this, CompleteReceivedFile() ? kLogReceived : kLogReceiveFailed);
  } else {
    DiscardReceivedFile();
    LogHook(*this, kLogReceiveFailed);
  }
  FinishReceive();
  return true;
}

}  // namespace services
