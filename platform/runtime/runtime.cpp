#include "platform/runtime/runtime.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <climits>
#include <ucontext.h>
#include <unistd.h>

#include "platform/runtime/call_trace.h"

namespace platform {

namespace {

constexpr int kMaxFinal = 8;

// The files a fatal signal erases.  A slot is written while it is marked
// busy and only then marked ready, so the handler never reads a path half
// written; it unlinks the ready ones and nothing else.
struct FatalFiles {
  static constexpr int kSlots = 8;
  enum : sig_atomic_t { kFree = 0, kBusy = 1, kReady = 2 };
  volatile sig_atomic_t state[kSlots];
  char path[kSlots][PATH_MAX];
};

// The runtime's state, with what only the runtime itself reads.  Signal
// handlers read and write it too, so it is initialised before any code
// runs (constinit) and never built on first use.
struct Runtime : RuntimeGlobals {
  volatile sig_atomic_t pendingSignal = 0;
  EmergencyRestoreProc emergencyRestore = nullptr;
  void (*final[kMaxFinal])() = {};
  int finalCount = 0;
  bool chainRunning = false;
  bool fatalAsRunError = false;
  volatile sig_atomic_t inFatal = 0;
  FatalFiles fatalFiles{};
};
constinit Runtime g_runtime{};

Runtime& R() noexcept { return g_runtime; }

void NoteSignal(int sig) { R().pendingSignal = sig; }

const char* FatalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "216";
    case SIGBUS: return "216";
    case SIGFPE: return "200";
    case SIGILL: return "216";
    default: return "217";
  }
}

// The fatal signal's handler runs here when the stack itself overflowed.
constexpr std::size_t kFaultStackBytes = 256 * 1024;

const char* FatalText(int sig) {
  switch (sig) {
    case SIGSEGV: return "Segmentation fault";
    case SIGBUS: return "Bus error";
    case SIGFPE: return "Arithmetic exception";
    case SIGILL: return "Illegal instruction";
    case SIGABRT: return "Aborted";
    default: return "Fatal signal";
  }
}

void* FaultingInstruction(void* context) {
  if (context == nullptr) return nullptr;
#if defined(__x86_64__)
  return reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
  return nullptr;
#endif
}

void RunFinal() noexcept;

// A fatal signal in a program with an error report: the run-time error's
// ending, best effort, from the signal handler.  A second fault on the way
// meets the default action (the handler was installed to reset).
[[noreturn]] void EndAsRunError(int sig, void* context) {
  R().inFatal = 1;
  EraseFatalSignalFiles();
  R().ErrorCode = std::atoi(FatalName(sig));
  R().ErrorDetail = FatalText(sig);
  R().ExitCode = R().ErrorCode;
  CaptureFaultTrace(FaultingInstruction(context));
  RunExitChain();
  RunFinal();
  if (R().ErrorCode != 0) {
    std::fprintf(stderr, "Runtime error %d at 0000:0000.\n%s\n", R().ErrorCode, R().ErrorDetail.c_str());
  }
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(R().ExitCode);
}

void FatalSignal(int sig, siginfo_t*, void* context) {
  if (R().fatalAsRunError && R().inFatal == 0) EndAsRunError(sig, context);
  EraseFatalSignalFiles();
  if (R().emergencyRestore != nullptr) R().emergencyRestore();
  const char* code = FatalName(sig);
  const char head[] = "\r\nRuntime error ";
  const char tail[] = " at 0000:0000.\r\n";
  ssize_t r = write(STDERR_FILENO, head, sizeof head - 1);
  r = write(STDERR_FILENO, code, std::strlen(code));
  r = write(STDERR_FILENO, tail, sizeof tail - 1);
  (void)r;
  signal(sig, SIG_DFL);
  raise(sig);
}

void RunFinal() noexcept {
  for (int i = R().finalCount - 1; i >= 0; --i) {
    if (R().final[i]) R().final[i]();
  }
}

}  // namespace

RuntimeGlobals& RuntimeState() noexcept { return R(); }

void ExitLink::Install(ExitProcedure proc) noexcept {
  if (installed) return;
  saved = R().ExitProc;
  R().ExitProc = proc;
  installed = true;
}

void ExitLink::HandOver() noexcept {
  R().ExitProc = saved;
  installed = false;
}

void ExitLink::Withdraw(ExitProcedure proc) noexcept {
  if (installed && R().ExitProc == proc) R().ExitProc = saved;
  *this = ExitLink{};
}

void Halt(int code) {
  CaptureCallTrace(1);
  throw ProgramHalt{code};
}

void RunError(int code, const std::string& detail) {
  CaptureCallTrace(1);
  R().ErrorCode = code;
  R().ErrorDetail = detail;
  throw ProgramHalt{code};
}

void ReportLine(std::string_view line) noexcept {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

void RunExitChain() noexcept {
  if (R().chainRunning) return;
  R().chainRunning = true;
  while (R().ExitProc != nullptr) {
    ExitProcedure p = R().ExitProc;
    R().ExitProc = nullptr;
    try {
      p();
    } catch (const ProgramHalt& h) {
      // A Halt inside an exit procedure changes the code and goes on.
      R().ExitCode = h.code;
    } catch (...) {
      // Any other failure (no memory) ends that procedure alone: the
      // program is ending either way, and the procedures after it must
      // still run, to erase the swap files and close the ports.
    }
  }
  R().chainRunning = false;
}

void ResetRuntime() noexcept {
  R().ExitProc = nullptr;
  R().ExitCode = 0;
  R().ErrorCode = 0;
  R().ErrorDetail.clear();
  R().pendingSignal = 0;
}

void SetEmergencyRestore(EmergencyRestoreProc proc) noexcept { R().emergencyRestore = proc; }

void AtFinalExit(void (*fn)()) {
  for (int i = 0; i < R().finalCount; ++i)
    if (R().final[i] == fn) return;
  if (R().finalCount < kMaxFinal) R().final[R().finalCount++] = fn;
}

void InstallSignalHandling() {
  struct sigaction sa {};
  sa.sa_handler = NoteSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGQUIT, &sa, nullptr);
  // A parent may have left them blocked: a program that never hears them
  // could not be told to end, and one sent meanwhile is taken now.
  sigset_t ours;
  sigemptyset(&ours);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ours, sig);
  sigprocmask(SIG_UNBLOCK, &ours, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

void InstallFatalSignalReport() {
  struct sigaction sa {};
  sa.sa_sigaction = FatalSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_SIGINFO | SA_ONSTACK;
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &sa, nullptr);
}

void MakeFatalSignalsRunErrors() {
  static char* faultStack = nullptr;
  if (faultStack == nullptr) {
    faultStack = new char[kFaultStackBytes];
    stack_t ss{};
    ss.ss_sp = faultStack;
    ss.ss_size = kFaultStackBytes;
    sigaltstack(&ss, nullptr);
  }
  // The chain is taken once here, so that the unwinder is loaded before a
  // handler needs it.
  CaptureCallTrace(0);
  ClearCallTrace();
  R().fatalAsRunError = true;
  InstallFatalSignalReport();
}

int EraseOnFatalSignal(std::string_view hostPath) noexcept {
  FatalFiles& f = R().fatalFiles;
  if (hostPath.empty() || hostPath.size() >= sizeof f.path[0] || hostPath.find('\0') != std::string_view::npos)
    return -1;
  for (int i = 0; i < FatalFiles::kSlots; ++i) {
    if (f.state[i] != FatalFiles::kFree) continue;
    f.state[i] = FatalFiles::kBusy;
    std::memcpy(f.path[i], hostPath.data(), hostPath.size());
    f.path[i][hostPath.size()] = '\0';
    f.state[i] = FatalFiles::kReady;
    return i;
  }
  return -1;
}

void ForgetOnFatalSignal(int slot) noexcept {
  if (slot >= 0 && slot < FatalFiles::kSlots) R().fatalFiles.state[slot] = FatalFiles::kFree;
}

void EraseFatalSignalFiles() noexcept {
  FatalFiles& f = R().fatalFiles;
  for (int i = 0; i < FatalFiles::kSlots; ++i) {
    if (f.state[i] != FatalFiles::kReady) continue;
    unlink(f.path[i]);
    f.state[i] = FatalFiles::kFree;
  }
}

bool SignalPending() noexcept { return R().pendingSignal != 0; }

void CheckSignals() {
  if (R().pendingSignal != 0) {
    R().pendingSignal = 0;
    Halt(255);
  }
}

int RunMain(int argc, char** argv, int (*programMain)(const std::vector<std::string>& args)) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  InstallSignalHandling();
  MarkProgramBase();
  try {
    R().ExitCode = programMain(args);
    ClearCallTrace();
  } catch (const ProgramHalt& h) {
    R().ExitCode = h.code;
  } catch (const std::bad_alloc&) {
    ClearCallTrace();
    R().ErrorCode = 203;
    R().ExitCode = 203;
  } catch (const std::exception& e) {
    ClearCallTrace();
    R().ErrorCode = 217;
    R().ErrorDetail = e.what();
    R().ExitCode = 217;
  }
  RunExitChain();
  RunFinal();
  if (R().ErrorCode != 0) {
    std::fprintf(stderr, "Runtime error %d at 0000:0000.\n", R().ErrorCode);
    if (!R().ErrorDetail.empty()) std::fprintf(stderr, "%s\n", R().ErrorDetail.c_str());
  }
  std::fflush(stdout);
  std::fflush(stderr);
  return R().ExitCode;
}

}  // namespace platform
