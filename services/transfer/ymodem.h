// YMODEM: batches of files.  Before each file a header block numbered 0
// carries its name, size and date; the file then travels as an XMODEM
// transfer in 1024-byte blocks with CRC-16; a header block of zeros ends the
// batch.  YMODEM-G streams the data without acknowledgements.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/transfer/xmodem.h"

namespace services {

// The module's state, shared by every YmodemTransfer.
struct YmodemGlobals {
  // The receiver's last handshake character.
  uint8_t YmReplyChar = kCrcRequest;
  // The date of the last received header, in seconds since 1970.
  int32_t HeaderDate = 0;
};
YmodemGlobals& YmodemState() noexcept;
// Tests: the state as at start.
void ResetYmodemState() noexcept;
// The pause, in ticks, before the receiver asks for each header.
constexpr uint16_t HandshakeDelay = 9;
constexpr uint16_t DefaultYmodemOptions = 0;

// YmState values: 0 to 10 send, 11 to 21 receive.
enum YmStateValue : uint8_t {
  kYsHandshake = 0, kYsWaitReceiver, kYsNextFile, kYsSendHeader, kYsWaitSent, kYsWaitReply, kYsStartFile,
  kYsFileData, kYsEndBatch, kYsWaitEndSent, kYsFinished,
  kYrNewHeader = 11, kYrAsk, kYrWaitSender, kYrWaitStart, kYrCollect, kYrCheck, kYrPrepare = 18, kYrFileData,
  kYrFinish, kYrFinished,
};

// What a header block says.
struct YmodemHeader {
  bool endOfBatch = false;  // the name is empty
  std::string name;         // as sent, "/" turned to "\" and upper-cased
  int32_t size = 0;         // 0 when missing or not a number
  bool dateGiven = false;   // a date text was there
  int32_t date = 0;         // seconds since 1970; 0 when the text is not a date
};

// Writes the data area of a header (zeroed by the caller, at least 128
// bytes) for the file at path: its name (the whole path with wholePath),
// lower-cased with "/" separators, a zero byte, the size in decimal and,
// for a dated file, a space and the date in octal.  Returns the counted
// length that decides between a 128- and a 1024-byte block.
std::size_t BuildYmodemHeader(uint8_t* data, std::string_view path, bool wholePath, int32_t size, int32_t dosDate);
// Reads the data area of a header of len bytes; nothing beyond len is read.
YmodemHeader ParseYmodemHeader(const uint8_t* data, std::size_t len);
// The DOS path a received file is written to: the name from the header made
// a plain 8.3 name (no drive, no folders, no "." or "..") in receiveDir;
// with keepPath the sender's folders are kept, each made a plain 8.3 name,
// relative to the current folder.  Empty when nothing of a name is left.
std::string ReceivedFileName(std::string_view headerName, std::string_view receiveDir, bool keepPath);

class YmodemTransfer : public XmodemTransfer {
 public:
  uint8_t YmState = kYsHandshake;
  std::string NextName;        // the next file to send, from the next-file hook
  int32_t HeaderSize = 0;      // as announced in the header
  uint8_t HeaderSent = 0;      // the batch needs its end block
  uint8_t* HeaderBuffer = nullptr;  // 1029 bytes: number, complement, data, check
  // The first failure of a file that could not be opened and was skipped:
  // the batch goes on, and reports it at its end.
  uint16_t SkippedStatus = 0;

  static constexpr uint16_t kHeaderBufferSize = 1029;

  // YmodemInit and YmodemInitOptions: nil (8 reported through the port)
  // when the object or its header buffer cannot be allocated.
  static YmodemTransfer* YmodemInit(SerialPort* port, bool use1K, bool useG);
  static YmodemTransfer* YmodemInitOptions(SerialPort* port, bool use1K, bool useG, uint16_t options);
  // Builds the object; HeaderBuffer stays nil when there was no memory for it.
  YmodemTransfer(SerialPort* port, bool use1K, bool useG, uint16_t options = DefaultYmodemOptions);
  ~YmodemTransfer() override;  // YmodemDone

  uint8_t FirstBlockNumber() override { return FirstBlock; }
  void BeginSend() override;
  StepResult SendStep() override { return YmodemSendStep(); }
  void BeginReceive() override;
  StepResult ReceiveStep() override { return YmodemReceiveStep(); }

  StepResult YmodemSendStep();
  StepResult YmodemReceiveStep();

 protected:
  // Cuts the padding by the announced size, sets the announced date, and
  // only then puts the file in place.
  bool CompleteReceivedFile() override;

 private:
  // The send machine: the action of the step, by YmState, and one function
  // for each state; the file's data state runs the XMODEM machine and
  // gives its step's result.
  void SendAction();
  void YsHandshake();
  void YsWaitReceiver();
  void YsNextFile();
  void YsSendHeader();
  void YsWaitSent();
  void YsWaitReply();
  void YsStartFile();
  StepResult YsFileData();
  void YsEndBatch();
  void YsWaitEndSent();
  // A header not acknowledged: sent again, or the batch ends.
  void YsHeaderAgain();

  // The receive machine likewise.
  void ReceiveAction();
  void YrNewHeader();
  void YrAsk();
  void YrWaitSender();
  void YrWaitStart();
  void YrCollect();
  void YrCheck();
  void YrPrepare();
  StepResult YrFileData();
  void YrFinish();
  // The pieces of waiting for a header: what a start character does, what
  // noise does, and what a quiet line does; and a bad header answered.
  void YrTakeHeaderStart(uint8_t ch);
  void YrAnswerNoise();
  void YrNoHeaderStart();
  void YrAfterBadHeader(uint16_t status);

  void ReadHeader();
  void FinishReceivedFile();
};

}  // namespace services
