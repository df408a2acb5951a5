// Turns the bytes a terminal sends into BIOS key pairs and mouse reports.
// Escape sequences of xterm and its kin (CSI and SS3 forms, modifiers),
// Alt as ESC before a key, told from a lone Esc by the time that passes
// before the next byte, UTF-8 into code page 437, and xterm mouse reports in
// the SGR (1006) and X10 encodings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"

namespace platform {

// Tab, Enter and Backspace with the modifiers held, as the BIOS gives them
// (Ctrl wins over Alt, Alt over Shift), for every source of keys: the
// terminal's decoder and the window's key map.
BiosKey TabKey(bool shift, bool ctrl, bool alt) noexcept;
BiosKey EnterKey(bool ctrl, bool alt) noexcept;
BiosKey BackspaceKey(bool ctrl, bool alt) noexcept;

struct TerminalEvent {
  enum Kind { Key, Mouse } kind = Key;
  BiosKey key;
  // Mouse: 0-based cell and the buttons held after the report.
  int col = 0, row = 0;
  uint8_t buttons = 0;
};

class KeyDecoder {
 public:
  // How long an ESC waits for a following byte before it is the Esc key.
  static constexpr uint64_t kEscWaitMicros = 50000;

  // Feeds bytes that arrived at time nowMicros.
  void Feed(std::string_view bytes, uint64_t nowMicros);
  // Decodes what is complete; an ESC (or an unfinished sequence) older
  // than kEscWaitMicros at nowMicros is flushed as the keys it stands for.
  std::vector<TerminalEvent> Take(uint64_t nowMicros);
  // Whether bytes are waiting for more (the caller polls again soon).
  bool Pending() const noexcept { return !buffer_.empty(); }

 private:
  std::string buffer_;
  uint64_t lastByteMicros_ = 0;
  uint8_t mouseButtons_ = 0;
};

}  // namespace platform
