// The UART layer: direct access to 8250, 16450 and 16550 UARTs, with the
// interrupt handler that fills and drains a port's rings, and the port
// built on it, UartSerialPort.
#pragma once
#include <cstdint>

#include "platform/pc/machine.h"
#include "services/serial/port.h"

namespace services {

constexpr int kComPorts = 8;
// The two alternative sets for COM3 and COM4.
struct ComResources {
  uint16_t base;
  uint8_t irq;
  uint8_t vector;
};
constexpr ComResources kAltCom34A[2] = {{0x3220, 3, 0x0B}, {0x3228, 3, 0x0B}};
constexpr ComResources kAltCom34B[2] = {{0x3E8, 4, 0x0C}, {0x2E8, 3, 0x0B}};

// Constants for the port.
constexpr uint8_t kFifoOn = 0x01, kFifoOff = 0x00;
constexpr const char* kUartTypeNames[5] = {"No UART", "8250B", "8250A/16450", "16550", "16550A"};
enum UartType : uint8_t { kNoUartType = 0, k8250B, k8250A16450, k16550, k16550A };
constexpr const char* kParityNames[5] = {"None", "Odd", "Even", "Mark", "Space"};
constexpr uint8_t kParityBits[5] = {0x00, 0x08, 0x18, 0x28, 0x38};
constexpr uint8_t kXon = 0x11, kXoff = 0x13;

constexpr int kUartInterruptEntries = 4;
// The interrupt entries.
void UartInterrupt1();
void UartInterrupt2();
void UartInterrupt3();
void UartInterrupt4();

// The layer's state.
struct UartLayerGlobals {
  // The COM resources, COM1 (index 0) to COM8; SetUart changes them.
  uint16_t UartComBase[kComPorts] = {0x3F8, 0x2F8, 0x3E8, 0x2E8, 0x4220, 0x4228, 0x5220, 0x5228};
  uint8_t UartComIrq[kComPorts] = {4, 3, 4, 3, 3, 3, 3, 3};
  uint8_t UartComVector[kComPorts] = {0x0C, 0x0B, 0x0C, 0x0B, 0x0B, 0x0B, 0x0B, 0x0B};
  // The four interrupt entries (entry k serves OpenPortTable entry k, that
  // is OpenPortTable[k - 1]) and the flags with which a port claims one.
  platform::InterruptHandler UartInterruptEntries[kUartInterruptEntries] = {UartInterrupt1, UartInterrupt2,
                                                                            UartInterrupt3, UartInterrupt4};
  bool UartEntryInUse[kUartInterruptEntries] = {};
};
UartLayerGlobals& UartLayerState() noexcept;
// Tests, with the runtime's reset (which drops the exit chain): the layer as
// the program starts with it, the exit handler not in the chain.
void ResetUartLayer() noexcept;

void SetUart(uint8_t com, uint16_t base, uint8_t irq, uint8_t vector);
void UartPutChar(PortState& state, uint8_t ch);
// FIFO control at base + 2: 01h first, then the trigger for level (below
// 4: 01h, below 8: 41h, below 14: 81h, else C1h) or, without on, 00h.
void UartSetFifo(uint16_t base, bool on, uint8_t level);
// Starts the next byte of the output ring, unless the modem lines hold it.
void UartTransmitNext(PortState& state);
// Writes ch to the transmitter once it is free; waits at most waitTicks
// for that (0: not at all).  Returns whether ch was written.
bool UartWriteThr(PortState& state, uint8_t ch, uint16_t waitTicks = 0);
// One character at once, outside the ring; 12921 when the transmitter
// stays busy.
void UartSendNow(PortState& state, uint8_t ch);
void SelectUartLayer() noexcept;
void UartLayerInit();
void UartExitProc();

// The UART at base: one of the type names' indexes (kNoUartType when
// nothing answers like a UART).
UartType DetectUartType(uint16_t base);

struct UartPortSettings {
  uint8_t com = 0;          // 0 = COM1
  int32_t baud = 9600;      // 10 to 115200
  uint8_t parity = 0;       // index into kParityNames
  uint8_t dataBits = 8;     // 5 to 8
  uint8_t stopBits = 1;     // 1 or 2
  uint16_t inSize = 4096;   // ring sizes, at least 1
  uint16_t outSize = 4096;
  uint8_t fifoLevel = 8;    // receive trigger on a 16550A; 0: FIFO off
  bool hardwareFlow = true; // receive flow by RTS, send only while CTS is up
  uint16_t flags = 0;       // further PortState::Flags bits
};

// A port on the UART layer: interrupt-driven, both rings in memory,
// block-capable.  Open returns nil with LinkStatus telling why.
class UartSerialPort final : public SerialPort {
 public:
  static UartSerialPort* Open(const UartPortSettings& settings);
  UartSerialPort() noexcept = default;  // closed; Open makes open ones
  ~UartSerialPort() override;

  // Shuts the line down and leaves the open-port table; the destructor
  // does it too.
  void Close();
  void DrainOutput() override;
  bool IsOpen() const noexcept { return open_; }
  UartType Type() const noexcept { return type_; }
  // The line status bits gathered since the last call, and cleared.
  uint8_t TakeLineStatus();

  void SetModemLines(bool dtr, bool rts) override;
  void GetChar(uint8_t& ch) override;
  void PutChar(uint8_t ch) override;
  bool CharReady() override;
  bool CanSend() override;
  void PutBlock(const uint8_t* buffer, uint16_t count, uint16_t& done) override;
  void PutBlockDirect(const uint8_t* buffer, uint16_t count, uint16_t& done) override;
  void DiscardInput() override;
  void DiscardOutput() override;
  uint16_t InputCount() override;
  uint16_t OutputCount() override;
  uint16_t OutputRoom() override;
  void TimedWait(uint16_t ticks) override;
  // The DTR and RTS levels the program set (receive flow control's flip
  // of them not shown), with OUT2.
  uint8_t ModemControl() override;
  // The modem status bits ANDed with the selector's low byte; the delta
  // bits (01h, 02h, 08h) named in its high byte are cleared after the
  // read.  FFFFh: everything, deltas cleared.
  uint8_t ModemStatus(uint16_t selector) override;

 private:
  static void CloseEntry(PortState*& entry);
  void ReleaseReceiveFlow() noexcept;
  void Queue(const uint8_t* buffer, uint16_t count, uint16_t& done);

  PortState state_;
  bool open_ = false;
  UartType type_ = kNoUartType;
  int interruptEntry_ = -1;
  uint8_t irq_ = 0;
  uint8_t vector_ = 0;
  platform::InterruptHandler savedVector_ = nullptr;
  bool irqWasMasked_ = true;
  uint8_t savedIer_ = 0, savedMcr_ = 0, savedLcr_ = 0, savedDll_ = 0, savedDlm_ = 0;
};

}  // namespace services
