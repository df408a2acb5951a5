#include "platform/console/key_decoder.h"

#include <optional>

#include "platform/console/bios_keys.h"
#include "platform/console/cp437.h"

namespace platform {
namespace {

constexpr char kEsc = '\x1b';
// A sequence still unfinished after this many bytes is garbage, not a key.
constexpr size_t kMaxSequence = 32;

constexpr uint8_t kShift = 1, kAlt = 2, kCtrl = 4;

// Keys that reach us by name in escape sequences.
enum class Id : uint8_t {
  None, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Tab, Enter, Backspace,
};

// The scan codes of the keys by Id (None has none).
constexpr ExtendedScans kExtended[] = {
    {0, 0, 0, 0},         kUpScans,             kDownScans,           kLeftScans,
    kRightScans,          kHomeScans,           kEndScans,            kPgUpScans,
    kPgDnScans,           kInsScans,            kDelScans,            FunctionKeyScans(1),
    FunctionKeyScans(2),  FunctionKeyScans(3),  FunctionKeyScans(4),  FunctionKeyScans(5),
    FunctionKeyScans(6),  FunctionKeyScans(7),  FunctionKeyScans(8),  FunctionKeyScans(9),
    FunctionKeyScans(10), FunctionKeyScans(11), FunctionKeyScans(12),
};

Id FunctionKey(int n) noexcept { return static_cast<Id>(static_cast<int>(Id::F1) + n - 1); }

BiosKey Named(Id id, uint8_t mods) noexcept {
  const bool ctrl = mods & kCtrl, alt = mods & kAlt, shift = mods & kShift;
  switch (id) {
    case Id::Tab: return TabKey(shift, ctrl, alt);
    case Id::Enter: return EnterKey(ctrl, alt);
    case Id::Backspace: return BackspaceKey(ctrl, alt);
    default: return {0, kExtended[static_cast<int>(id)].With(shift, ctrl, alt)};
  }
}

// A byte typed on its own.
BiosKey PlainKey(uint8_t b) noexcept {
  switch (b) {
    case 0x00: return {0, ScanOf('2')};  // Ctrl-@ / Ctrl-Space
    case 0x08:
    case 0x7F: return Named(Id::Backspace, 0);
    case 0x09: return Named(Id::Tab, 0);
    case 0x0D: return Named(Id::Enter, 0);
    case 0x1B: return {kKeyEsc, kScanEsc};
    case 0x1C: return {0x1C, ScanOf('\\')};
    case 0x1D: return {0x1D, ScanOf(']')};
    case 0x1E: return {0x1E, ScanOf('6')};
    case 0x1F: return {0x1F, ScanOf('-')};
    default: break;
  }
  if (b <= 26) return {b, ScanOf(static_cast<uint8_t>('a' + b - 1))};
  return {b, ScanOf(b)};
}

// A byte typed with Alt held (the terminal sends ESC before it).
BiosKey AltKey(uint8_t b) noexcept {
  switch (b) {
    case 0x08:
    case 0x7F: return Named(Id::Backspace, kAlt);
    case 0x09: return Named(Id::Tab, kAlt);
    case 0x0D: return Named(Id::Enter, kAlt);
    case ' ': return {' ', kScanSpace};
    default: break;
  }
  if (b < 0x20) return PlainKey(b);  // Ctrl-Alt-letter: the BIOS has no code, keep the Ctrl key
  const uint8_t scan = AltScan(b);
  if (scan != 0) return {0, scan};
  return PlainKey(b);
}

struct Parsed {
  bool needMore = false;
  size_t length = 0;
  Id id = Id::None;             // a key by name, with mods
  uint8_t mods = 0;
  std::optional<BiosKey> key;   // a key given as such
  std::optional<TerminalEvent> mouse;
};

Parsed NeedMore() {
  Parsed p;
  p.needMore = true;
  return p;
}
Parsed Swallow(size_t length) {
  Parsed p;
  p.length = length;
  return p;
}
Parsed NamedKey(size_t length, Id id, uint8_t mods) {
  Parsed p = Swallow(length);
  p.id = id;
  p.mods = mods;
  return p;
}
Parsed DirectKey(size_t length, BiosKey k) {
  Parsed p = Swallow(length);
  p.key = k;
  return p;
}

uint8_t ModsFromParam(int m) noexcept {
  if (m < 2) return 0;
  int bits = m - 1;
  uint8_t mods = 0;
  if (bits & 1) mods |= kShift;
  if (bits & (2 | 8)) mods |= kAlt;  // Meta counts as Alt
  if (bits & 4) mods |= kCtrl;
  return mods;
}

// Numeric parameters "a;b;c"; a parameter with sub-parameters keeps its first.
struct Params {
  int value[4] = {0, 0, 0, 0};
  int count = 0;
  bool privateMarker = false;
};
Params ParseParams(std::string_view p) noexcept {
  Params out;
  if (!p.empty() && (p[0] == '<' || p[0] == '=' || p[0] == '>' || p[0] == '?')) {
    out.privateMarker = true;
    p.remove_prefix(1);
  }
  if (p.empty()) return out;
  int index = 0;
  bool sub = false;
  for (char c : p) {
    if (c == ';') {
      sub = false;
      ++index;
      continue;
    }
    if (c == ':') sub = true;
    if (sub || c < '0' || c > '9' || index >= 4) continue;
    int& v = out.value[index];
    if (v < 100000) v = v * 10 + (c - '0');
  }
  out.count = index < 4 ? index + 1 : 4;
  return out;
}

Parsed MouseReport(size_t length, int col, int row, uint8_t buttons) {
  Parsed p = Swallow(length);
  TerminalEvent e;
  e.kind = TerminalEvent::Mouse;
  e.col = col < 0 ? 0 : col;
  e.row = row < 0 ? 0 : row;
  e.buttons = buttons;
  p.mouse = e;
  return p;
}

// Applies one xterm button report to the held buttons; false when the
// report is one we ignore (wheel, middle button).
bool ApplyMouseButton(int code, bool release, uint8_t& held) noexcept {
  if (code & 64) return false;  // wheel and extra buttons
  const bool motion = code & 32;
  const int button = code & 3;
  if (button == 3) {  // X10 release of any button, or motion with none held
    held = 0;
    return true;
  }
  if (button == 1) return motion;  // middle: only as a move
  const uint8_t bit = button == 0 ? 1 : 2;
  if (release)
    held &= static_cast<uint8_t>(~bit);
  else
    held |= bit;
  return true;
}

// ESC [ ... : cursor and editing keys, function keys, mouse reports.
Parsed ParseCsi(std::string_view s, uint8_t& mouseButtons) {
  const size_t n = s.size();
  if (n < 3) return NeedMore();
  if (s[2] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (n < 4) return NeedMore();
    if (s[3] >= 'A' && s[3] <= 'E') return NamedKey(4, FunctionKey(s[3] - 'A' + 1), 0);
    return Swallow(4);
  }
  if (s[2] == 'M') {  // X10 mouse: ESC [ M cb cx cy, each offset by 32
    if (n < 6) return NeedMore();
    int code = static_cast<uint8_t>(s[3]) - 32;
    if (code < 0 || !ApplyMouseButton(code, false, mouseButtons)) return Swallow(6);
    return MouseReport(6, static_cast<uint8_t>(s[4]) - 33, static_cast<uint8_t>(s[5]) - 33,
                       mouseButtons);
  }
  size_t i = 2;
  while (i < n && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  // rxvt ends Shift-modified editing keys with '$', an intermediate byte
  // elsewhere; no input sequence uses it as one.
  if (i < n && s[i] != '$') {
    while (i < n && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  }
  if (i >= n) return i >= kMaxSequence ? Swallow(n) : NeedMore();
  const char final = s[i];
  if (final != '$' && (final < 0x40 || final > 0x7E)) return Swallow(i);  // broken off
  const size_t length = i + 1;
  Params p = ParseParams(s.substr(2, i - 2));
  if (p.privateMarker) {
    if (s[2] != '<' || (final != 'M' && final != 'm') || p.count < 3) return Swallow(length);
    if (!ApplyMouseButton(p.value[0], final == 'm', mouseButtons)) return Swallow(length);
    return MouseReport(length, p.value[1] - 1, p.value[2] - 1, mouseButtons);
  }
  const uint8_t mods = p.count >= 2 ? ModsFromParam(p.value[1]) : 0;
  switch (final) {
    case 'A': return NamedKey(length, Id::Up, mods);
    case 'B': return NamedKey(length, Id::Down, mods);
    case 'C': return NamedKey(length, Id::Right, mods);
    case 'D': return NamedKey(length, Id::Left, mods);
    case 'H': return NamedKey(length, Id::Home, mods);
    case 'F': return NamedKey(length, Id::End, mods);
    case 'a': return NamedKey(length, Id::Up, kShift);  // rxvt Shift-arrows
    case 'b': return NamedKey(length, Id::Down, kShift);
    case 'c': return NamedKey(length, Id::Right, kShift);
    case 'd': return NamedKey(length, Id::Left, kShift);
    case 'P': return NamedKey(length, Id::F1, mods);
    case 'Q': return NamedKey(length, Id::F2, mods);
    case 'R': return NamedKey(length, Id::F3, mods);
    case 'S': return NamedKey(length, Id::F4, mods);
    case 'Z': return NamedKey(length, Id::Tab, kShift);
    case '~':
    case '^':
    case '@':
    case '$': {
      uint8_t m = mods;
      if (final == '^') m |= kCtrl;
      if (final == '@') m |= kCtrl | kShift;
      if (final == '$') m |= kShift;
      const int k = p.value[0];
      Id id = Id::None;
      switch (k) {
        case 1: case 7: id = Id::Home; break;
        case 4: case 8: id = Id::End; break;
        case 2: id = Id::Ins; break;
        case 3: id = Id::Del; break;
        case 5: id = Id::PgUp; break;
        case 6: id = Id::PgDn; break;
        case 11: case 12: case 13: case 14: case 15: id = FunctionKey(k - 10); break;
        case 17: case 18: case 19: case 20: case 21: id = FunctionKey(k - 11); break;
        case 23: id = Id::F11; break;
        case 24: id = Id::F12; break;
        // rxvt and the Linux console send Shift-F3..F10 as F13..F20.
        case 25: case 26: id = FunctionKey(k - 22), m |= kShift; break;
        case 28: case 29: id = FunctionKey(k - 23), m |= kShift; break;
        case 31: case 32: case 33: case 34: id = FunctionKey(k - 24), m |= kShift; break;
        default: return Swallow(length);
      }
      return NamedKey(length, id, m);
    }
    default: return Swallow(length);
  }
}

// ESC O ... : application-mode cursor keys, F1..F4 and the keypad.
Parsed ParseSs3(std::string_view s) {
  const size_t n = s.size();
  size_t i = 2;
  while (i < n && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
  if (i >= n) return i >= kMaxSequence ? Swallow(n) : NeedMore();
  const char final = s[i];
  if (final < 0x40 || final > 0x7E) return Swallow(i);
  const size_t length = i + 1;
  Params p = ParseParams(s.substr(2, i - 2));
  const uint8_t mods = ModsFromParam(p.count >= 2 ? p.value[1] : p.value[0]);
  switch (final) {
    case 'A': return NamedKey(length, Id::Up, mods);
    case 'B': return NamedKey(length, Id::Down, mods);
    case 'C': return NamedKey(length, Id::Right, mods);
    case 'D': return NamedKey(length, Id::Left, mods);
    case 'H': return NamedKey(length, Id::Home, mods);
    case 'F': return NamedKey(length, Id::End, mods);
    case 'a': return NamedKey(length, Id::Up, kCtrl);  // rxvt Ctrl-arrows
    case 'b': return NamedKey(length, Id::Down, kCtrl);
    case 'c': return NamedKey(length, Id::Right, kCtrl);
    case 'd': return NamedKey(length, Id::Left, kCtrl);
    case 'P': return NamedKey(length, Id::F1, mods);
    case 'Q': return NamedKey(length, Id::F2, mods);
    case 'R': return NamedKey(length, Id::F3, mods);
    case 'S': return NamedKey(length, Id::F4, mods);
    case 'M': return NamedKey(length, Id::Enter, mods);
    case 'X': return DirectKey(length, PlainKey('='));
    default: break;
  }
  // The keypad in application mode: j..y are * + , - . / 0..9.
  if (final >= 'j' && final <= 'y') return DirectKey(length, PlainKey(static_cast<uint8_t>("*+,-./0123456789"[final - 'j'])));
  return Swallow(length);
}

// A character above 7Fh in UTF-8; only what code page 437 shows above 7Fh
// becomes a key (a glyph of a control byte would read as Ctrl-key).
Parsed ParseUtf8(std::string_view s, bool timedOut) {
  Utf8Char c = DecodeUtf8(s);
  if (c.length == 0) return timedOut ? Swallow(s.size()) : NeedMore();
  if (!c.valid) return Swallow(1);
  int b = UnicodeToCp437(c.cp);
  if (b < 0x80) return Swallow(static_cast<size_t>(c.length));
  return DirectKey(static_cast<size_t>(c.length), BiosKey{static_cast<uint8_t>(b), 0});
}

// An escape sequence, an Alt key or the Esc key at the start of s.
Parsed ParseEscape(std::string_view s, bool timedOut, uint8_t& mouseButtons) {
  if (s.size() < 2) return timedOut ? DirectKey(1, PlainKey(0x1B)) : NeedMore();
  const char second = s[1];
  if (second == '[' || second == 'O') {
    Parsed p = second == '[' ? ParseCsi(s, mouseButtons) : ParseSs3(s);
    if (p.needMore && timedOut) {
      // Alt-[ or Alt-O typed alone, or the rest of a sequence that never came.
      if (s.size() == 2) return DirectKey(2, AltKey(static_cast<uint8_t>(second)));
      return Swallow(s.size());
    }
    return p;
  }
  if (second == kEsc) {
    // ESC before a whole sequence is Alt with that key (rxvt, some xterms);
    // two ESCs alone are two presses of Esc.
    if (s.size() < 3) return timedOut ? DirectKey(1, PlainKey(0x1B)) : NeedMore();
    if (s[2] != '[' && s[2] != 'O') return DirectKey(1, PlainKey(0x1B));
    Parsed p = ParseEscape(s.substr(1), timedOut, mouseButtons);
    if (p.needMore) return p;
    p.length += 1;
    p.mods |= kAlt;
    return p;
  }
  if (static_cast<uint8_t>(second) >= 0x80) {
    // Alt with a non-ASCII character: the character itself.
    Parsed p = ParseUtf8(s.substr(1), timedOut);
    if (!p.needMore) p.length += 1;
    return p;
  }
  return DirectKey(2, AltKey(static_cast<uint8_t>(second)));
}

Parsed ParseOne(std::string_view s, bool timedOut, uint8_t& mouseButtons) {
  const auto b = static_cast<uint8_t>(s[0]);
  if (b == 0x1B) return ParseEscape(s, timedOut, mouseButtons);
  if (b >= 0x80) return ParseUtf8(s, timedOut);
  return DirectKey(1, PlainKey(b));
}

}  // namespace

BiosKey TabKey(bool shift, bool ctrl, bool alt) noexcept {
  if (ctrl) return {0, kScanCtrlTab};
  if (alt) return {0, kScanAltTab};
  return shift ? BiosKey{0, kScanShiftTab} : BiosKey{kKeyTab, kScanTab};
}

BiosKey EnterKey(bool ctrl, bool alt) noexcept {
  if (ctrl) return {kKeyCtrlEnter, kScanEnter};
  return alt ? BiosKey{0, kScanEnter} : BiosKey{kKeyEnter, kScanEnter};
}

BiosKey BackspaceKey(bool ctrl, bool alt) noexcept {
  if (ctrl) return {kKeyCtrlBackspace, kScanBackspace};
  return alt ? BiosKey{0, kScanBackspace} : BiosKey{kKeyBackspace, kScanBackspace};
}

void KeyDecoder::Feed(std::string_view bytes, uint64_t nowMicros) {
  if (bytes.empty()) return;
  buffer_.append(bytes);
  lastByteMicros_ = nowMicros;
}

std::vector<TerminalEvent> KeyDecoder::Take(uint64_t nowMicros) {
  std::vector<TerminalEvent> events;
  const bool timedOut = nowMicros >= lastByteMicros_ && nowMicros - lastByteMicros_ >= kEscWaitMicros;
  std::string_view rest(buffer_);
  while (!rest.empty()) {
    Parsed p = ParseOne(rest, timedOut, mouseButtons_);
    if (p.needMore) break;
    if (p.id != Id::None) {
      TerminalEvent e;
      e.key = Named(p.id, p.mods);
      events.push_back(e);
    } else if (p.key) {
      TerminalEvent e;
      e.key = *p.key;
      events.push_back(e);
    } else if (p.mouse) {
      events.push_back(*p.mouse);
    }
    rest.remove_prefix(p.length);
  }
  buffer_.erase(0, buffer_.size() - rest.size());
  return events;
}

}  // namespace platform
