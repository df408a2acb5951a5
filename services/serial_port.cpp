/*
 * Holds the shared LinkStatus and the port behaviour common to the device layers: reporting errors
 * through the hook, sending strings and testing for an abort.
 */
#include "services/serial_port.h"

#include "platform/runtime.h"

namespace services {

uint16_t LinkStatus = 0;

void DefaultErrorHook(void*, uint16_t&) noexcept {}

void PortReportError(PortState& state, uint16_t code) {
  LinkStatus = code;
  // A nil hook is taken as no hook, like the default one.
  if (state.ErrorHook == nullptr || state.ErrorHook == DefaultErrorHook) return;
  // The hook gets a copy, so its changes do not reach LinkStatus.
  uint16_t argument = code;
  state.ErrorHook(state.UserData, argument);
  // Drops the class during a transfer: 12921 becomes 2921. Without an installed hook the early
  // return above keeps the class.
  if (state.ProtocolActive != 0) LinkStatus = LinkStatus % kWarning;
}

void SerialPort::ReportError(uint16_t code) {
  if (State == nullptr) {
    LinkStatus = code;
    return;
  }
  PortReportError(*State, code);
}

void SerialPort::PutString(std::string_view s) {
  if (s.size() > 255) s = s.substr(0, 255);
  for (char c : s) {
    PutChar(static_cast<uint8_t>(c));
    // Relies on PutChar setting LinkStatus to 0 on success.
    if (LinkStatus != 0) return;
  }
}

bool SerialPort::AbortRequested() {
  if (platform::SignalPending()) return true;
  return State != nullptr && State->AbortCheck != nullptr && State->AbortCheck();
}

bool SerialPort::AbortWhileWaiting() { return AbortRequested(); }

}  // namespace services
