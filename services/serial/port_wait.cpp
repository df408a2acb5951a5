/*
 * Bounds serial input and output by a tick timer and by the port's abort check. The waits poll the
 * port, sleep briefly between polls and share LinkStatus: TimedOutOrAborted leaves a plain code
 * there, and the wait that called it turns the code into a warning. LinkStatus is therefore
 * cleared at the start of each wait, since a stale code would look like a failure.
 */
#include "services/serial/port_wait.h"

#include "platform/pc/machine.h"

namespace services {
namespace {

// Matches the plain codes only. A warning already reported, such as 12923, does not match and so
// is not reported a second time.
bool EndedByWait(uint16_t status) noexcept { return status == link::kTimeOut || status == link::kAborted; }

}  // namespace

bool TimedOutOrAborted(SerialPort& port, TickTimer timer) {
  // The timer is tested first, so a wait that has both run out and been aborted counts as a
  // time-out.
  if (TimerExpired(timer)) {
    LinkState().LinkStatus = link::kTimeOut;
    return true;
  }
  if (port.AbortWhileWaiting()) {
    LinkState().LinkStatus = link::kAborted;
    return true;
  }
  return false;
}

// Each pass of a wait sleeps on the line for up to a millisecond instead of
// spinning: a character arriving ends the sleep at once.
constexpr uint64_t kIdleMicros = 1000;

void WaitGetChar(SerialPort& port, uint16_t ticks, uint8_t& ch) {
  LinkState().LinkStatus = 0;
  ch = 0xFF;
  if (port.CharReady()) {
    port.GetChar(ch);
    return;
  }
  TickTimer timer;
  StartTimer(timer, ticks);
  // Readiness is tested before the timer, so a character that arrives at the last moment is still
  // taken.
  while (!port.CharReady() && !TimedOutOrAborted(port, timer)) {
    platform::IdlePc(kIdleMicros);
  }
  if (EndedByWait(LinkState().LinkStatus)) {
    port.ReportError(static_cast<uint16_t>(LinkState().LinkStatus + kWarning));
    return;
  }
  port.GetChar(ch);
}

void WaitPutChar(SerialPort& port, uint16_t ticks, uint8_t ch) {
  LinkState().LinkStatus = 0;
  if (port.CanSend()) {
    port.PutChar(ch);
  } else {
    TickTimer timer;
    StartTimer(timer, ticks);
    while (!port.CanSend() && !TimedOutOrAborted(port, timer)) {
      platform::IdlePc(kIdleMicros);
    }
    if (LinkState().LinkStatus == 0) port.PutChar(ch);
  }
  if (EndedByWait(LinkState().LinkStatus)) port.ReportError(static_cast<uint16_t>(LinkState().LinkStatus + kWarning));
}

void WaitPutBlock(SerialPort& port, uint16_t ticks, const uint8_t* buffer, uint16_t count,
                  uint16_t& done) {
  LinkState().LinkStatus = 0;
  done = 0;
  if (count == 0) {
    port.ReportError(kWarning + link::kEmptyBlock);
    return;
  }
  TickTimer timer;
  StartTimer(timer, ticks);
  const PortState* state = port.State;
  bool blockCapable = state != nullptr && state->BlockCapable != 0;
  if (blockCapable) {
    // Waits for room for the whole block. A count above the port's output buffer size can never
    // fit and runs until the time-out or an abort.
    while (port.OutputRoom() < count && !TimedOutOrAborted(port, timer)) {
      platform::IdlePc(kIdleMicros);
    }
  }
  // Kept aside because PutBlock may reset LinkStatus, as the UART port's does.
  uint16_t saved = LinkState().LinkStatus;
  if (saved == link::kAborted) {
    // An abort is never overridden: the block stays unsent whatever the
    // port's flags say, and the caller learns why.
    port.ReportError(kWarning + link::kAborted);
    return;
  }
  if (blockCapable) {
    if (saved != 0 && !(state->Flags & kFlagHandOverOnTimeOut)) {
      port.ReportError(kWarning + link::kNotAccepted);
      return;
    }
    port.PutBlock(buffer, count, done);
    // After a late hand-over the time-out replaces success or a plain refusal, so 2923 is reported
    // as 12923; a different error from PutBlock stands.
    if (saved != 0 && (LinkState().LinkStatus == 0 || LinkState().LinkStatus % kWarning == link::kNotAccepted))
      port.ReportError(static_cast<uint16_t>(kWarning + saved % kWarning));
    return;
  }
  for (uint16_t i = 0; i < count; ++i) {
    // Each character gets the full ticks anew, so the whole block may take up to count times as
    // long.
    WaitPutChar(port, ticks, buffer[i]);
    if (LinkState().LinkStatus != 0) return;
    done = static_cast<uint16_t>(i + 1);
  }
}

// The selector FFFFh also clears the change bits that ModemStatus has collected.
bool CarrierPresent(SerialPort& port) { return (port.ModemStatus(0xFFFF) & 0x80) != 0; }

void SetRts(SerialPort& port, bool level) { port.SetModemLines((port.ModemControl() & 0x01) != 0, level); }

void SetAbortCheck(SerialPort& port, AbortCheckFunction check) {
  if (port.State != nullptr) port.State->AbortCheck = check;
}

uint16_t PortBaseAddress(SerialPort& port) { return port.State != nullptr ? port.State->Base : 0; }

}  // namespace services
