// The serial port as every communications routine sees it: the abstract
// SerialPort with its virtual operations, the PortState record behind an
// open port that the device layers, the interrupt handler, the waiting
// routines and the transfer engine share, and the one status word,
// LinkStatus, through which all of them report.
#pragma once
#include <cstdint>
#include <string_view>

#include "services/system/support.h"

namespace services {

// The status word every communications module shares.
struct LinkGlobals {
  // class x 10000 + code: class 0 an error, class 1 a warning (the
  // operation went on or can be repeated); 0 is success.  Operations clear
  // it at their start where they say so; callers read it right after the
  // call.
  uint16_t LinkStatus = 0;
};
LinkGlobals& LinkState() noexcept;

constexpr uint16_t kWarning = 10000;

// The codes of LinkStatus (DOS error codes pass through as they are).
namespace link {
constexpr uint16_t kOk = 0;
constexpr uint16_t kNoFile = 2;          // DOS: file not found; no name to send
constexpr uint16_t kNoMemory = 8;        // a buffer could not be allocated
constexpr uint16_t kShortWrite = 101;    // fewer bytes written to disk than asked
constexpr uint16_t kFileNotOpen = 103;   // write to a received file that is not open
constexpr uint16_t kNotAccepted = 2921;  // character or block not taken
constexpr uint16_t kTimeOut = 2923;
constexpr uint16_t kAborted = 2926;      // stopped by the abort check
constexpr uint16_t kBiosFailed = 2960;   // the BIOS serial service answered AH = FFh
// Failures of a concrete port's open operation.
constexpr uint16_t kNoUart = 2930;       // no UART answers at the port's address
constexpr uint16_t kPortBusy = 2931;     // already open, or no interrupt entry free
constexpr uint16_t kBadSettings = 2932;  // speed, frame or ring sizes the port cannot take
constexpr uint16_t kNoFossil = 2933;     // no FOSSIL driver answers for the port
constexpr uint16_t kEmptyBlock = 8904;   // a block of length 0 for WaitPutBlock
constexpr uint16_t kNoDevice = 8905;     // no device layer: the UART cannot be set
constexpr uint16_t kFossilNoUart = 8911; // the UART cannot be set through a FOSSIL driver
constexpr uint16_t kHandshakeCancelled = 9901;
constexpr uint16_t kCancelled = 9902;
constexpr uint16_t kDuplicateBlock = 9903;
constexpr uint16_t kBlockNumber = 9904;
constexpr uint16_t kMaskPathNotFound = 9905;
constexpr uint16_t kNoMatch = 9906;
constexpr uint16_t kEndOfFile = 9908;
constexpr uint16_t kStarting = 9909;
constexpr uint16_t kRenamed = 9910;
constexpr uint16_t kRefusedExisting = 9911;
constexpr uint16_t kBadHeaderDate = 9913;
constexpr uint16_t kUnexpectedChar = 9914;
constexpr uint16_t kBlockCheck = 9915;
constexpr uint16_t kNoMask = 9916;
constexpr uint16_t kNoReceiveName = 9917;
constexpr uint16_t kRefusedByHook = 9919;
constexpr uint16_t kTooManyErrors = 9920;
constexpr uint16_t kHidden = 9938;       // never shown to the status hook
}  // namespace link

struct PortState;
class SerialPort;

// Closes the port of an open-port table entry; the entry is passed by
// reference so that the close can clear it.
using CloseProcedure = void (*)(PortState*& entry);
// Sees every reported error; the code comes by reference, but a change to
// it is not taken back into LinkStatus.
using ErrorHookProcedure = void (*)(void* userData, uint16_t& code);
using AbortCheckFunction = bool (*)();

// The hook of a PortState that has none.
void DefaultErrorHook(void* userData, uint16_t& code) noexcept;

// Option bits of PortState::Flags.
constexpr uint16_t kFlagSlaveIrq = 0x1000;        // the IRQ is on the slave 8259
constexpr uint16_t kFlagHandOverOnTimeOut = 0x0004;  // WaitPutBlock sends even without room

// The record behind an open port.  The ring pointers point into one buffer
// each; the interrupt handler and the put-char move them.
struct PortState {
  uint16_t Base = 0;       // UART I/O base (THR/RBR +0, IER +1, IIR/FCR +2, MCR +4, LSR +5, MSR +6)
  uint16_t Flags = 0;
  uint16_t InSize = 0;
  uint16_t InCount = 0;
  uint16_t OutSize = 0;
  uint16_t OutCount = 0;
  uint16_t Overflows = 0;  // received bytes dropped because the input ring was full
  uint16_t HighWater = 0;  // input count at which receive flow control is applied
  int32_t Baud = 0;
  uint8_t* InStart = nullptr;
  uint8_t* InHead = nullptr;  // where the next received byte goes
  uint8_t* InTail = nullptr;  // where the next byte is read
  uint8_t* InEnd = nullptr;
  uint8_t* OutStart = nullptr;
  uint8_t* OutHead = nullptr;  // where the next byte to send goes
  uint8_t* OutTail = nullptr;  // where the next byte is taken for sending
  uint8_t* OutEnd = nullptr;
  int8_t BiosPort = 0;           // INT 14h port number, 0 = COM1
  uint8_t ModemStatusBits = 0;   // last MSR; delta bits 0, 1 and 3 stay until cleared
  uint8_t ModemControlBits = 0;  // MCR as last written
  uint8_t LineStatusBits = 0;    // every LSR read since last cleared, ORed
  uint8_t BreakReceived = 0;
  uint8_t TxIdle = 0;            // the transmitter has nothing to send
  uint8_t BufferedOutput = 0;    // put-char queues in the output ring
  uint8_t TxInterruptOn = 0;
  uint8_t BlockCapable = 0;      // OutputRoom and PutBlock are used
  uint8_t NoIerRearm = 0;        // the handler does not pulse IER before returning
  uint8_t LastReceived = 0;
  uint8_t OutputHeld = 0;        // bit 0: by modem-status flow control; bit 1: by the port
  uint8_t MsrFlowCompare = 0;    // modem status values that allow sending
  uint8_t MsrFlowMask = 0;       // modem status bits in transmit flow control
  uint8_t FlowOptions = 0;       // bit 5: RTS level around disk writes
  uint8_t McrFlowBits = 0;       // MCR lines flipped for receive flow control
  uint8_t RxFlowHeld = 0;        // bit 0: receive flow control applied
  uint8_t ProtocolActive = 0;
  CloseProcedure CloseProc = nullptr;
  ErrorHookProcedure ErrorHook = DefaultErrorHook;
  void* UserData = nullptr;
  AbortCheckFunction AbortCheck = nullptr;

  // The concrete port's own.
  SerialPort* Owner = nullptr;
  int TableEntry = -1;      // index in OpenPortTable, -1 when not entered
  uint16_t LowWater = 0;    // input count at which receive flow control is released
};

// The error-report convention: LinkStatus := code; an installed hook sees
// the code, and during a transfer the status then loses its class.
void PortReportError(PortState& state, uint16_t code);

// Bytes a port has queued reach the far end before it closes: waits until
// the ring whose count ringCount points to (nil: none), the UART at base and
// the cable behind it hold nothing more, at most as long as the line needs
// at baud for what they held at the start, plus a second.
void DrainBeforeClose(uint16_t base, int32_t baud, const uint16_t* ringCount);

// The abstract port.  The destructor is Done: it shuts the port down (and
// must leave the open-port table without the port's entry).
class SerialPort : public RootObject {
 public:
  PortState* State = nullptr;

  SerialPort() noexcept = default;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  virtual void SetModemLines(bool dtr, bool rts) = 0;
  // The oldest received character; a failure (nothing there) in LinkStatus.
  virtual void GetChar(uint8_t& ch) = 0;
  virtual void PutChar(uint8_t ch) = 0;
  virtual bool CharReady() = 0;
  virtual bool CanSend() = 0;
  virtual void ReportError(uint16_t code);
  // Sends the characters in order (at most 255), stopping at a failure.
  virtual void PutString(std::string_view s);
  virtual void PutBlock(const uint8_t* buffer, uint16_t count, uint16_t& done) = 0;
  virtual void PutBlockDirect(const uint8_t* buffer, uint16_t count, uint16_t& done) = 0;
  virtual void DiscardInput() = 0;
  virtual void DiscardOutput() = 0;
  virtual uint16_t InputCount() = 0;
  virtual uint16_t OutputCount() = 0;
  virtual uint16_t OutputRoom() = 0;
  virtual void TimedWait(uint16_t ticks) = 0;
  virtual uint8_t ModemControl() = 0;
  virtual uint8_t ModemStatus(uint16_t selector) = 0;
  // Whether the running transfer is to stop: the port state's AbortCheck,
  // and a termination signal pending for the program.
  virtual bool AbortRequested();
  virtual bool AbortWhileWaiting();
  // Waits until what was put out has left the ring, the UART and the cable
  // (bounded by what the line rate needs, plus a second).  An emulated transmitter only sends while the machine
  // runs, so a transfer's last bytes are waited for here, and a close
  // starts with it.
  virtual void DrainOutput() {}
};

}  // namespace services
