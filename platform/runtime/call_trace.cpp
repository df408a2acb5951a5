#include "platform/runtime/call_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr int kMaxFrames = 64;

struct Raw {
  void* frames[kMaxFrames] = {};
  int count = 0;
  // Frame 0 is the faulting instruction itself, not a return address.
  bool exactFirst = false;
};

Raw g_trace;
Raw g_base;

// Where the program's own image is loaded.
const void* ProgramImage() noexcept {
  static const void* base = [] {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LastCallTrace), &info) == 0) return static_cast<const void*>(nullptr);
    return static_cast<const void*>(info.dli_fbase);
  }();
  return base;
}

bool InProgram(const void* address, Dl_info& info) noexcept {
  info = Dl_info{};
  return address != nullptr && dladdr(address, &info) != 0 && info.dli_fbase == ProgramImage() &&
         ProgramImage() != nullptr;
}

// The byte before a return address, which lies in its call.
const void* Before(const void* ret) noexcept { return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(ret) - 1); }

uint64_t Offset(uintptr_t address) noexcept { return address - reinterpret_cast<uintptr_t>(ProgramImage()); }

#if defined(__x86_64__)
constexpr uint8_t kNearCall = 0xE8;  // call rel32
constexpr int kNearCallBytes = 5;

// The start of a direct call whose return address is ret, or 0.
uintptr_t DirectCallAt(uintptr_t ret) noexcept {
  uint8_t opcode = 0;
  std::memcpy(&opcode, reinterpret_cast<const void*>(ret - kNearCallBytes), 1);
  return opcode == kNearCall ? ret - kNearCallBytes : 0;
}

// The target of the direct call whose return address is ret, or 0.
uintptr_t DirectCallTarget(uintptr_t ret) noexcept {
  if (DirectCallAt(ret) == 0) return 0;
  int32_t displacement = 0;
  std::memcpy(&displacement, reinterpret_cast<const void*>(ret - 4), sizeof displacement);
  return ret + static_cast<intptr_t>(displacement);
}
#else
uintptr_t DirectCallAt(uintptr_t) noexcept { return 0; }
uintptr_t DirectCallTarget(uintptr_t) noexcept { return 0; }
#endif

// A demangled name without its parameter list (and what follows it).
std::string ProcedureName(const char* symbol) {
  if (symbol == nullptr) return {};
  int status = 0;
  char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : symbol;
  std::free(demangled);
  const std::size_t close = name.rfind(')');
  if (close == std::string::npos) return name;
  int depth = 0;
  for (std::size_t i = close + 1; i-- > 0;) {
    if (name[i] == ')') ++depth;
    if (name[i] == '(' && --depth == 0) {
      if (i > 0) name.resize(i);
      break;
    }
  }
  return name;
}

// Inlined, so that frame 0 is the procedure that takes the chain.
__attribute__((always_inline)) inline void Take(Raw& raw, int skip) noexcept {
  void* frames[kMaxFrames + 8];
  const int n = backtrace(frames, kMaxFrames + 8);
  raw.count = 0;
  raw.exactFirst = false;
  // A sanitizer's wrapper of backtrace puts its own frame first.
  int first = 0;
  Dl_info info{};
  while (first < n && !InProgram(frames[first], info)) ++first;
  for (int i = first + skip; i < n && raw.count < kMaxFrames; ++i) raw.frames[raw.count++] = frames[i];
}

// How many frames of the trace lie at or below the program's main: the
// frames it shares with the base (the runtime's callers) and RunMain's own.
int BelowMain(const Raw& trace) noexcept {
  if (g_base.count == 0) return 0;
  int shared = 0;
  while (shared < trace.count && shared < g_base.count &&
         trace.frames[trace.count - 1 - shared] == g_base.frames[g_base.count - 1 - shared]) {
    ++shared;
  }
  return shared == 0 ? 0 : shared + 1;
}

}  // namespace

__attribute__((noinline)) void CaptureCallTrace(int skip) noexcept {
  // Frame 0 is this procedure, frame 1 its caller.
  Take(g_trace, 1 + (skip < 0 ? 0 : skip));
}

void CaptureFaultTrace(void* pc) noexcept {
  Take(g_trace, 0);
  if (pc == nullptr) return;
  for (int i = 0; i < g_trace.count; ++i) {
    if (g_trace.frames[i] != pc) continue;
    std::memmove(g_trace.frames, g_trace.frames + i, sizeof(void*) * static_cast<std::size_t>(g_trace.count - i));
    g_trace.count -= i;
    g_trace.exactFirst = true;
    return;
  }
}

void ClearCallTrace() noexcept { g_trace = Raw{}; }

__attribute__((noinline)) void MarkProgramBase() noexcept { Take(g_base, 1); }

std::vector<TraceFrame> LastCallTrace() {
  std::vector<TraceFrame> out;
  const int count = g_trace.count - BelowMain(g_trace);
  for (int i = 0; i < count; ++i) {
    const auto address = reinterpret_cast<uintptr_t>(g_trace.frames[i]);
    const bool exact = i == 0 && g_trace.exactFirst;
    // A return address may lie just past its procedure (after a call that
    // does not return): the byte before it is in the call.
    const uintptr_t inside = exact ? address : address - 1;
    Dl_info info{};
    if (!InProgram(reinterpret_cast<const void*>(inside), info)) {
      // A fault inside a library: the chain starts at the program's call.
      if (out.empty()) continue;
      break;
    }
    TraceFrame f;
    const uintptr_t call = exact ? 0 : DirectCallAt(address);
    f.site = Offset(call != 0 ? call : inside);
    const auto start = reinterpret_cast<uintptr_t>(info.dli_saddr);
    if (info.dli_sname != nullptr && start != 0 && start <= inside) {
      f.procedure = Offset(start);
      f.name = ProcedureName(info.dli_sname);
    } else if (Dl_info caller{}; i + 1 < g_trace.count && InProgram(Before(g_trace.frames[i + 1]), caller)) {
      // No symbol: the caller's direct call names the start.
      const uintptr_t target = DirectCallTarget(reinterpret_cast<uintptr_t>(g_trace.frames[i + 1]));
      Dl_info at{};
      if (target != 0 && target <= inside && InProgram(reinterpret_cast<const void*>(target), at)) {
        f.procedure = Offset(target);
      }
    }
    out.push_back(std::move(f));
  }
  return out;
}

int64_t ImageOffsetOf(const void* address) noexcept {
  Dl_info info{};
  if (!InProgram(address, info)) return -1;
  return static_cast<int64_t>(Offset(reinterpret_cast<uintptr_t>(address)));
}

}  // namespace platform
