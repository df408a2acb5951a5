// The program runtime, as the Pascal-style runtime of the DOS programs had
// it: an exit chain of procedures, Halt and RunError with the exit code, and
// the ends every program goes through (terminal restored, exit procedures
// run, the runtime's message printed).  Halt and RunError unwind to RunMain
// as a C++ exception, so everything on the way is destroyed properly.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The exit chain: a procedure installed in ExitProc saves the one it
// replaces and puts it back when it runs, so the last installed runs first
// and can stop the chain by leaving ExitProc empty.
using ExitProcedure = void (*)();

// The runtime's state: the head of the exit chain, the exit code, and the
// run-time error's code and text (empty without one), which exit procedures
// may read as they read ErrorAddr on DOS.
struct RuntimeGlobals {
  ExitProcedure ExitProc = nullptr;
  int ExitCode = 0;
  int ErrorCode = 0;
  std::string ErrorDetail;
};
RuntimeGlobals& RuntimeState() noexcept;

// The place in the exit chain of a module's exit procedure: Install puts
// the procedure in ExitProc, keeping the one it replaces, and does nothing
// more until the procedure has run (a second start-up must not make it its
// own successor); the procedure begins with HandOver, which puts the one
// it replaced back for the chain to run next.  Withdraw is for a module's
// reset: it takes proc out if it is still the chain's head and forgets it.
struct ExitLink {
  ExitProcedure saved = nullptr;
  bool installed = false;

  void Install(ExitProcedure proc) noexcept;
  void HandOver() noexcept;
  void Withdraw(ExitProcedure proc) noexcept;
};

// What unwinds to RunMain.
struct ProgramHalt {
  int code;
};

[[noreturn]] void Halt(int code = 0);
// Both take the chain of calls that led to them for the error report
// (platform/call_trace.h).
// Ends the program with a run-time error: the runtime prints
// "Runtime error <code> at 0000:0000." and, when given, a line with the
// detail (the file and the OS error).
[[noreturn]] void RunError(int code, const std::string& detail = {});

// Runs a program's main under the runtime: start-up of the signal handling,
// then main, then the exit chain, the console's shutdown and the runtime's
// message.  Returns the exit code for main() to return.
int RunMain(int argc, char** argv, int (*programMain)(const std::vector<std::string>& args));

// One line for the operator on standard error, beside whatever the console
// shows: what a program says when it cannot even start its screen.
void ReportLine(std::string_view line) noexcept;

// Runs the exit chain (RunMain does it; tests may call it).
void RunExitChain() noexcept;
// Drops every exit procedure and error state (tests).
void ResetRuntime() noexcept;

// Signals: SIGTERM, SIGHUP, SIGINT and SIGQUIT are noted and end the
// program with Halt(255) at the next CheckSignals, which every wait calls.
// (With the terminal in raw mode no key sends them; they come from outside,
// a supervisor's kill or a hangup, and all mean "end now, cleanly".)  They
// are unblocked too, in case the parent left them blocked.
void InstallSignalHandling();
void CheckSignals();
bool SignalPending() noexcept;
// Fatal signals (SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT) erase the files
// kept for it (below), restore the terminal and print a run-time error
// (216, 200, ...) before dying.
void InstallFatalSignalReport();
// For a program with its own error report: from now on a fatal signal ends
// the program as RunError does, best effort from the signal handler: the
// error's code (216, 200, ...) and a line saying which signal it was, the
// call chain at the fault (platform/call_trace.h), the exit chain, the
// console's shutdown, the runtime's message unless an exit procedure took
// it over, and the exit code.  Runs on a stack of its own, so a stack
// overflow is reported too.
void MakeFatalSignalsRunErrors();

// Files that a fatal signal must not leave behind (swap files, which the
// exit chain erases on every other way out).  The host path is copied into
// a fixed slot beforehand, so that the signal's handler needs nothing but
// unlink.  Returns the slot, or -1 when every slot is taken or the path is
// too long (the file is then left to the exit chain alone).  Forget the
// slot when the file is erased the ordinary way.
int EraseOnFatalSignal(std::string_view hostPath) noexcept;
void ForgetOnFatalSignal(int slot) noexcept;
// Erases those files now; only unlink, so a signal's handler may call it.
void EraseFatalSignalFiles() noexcept;

// Procedures that must run at the very end whatever happened (the console's
// shutdown): after the exit chain, before the runtime's message.
void AtFinalExit(void (*fn)());
// What puts the terminal back from a fatal signal's handler, before the
// report (async-signal-safe); the console installs it with its first back
// end.
using EmergencyRestoreProc = void (*)() noexcept;
void SetEmergencyRestore(EmergencyRestoreProc proc) noexcept;

}  // namespace platform
