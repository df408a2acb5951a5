// The remote graphics terminal: every mirrored UI-layer operation as a
// short byte sequence on the UI layer's serial port, the terminal's keys
// and event strings read back, the handshake, and a file pushed to the
// terminal by YMODEM.
//
// The line carries parameters and commands.  A parameter goes out only when
// its value differs from the one sent last, so the terminal must start with
// every parameter zero or empty and keep each until a new value arrives;
// sender and terminal stay in step only while the terminal has seen every
// byte since the program started (the caches are never cleared, not even by
// a handshake).  Commands use the parameters in force when they arrive.
//
//   number   three bytes d1 + 32, d2 + 32, d3 + 32, base 93 (0..804356 give
//            bytes 32..124); a point is the number y * 1024 + x
//   "O" r g b, "I" r g b   foreground, background: a palette entry's 6-bit
//            R, G, B, each + 32
//   "F1" number            font kind, modal flag or button kind
//   "T1" text NUL          text, title or template
//   "+" name NUL           name of a window, field or button
//   "1".."4" point         one of the pairs P1..P4
//   "5" P1 P2 P3 P4, "6" P1 P2 P3, "7" P1 P2, "8" P3 P4, "9" P2 P3
//   "WT" "WO" "WD" "WR" "BP" "tP" "tS" "tD" "tA"   the commands
//   "K" key kind+32        a key for the focused field
//   "@ZQ"                  the handshake; the terminal answers SYN
//   "ZTR"                  a YMODEM batch follows
//
// From the terminal: 0 or E0h and a scan code (an extended key), ACK and an
// event string up to ")" (x B(name), x W(name), x I(name,column,row),
// x S(name,value)), or any other byte (an ordinary key).
//
// Nothing here runs unless the UI layer has a port and a communication
// mode other than 0; the mirrors run only while the UI layer says MirrorOn.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gfxui/remote_mirror.h"

namespace gfxui {

constexpr uint16_t kRemotePutTicks = 90;       // for the line to take a byte or a block
constexpr uint16_t kRemoteKeyTicks = 40;       // for the scan code after 00h or E0h
constexpr uint16_t kRemoteEventTicks = 9;      // for each character of an event string
constexpr uint16_t kRemoteAnswerTicks = 180;   // for the SYN that answers "@ZQ"
constexpr uint16_t kRemoteSettleTicks = 91;    // the port's wait before a handshake
constexpr size_t kRemotePiece = 512;           // blocks go out in pieces of this size
constexpr size_t kRemoteEventRead = 255;       // an event string longer than this is noise
constexpr size_t kRemoteTextMax = 255;
constexpr size_t kRemoteNameMax = 12;
constexpr size_t kRemotePushNameMax = 100;     // of a pushed file's name from the field text
constexpr uint8_t kRemoteAck = 0x06;
constexpr uint8_t kRemoteSyn = 0x16;

struct RemotePair {
  int32_t x = 0, y = 0;
  bool operator==(const RemotePair&) const = default;
};

// What the sender has told the terminal, and the pairs an operation sets
// before it sends them.
struct RemoteSenderState {
  std::array<RemotePair, 4> pairs;       // P1..P4
  std::array<RemotePair, 4> pairsSent;   // C1..C4
  int32_t valueSent = 0;                 // with "F1"
  std::string textSent;                  // with "T1"
  std::string nameSent;                  // with "+"
  std::array<uint16_t, 3> foreSent{};    // R, G, B with "O"
  std::array<uint16_t, 3> backSent{};    // R, G, B with "I"
  // Prefix of the folder of pushed files (ending in "\" when set); empty:
  // the current folder.  Nothing sets it.
  std::string pushFolder;
};

// The sender's state; it lives for the whole run.  Tests start afresh with
// ResetRemoteSender.
RemoteSenderState& RemoteSender() noexcept;
void ResetRemoteSender();

// The three bytes of a number.
std::array<uint8_t, 3> EncodeRemoteNumber(int32_t n) noexcept;
// Worked in unsigned arithmetic, so that any pair has a point.
constexpr int32_t RemotePoint(int32_t x, int32_t y) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(y) * 1024u + static_cast<uint32_t>(x));
}

// Sending.  Each does nothing without a port or with communication mode 0;
// a byte the line does not take within its time-out is left in LinkStatus
// and not looked at, so a broken line only slows the program down.
void SendRemoteByte(uint8_t b);
void PutRemoteByte(uint8_t b);
void SendRemoteString(std::string_view s);
void SendRemoteBlock(const uint8_t* data, size_t length);
void SendRemoteNumber(int32_t n);
// The cached parameters: sent, and the cache updated, only when the value
// differs from the cache.
void SendRemoteValue(int32_t n);
void SendRemoteText(std::string_view s);
void SendRemoteName(std::string_view s);
void SendRemoteForeColour(uint16_t r, uint16_t g, uint16_t b);
void SendRemoteBackColour(uint16_t r, uint16_t g, uint16_t b);
// "K", the key, its kind + 32; every time.
void SendRemoteKey(uint8_t key, int16_t kind);
// The pairs P1..P4 that differ from their caches: "5", "6", "7", "8", "9"
// where all of their pairs changed (in that order, each on what the one
// before left), then each pair left alone.
void SendRemoteCoords();

// Reading.  One key or one event string from the port (GetKey calls it when
// the port has a character): the key, with the UI layer's key source and
// kind set; or 0 with both 0 and the event string in the UI layer's remote
// event text.  An event string that does not end with ")" within its
// time-outs or within kRemoteEventRead characters is dropped.
uint8_t ReadRemoteInput();
// A waiting event string as PollEvent's UIEvent, the desktop's EventTarget
// (with ClickColumn and ClickRow, or EventValue) set; 0 for any other kind.
int16_t DecodeRemoteEvent(std::string_view eventText);

// "@ZQ" answered by SYN within kRemoteAnswerTicks; true too when nothing
// had to be asked (no remote terminal in use), false at once without a
// carrier.
bool RemoteHandshake();
// The abort test of a file push: a key waiting at the keyboard is read;
// true when it was Esc or when the carrier is gone.
bool RemoteAbortCheck();
// Pushes one file by YMODEM-1K: folder + name, the name confined to a plain
// 8.3 name in that folder.  A transfer that cannot start ends the program
// (a tone, text mode, the status as a line, exit code 0).
void SendRemoteFile(std::string_view folder, std::string_view name);

// The UI layer's mirror to the terminal (install it as UiLayer().remote).
class RemoteTerminal final : public RemoteMirror {
 public:
  void SetTextColour(int16_t index) override;
  void SetBackColour(int16_t index) override;
  void DrawText(std::string_view text, int16_t x, int16_t y, int16_t fontKind) override;
  void OpenWindow(std::string_view name, std::string_view title, int16_t x, int16_t y, int16_t w, int16_t h,
                  uint8_t modal) override;
  void CloseWindow(std::string_view name) override;
  void ActivateWindow(std::string_view name) override;
  void AddButton(std::string_view name, int16_t kind, int16_t x, int16_t y, int16_t w, int16_t h) override;
  void AddTemplateField(std::string_view name, std::string_view tmpl, int16_t x, int16_t y,
                        int16_t length) override;
  // A text "@" + name also pushes the file name + ".TED" to the terminal.
  void SetFieldText(std::string_view name, std::string_view text) override;
  void RemoveField(std::string_view name) override;
  void FocusField(std::string_view name) override;
  void FieldKey(uint8_t key, int16_t kind) override;

  void PutByte(uint8_t b) override;
  void SendString(std::string_view s) override;

  bool CharWaiting() override;
  uint8_t ReadInput() override;
  int16_t DecodeEvent(std::string_view eventText) override;
};

}  // namespace gfxui
