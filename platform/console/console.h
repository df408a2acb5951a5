// The colour text console of a PC: 80 x 50 cells of text memory (character
// in code page 437, then attribute), of which ScreenRows are shown, a
// hardware cursor, and the CRT operations the programs write through.
// A backend presents the memory and delivers keys and mouse events: the
// terminal for the real program, an in-memory one for tests.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int kTextCols = 80;
constexpr int kTextMaxRows = 50;
constexpr int kTextMemoryBytes = kTextCols * kTextMaxRows * 2;

// Text memory, byte ((row - 1) * 80 + (col - 1)) * 2 is the character of a
// 1-based cell, the next byte its attribute.  Code writes it directly.
uint8_t* TextMemory() noexcept;

// Sets an 80-column colour text mode of 25 or 50 rows: clears the screen to
// light grey on black, puts the cursor home and the colours to 07h, and
// shows the normal underline cursor.
void SetTextMode(int rows) noexcept;
int TextRows() noexcept;

// CRT colours: the attribute that writes use.
uint8_t TextAttr() noexcept;
void SetTextAttr(uint8_t attr) noexcept;
void TextColor(int colour) noexcept;       // 0..15; above 15 sets the blink bit
void TextBackground(int colour) noexcept;  // colour and 7

// The cursor, 1-based; a position outside the screen is ignored.
void GotoXY(int col, int row) noexcept;
int WhereX() noexcept;
int WhereY() noexcept;
void ClrEol() noexcept;
void ClrScr() noexcept;
// Writes at the cursor in TextAttr and advances; CR and LF move the cursor,
// a write past the last row scrolls the screen up, BEL beeps, BS moves back.
void WriteChar(char ch) noexcept;
void WriteText(std::string_view text) noexcept;
void WriteLine(std::string_view text = {}) noexcept;

// The BIOS cursor shape (INT 10h function 01h): scan lines start..end of an
// 8-line cell; bit 5 of start hides the cursor.
void SetCursorShape(uint8_t start, uint8_t end) noexcept;
uint8_t CursorStart() noexcept;
uint8_t CursorEnd() noexcept;

// Keyboard, as the BIOS keyboard buffer: each key a (character, scan code)
// pair; an extended key has character 0.
struct BiosKey {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  bool operator==(const BiosKey&) const = default;
};
// These wait through WaitForInput, so they may end the program (Halt).
bool KeyPressed();                    // presents output and polls input once
BiosKey ReadBiosKey();                // waits (idle) for a key
// The CRT ReadKey: a key's character; for an extended key 0 first and the
// scan code on the next call.
char ReadKey();

// Presents the text memory and waits up to timeoutMs for input, which goes
// into the key and mouse queues.  Pending SIGTERM, SIGHUP, SIGINT and
// SIGQUIT end the program here (Halt 255).  This is every idle wait's one
// primitive.
void WaitForInput(int timeoutMs);
// Waits ms milliseconds on the clock in use, taking input meanwhile.
void Delay(int ms);
// Draws the text memory now.
void PresentScreen() noexcept;

// What the backends implement.
struct CursorInfo {
  int col, row;           // 1-based
  uint8_t start, end;     // BIOS shape
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Shows `rows` rows of text memory and the cursor.
  virtual void Present(const uint8_t* memory, int rows, const CursorInfo& cursor) = 0;
  // Waits up to timeoutMs for input and queues what arrived (PushKey,
  // mouse events).  Returns as soon as input arrived, and at once when it
  // holds input it has not handed over yet.
  virtual void Poll(int timeoutMs) = 0;
  // One beep of the speaker.
  virtual void Bell() = 0;
  // Leaves full-screen mode so that a child program has the terminal (on a
  // cleared screen showing the shown rows above the cursor, as the plain
  // text screen held them), and takes it back afterwards.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // At program end: restores the terminal and prints the shown rows of the
  // last screen on it (trailing blank rows dropped).
  virtual void Shutdown(const uint8_t* memory, int rows) = 0;
  // From a fatal signal handler: restores the terminal, async-signal-safe.
  virtual void EmergencyRestore() noexcept {}
};

// A graphics window beside the console (the graphics kit's).  While one is
// installed every wait shows it first and takes its events too, so that a
// program waiting on the console still sees the window's keys and mouse.
class WindowInput {
 public:
  virtual ~WindowInput() = default;
  // Shows what changed since the last call.
  virtual void Present() = 0;
  // Waits up to timeoutMs for window events and queues what came (PushKey,
  // the mouse model); true when anything came.
  virtual bool Wait(int timeoutMs) = 0;
};
// nullptr: no window.  The console does not own it.
void SetWindowInput(WindowInput* window) noexcept;

// Installs a backend (nullptr: none, output goes nowhere, no input).
void SetConsoleBackend(std::unique_ptr<ConsoleBackend> backend);
ConsoleBackend* CurrentConsoleBackend() noexcept;
// Whether the terminal reports the mouse: not for a program whose mouse is
// a graphics window's, which the terminal's reports would move as well.
enum class TerminalMouse { Reported, Ignored };
// The terminal backend on the controlling terminal; nullptr when stdin or
// stdout is not a terminal.
std::unique_ptr<ConsoleBackend> MakeTerminalBackend(TerminalMouse mouse = TerminalMouse::Reported);
// Ends console use: Shutdown on the backend, then no backend.  Registered
// with the runtime, so every way out of the program runs it; a second call
// does nothing.  The backend object itself is kept until the next
// SetConsoleBackend, so that a test can still read its memory console.
void ShutdownConsole() noexcept;

// Queues a key as the keyboard would (backends and tests).
void PushKey(BiosKey key) noexcept;
void ClearKeys() noexcept;

// The text of one shown row (1-based) as CP437 bytes, and a cell's attribute.
std::string ScreenRowText(int row);
uint8_t ScreenAttrAt(int col, int row) noexcept;
uint8_t ScreenCharAt(int col, int row) noexcept;

// The first `rows` rows of a text memory as the backends leave them on the
// terminal at the end: UTF-8 lines, trailing blanks dropped, and the
// trailing empty lines dropped.
std::vector<std::string> ScreenTextLines(const uint8_t* memory, int rows);

}  // namespace platform
