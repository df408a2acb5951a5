#include "gfxui/remote_terminal.h"

#include <memory>
#include <string>

#include "gfxui/gfx_helpers.h"
#include "gfxui/screen_services.h"
#include "gfxui/ui_layer.h"
#include "gfxui/window_manager.h"
#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/runtime/runtime.h"
#include "services/serial/port.h"
#include "services/serial/port_wait.h"
#include "services/system/tick_timer.h"
#include "services/transfer/ymodem.h"
#include "textui/strings.h"

namespace gfxui {

namespace {

constexpr int32_t kNumberBase = 93;
constexpr int32_t kNumberBase2 = kNumberBase * kNumberBase;  // 8649
constexpr uint8_t kNumberOffset = 32;
constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr int kFailToneHz = 300, kFailToneMs = 20;
constexpr std::string_view kPushExtension = ".TED";

RemoteSenderState g_sender;

// The port the protocol talks through, or nil when nothing is to be sent
// or read.
services::SerialPort* LinePort() noexcept {
  UiLayerState& ui = UiLayer();
  return ui.commMode != 0 ? ui.port.get() : nullptr;
}

uint8_t Offset(uint16_t v) noexcept { return static_cast<uint8_t>(v + kNumberOffset); }

// "5" to "9": the pairs each combined command carries, in the order the
// steps run.
struct CombinedPairs {
  char command;
  size_t count;
  std::array<size_t, 4> pairs;
};
constexpr CombinedPairs kCombined[] = {
    {'5', 4, {0, 1, 2, 3}}, {'6', 3, {0, 1, 2}}, {'7', 2, {0, 1}}, {'8', 2, {2, 3}}, {'9', 2, {1, 2}},
};

// A push whose transfer object cannot be made (no memory) ends the
// program, in text mode with the status as its last line.
[[noreturn]] void PushCannotStart(uint16_t status) {
  Tone(kFailToneHz, kFailToneMs);
  ScreenDone();
  // A fresh text screen, as the mode switch of the PC gave it.
  platform::SetTextMode(25);
  platform::WriteLine(std::to_string(status));
  platform::Halt(0);
}

}  // namespace

RemoteSenderState& RemoteSender() noexcept { return g_sender; }

void ResetRemoteSender() { g_sender = RemoteSenderState{}; }

// ------------------------------------------------------------ encodings

std::array<uint8_t, 3> EncodeRemoteNumber(int32_t n) noexcept {
  const int32_t d1 = n / kNumberBase2;
  const int32_t rest = n - kNumberBase2 * d1;
  const int32_t d2 = rest / kNumberBase;
  const int32_t d3 = rest - kNumberBase * d2;
  // Values outside 0..804356 come out as the low bytes of the same sums.
  return {Offset(static_cast<uint16_t>(d1)), Offset(static_cast<uint16_t>(d2)), Offset(static_cast<uint16_t>(d3))};
}

// ------------------------------------------------------------ sending

void SendRemoteByte(uint8_t b) { PutRemoteByte(b); }

void PutRemoteByte(uint8_t b) {
  if (services::SerialPort* port = LinePort()) services::WaitPutChar(*port, kRemotePutTicks, b);
}

void SendRemoteString(std::string_view s) {
  if (!s.empty()) SendRemoteBlock(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

void SendRemoteBlock(const uint8_t* data, size_t length) {
  services::SerialPort* port = LinePort();
  if (port == nullptr || length == 0) return;
  uint16_t done = 0;
  while (length > kRemotePiece) {
    services::WaitPutBlock(*port, kRemotePutTicks, data, static_cast<uint16_t>(kRemotePiece), done);
    data += kRemotePiece;
    length -= kRemotePiece;
  }
  services::WaitPutBlock(*port, kRemotePutTicks, data, static_cast<uint16_t>(length), done);
}

void SendRemoteNumber(int32_t n) {
  const std::array<uint8_t, 3> bytes = EncodeRemoteNumber(n);
  SendRemoteBlock(bytes.data(), bytes.size());
}

void SendRemoteValue(int32_t n) {
  if (n == g_sender.valueSent) return;
  g_sender.valueSent = n;
  SendRemoteString("F1");
  SendRemoteNumber(n);
}

void SendRemoteText(std::string_view s) {
  s = s.substr(0, kRemoteTextMax);
  if (s == g_sender.textSent) return;
  g_sender.textSent = s;
  SendRemoteString("T1");
  SendRemoteString(s);
  SendRemoteByte(0);
}

void SendRemoteName(std::string_view s) {
  s = s.substr(0, kRemoteNameMax);
  if (s == g_sender.nameSent) return;
  g_sender.nameSent = s;
  SendRemoteByte('+');
  SendRemoteString(s);
  SendRemoteByte(0);
}

namespace {

void SendColour(char command, std::array<uint16_t, 3>& cache, uint16_t r, uint16_t g, uint16_t b) {
  const std::array<uint16_t, 3> colour{r, g, b};
  if (colour == cache) return;
  cache = colour;
  const std::array<uint8_t, 4> bytes{static_cast<uint8_t>(command), Offset(r), Offset(g), Offset(b)};
  SendRemoteBlock(bytes.data(), bytes.size());
}

void SendPaletteColour(char command, std::array<uint16_t, 3>& cache, int16_t index) {
  // The kit's colours are bytes: an index beyond them is taken as its low
  // byte, so no index reads outside the palette.
  const size_t at = static_cast<size_t>(static_cast<uint8_t>(index)) * 3;
  const Palette& palette = Screen().ScreenPalette;
  SendColour(command, cache, palette[at], palette[at + 1], palette[at + 2]);
}

}  // namespace

void SendRemoteForeColour(uint16_t r, uint16_t g, uint16_t b) { SendColour('O', g_sender.foreSent, r, g, b); }

void SendRemoteBackColour(uint16_t r, uint16_t g, uint16_t b) { SendColour('I', g_sender.backSent, r, g, b); }

void SendRemoteKey(uint8_t key, int16_t kind) {
  const std::array<uint8_t, 3> bytes{'K', key, Offset(static_cast<uint16_t>(kind))};
  SendRemoteBlock(bytes.data(), bytes.size());
}

void SendRemoteCoords() {
  RemoteSenderState& s = g_sender;
  const auto changed = [&s](size_t i) { return !(s.pairs[i] == s.pairsSent[i]); };
  const auto send = [&s](const CombinedPairs& c) {
    SendRemoteByte(static_cast<uint8_t>(c.command));
    for (size_t k = 0; k < c.count; ++k) {
      const RemotePair p = s.pairs[c.pairs[k]];
      s.pairsSent[c.pairs[k]] = p;
      SendRemoteNumber(RemotePoint(p.x, p.y));
    }
  };
  for (const CombinedPairs& c : kCombined) {
    bool all = true;
    for (size_t k = 0; k < c.count; ++k) all = all && changed(c.pairs[k]);
    if (all) send(c);
  }
  for (size_t i = 0; i < 4; ++i)
    if (changed(i)) send(CombinedPairs{static_cast<char>('1' + i), 1, {i, 0, 0, 0}});
}

// ------------------------------------------------------------ reading

uint8_t ReadRemoteInput() {
  UiLayerState& ui = UiLayer();
  services::SerialPort* port = LinePort();
  if (port == nullptr) return 0;
  services::LinkState().LinkStatus = 0;
  uint8_t ch = 0;
  port->GetChar(ch);
  if (services::LinkState().LinkStatus != 0) return 0;
  ui.keySource = kFromRemote;
  ui.keyKind = kKeyOrdinary;
  uint8_t key = ch;
  if (ch == 0 || ch == kExtendedPrefix) {
    ui.keyKind = kKeyExtended;
    services::WaitGetChar(*port, kRemoteKeyTicks, key);
  } else if (ch == kRemoteAck && ui.remoteFlag == 1 && ui.outputMode == 1) {
    ui.remoteEventText.clear();
    // Only a string that ends with its ")" is an event: one cut short by
    // the line or drowned in noise could otherwise fire a button named by
    // whatever came, and a line that never sends ")" must not hold the UI.
    // The text kept must end with the ")" too: one beyond kRemoteEventMax
    // characters has lost its end.
    std::string text;
    for (size_t n = 0; n < kRemoteEventRead; ++n) {
      uint8_t c = 0;
      services::WaitGetChar(*port, kRemoteEventTicks, c);
      if (services::LinkState().LinkStatus != 0) break;
      if (text.size() < kRemoteEventMax) text += static_cast<char>(c);
      if (c == ')') break;
    }
    if (!text.empty() && text.back() == ')') ui.remoteEventText = text;
    ui.keySource = kFromNowhere;
    ui.keyKind = kKeyNone;
    key = 0;
  }
  RestartInactivityTimer();
  return key;
}

int16_t DecodeRemoteEvent(std::string_view eventText) {
  if (eventText.size() < 2) return kUiNothing;
  const char kind = eventText[1];
  int16_t code = kUiNothing;
  switch (kind) {
    case 'B': code = kUiButton; break;
    case 'W': code = kUiWindow; break;
    case 'I': code = kUiField; break;
    case 'S': code = kUiSelection; break;
    default: return kUiNothing;
  }
  std::string s(eventText);
  const size_t open = s.find('(');
  if (open != std::string::npos) s.erase(0, open + 1);
  const size_t close = s.find(')');
  if (close != std::string::npos) s.resize(close);
  Desktop* desktop = UiLayer().desktop.get();
  if (desktop == nullptr) return code;
  switch (kind) {
    case 'I':
      desktop->EventTarget = textui::NextToken(s);
      desktop->ClickColumn = textui::NextTokenInt(s);
      desktop->ClickRow = textui::NextTokenInt(s);
      break;
    case 'S':
      desktop->EventTarget = textui::NextToken(s);
      desktop->EventValue = textui::NextTokenInt(s);
      break;
    default: desktop->EventTarget = s; break;
  }
  return code;
}

// ------------------------------------------------------------ handshake and file push

bool RemoteHandshake() {
  const UiLayerState& ui = UiLayer();
  if (ui.remoteFlag != 1 || ui.outputMode != 1 || ui.localOnly != 0) return true;
  services::SerialPort* port = LinePort();
  if (port == nullptr) return true;
  if (!services::CarrierPresent(*port)) return false;
  port->TimedWait(kRemoteSettleTicks);
  port->DiscardInput();
  services::LinkState().LinkStatus = 0;
  SendRemoteString("@ZQ");
  // The answer is awaited for the whole time from the question on, not
  // for each character: a terminal that keeps sending other bytes must not
  // hold the program.
  services::TickTimer timer;
  services::StartTimer(timer, kRemoteAnswerTicks);
  for (;;) {
    const int32_t left = kRemoteAnswerTicks - services::TicksElapsed(timer);
    if (left <= 0) return false;
    uint8_t c = 0;
    services::WaitGetChar(*port, static_cast<uint16_t>(left), c);
    if (services::LinkState().LinkStatus != 0) return false;
    if (c == kRemoteSyn) return true;
  }
}

bool RemoteAbortCheck() {
  // A key is taken whole, so that an extended key's scan code is not read
  // as a character (Alt-] would look like Esc) at the next check.
  const bool esc = platform::KeyPressed() && platform::ReadBiosKey().ascii == platform::kKeyEsc;
  services::SerialPort* port = LinePort();
  return esc || port == nullptr || !services::CarrierPresent(*port);
}

void SendRemoteFile(std::string_view folder, std::string_view name) {
  services::SerialPort* port = LinePort();
  if (port == nullptr) return;
  services::SetAbortCheck(*port, RemoteAbortCheck);
  std::unique_ptr<services::YmodemTransfer> y(services::YmodemTransfer::YmodemInit(port, true, false));
  if (y == nullptr || services::LinkState().LinkStatus != 0) {
    const uint16_t status =
        services::LinkState().LinkStatus != 0 ? services::LinkState().LinkStatus : services::link::kNoMemory;
    y.reset();
    PushCannotStart(status);
  }
  // The name comes from a field's text: only a plain 8.3 name in the
  // folder reaches the file system (no drive, no folders, no wildcards).
  y->SetFileMask(services::ReceivedFileName(name, folder, false));
  y->SendFiles();
}

// ------------------------------------------------------------ the mirror

void RemoteTerminal::SetTextColour(int16_t index) { SendPaletteColour('O', g_sender.foreSent, index); }

void RemoteTerminal::SetBackColour(int16_t index) { SendPaletteColour('I', g_sender.backSent, index); }

void RemoteTerminal::DrawText(std::string_view text, int16_t x, int16_t y, int16_t fontKind) {
  g_sender.pairs[0] = {x, y};
  SendRemoteCoords();
  SendRemoteValue(fontKind);
  SendRemoteText(text);
  SendRemoteString("WT");
}

void RemoteTerminal::OpenWindow(std::string_view name, std::string_view title, int16_t x, int16_t y, int16_t w,
                                int16_t h, uint8_t modal) {
  RemoteHandshake();
  g_sender.pairs[0] = {x, y};
  g_sender.pairs[1] = {w, h};
  SendRemoteCoords();
  SendRemoteText(title);
  SendRemoteName(name);
  SendRemoteValue(modal == 1 ? 1 : 0);
  SendRemoteString("WO");
}

void RemoteTerminal::CloseWindow(std::string_view name) {
  SendRemoteName(name);
  SendRemoteString("WD");
}

void RemoteTerminal::ActivateWindow(std::string_view name) {
  SendRemoteName(name);
  SendRemoteString("WR");
}

void RemoteTerminal::AddButton(std::string_view name, int16_t kind, int16_t x, int16_t y, int16_t w, int16_t h) {
  g_sender.pairs[0] = {x, y};
  g_sender.pairs[1] = {w, h};
  SendRemoteCoords();
  SendRemoteValue(kind);
  SendRemoteName(name);
  SendRemoteString("BP");
}

void RemoteTerminal::AddTemplateField(std::string_view name, std::string_view tmpl, int16_t x, int16_t y,
                                      int16_t length) {
  g_sender.pairs[0] = {x, y};
  g_sender.pairs[1] = {length, 0};
  SendRemoteCoords();
  SendRemoteText(tmpl);
  SendRemoteValue(0);
  SendRemoteName(name);
  SendRemoteString("tP");
}

void RemoteTerminal::SetFieldText(std::string_view name, std::string_view text) {
  SendRemoteText(text);
  SendRemoteName(name);
  if (!text.empty() && text[0] == '@') {
    SendRemoteString("ZTR");
    std::string file(text.substr(1, kRemotePushNameMax));
    file += kPushExtension;
    SendRemoteFile(g_sender.pushFolder, file);
    RemoteHandshake();
  }
  SendRemoteString("tS");
}

void RemoteTerminal::RemoveField(std::string_view name) {
  SendRemoteName(name);
  SendRemoteString("tD");
}

void RemoteTerminal::FocusField(std::string_view name) {
  SendRemoteName(name);
  SendRemoteString("tA");
}

void RemoteTerminal::FieldKey(uint8_t key, int16_t kind) { SendRemoteKey(key, kind); }

void RemoteTerminal::PutByte(uint8_t b) { SendRemoteByte(b); }

void RemoteTerminal::SendString(std::string_view s) { SendRemoteString(s); }

bool RemoteTerminal::CharWaiting() {
  services::SerialPort* port = LinePort();
  return port != nullptr && port->CharReady();
}

uint8_t RemoteTerminal::ReadInput() { return ReadRemoteInput(); }

int16_t RemoteTerminal::DecodeEvent(std::string_view eventText) { return DecodeRemoteEvent(eventText); }

}  // namespace gfxui
