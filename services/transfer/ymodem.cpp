/*
 * Runs a YMODEM batch, sending or receiving, as a state machine that does one small step per call.
 * For each file a header block numbered 0 carries name, size and date; the data itself is left to
 * the inherited XMODEM machine, which YsFileData and YrFileData step until it finishes. LinkStatus
 * then decides: 0 leads to the next header, anything else ends the batch. Fields such as BlockLen,
 * FileSize and StartChar serve header and data in turn, so they are set again at each change.
 * HeaderBuffer holds the header being sent or received, and HeaderSize keeps the file's real size
 * across the change.
 */
#include "services/transfer/ymodem.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/runtime/heap.h"
#include "services/system/paths.h"
#include "services/transfer/files.h"

namespace services {

YmodemGlobals& YmodemState() noexcept {
  static YmodemGlobals state;
  return state;
}

void ResetYmodemState() noexcept { YmodemState() = YmodemGlobals{}; }

namespace {

// The limit for a header to leave the port: about a minute, at the 18 ticks that kQuietTicks takes
// for a second. AwaitBlockSent starts ReplyTimer afresh for the reply itself.
constexpr uint16_t kSendWaitTicks = 1092;

char LowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters a DOS name may hold besides letters and digits.
bool PlainNameChar(unsigned char c) noexcept {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the string's own terminator, so a zero byte has to be ruled out separately.
  // Lower-case letters are refused here; PlainPart turns them to upper case first.
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// One part of a received path as a plain 8.3 name: upper case, anything a
// DOS name cannot hold turned into "_", the name cut to 8 and the
// extension to 3 characters.  Empty for "", "." and "..".
std::string PlainPart(std::string_view part) {
  if (part.empty() || part.find_first_not_of('.') == std::string_view::npos) return {};
  // Only the last dot separates the extension; earlier ones become "_". So "archive.tar.gz" splits
  // into "archive.tar" and "gz" and gives "ARCHIVE_.GZ". Without a dot, rfind returns npos and
  // base is the whole part.
  std::size_t dot = part.rfind('.');
  std::string_view base = part.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : part.substr(dot + 1);
  auto clean = [](std::string_view s, std::size_t max) {
    std::string out;
    for (char c : s) {
      if (out.size() == max) break;
      char u = UpperAscii(c);
      out += PlainNameChar(static_cast<unsigned char>(u)) ? u : '_';
    }
    return out;
  };
  std::string name = clean(base, 8);
  std::string extension = clean(ext, 3);
  // A part that begins with its only dot has an empty base: ".profile" becomes "_.PRO".
  if (name.empty()) name.assign(1, '_');
  if (!extension.empty()) name.append(1, '.').append(extension);
  return name;
}

// Accepts digits only, so a sign or a blank makes it fail, and value is then left untouched. The
// range is tested after every digit, which keeps the 64-bit sum from overflowing however long the
// text is.
bool ParseDecimal(std::string_view text, int32_t& value) noexcept {
  if (text.empty()) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > INT32_MAX) return false;
  }
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

// Writes the name, a zero, the size in decimal and, for a usable date, a space and the seconds in
// octal. It writes only these bytes, so the caller must have zeroed the buffer. The result is a
// length for choosing the block size, with a flat 15 for the date: "readme.txt" with size 1500 and
// a date gives 10 + 4 + 15 = 29.
std::size_t BuildYmodemHeader(uint8_t* data, std::string_view path, bool wholePath, int32_t size, int32_t dosDate) {
  std::string_view name = path;
  if (!wholePath) {
    // The colon counts as a separator too, so "C:A.TXT" is sent as "a.txt".
    std::size_t cut = name.find_last_of("\\/:");
    if (cut != std::string_view::npos) name = name.substr(cut + 1);
  }
  name = name.substr(0, kFileNameMax);
  std::size_t pos = 0;
  for (char c : name) data[pos++] = static_cast<uint8_t>(c == '\\' ? '/' : LowerAscii(c));
  data[pos++] = 0;
  std::string digits = std::to_string(size < 0 ? 0 : size);
  for (char c : digits) data[pos++] = static_cast<uint8_t>(c);
  // No date field is written for a DOS date of 0 or one that does not convert to a positive time;
  // the receiving side sees that as dateGiven false.
  int32_t seconds = dosDate != 0 ? DosTimeToUnixSeconds(dosDate) : 0;
  if (seconds > 0) {
    data[pos++] = ' ';
    for (char c : LongToOctal(seconds)) data[pos++] = static_cast<uint8_t>(c);
  }
  return name.size() + digits.size() + (seconds > 0 ? 15 : 0);
}

YmodemHeader ParseYmodemHeader(const uint8_t* data, std::size_t len) {
  YmodemHeader h;
  // A header without a name ends the batch, as the published protocol has
  // it: some senders put fields after the empty name of their end block.
  h.endOfBatch = len == 0 || data[0] == 0;
  if (h.endOfBatch) return h;
  // Every field is looked for inside the block only: a header without its
  // zero bytes must not lead the reading past the data.
  std::size_t pos = 0;
  // Reads one field and steps over its terminator, so successive calls walk through the header.
  // Characters beyond max are dropped but still passed over; otherwise the next field would begin
  // in the middle of this one.
  auto field = [&](std::size_t max, bool spaceEnds) {
    std::string text;
    while (pos < len && data[pos] != 0 && !(spaceEnds && data[pos] == ' ')) {
      if (text.size() < max) text += static_cast<char>(data[pos]);
      ++pos;
    }
    if (pos < len) ++pos;  // the terminator
    return text;
  };
  // Spaces belong to the name, which ends at a zero byte only; the size and the date end at a
  // space as well.
  std::string name = field(254, false);
  for (char& c : name) c = c == '/' ? '\\' : UpperAscii(c);
  h.name = name;
  std::string sizeText = field(255, true);
  // A missing, malformed or too large size becomes 0, and FinishReceivedFile trims nothing for a
  // size of 0.
  if (!ParseDecimal(sizeText, h.size)) h.size = 0;
  std::string dateText = field(255, true);
  // Kept apart from the value so that ReadHeader can tell a header without a date from one whose
  // date reads as 0.
  h.dateGiven = !dateText.empty();
  h.date = h.dateGiven ? OctalToLong(dateText) : 0;
  return h;
}

// Builds the local name from cleaned parts only, so drive, leading separator, "." and ".." drop
// out. "C:\docs\..\readme.text" gives "README.TEX" in receiveDir, or with keepPath
// "DOCS\README.TEX", relative and without receiveDir. The result is empty when no part is left.
std::string ReceivedFileName(std::string_view headerName, std::string_view receiveDir, bool keepPath) {
  std::string_view rest = headerName;
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
  std::vector<std::string> parts;
  while (!rest.empty()) {
    std::size_t cut = rest.find_first_of("\\/");
    std::string part = PlainPart(rest.substr(0, cut));
    if (!part.empty()) parts.push_back(part);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (parts.empty()) return {};
  if (!keepPath) return AddBackslash(receiveDir) + parts.back();
  std::string path;
  for (const std::string& p : parts) {
    if (!path.empty()) path.append(1, '\\');
    path.append(p);
  }
  return path;
}

// --- The object.

YmodemTransfer::YmodemTransfer(SerialPort* port, bool use1K, bool useG, uint16_t options)
    : XmodemTransfer(port, use1K, useG, options) {
  void* p = nullptr;
  // A failed allocation is not reported from the constructor. YmodemInitOptions checks
  // HeaderBuffer and returns nullptr; BeginSend and BeginReceive check it again for objects
  // constructed directly.
  if (GetMemChecked(p, kHeaderBufferSize)) {
    HeaderBuffer = static_cast<uint8_t*>(p);
    std::memset(HeaderBuffer, 0, kHeaderBufferSize);
  }
  Use1K = use1K ? 1 : 0;
  GMode = useG ? 1 : 0;
  if (useG) {
    ProtocolKind = kKindYmodemG;
    TurnaroundMs = 0;
  } else {
    ProtocolKind = kKindYmodem;
  }
  EotNaks = 0;
  ExistingFilePolicy = 1;
}

YmodemTransfer* YmodemTransfer::YmodemInit(SerialPort* port, bool use1K, bool useG) {
  return YmodemInitOptions(port, use1K, useG, DefaultYmodemOptions);
}

YmodemTransfer* YmodemTransfer::YmodemInitOptions(SerialPort* port, bool use1K, bool useG, uint16_t options) {
  auto* y = platform::NewChecked<YmodemTransfer>(port, use1K, useG, options);
  // Covers both failures, no object and an object without its header buffer; delete does nothing
  // for a null pointer. Without a port to report through, the status is set directly.
  if (y == nullptr || y->HeaderBuffer == nullptr) {
    delete y;
    if (port != nullptr)
      port->ReportError(link::kNoMemory);
    else
      LinkState().LinkStatus = link::kNoMemory;
    return nullptr;
  }
  return y;
}

YmodemTransfer::~YmodemTransfer() {
  void* p = HeaderBuffer;
  FreeMemChecked(p, kHeaderBufferSize);
  HeaderBuffer = nullptr;
}

void YmodemTransfer::BeginSend() {
  PrepareSend();
  if (HeaderBuffer == nullptr) {
    SetProtocolActive(false);
    Port->ReportError(link::kNoMemory);
    return;
  }
  // While this is 0, YsEndBatch sends no end block: a batch that fails before its first header
  // puts none on the line.
  HeaderSent = 0;
  SkippedStatus = 0;
  ResetCounters();
  // The status hook sees kStarting during BeginStatus only. It must be 0 again before the first
  // step, since the machine takes any other value for a failure.
  LinkState().LinkStatus = link::kStarting;
  BeginStatus();
  LinkState().LinkStatus = 0;
  YmState = kYsHandshake;
}

void YmodemTransfer::BeginReceive() {
  XmodemBeginReceive();
  if (HeaderBuffer == nullptr) {
    SetProtocolActive(false);
    Port->ReportError(link::kNoMemory);
    return;
  }
  ResetCounters();
  LinkState().LinkStatus = link::kStarting;
  BeginStatus();
  LinkState().LinkStatus = 0;
  YmState = kYrNewHeader;
}

// --- The send machine.

StepResult YmodemTransfer::YmodemSendStep() {
  if (YmState == kYsFinished) return kStepFinished;
  if (YmState == kYsFileData) return YsFileData();
  // The batch is ending anyway: a pending abort needs no second cancel.
  if (YmState != kYsWaitEndSent && YmState != kYsEndBatch && CheckUserAbort()) YmState = kYsEndBatch;
  PeriodicStatus();
  SendAction();
  switch (YmState) {
    case kYsWaitReceiver:
    case kYsWaitSent:
    case kYsWaitReply:
    case kYsWaitEndSent:
      return kStepWaiting;
    case kYsFinished:
      return kStepFinished;
    default:
      return kStepAgain;
  }
}

void YmodemTransfer::SendAction() {
  switch (YmState) {
    case kYsHandshake: YsHandshake(); return;
    case kYsWaitReceiver: YsWaitReceiver(); return;
    case kYsNextFile: YsNextFile(); return;
    case kYsSendHeader: YsSendHeader(); return;
    case kYsWaitSent: YsWaitSent(); return;
    case kYsWaitReply: YsWaitReply(); return;
    case kYsStartFile: YsStartFile(); return;
    case kYsEndBatch: YsEndBatch(); return;
    case kYsWaitEndSent: YsWaitEndSent(); return;
    default:
      return;
  }
}

// Entered before every header, and also after the last file: the receiver's request is awaited
// before YsNextFile finds no more names and the end block goes out.
void YmodemTransfer::YsHandshake() {
  HandshakeCount = 0;
  YmState = HandshakeRetry() ? kYsWaitReceiver : kYsEndBatch;
}

void YmodemTransfer::YsWaitReceiver() {
  switch (AwaitHandshake()) {
    case Handshake::kAnswered:
      // The header gets the full error allowance, whatever the handshake used up.
      ErrorCount = 0;
      YmState = kYsNextFile;
      return;
    case Handshake::kFailed:
      YmState = kYsEndBatch;
      return;
    case Handshake::kWaiting:
      return;
  }
}

// Opens the next file and builds its header. A file that cannot be opened leaves YmState
// unchanged, so the next step tries the following name, and nothing has been sent for the skipped
// one.
void YmodemTransfer::YsNextFile() {
  if (!NextFileName(NextName)) {
    YmState = kYsEndBatch;
    return;
  }
  NextName = NextName.substr(0, kFileNameMax);
  FileName = UpcaseCopy(NextName);
  std::memset(HeaderBuffer, 0, 1024);
  OpenFileToSend();
  if (LinkState().LinkStatus != 0) {
    // Skipped: the batch goes on with the next file.
    if (SkippedStatus == 0) SkippedStatus = LinkState().LinkStatus;
    LogHook(*this, kLogSendFailed);
    return;
  }
  // The real size is put aside here because FileSize and BytesRemaining describe the header block
  // while it is being sent; YsStartFile puts it back.
  HeaderSize = FileSize;
  std::size_t counted = BuildYmodemHeader(HeaderBuffer, NextName, (Options & kOptionHeaderPath) != 0, FileSize, FileDate);
  // A long path needs the larger block: 120 characters, a 5-digit size and a date count 140, so
  // 1024 bytes go out behind an STX.
  bool big = counted > 128;
  Use1K = big ? 1 : 0;
  BlockLen = big ? 1024 : 128;
  StartChar = big ? kStx : kSoh;
  FileSize = BlockLen;
  BytesRemaining = BlockLen;
  BytesTransferred = 0;
  ElapsedTicks = 0;
  FileName.clear();
  YmState = kYsSendHeader;
}

// Also the way back for a repeat: HeaderBuffer is unchanged, so the same block 0 goes out again.
void YmodemTransfer::YsSendHeader() {
  BlockNum = 0;
  SendBlock(HeaderBuffer);
  if (LinkState().LinkStatus != 0) {
    YmState = kYsEndBatch;
    return;
  }
  HeaderSent = 1;
  StartTimer(ReplyTimer, kSendWaitTicks);
  YmState = kYsWaitSent;
}

void YmodemTransfer::YsWaitSent() {
  if (AwaitBlockSent()) YmState = kYsWaitReply;
}

void YmodemTransfer::YsWaitReply() {
  if (Port->CharReady()) {
    // In G mode headers are not acknowledged, so any character ends the wait. CheckBlockReply is
    // then not called, and the character stays unread in the port.
    if (GMode != 0 || CheckBlockReply()) {
      YmState = kYsStartFile;
    } else if (LinkState().LinkStatus == link::kCancelled) {
      YmState = kYsEndBatch;
    } else if (CanCount == 0) {  // after one CAN the reply is awaited further
      YsHeaderAgain();
    }
  } else if (TimerExpired(ReplyTimer)) {
    YsHeaderAgain();
  }
}

void YmodemTransfer::YsHeaderAgain() {
  if (CountError(BlockErrorLimit)) {
    Port->ReportError(link::kTooManyErrors);
    YmState = kYsEndBatch;
  } else {
    YmState = kYsSendHeader;
  }
}

// Changes from header to data: the real name and size return, and data goes in 1024-byte blocks
// from number 1, whatever size the header had.
void YmodemTransfer::YsStartFile() {
  BytesTransferred = 0;
  ElapsedTicks = 0;
  ++StatusNesting;
  FileName = UpcaseCopy(NextName);
  FileSize = HeaderSize;
  BytesRemaining = HeaderSize;
  Use1K = 1;
  BlockLen = 1024;
  StartChar = kStx;
  FirstBlock = 1;
  CheckType = kCheckSum;
  ForceStatus = 1;
  // The XMODEM machine is entered by stepping it, without its BeginSend, so its state and any
  // buffer of the previous file have to be reset here.
  XmState = kXsStart;
  ReleaseBlockBuffer();
  YmState = kYsFileData;
}

StepResult YmodemTransfer::YsFileData() {
  StepResult r = XmodemSendStep();
  if (r != kStepFinished) return r;
  // A finished XMODEM machine may have succeeded or failed; only LinkStatus tells. A failure
  // during the data ends the whole batch, unlike a file that could not be opened.
  YmState = LinkState().LinkStatus == 0 ? kYsHandshake : kYsEndBatch;
  // The batch is still running, so it is marked active again whatever the end of the single file
  // left behind.
  SetProtocolActive(true);
  return kStepAgain;
}

void YmodemTransfer::YsEndBatch() {
  // The end block goes out whatever ended the batch, but it must not
  // turn a failure into success.
  uint16_t failure = LinkState().LinkStatus;
  CloseFileSent();
  if (HeaderSent != 0) {
    // A block 0 of zeros has an empty name, which a receiver takes as the end of the batch (see
    // ParseYmodemHeader).
    std::memset(HeaderBuffer, 0, 128);
    BlockNum = 0;
    Use1K = 0;
    BlockLen = 128;
    StartChar = kSoh;
    ErrorCount = 0;
    SendBlock(HeaderBuffer);
  }
  // The first failure wins over anything the closing or the end block reported. A skipped file's
  // status is used only when all else went well, so the caller still learns of it.
  if (failure != 0)
    LinkState().LinkStatus = failure;
  else if (LinkState().LinkStatus == 0 && SkippedStatus != 0)
    LinkState().LinkStatus = SkippedStatus;
  StartTimer(ReplyTimer, EotExtraWait);
  YmState = kYsWaitEndSent;
}

// Waits only until the end block has left the port or the timer runs out; no reply to it is read.
void YmodemTransfer::YsWaitEndSent() {
  if (OutputGone()) {
    EndStatus();
    SetProtocolActive(false);
    YmState = kYsFinished;
  }
}

// --- The receive machine.

StepResult YmodemTransfer::YmodemReceiveStep() {
  if (YmState == kYrFinished) return kStepFinished;
  if (YmState == kYrFileData) return YrFileData();
  if (CheckUserAbort()) YmState = kYrFinish;
  PeriodicStatus();
  ReceiveAction();
  switch (YmState) {
    case kYrAsk:
    case kYrWaitSender:
    case kYrWaitStart:
    case kYrCollect:
      return kStepWaiting;
    case kYrFinished:
      return kStepFinished;
    default:
      return kStepAgain;
  }
}

void YmodemTransfer::ReceiveAction() {
  switch (YmState) {
    case kYrNewHeader: YrNewHeader(); return;
    case kYrAsk: YrAsk(); return;
    case kYrWaitSender: YrWaitSender(); return;
    case kYrWaitStart: YrWaitStart(); return;
    case kYrCollect: YrCollect(); return;
    case kYrCheck: YrCheck(); return;
    case kYrPrepare: YrPrepare(); return;
    case kYrFinish: YrFinish(); return;
    default:
      return;
  }
}

// Every header is first asked for with CRC-16 and expected as block 0, even if an earlier one had
// fallen back to the checksum.
void YmodemTransfer::YrNewHeader() {
  FileSize = 0;
  BytesRemaining = 0;
  BytesTransferred = 0;
  ElapsedTicks = 0;
  BlockNum = 0;
  FileName.clear();
  std::memset(HeaderBuffer, 0, 1024);
  CheckType = kCheckCrc16;
  Use1K = 0;
  StartTimer(ReplyTimer, HandshakeDelay);
  YmState = kYrAsk;
}

void YmodemTransfer::YrAsk() {
  if (TimerExpired(ReplyTimer)) {
    // A reference to the shared state, so the character sent here is the one YrWaitSender repeats.
    uint8_t& reply = YmodemState().YmReplyChar;
    reply = HandshakeChar();
    Port->PutChar(reply);
    EotCount = 0;
    CanCount = 0;
    StartTimer(ReplyTimer, HandshakeWait);
    FirstBlockPending = 1;
    YmState = kYrWaitSender;
  }
}

void YmodemTransfer::YrWaitSender() {
  // Comes first because a purge has to drop what arrives; otherwise the remains of a bad header
  // would be taken for the start of a new one.
  if (PurgeStep()) return;
  if (Port->CharReady()) {
    if (GMode != 0) BlockErrorLimit = 0;
    YmState = kYrWaitStart;
  } else if (TimerExpired(ReplyTimer)) {
    if (CountError(BlockErrorLimit)) {
      // No sender answered: nothing was received, and that is a failure.
      Port->ReportError(link::kTimeOut);
      YmState = kYrFinish;
      return;
    }
    uint8_t& reply = YmodemState().YmReplyChar;
    // After more than three errors the sender may not know CRC, so NAK asks for a checksum.
    // CheckType must change along with the character, since YrCollect derives the length of the
    // block from it.
    if (ErrorCount > 3) {
      reply = kNak;
      CheckType = kCheckSum;
    }
    Port->PutChar(reply);
    StartTimer(ReplyTimer, HandshakeWait);
  }
}

void YmodemTransfer::YrWaitStart() {
  if (Port->CharReady()) {
    uint8_t ch = 0;
    if (WaitBlockStart(ch))
      YrTakeHeaderStart(ch);
    else
      YrAnswerNoise();
  } else if (TimerExpired(ReplyTimer)) {
    YrNoHeaderStart();
  }
}

void YmodemTransfer::YrTakeHeaderStart(uint8_t ch) {
  if (ch == kSoh || ch == kStx) {
    // The start character alone fixes the length, so a sender may use either size for any header.
    BlockLen = ch == kSoh ? 128 : 1024;
    if (FirstBlockPending != 0) {
      StartTimer(TransferTimer, 0);
      FirstBlockPending = 0;
    }
    Received = 0;
    StartTimer(QuietTimer, kQuietTicks);
    YmState = kYrCollect;
  } else if (ch == kCan) {
    if (CountCancel()) YmState = kYrFinish;
  } else {
    // What is left is an EOT. The first since the header was asked for is answered with NAK, so
    // that a stray character is not taken for the end of a file; only a repeated one is
    // acknowledged.
    CanCount = 0;
    ++EotCount;
    if (EotCount == 1) {
      Port->PutChar(kNak);
    } else {
      // The end of the previous file again: its ACK was lost.  It is
      // acknowledged and the header asked for anew.
      Port->PutChar(kAck);
      if (CountError(BlockErrorLimit)) {
        Port->ReportError(link::kTimeOut);
        YmState = kYrFinish;
      } else {
        YmState = kYrNewHeader;
      }
    }
  }
}

void YmodemTransfer::YrAnswerNoise() {
  // The rest of a header whose start was damaged: asked for again once it
  // has gone by.
  uint8_t& reply = YmodemState().YmReplyChar;
  YmState = AnswerWhenQuiet(reply, reply, false) ? kYrWaitSender : kYrFinish;
}

void YmodemTransfer::YrNoHeaderStart() {
  // One or two CANs followed by silence count as a cancel too, though CountCancel wants three in a
  // row.
  if (CanCount != 0) {
    Port->ReportError(link::kCancelled);
    YmState = kYrFinish;
  } else if (CountError(BlockErrorLimit)) {
    Port->ReportError(link::kTimeOut);
    YmState = kYrFinish;
  } else {
    StartTimer(ReplyTimer, HandshakeWait);
  }
}

void YmodemTransfer::YrCollect() {
  // Besides the data come the block number, its complement and two CRC bytes or one checksum byte:
  // 132 bytes for a 128-byte header with CRC, 131 with a checksum.
  if (CollectBlock(HeaderBuffer, static_cast<uint16_t>(BlockLen + (CheckType == kCheckCrc16 ? 4 : 3)))) {
    YmState = kYrCheck;
  } else if (TimerExpired(QuietTimer) || TimerExpired(ReplyTimer)) {
    // A header that stops short: asked for again once the line is quiet.
    YmState = AnswerWhenQuiet(YmodemState().YmReplyChar, kNak, true) ? kYrWaitSender : kYrFinish;
  }
}

void YmodemTransfer::YrCheck() {
  uint16_t count = 0;
  // A damaged header is answered once the line is quiet (as a damaged
  // block is).
  const uint16_t status = CheckAndAnswer(HeaderBuffer, count, YmodemState().YmReplyChar);
  if (status == 0) {
    ReadHeader();
    return;
  }
  YrAfterBadHeader(status);
}

// In G mode, or when the block number is wrong, the batch ends with the status the check left in
// LinkStatus. A damaged header has not been answered yet, so the purge sends the NAK; for other
// errors the answer has gone out and only the wait for the repeat is timed.
void YmodemTransfer::YrAfterBadHeader(uint16_t status) {
  if (GMode != 0 || status == link::kBlockNumber) {
    YmState = kYrFinish;
  } else if (ErrorCount > BlockErrorLimit) {
    GiveUpReceiving();
    YmState = kYrFinish;
  } else {
    if (DamagedBlock(status))
      BeginPurge(kNak);
    else
      StartTimer(ReplyTimer, HandshakeWait);
    YmState = kYrWaitSender;
  }
}

// Needs the fields ReadHeader has just set. From here the XMODEM machine receives the file, and
// its step results go through YrFileData.
void YmodemTransfer::YrPrepare() {
  XmodemBeginReceive();
  YmState = kYrFileData;
}

StepResult YmodemTransfer::YrFileData() {
  StepResult r = XmodemReceiveStep();
  if (r != kStepFinished) return r;
  if (LinkState().LinkStatus != 0) {
    YmState = kYrFinish;
  } else {
    StartTimer(ReplyTimer, HandshakeWait);
    ForceStatus = 1;
    SetProtocolActive(true);
    YmState = kYrNewHeader;
  }
  return kStepAgain;
}

void YmodemTransfer::YrFinish() {
  EndStatus();
  SetProtocolActive(false);
  YmState = kYrFinished;
}

void YmodemTransfer::ReadHeader() {
  // Parsing starts at the first byte of HeaderBuffer, so this may run only after CheckAndAnswer
  // has returned 0.
  YmodemHeader h = ParseYmodemHeader(HeaderBuffer, BlockLen);
  if (h.endOfBatch) {
    YmState = kYrFinish;
    return;
  }
  // The name comes from the other side: it may name a folder, a drive or
  // "..", and only a plain name in the receive folder is written.
  FileName = ReceivedFileName(h.name, ReceiveDir, (Options & kOptionKeepPath) != 0);
  FileSize = h.size;
  BytesRemaining = FileSize;
  YmodemState().HeaderDate = h.date;
  // An unreadable date is only a warning: it is shown once through the status call, then
  // LinkStatus is cleared so that it does not count as a failed transfer.
  if (h.dateGiven && h.date == 0) {
    Port->ReportError(kWarning + link::kBadHeaderDate);
    YmodemState().HeaderDate = 0;
    ReportStatus(false, false);
    LinkState().LinkStatus = 0;
  }
  BytesTransferred = 0;
  ElapsedTicks = 0;
  CheckType = kCheckCrc16;
  Use1K = 1;
  BlockLen = 1024;
  FirstBlock = 1;
  HeaderSize = FileSize;
  YmState = kYrPrepare;
}

// Called by the XMODEM receiver when a file is whole. Trimming and dating come first, while the
// data is still under its work name; then the file takes its final name.
bool YmodemTransfer::CompleteReceivedFile() {
  FinishReceivedFile();
  if (PlaceReceivedFile()) return true;
  // The sender has had its acknowledgement and goes on with the batch: it
  // is told to stop.
  CancelTransfer();
  return false;
}

void YmodemTransfer::FinishReceivedFile() {
  // The file is still the work file here.
  const std::string& name = WorkName.empty() ? FileName : WorkName;
  platform::DosFile f;
  if (f.Open(name, platform::DosFile::Mode::ReadWrite) != 0) return;
  int64_t size = 0;
  // Data arrives in whole blocks, so a 1500-byte file sent as two 1024-byte blocks is 2048 long
  // and loses 548. A surplus of 1024 or more cannot be the padding of one block, and the file then
  // keeps its length.
  if (HeaderSize != 0 && f.Size(size) == 0 && size > HeaderSize && size - HeaderSize < 1024) {
    // The padding of the last block goes.
    int err = f.Seek(HeaderSize);
    // Truncate cuts at the current position, hence the Seek before it.
    if (err == 0) err = f.Truncate();
    if (err != 0) {
      // Failing to trim does not fail the file: it is reported as a warning, and LinkStatus goes
      // back to 0 so that the batch continues.
      Port->ReportError(static_cast<uint16_t>(kWarning + err));
      LinkState().LinkStatus = 0;
    } else {
      FileSize = HeaderSize;
    }
  }
  f.Close();
  // Done by name and after the Close, so that no later write through the handle changes the time
  // again. A date that converts to 0 leaves the file's time alone.
  if (YmodemState().HeaderDate != 0) {
    int32_t packed = UnixSecondsToDosTime(YmodemState().HeaderDate);
    int err = packed != 0 ? platform::SetFileTime(name, static_cast<uint32_t>(packed)) : 0;
    if (err != 0) {
      Port->ReportError(static_cast<uint16_t>(kWarning + err));
      LinkState().LinkStatus = 0;
    }
  }
}

}  // namespace services
