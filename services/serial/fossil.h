// The FOSSIL layer: characters through a FOSSIL driver's INT 14h, and the
// port built on it, FossilSerialPort, which leaves buffering and the UART
// to the driver.
#pragma once
#include <cstdint>

#include "platform/pc/interrupts.h"
#include "services/serial/port.h"

namespace services {

// Bit 13 of the layer's register block flags: FossilPutChar sends with
// function 01h (waiting for room) while it is set, with 0Bh (refused when
// the buffer is full) while it is clear.
constexpr uint16_t kFossilWaitFlag = 0x2000;

void FossilSetUart(uint8_t com, uint16_t base, uint8_t irq, uint8_t vector);
void FossilPutChar(PortState& state, uint8_t ch);
void SelectFossilLayer() noexcept;
void FossilLayerInit();
// The layer's one INT 14h register block.
platform::Registers& FossilRegisters() noexcept;
// Sets or clears kFossilWaitFlag in the register block.
void FossilWaitForRoom(bool wait) noexcept;

class FossilSerialPort final : public SerialPort {
 public:
  // port 0 = COM1; speed 300 to 38400 (the FOSSIL table), parity None,
  // Odd or Even, 7 or 8 data bits, 1 or 2 stop bits; hardwareFlow makes
  // the driver send only while CTS is up.  Nil with LinkStatus 2933 when
  // no driver answers for the port.
  static FossilSerialPort* Open(uint8_t port, int32_t baud = 9600, uint8_t parity = 0, uint8_t dataBits = 8,
                                uint8_t stopBits = 1, bool hardwareFlow = true);
  FossilSerialPort() noexcept = default;
  ~FossilSerialPort() override;
  // De-initialises the driver for the port and leaves the table.
  void Close();
  void DrainOutput() override;
  bool IsOpen() const noexcept { return open_; }

  // DTR through the driver; RTS is the driver's and stays as it is.
  void SetModemLines(bool dtr, bool rts) override;
  void GetChar(uint8_t& ch) override;
  // Without waiting: 12921 when the driver's buffer is full.
  void PutChar(uint8_t ch) override;
  bool CharReady() override;
  bool CanSend() override;
  // Waiting for room as they go (function 01h).
  void PutBlock(const uint8_t* buffer, uint16_t count, uint16_t& done) override;
  void PutBlockDirect(const uint8_t* buffer, uint16_t count, uint16_t& done) override;
  void DiscardInput() override;
  void DiscardOutput() override;
  // 1 while a character waits (the driver tells no count).
  uint16_t InputCount() override;
  // 0 once the driver's buffer and the transmitter are empty, else the
  // characters handed over since they last were (at least 1).
  uint16_t OutputCount() override;
  // FFFFh while the driver has room: the block sends wait for more.
  uint16_t OutputRoom() override;
  void TimedWait(uint16_t ticks) override;
  uint8_t ModemControl() override { return state_.ModemControlBits; }
  uint8_t ModemStatus(uint16_t selector) override;

 private:
  static void CloseEntry(PortState*& entry);
  uint16_t Status();
  void Send(const uint8_t* buffer, uint16_t count, uint16_t& done);

  PortState state_;
  bool open_ = false;
  uint16_t handedOver_ = 0;
};

}  // namespace services
