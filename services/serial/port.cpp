#include "services/serial/port.h"

#include "platform/pc/machine.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"

namespace services {

namespace {

// Time for the host and the far end to take the last bytes, beyond what
// the line rate itself needs: a loaded machine may be slow to read them.
constexpr uint64_t kDrainMarginMicros = 1000000;
// The longest character: start bit, 8 data bits, parity and 2 stop bits.
constexpr uint64_t kBitsPerCharacter = 12;

}  // namespace

LinkGlobals& LinkState() noexcept {
  static LinkGlobals state;
  return state;
}

void DefaultErrorHook(void*, uint16_t&) noexcept {}

void PortReportError(PortState& state, uint16_t code) {
  LinkState().LinkStatus = code;
  // A nil hook is taken as no hook, like the default one.
  if (state.ErrorHook == nullptr || state.ErrorHook == DefaultErrorHook) return;
  uint16_t argument = code;
  state.ErrorHook(state.UserData, argument);
  if (state.ProtocolActive != 0) LinkState().LinkStatus = LinkState().LinkStatus % kWarning;
}

void SerialPort::ReportError(uint16_t code) {
  if (State == nullptr) {
    LinkState().LinkStatus = code;
    return;
  }
  PortReportError(*State, code);
}

void SerialPort::PutString(std::string_view s) {
  if (s.size() > 255) s = s.substr(0, 255);
  for (char c : s) {
    PutChar(static_cast<uint8_t>(c));
    if (LinkState().LinkStatus != 0) return;
  }
}

void DrainBeforeClose(uint16_t base, int32_t baud, const uint16_t* ringCount) {
  auto pending = [&] {
    return (ringCount != nullptr ? *ringCount : 0u) + (base != 0 ? platform::PcOutputPending(base) : 0u);
  };
  std::size_t start = pending();
  if (start == 0) return;
  uint64_t perCharacter = kBitsPerCharacter * 1000000 / static_cast<uint64_t>(baud > 0 ? baud : 1);
  uint64_t limit = start * perCharacter + kDrainMarginMicros;
  uint64_t began = platform::NowMicros();
  while (pending() != 0) {
    if (platform::NowMicros() - began >= limit) return;
    platform::IdlePc(1000);
  }
}

bool SerialPort::AbortRequested() {
  if (platform::SignalPending()) return true;
  return State != nullptr && State->AbortCheck != nullptr && State->AbortCheck();
}

bool SerialPort::AbortWhileWaiting() { return AbortRequested(); }

}  // namespace services
