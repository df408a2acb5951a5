// The abstract file-transfer object beneath XMODEM and YMODEM: the line it
// runs on, the settings with their defaults, the hooks through which a
// program follows and steers a transfer, the counters and timers, the status
// brackets, the abort path, the two drivers and the transfer-time estimate.
// A transfer is a state machine advanced one step at a time, so the caller
// keeps control between steps; every wait is a TickTimer that the next step
// tests.  The file side (the 8192-byte window, received-file rules, the mask
// walk, the header conversions) is in transfer_files.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "services/serial/port.h"
#include "services/system/support.h"
#include "services/system/tick_timer.h"

namespace services {

// What SendStep and ReceiveStep return.
using StepResult = uint8_t;
constexpr StepResult kStepAgain = 0;     // call again at once
constexpr StepResult kStepWaiting = 1;   // waiting for the line: idle, then call again
constexpr StepResult kStepFinished = 2;  // LinkStatus tells how

// ProtocolKind values.
constexpr uint8_t kKindXmodem = 0, kKindXmodemCrc = 1, kKindXmodem1K = 2, kKindXmodem1KG = 3,
                  kKindYmodem = 4, kKindYmodemG = 5;
// CheckType values.
constexpr uint8_t kCheckSum = 1, kCheckCrc16 = 3;
// Option bits.
constexpr uint16_t kOptionHeaderPath = 0x0001;   // the YMODEM header carries the whole path to send
constexpr uint16_t kOptionKeepPath = 0x0002;     // a received file keeps the sender's folders
constexpr uint16_t kOptionRtsOnWrite = 0x0004;   // hold the sender off with RTS while the disk is written
// LogHook codes.
constexpr uint16_t kLogReceiveBegins = 0, kLogReceived = 1, kLogReceiveFailed = 2, kLogRefused = 3,
                   kLogSendBegins = 4, kLogSent = 5, kLogSendFailed = 6;

constexpr std::size_t kFileNameMax = 79;
constexpr std::size_t kReceiveDirMax = 67;
constexpr uint16_t kFileWindowSize = 8192;

class TransferEngine;

// The hooks receive the engine, so they can read its fields.
using StatusHookProcedure = void (*)(TransferEngine& engine, bool starting, bool ending);
using NextFileHookFunction = bool (*)(TransferEngine& engine, std::string& name);
using LogHookProcedure = void (*)(TransferEngine& engine, uint16_t code);
using AcceptHookFunction = bool (*)(TransferEngine& engine);
using IdleHookProcedure = void (*)(TransferEngine& engine);

// The defaults: nothing shown, nothing logged, every file accepted, no idling.
void DefaultStatusHook(TransferEngine& engine, bool starting, bool ending) noexcept;
void DefaultLogHook(TransferEngine& engine, uint16_t code) noexcept;
bool AcceptAnyFile(TransferEngine& engine) noexcept;
// Waits briefly on the line (the default between waiting steps).
void DefaultIdleHook(TransferEngine& engine);

class TransferEngine : public RootObject {
 public:
  SerialPort* Port = nullptr;
  uint8_t ProtocolKind = 0;
  int32_t FileSize = 0;          // announced, or measured when closed
  int32_t FileDate = 0;          // packed DOS date and time
  StatusHookProcedure StatusHook = DefaultStatusHook;
  uint32_t BlockCheck = 0;       // running CRC-16 or checksum (low 16 bits)
  uint8_t CheckType = 0;
  uint16_t HandshakeWait = 182;  // ticks for each handshake answer
  uint8_t HandshakeRetries = 10;
  uint16_t HandshakeCount = 0;
  uint16_t BlockLen = 128;
  uint16_t BlockNum = 0;         // its low byte goes on the line
  uint16_t Options = 0;
  uint16_t Timeout = 1092;       // ticks for the line to take a block
  std::string FileName;          // at most kFileNameMax
  NextFileHookFunction NextFileHook = nullptr;  // NextFileByMask once initialised
  platform::SearchRec SearchRec;
  std::string FileMask;          // at most kFileNameMax
  uint8_t FindFirstPending = 0;
  std::string ReceiveDir;        // at most kReceiveDirMax
  LogHookProcedure LogHook = DefaultLogHook;
  AcceptHookFunction AcceptHook = AcceptAnyFile;
  IdleHookProcedure IdleHook = DefaultIdleHook;
  int32_t BytesRemaining = 0;    // never below 0
  int32_t BytesTransferred = 0;
  uint16_t ErrorCount = 0;       // in a row
  uint16_t TotalErrors = 0;
  TickTimer TransferTimer;       // started when the other side has answered the handshake
  int32_t ElapsedTicks = 0;
  uint8_t StatusNesting = 0;
  uint8_t EotNaks = 1;           // EOTs the receiver refuses before it accepts one
  uint16_t Cps = 0;              // characters per second of the line
  uint16_t Overhead = 0;         // characters per block besides the data
  uint16_t TurnaroundMs = 0;     // lost per block waiting for the reply
  TickTimer StatusTimer;
  uint8_t ForceStatus = 0;
  uint16_t StatusInterval = 91;
  platform::DosFile File;
  uint8_t* FileBuffer = nullptr;  // kFileWindowSize bytes while a file is open
  int32_t BufferStart = 0, BufferEnd = 0, BufferLast = 0;
  int32_t FilePos = 0;           // of the current block
  int32_t EofPos = 0;
  uint8_t EofInBuffer = 0;
  uint8_t ExistingFilePolicy = 0;  // 0 refuse, 1 another name, other values overwrite
  uint8_t FileOpen = 0;
  uint8_t OwnsPort = 0;          // the destructor deletes the port
  // A received file is written under this name, beside FileName, and put
  // in its place only once it is complete: a reception that fails leaves
  // nothing under FileName, and an older file of that name as it was.
  std::string WorkName;
  // The program's own, for its hooks; the engine never reads it.
  void* HookData = nullptr;

  // TransferEngineInit: the port, the defaults, the options and the line's
  // speed.  LinkStatus := 0.
  TransferEngine(SerialPort* port, uint16_t options);
  // TransferEngineDone: closes what is still open, frees the window and,
  // with OwnsPort, deletes the port.
  ~TransferEngine() override;
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;

  void TransferDefaults();
  void SetFileMask(std::string_view mask);

  // The virtual operations; the protocols provide those left abstract.
  virtual void BeginSend() = 0;
  virtual StepResult SendStep() = 0;
  virtual void SendFiles();
  virtual void BeginReceive() = 0;
  virtual StepResult ReceiveStep() = 0;
  virtual void ReceiveFiles();
  virtual int32_t EstimateSeconds(int32_t size);
  virtual void UpdateBlockCheck(uint8_t ch) = 0;
  virtual void SendBlockCheck() = 0;
  virtual bool ReceiveBlockCheck() = 0;
  virtual void CancelTransfer() = 0;
  virtual uint8_t FirstBlockNumber() = 0;
  virtual uint8_t HandshakeChar() = 0;
  virtual bool CheckHandshakeReply() = 0;
  virtual bool NextFileName(std::string& name);
  virtual void OpenFileToSend();
  virtual bool ReadFileBlock(uint8_t* block, uint16_t& count);
  virtual void CloseFileSent();
  virtual bool CheckBlockReply() = 0;
  virtual void SendBlock(const uint8_t* block) = 0;
  virtual void SendEndOfFile(bool first) = 0;
  virtual void SendReplyChar(uint8_t ch) = 0;
  virtual void CreateReceivedFile();
  virtual bool WriteFileBlock(const uint8_t* block, uint16_t count);
  virtual void CloseReceivedFile();
  // The received file, complete: the work file takes FileName's place.
  // FALSE (the error reported) when it cannot; the work file is gone then.
  bool PlaceReceivedFile();
  // A reception that did not complete: its work file goes.
  void DiscardReceivedFile();
  virtual void CheckReceivedBlock(uint8_t* block, uint16_t& count, uint8_t& reply) = 0;
  virtual void AbortTransfer();
  virtual void ReportStatus(bool starting, bool ending);

  void PrepareSend();
  void PrepareReceive();
  void ResetCounters();
  void BeginStatus();
  void EndStatus();
  // TRUE (after AbortTransfer, LinkStatus 9902) when the port asks to stop.
  bool CheckUserAbort();

  // The periodic status call: when StatusTimer has run out or ForceStatus
  // is set, and only inside a status bracket.
  void PeriodicStatus();
  // The port state's ProtocolActive, when the port has a state.
  void SetProtocolActive(bool active);
  // ErrorCount and TotalErrors + 1; whether ErrorCount now exceeds limit.
  bool CountError(uint16_t limit) noexcept;

 private:
  // Calls step until it finishes, the idle hook while it waits.
  void StepToTheEnd(StepResult (TransferEngine::*step)());
};

}  // namespace services
