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

ExitProcedure ExitProc = nullptr;
int ExitCode = 0;
int ErrorCode = 0;
std::string ErrorDetail;

namespace {

volatile sig_atomic_t g_pendingSignal = 0;
constexpr int kMaxFinal = 8;
EmergencyRestoreProc g_emergencyRestore = nullptr;
void (*g_final[kMaxFinal])() = {};
int g_finalCount = 0;
bool g_chainRunning = false;

void NoteSignal(int sig) { g_pendingSignal = sig; }

// The files a fatal signal erases.  A slot is written while it is marked
// busy and only then marked ready, so the handler never reads a path half
// written; it unlinks the ready ones and nothing else.
struct FatalFiles {
  static constexpr int kSlots = 8;
  enum : sig_atomic_t { kFree = 0, kBusy = 1, kReady = 2 };
  volatile sig_atomic_t state[kSlots];
  char path[kSlots][PATH_MAX];
};
constinit FatalFiles g_fatalFiles{};

const char* FatalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "216";
    case SIGBUS: return "216";
    case SIGFPE: return "200";
    case SIGILL: return "216";
    default: return "217";
  }
}

bool g_fatalAsRunError = false;
volatile sig_atomic_t g_inFatal = 0;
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
  g_inFatal = 1;
  EraseFatalSignalFiles();
  ErrorCode = std::atoi(FatalName(sig));
  ErrorDetail = FatalText(sig);
  ExitCode = ErrorCode;
  CaptureFaultTrace(FaultingInstruction(context));
  RunExitChain();
  RunFinal();
  if (ErrorCode != 0) {
    std::fprintf(stderr, "Runtime error %d at 0000:0000.\n%s\n", ErrorCode, ErrorDetail.c_str());
  }
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(ExitCode);
}

void FatalSignal(int sig, siginfo_t*, void* context) {
  if (g_fatalAsRunError && g_inFatal == 0) EndAsRunError(sig, context);
  EraseFatalSignalFiles();
  if (g_emergencyRestore != nullptr) g_emergencyRestore();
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
  for (int i = g_finalCount - 1; i >= 0; --i) {
    if (g_final[i]) g_final[i]();
  }
}

}  // namespace

void Halt(int code) {
  CaptureCallTrace(1);
  throw ProgramHalt{code};
}

void RunError(int code, const std::string& detail) {
  CaptureCallTrace(1);
  ErrorCode = code;
  ErrorDetail = detail;
  throw ProgramHalt{code};
}

void ReportLine(std::string_view line) noexcept {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

void RunExitChain() noexcept {
  if (g_chainRunning) return;
  g_chainRunning = true;
  while (ExitProc != nullptr) {
    ExitProcedure p = ExitProc;
    ExitProc = nullptr;
    try {
      p();
    } catch (const ProgramHalt& h) {
      // A Halt inside an exit procedure changes the code and goes on.
      ExitCode = h.code;
    } catch (...) {
    }
  }
  g_chainRunning = false;
}

void ResetRuntime() noexcept {
  ExitProc = nullptr;
  ExitCode = 0;
  ErrorCode = 0;
  ErrorDetail.clear();
  g_pendingSignal = 0;
}

void SetEmergencyRestore(EmergencyRestoreProc proc) noexcept { g_emergencyRestore = proc; }

void AtFinalExit(void (*fn)()) {
  for (int i = 0; i < g_finalCount; ++i)
    if (g_final[i] == fn) return;
  if (g_finalCount < kMaxFinal) g_final[g_finalCount++] = fn;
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
  g_fatalAsRunError = true;
  InstallFatalSignalReport();
}

int EraseOnFatalSignal(std::string_view hostPath) noexcept {
  FatalFiles& f = g_fatalFiles;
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
  if (slot >= 0 && slot < FatalFiles::kSlots) g_fatalFiles.state[slot] = FatalFiles::kFree;
}

void EraseFatalSignalFiles() noexcept {
  FatalFiles& f = g_fatalFiles;
  for (int i = 0; i < FatalFiles::kSlots; ++i) {
    if (f.state[i] != FatalFiles::kReady) continue;
    unlink(f.path[i]);
    f.state[i] = FatalFiles::kFree;
  }
}

bool SignalPending() noexcept { return g_pendingSignal != 0; }

void CheckSignals() {
  if (g_pendingSignal != 0) {
    g_pendingSignal = 0;
    Halt(255);
  }
}

int RunMain(int argc, char** argv, int (*programMain)(const std::vector<std::string>& args)) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  InstallSignalHandling();
  MarkProgramBase();
  try {
    ExitCode = programMain(args);
    ClearCallTrace();
  } catch (const ProgramHalt& h) {
    ExitCode = h.code;
  } catch (const std::bad_alloc&) {
    ClearCallTrace();
    ErrorCode = 203;
    ExitCode = 203;
  } catch (const std::exception& e) {
    ClearCallTrace();
    ErrorCode = 217;
    ErrorDetail = e.what();
    ExitCode = 217;
  }
  RunExitChain();
  RunFinal();
  if (ErrorCode != 0) {
    std::fprintf(stderr, "Runtime error %d at 0000:0000.\n", ErrorCode);
    if (!ErrorDetail.empty()) std::fprintf(stderr, "%s\n", ErrorDetail.c_str());
  }
  std::fflush(stdout);
  std::fflush(stderr);
  return ExitCode;
}

}  // namespace platform
