// XMODEM: one file in blocks of 128 bytes (SOH) or 1024 (STX), each with an
// 8-bit arithmetic checksum or CRC-16 and acknowledged by the receiver, or
// streamed without acknowledgements in G mode.  The block-level operations
// and the two state machines, one step per call; YMODEM runs the same
// machines for each file of a batch.
#pragma once
#include <cstdint>

#include "services/transfer/engine.h"

namespace services {

// Line characters.
constexpr uint8_t kSoh = 0x01, kStx = 0x02, kEot = 0x04, kAck = 0x06, kBs = 0x08, kNak = 0x15, kCan = 0x18,
                  kCrcRequest = 'C', kStreamRequest = 'G';

// The module's state, shared by every XmodemTransfer.
struct XmodemGlobals {
  // The receiver's last handshake or reply character.
  uint8_t ReplyChar = kNak;
};
XmodemGlobals& XmodemState() noexcept;
// Tests: the state as at start.
void ResetXmodemState() noexcept;

// XmState values: 0 to 12 send, 13 to 20 receive.
enum XmStateValue : uint8_t {
  kXsStart = 0, kXsHandshake, kXsReadBlock, kXsWaitRoom, kXsSend, kXsWaitSent, kXsWaitReply,
  kXsWaitLastSent, kXsFirstEot, kXsEotAgain, kXsWaitEotReply, kXsFinish, kXsFinished,
  kXrStart = 13, kXrWaitSender, kXrWaitBlockStart, kXrCollect, kXrCheck, kXrRefused, kXrFinish, kXrFinished,
};

class XmodemTransfer : public TransferEngine {
 public:
  uint8_t StartChar = kSoh;
  uint8_t Use1K = 0;
  uint8_t BlockWait = 91;        // ticks for a reply, the next block, or the reply to EOT
  uint8_t BlockErrorLimit = 5;   // errors in a row allowed; 0 in G mode after the handshake
  uint8_t FirstBlock = 1;        // first data block of a file (YMODEM sets it)
  uint8_t GMode = 0;
  uint8_t FirstBlockPending = 0;
  uint16_t EotExtraWait = 182;   // more for the first EOT in G mode; YMODEM's end-of-batch wait
  uint8_t EotNakCount = 0;
  uint8_t EotCount = 0;
  uint8_t CanCount = 0;
  TickTimer ReplyTimer;
  uint8_t LastBlockRead = 0;     // the block in BlockBuffer ends the file
  uint8_t* BlockBuffer = nullptr;  // 1024 bytes sending, 1029 receiving; nil between transfers
  uint16_t Received = 0;         // bytes of the current block collected
  uint8_t TrailerLen = 4;        // bytes after the start character besides the data
  uint16_t DataCount = 0;        // real data bytes of the block being sent
  uint8_t XmState = kXsStart;
  // Receiver: after a damaged or short block, or noise where a block
  // should start, whatever arrives is dropped until the line has been
  // quiet for QuietTicks; then PurgeReply is sent, once.
  uint8_t Purging = 0;
  uint8_t PurgeReply = kNak;
  TickTimer QuietTimer;    // restarted by every byte received
  TickTimer PurgeTimer;    // a line that never goes quiet is answered anyway

  // About a second: the rest of a block in flight has arrived by then.
  static constexpr uint16_t kQuietTicks = 18;
  // The longest a purge waits for the line to go quiet.
  static constexpr uint16_t kPurgeLimitTicks = 182;

  static constexpr uint16_t kSendBufferSize = 1024;
  static constexpr uint16_t kReceiveBufferSize = 1029;

  // XmodemInit.
  XmodemTransfer(SerialPort* port, bool use1K, bool useG, uint16_t options = 0);
  // nil (LinkStatus 8) when there is no memory for the object.
  static XmodemTransfer* Create(SerialPort* port, bool use1K, bool useG, uint16_t options = 0);
  ~XmodemTransfer() override;

  void SetTransferKind(bool use1K);
  // Restarts ReplyTimer for another handshake; FALSE (2923) when the
  // attempts are used up.
  bool HandshakeRetry();

  // A plain XMODEM send: one file, FileName, first block 1.
  void BeginSend() override;
  StepResult SendStep() override { return XmodemSendStep(); }
  void BeginReceive() override { XmodemBeginReceive(); }
  StepResult ReceiveStep() override { return XmodemReceiveStep(); }
  void UpdateBlockCheck(uint8_t ch) override;
  void SendBlockCheck() override;
  bool ReceiveBlockCheck() override;
  void CancelTransfer() override;
  uint8_t FirstBlockNumber() override { return 1; }
  uint8_t HandshakeChar() override;
  bool CheckHandshakeReply() override;
  bool CheckBlockReply() override;
  void SendBlock(const uint8_t* block) override;
  void SendEndOfFile(bool first) override;
  void SendReplyChar(uint8_t ch) override;
  void CheckReceivedBlock(uint8_t* block, uint16_t& count, uint8_t& reply) override;

  bool CheckEotReply();
  bool WaitBlockStart(uint8_t& ch);

  StepResult XmodemSendStep();
  StepResult XmodemReceiveStep();
  void XmodemBeginReceive();

 protected:
  void ReleaseBlockBuffer() noexcept;
  // The sender's wait for the receiver's handshake, one step: kAnswered
  // once it asked (TransferTimer started; in G mode no errors allowed from
  // here), kFailed when it cancelled or the attempts are used up.
  enum class Handshake : uint8_t { kWaiting, kAnswered, kFailed };
  Handshake AwaitHandshake();
  // What was put out has left the port (but for the character in the
  // transmitter), or ReplyTimer ran out waiting for it.
  bool OutputGone();
  // OutputGone, and then ReplyTimer starts for the reply to the block.
  bool AwaitBlockSent();
  // A CAN where a block or header should start: the third in a row
  // cancels the transfer (TRUE then).
  bool CountCancel();
  // Starts letting the line go quiet; reply goes once it is.  lineQuiet:
  // nothing has come for the quiet time already.  ReplyTimer starts for a
  // handshake's wait, and starts again when the reply goes.
  void BeginPurge(uint8_t reply, bool lineQuiet = false);
  // One step of a purge under way (the reply goes once the line was
  // quiet); FALSE when none is, and the waiting state goes on with its own
  // business.
  bool PurgeStep();
  // A block or header gone wrong (noise where it should start, or one cut
  // short): reply, kept as lastReply, goes once the line is quiet; with
  // quietMayHaveCome, a QuietTimer already run out counts as the quiet.
  // In G mode, or with the errors used up, the reception is given up
  // instead (GiveUpReceiving): FALSE then.
  bool AnswerWhenQuiet(uint8_t& lastReply, uint8_t reply, bool quietMayHaveCome);
  // A collected block's check status that stands for a damaged block
  // (outside G mode): it is answered only once the rest of what is in
  // flight has arrived, since a NAK while it still arrives makes the
  // sender start again on top of it, over and over.
  bool DamagedBlock(uint16_t status) const noexcept;
  // Checks a collected block (CheckReceivedBlock) and answers it with
  // reply, a damaged one not yet (the caller purges).  The check's status:
  // 0 for a good block; a bad block's is left in LinkStatus.
  uint16_t CheckAndAnswer(uint8_t* block, uint16_t& count, uint8_t& reply);
  // Takes at most 9 characters a step (so that the idle hook keeps running
  // during a long block) into buffer at Received, up to whole; what comes
  // restarts QuietTimer.  TRUE once the block is whole.
  bool CollectBlock(uint8_t* buffer, uint16_t whole);
  // A receiver whose errors are exhausted: the sender is told to stop and
  // the time-out that an exhausted error count stands for is reported.
  void GiveUpReceiving();
  // A sender built for G mode whose receiver asks with "C" or NAK: the
  // transfer goes on with acknowledgements.
  void LeaveGMode() noexcept;
  // The file has arrived whole (the EOT is acknowledged and the file
  // closed): it takes its place under FileName.  FALSE when that failed.
  virtual bool CompleteReceivedFile();

 private:
  // The other side's reply; FALSE, counted as an error, when the line gave
  // none.
  bool ReadReply(uint8_t& ch);
  void BlockAcknowledged() noexcept;
  void FinishReceive();

  // The send machine: the action of the step, by XmState, and one
  // function for each state.
  void SendAction();
  void XsStart();
  void XsHandshake();
  void XsReadBlock();
  void XsWaitRoom();
  void XsSend();
  void XsWaitSent();
  void XsWaitReply();
  void XsWaitLastSent();
  void XsFirstEot();
  void XsEotAgain();
  void XsWaitEotReply();
  void XsFinish();

  // The receive machine likewise; each returns whether the periodic status
  // call follows the action.
  bool ReceiveAction();
  bool XrStart();
  bool XrWaitSender();
  bool XrWaitBlockStart();
  bool XrCollect();
  bool XrCheck();
  bool XrRefused();
  bool XrFinish();
  // The receiver's first handshake, once the file is ready for the data.
  void XrFirstHandshake();
  // The pieces of waiting for a block: what a start character does, what
  // noise does, and what a quiet line does.
  void XrTakeBlockStart(uint8_t ch);
  void XrAnswerNoise();
  void XrNoBlockStart();
  // The pieces of the check: a good block stored (whether the status call
  // follows), a bad one answered.
  bool XrStoreBlock(uint16_t count);
  void XrAfterBadBlock(uint16_t status);
};

}  // namespace services
