// Waiting on a serial port within a number of BIOS ticks: one character
// in, one character out, a block out, with the common time-out-or-abort
// test, plus the carrier test, the RTS setter used around disk writes, the
// abort-check setter and the UART base of a port.  A wait that ends by
// time-out or abort is reported as a warning (12923, 12926) through the
// port's ReportError.
#pragma once
#include <cstdint>

#include "services/serial/port.h"
#include "services/system/tick_timer.h"

namespace services {

// The next received character within ticks; FFh on a time-out or abort.
void WaitGetChar(SerialPort& port, uint16_t ticks, uint8_t& ch);
// Sends ch as soon as the port can take it, within ticks.
void WaitPutChar(SerialPort& port, uint16_t ticks, uint8_t ch);
// Sends count bytes of buffer; done is the number sent.
void WaitPutBlock(SerialPort& port, uint16_t ticks, const uint8_t* buffer, uint16_t count,
                  uint16_t& done);
// TRUE with LinkStatus 2923 when the timer has run out, or 2926 when the
// port's AbortWhileWaiting says so.
bool TimedOutOrAborted(SerialPort& port, TickTimer timer);
// Carrier detect (bit 7 of ModemStatus (FFFFh)).
bool CarrierPresent(SerialPort& port);
// RTS to level, DTR as ModemControl reports it.
void SetRts(SerialPort& port, bool level);
void SetAbortCheck(SerialPort& port, AbortCheckFunction check);
uint16_t PortBaseAddress(SerialPort& port);

}  // namespace services
