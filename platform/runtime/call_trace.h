// The chain of calls that led to a run-time error or a halt, for the error
// report.  The DOS report read it off the stack and the code at exit time;
// on Linux the stack is gone by then (RunError unwinds to RunMain), so the
// runtime takes the chain at every RunError and Halt, and at a fatal
// signal, and keeps it until the exit chain runs.
//
// Addresses are offsets in the program's own image (what `addr2line -e
// <program>` takes for a position-independent program), so a report is
// the same from run to run.  Procedures are named from the program's
// dynamic symbols (the programs are linked with their symbols exported);
// one that has none (a helper in an anonymous namespace) still has its
// start when it was called directly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One procedure of the chain.
struct TraceFrame {
  // Where this procedure was when the chain was taken: the call it was
  // making (for the innermost one, the call of RunError or Halt), or the
  // faulting instruction.
  uint64_t site = 0;
  // The procedure's first instruction, 0 when it is not known.
  uint64_t procedure = 0;
  // Its name without its parameter list, empty when it is not known.
  std::string name;
};

// Takes the chain of the caller's callers: frame 0 is the procedure `skip`
// calls above the one that calls this (RunError passes 1: its caller).
void CaptureCallTrace(int skip) noexcept;
// From a fatal signal's handler: the chain from the faulting instruction
// pc on (nil when it is not known: from the handler's caller).
void CaptureFaultTrace(void* pc) noexcept;
void ClearCallTrace() noexcept;
// Taken by RunMain before it calls the program's main: the chain ends at
// that main, below it lies only the runtime.
void MarkProgramBase() noexcept;

// The chain last taken, innermost first, up to the program's main (when
// RunMain ran it) or the first frame outside the program's image; empty
// when none was taken.
std::vector<TraceFrame> LastCallTrace();

// The offset in the program's image of an address in it (tests), or -1.
int64_t ImageOffsetOf(const void* address) noexcept;

}  // namespace platform
