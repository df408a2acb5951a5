#include "platform/console/console.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/console/cp437.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"

namespace platform {
namespace {

// The BIOS buffer held 15 keys; a paste into a terminal can bring far
// more, but not without end.
constexpr size_t kMaxKeys = 4096;

struct Console {
  uint8_t memory[kTextMemoryBytes];
  int rows = 25;
  int col = 1, row = 1;
  uint8_t attr = 0x07;
  uint8_t cursorStart = 6, cursorEnd = 7;
  std::deque<BiosKey> keys;
  int pendingScan = -1;  // ReadKey's second half of an extended key
  std::unique_ptr<ConsoleBackend> backend;
  // A backend taken out of use by ShutdownConsole, alive until replaced.
  std::unique_ptr<ConsoleBackend> retired;
  WindowInput* window = nullptr;

  Console() noexcept { Blank(0, kTextCols * kTextMaxRows, 0x07); }

  void Blank(int firstCell, int cells, uint8_t a) noexcept {
    for (int i = firstCell; i < firstCell + cells; ++i) {
      memory[i * 2] = ' ';
      memory[i * 2 + 1] = a;
    }
  }
  uint8_t* Cell(int c, int r) noexcept { return memory + ((r - 1) * kTextCols + (c - 1)) * 2; }

  void ScrollUp() noexcept {
    std::memmove(memory, memory + kTextCols * 2, static_cast<size_t>((rows - 1) * kTextCols * 2));
    Blank((rows - 1) * kTextCols, kTextCols, attr);
  }
  void LineFeed() noexcept {
    if (row < rows) {
      ++row;
    } else {
      ScrollUp();
    }
  }
};

Console& C() noexcept {
  static Console console;
  return console;
}

}  // namespace

uint8_t* TextMemory() noexcept { return C().memory; }

void SetTextMode(int rows) noexcept {
  Console& c = C();
  c.rows = rows == 50 ? 50 : 25;
  c.Blank(0, kTextCols * kTextMaxRows, 0x07);
  c.attr = 0x07;
  c.col = c.row = 1;
  c.cursorStart = 6;
  c.cursorEnd = 7;
}

int TextRows() noexcept { return C().rows; }

uint8_t TextAttr() noexcept { return C().attr; }
void SetTextAttr(uint8_t attr) noexcept { C().attr = attr; }

void TextColor(int colour) noexcept {
  uint8_t& a = C().attr;
  a = static_cast<uint8_t>((a & 0x70) | (colour & 0x0F) | (colour > 15 ? 0x80 : 0));
}

void TextBackground(int colour) noexcept {
  uint8_t& a = C().attr;
  a = static_cast<uint8_t>((a & 0x8F) | ((colour & 7) << 4));
}

void GotoXY(int col, int row) noexcept {
  Console& c = C();
  if (col < 1 || col > kTextCols || row < 1 || row > c.rows) return;
  c.col = col;
  c.row = row;
}

int WhereX() noexcept { return C().col; }
int WhereY() noexcept { return C().row; }

void ClrEol() noexcept {
  Console& c = C();
  c.Blank((c.row - 1) * kTextCols + (c.col - 1), kTextCols - c.col + 1, c.attr);
}

void ClrScr() noexcept {
  Console& c = C();
  c.Blank(0, kTextCols * c.rows, c.attr);
  c.col = c.row = 1;
}

void WriteChar(char ch) noexcept {
  Console& c = C();
  switch (ch) {
    case '\r':
      c.col = 1;
      return;
    case '\n':
      c.LineFeed();
      return;
    case '\b':
      if (c.col > 1) --c.col;
      return;
    case '\a':
      if (c.backend) {
        try {
          c.backend->Bell();
        } catch (...) {
          // A bell that cannot sound is no failure of the text.
        }
      }
      return;
    default:
      break;
  }
  uint8_t* cell = c.Cell(c.col, c.row);
  cell[0] = static_cast<uint8_t>(ch);
  cell[1] = c.attr;
  if (++c.col > kTextCols) {
    c.col = 1;
    c.LineFeed();
  }
}

void WriteText(std::string_view text) noexcept {
  for (char ch : text) WriteChar(ch);
}

void WriteLine(std::string_view text) noexcept {
  WriteText(text);
  WriteChar('\r');
  WriteChar('\n');
}

void SetCursorShape(uint8_t start, uint8_t end) noexcept {
  C().cursorStart = start;
  C().cursorEnd = end;
}
uint8_t CursorStart() noexcept { return C().cursorStart; }
uint8_t CursorEnd() noexcept { return C().cursorEnd; }

bool KeyPressed() {
  WaitForInput(0);
  return !C().keys.empty() || C().pendingScan >= 0;
}

BiosKey ReadBiosKey() {
  Console& c = C();
  while (c.keys.empty()) WaitForInput(10);
  BiosKey k = c.keys.front();
  c.keys.pop_front();
  return k;
}

char ReadKey() {
  Console& c = C();
  if (c.pendingScan >= 0) {
    char scan = static_cast<char>(c.pendingScan);
    c.pendingScan = -1;
    return scan;
  }
  BiosKey k = ReadBiosKey();
  if (k.ascii == 0) c.pendingScan = k.scan;
  return static_cast<char>(k.ascii);
}

namespace {

// The window and the terminal cannot be waited on together, so with both the
// window waits in short slices and the terminal is asked between them.
constexpr int kWindowSliceMs = 10;

void WaitWindowAndBackend(WindowInput& window, ConsoleBackend* backend, int timeoutMs) {
  window.Present();
  if (backend == nullptr) {
    window.Wait(timeoutMs);
    return;
  }
  const uint64_t end = NowMicros() + static_cast<uint64_t>(timeoutMs) * 1000;
  for (;;) {
    const size_t keys = C().keys.size();
    backend->Poll(0);
    if (C().keys.size() != keys) return;
    const uint64_t now = NowMicros();
    const int left = now >= end ? 0 : static_cast<int>((end - now + 999) / 1000);
    if (window.Wait(std::min(left, kWindowSliceMs)) || left <= kWindowSliceMs) return;
  }
}

}  // namespace

void WaitForInput(int timeoutMs) {
  if (timeoutMs < 0) timeoutMs = 0;
  PresentScreen();
  if (WindowInput* w = C().window) {
    WaitWindowAndBackend(*w, C().backend.get(), timeoutMs);
  } else if (ConsoleBackend* b = C().backend.get()) {
    b->Poll(timeoutMs);
  } else {
    SleepMicros(static_cast<uint64_t>(timeoutMs) * 1000);
  }
  CheckSignals();
}

void SetWindowInput(WindowInput* window) noexcept { C().window = window; }

void Delay(int ms) {
  if (ms <= 0) return;
  const uint64_t end = NowMicros() + static_cast<uint64_t>(ms) * 1000;
  for (uint64_t now = NowMicros(); now < end; now = NowMicros()) {
    // Rounded up, so that less than a millisecond left still sleeps.
    WaitForInput(static_cast<int>((end - now + 999) / 1000));
  }
}

void PresentScreen() noexcept {
  Console& c = C();
  if (!c.backend) return;
  try {
    c.backend->Present(c.memory, c.rows, CursorInfo{c.col, c.row, c.cursorStart, c.cursorEnd});
  } catch (...) {
    // Out of memory while drawing: the next present tries again.
  }
}

void SetConsoleBackend(std::unique_ptr<ConsoleBackend> backend) {
  Console& c = C();
  c.retired.reset();
  c.backend = std::move(backend);
  if (c.backend) {
    // Every way out of the program gives the terminal back.
    AtFinalExit(ShutdownConsole);
    SetEmergencyRestore([]() noexcept {
      if (ConsoleBackend* b = C().backend.get()) b->EmergencyRestore();
    });
  }
}

ConsoleBackend* CurrentConsoleBackend() noexcept { return C().backend.get(); }

void ShutdownConsole() noexcept {
  Console& c = C();
  if (!c.backend) return;
  try {
    c.backend->Shutdown(c.memory, c.rows);
  } catch (...) {
    // Out of memory for the last rows: the terminal was put back before
    // they were made, only they are not printed; the program is ending.
  }
  c.retired = std::move(c.backend);
}

void PushKey(BiosKey key) noexcept {
  Console& c = C();
  if (c.keys.size() >= kMaxKeys) return;  // the full buffer drops keys, as the BIOS did
  try {
    c.keys.push_back(key);
  } catch (...) {
    // Out of memory: the key is dropped, as from a full buffer.
  }
}

void ClearKeys() noexcept {
  C().keys.clear();
  C().pendingScan = -1;
}

std::string ScreenRowText(int row) {
  Console& c = C();
  if (row < 1 || row > c.rows) return {};
  std::string text(kTextCols, ' ');
  for (int col = 1; col <= kTextCols; ++col) text[col - 1] = static_cast<char>(c.Cell(col, row)[0]);
  return text;
}

uint8_t ScreenAttrAt(int col, int row) noexcept {
  Console& c = C();
  if (col < 1 || col > kTextCols || row < 1 || row > c.rows) return 0;
  return c.Cell(col, row)[1];
}

uint8_t ScreenCharAt(int col, int row) noexcept {
  Console& c = C();
  if (col < 1 || col > kTextCols || row < 1 || row > c.rows) return 0;
  return c.Cell(col, row)[0];
}

std::vector<std::string> ScreenTextLines(const uint8_t* memory, int rows) {
  rows = std::clamp(rows, 0, kTextMaxRows);
  std::vector<std::string> lines;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    int used = 0;  // the line's length up to its last non-blank cell
    for (int col = 0; col < kTextCols; ++col) {
      uint8_t ch = memory[(r * kTextCols + col) * 2];
      AppendUtf8(line, Cp437ToUnicode(ch));
      if (Cp437ToUnicode(ch) != U' ') used = static_cast<int>(line.size());
    }
    line.resize(static_cast<size_t>(used));
    lines.push_back(std::move(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace platform
