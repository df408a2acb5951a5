// The BIOS layer: characters through the BIOS serial service (INT 14h),
// and the port built on it, BiosSerialPort: polled, unbuffered, one
// character at a time, as slow as the BIOS is.
#pragma once
#include <cstdint>

#include "platform/pc/interrupts.h"
#include "services/serial/port.h"

namespace services {

void BiosSetUart(uint8_t com, uint16_t base, uint8_t irq, uint8_t vector);
// INT 14h function 01h: 12960 when the BIOS fails (AH = FFh), 12921 on its
// time-out bit, else the line status is gathered into LineStatusBits.
void BiosPutChar(PortState& state, uint8_t ch);
void SelectBiosLayer() noexcept;
void BiosLayerInit();
// The layer's INT 14h register block.
platform::Registers& BiosRegisters() noexcept;

class BiosSerialPort final : public SerialPort {
 public:
  // port 0 = COM1; speed 110 to 9600 (the BIOS's eight), parity as the
  // UART layer's names (None, Odd, Even only), 7 or 8 data bits, 1 or 2
  // stop bits.  Nil with LinkStatus telling why.
  static BiosSerialPort* Open(uint8_t port, int32_t baud = 9600, uint8_t parity = 0, uint8_t dataBits = 8,
                              uint8_t stopBits = 1);
  BiosSerialPort() noexcept = default;
  ~BiosSerialPort() override;
  void Close();
  void DrainOutput() override;
  bool IsOpen() const noexcept { return open_; }

  void SetModemLines(bool dtr, bool rts) override;
  void GetChar(uint8_t& ch) override;
  void PutChar(uint8_t ch) override;
  bool CharReady() override;
  bool CanSend() override;
  void PutBlock(const uint8_t* buffer, uint16_t count, uint16_t& done) override;
  void PutBlockDirect(const uint8_t* buffer, uint16_t count, uint16_t& done) override;
  void DiscardInput() override;
  void DiscardOutput() override {}
  // 1 while the UART holds a received character.
  uint16_t InputCount() override;
  // 1 until the transmitter is empty.
  uint16_t OutputCount() override;
  // FFFFh: the BIOS takes any amount, waiting for the transmitter itself.
  uint16_t OutputRoom() override { return 0xFFFF; }
  void TimedWait(uint16_t ticks) override;
  uint8_t ModemControl() override;
  uint8_t ModemStatus(uint16_t selector) override;

 private:
  static void CloseEntry(PortState*& entry);
  // INT 14h function 03h, gathered into the state; AH and AL.
  uint16_t Status();

  PortState state_;
  bool open_ = false;
};

}  // namespace services
