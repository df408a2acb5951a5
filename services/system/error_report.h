// The run-time error report of the graphical program, and its abort log.
//
// Installed late in the program's start-up as an exit procedure, the trap
// turns a run-time error or a halt with a code other than 0 and 255 into a
// report on the plain text screen: the error's class and name, its code
// and address, and the chain of calls that led to it.  Then it ends the
// program at once with the same exit code: the exit procedures installed
// before it do not run, and the runtime prints no message of its own.
//
// On Linux the address and the chain come from the runtime, which takes
// the chain of return addresses at RunError, Halt and fatal signals
// (platform/call_trace.h).  Each address is an offset in the program's
// image, written as its high and low words in the report's "XXXX:XXXX"
// form (0001:2A40 is offset 12A40h, for `addr2line -e <program>`), and a
// procedure whose name the program's symbols give is named after its line.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace services {

// The names of the exit codes, searched in this order; the last record
// ("Unknown Error") names every code the others do not.
struct ErrorNameRecord {
  const char* name;
  uint16_t code;
};
constexpr int kErrorNameCount = 26;
extern const std::array<ErrorNameRecord, kErrorNameCount> ErrorNameTable;

// The class and the name the report gives an exit code.
std::string ErrorClassOf(int exitCode);
std::string ErrorNameOf(int exitCode);

// Four upper-case hexadecimal digits, most significant first.
std::string FormatHexWord(uint16_t w);

// Keeps the current exit procedure and puts ErrorTrapExitProc in its place
// (once; a second call does nothing until the trap has run); fatal signals
// then end the program through it too.
void InstallErrorTrap();
// The exit procedure; reads the runtime's exit code, error detail and call
// chain.
void ErrorTrapExitProc();
// The abort log: up to ten lines of at most 80 characters, in memory only.
constexpr int kAbortLogLines = 10;
constexpr std::size_t kAbortLineLength = 80;
struct AbortLogRecord {
  uint16_t count = 0;
  std::array<std::string, kAbortLogLines> lines;
};

// Adds s (cut to 80 characters) while the log holds fewer than ten lines;
// after that the line is dropped.
void AddAbortLine(const std::string& s);
// Starts the log anew with "Program aborted. " + message and the code's
// line, then halts with the code.
[[noreturn]] void AbortProgram(const std::string& message, int16_t code);
// AbortProgram("Program halted.", code).
[[noreturn]] void HaltHandler(int16_t code);

using AbortHookProc = void (*)(int16_t code);
// AbortHook := HaltHandler.
void InstallHaltHook();

// The module's state.
struct ErrorReportGlobals {
  // Set by a program whose screen may be in a graphics mode: the trap calls
  // it first, to go back to text mode, so that the report is seen.
  void (*ErrorReportLeaveGraphics)() = nullptr;
  AbortLogRecord AbortLog;
  // Nothing calls it at present; InstallHaltHook puts HaltHandler in it.
  AbortHookProc AbortHook = nullptr;
};
ErrorReportGlobals& ErrorReportState() noexcept;
// Tests: no trap installed, no hooks, an empty log.
void ResetErrorReport() noexcept;

}  // namespace services
