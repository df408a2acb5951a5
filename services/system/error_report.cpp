#include "services/system/error_report.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/runtime/call_trace.h"
#include "platform/runtime/runtime.h"

namespace services {

const std::array<ErrorNameRecord, kErrorNameCount> ErrorNameTable = {{
    {"Division by zero", 200},
    {"Range check error", 201},
    {"Stack overflow error", 202},
    {"Heap overflow error", 203},
    {"Invalid pointer operation", 204},
    {"Floating point overflow", 205},
    {"Floating point underflow", 206},
    {"Invalid floating point operation", 207},
    {"File not found", 2},
    {"Path not found", 3},
    {"Too many open files", 4},
    {"File access denied", 5},
    {"Invalid file handle", 6},
    {"Invalid file access code", 12},
    {"Invalid drive number", 15},
    {"Cannot remove current directory", 16},
    {"Cannot rename across drives", 17},
    {"Disk read error", 100},
    {"File not open", 103},
    {"File not open for input", 104},
    {"File not open for output", 105},
    {"Invalid numeric format", 106},
    {"Disk write error", 101},
    {"File not assigned", 102},
    {"Drive not ready", 152},
    {"Unknown Error", 0},
}};

namespace {

constexpr int kReportRows = 25;
// A trace line is kept to one row of the screen.
constexpr std::size_t kLineWidth = 79;

// The module's state, with the trap's place in the exit chain.
struct ErrorReportModule : ErrorReportGlobals {
  platform::ExitLink exit;
};

ErrorReportModule& M() {
  static ErrorReportModule module;
  return module;
}

std::string Address(uint64_t offset) {
  return FormatHexWord(static_cast<uint16_t>(offset >> 16)) + ":" + FormatHexWord(static_cast<uint16_t>(offset));
}

// Text from outside (a file name in the detail) shown as it is, except
// that no byte of it moves the cursor or sounds the bell.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return out;
}

struct Report {
  std::vector<std::string> head;   // always shown
  std::vector<std::string> trace;  // as many as fit under it
};

Report Compose(int e) {
  Report r;
  r.head.push_back("*FATAL ERROR*");
  r.head.push_back("");
  r.head.push_back("  Class [ " + ErrorClassOf(e) + " ]");
  r.head.push_back("   Name [ " + ErrorNameOf(e) + " ]");
  // What the runtime's own message would have said: the file and the
  // system's error, or the signal.
  const platform::RuntimeGlobals& runtime = platform::RuntimeState();
  if (runtime.ErrorCode != 0 && !runtime.ErrorDetail.empty()) {
    r.head.push_back(" Detail [ " + Printable(runtime.ErrorDetail) + " ]");
  }
  const std::vector<platform::TraceFrame> chain = platform::LastCallTrace();
  const uint64_t at = chain.empty() ? 0 : chain.front().site;
  r.head.push_back("Error # [ " + std::to_string(e) + " ] at  [ " + Address(at) + " ]");
  // A line for each procedure whose caller is known, innermost first.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    const platform::TraceFrame& f = chain[i];
    std::string line = "N Procedure at ";
    line += f.procedure != 0 ? Address(f.procedure) : "????:????";
    line += " Called from " + Address(chain[i + 1].site);
    if (!f.name.empty()) line += " " + f.name;
    if (line.size() > kLineWidth) line.resize(kLineWidth);
    r.trace.push_back(std::move(line));
  }
  if (!r.trace.empty()) r.trace.insert(r.trace.begin(), "=>Following Error<=");
  return r;
}

void Show(const Report& r) {
  platform::SetTextMode(kReportRows);
  for (const std::string& line : r.head) platform::WriteLine(line);
  // Lines past the screen would scroll the heading away.
  for (const std::string& line : r.trace) {
    if (platform::WhereY() >= platform::TextRows()) break;
    platform::WriteLine(line);
  }
  // Without a terminal the screen is seen by no one: the report goes to
  // the error output, whole.
  if (platform::CurrentConsoleBackend() == nullptr) {
    for (const std::string& line : r.head) std::fprintf(stderr, "%s\n", line.c_str());
    for (const std::string& line : r.trace) std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }
}

}  // namespace

ErrorReportGlobals& ErrorReportState() noexcept { return M(); }

void ResetErrorReport() noexcept { M() = ErrorReportModule{}; }

std::string ErrorClassOf(int e) {
  if (e >= 1 && e <= 99) return "DOS ERROR";
  if (e >= 100 && e <= 149) return "I/O ERROR";
  if (e >= 150 && e <= 199) return "CRITICAL ERROR";
  if (e >= 200 && e <= 249) return "FATAL ERROR";
  return "UNKNOWN ERROR";
}

std::string ErrorNameOf(int e) {
  for (int i = 0; i + 1 < kErrorNameCount; ++i)
    if (ErrorNameTable[static_cast<std::size_t>(i)].code == e) return ErrorNameTable[static_cast<std::size_t>(i)].name;
  return ErrorNameTable.back().name;
}

std::string FormatHexWord(uint16_t w) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i) {
    s[static_cast<std::size_t>(i)] = kDigits[w & 0xF];
    w = static_cast<uint16_t>(w >> 4);
  }
  return s;
}

void InstallErrorTrap() {
  ErrorReportModule& m = M();
  if (m.exit.installed) return;
  m.exit.Install(ErrorTrapExitProc);
  platform::MakeFatalSignalsRunErrors();
}

void ErrorTrapExitProc() {
  ErrorReportModule& m = M();
  platform::RuntimeGlobals& runtime = platform::RuntimeState();
  m.exit.HandOver();
  const int e = runtime.ExitCode;
  if (e == 0 || e == 255) return;
  if (m.ErrorReportLeaveGraphics != nullptr) m.ErrorReportLeaveGraphics();
  Show(Compose(e));
  // The program ends here: the exit procedures before the trap stay
  // unrun, and the report stands in for the runtime's message.
  runtime.ExitProc = nullptr;
  runtime.ErrorCode = 0;
  runtime.ExitCode = e;
}

void AddAbortLine(const std::string& s) {
  AbortLogRecord& log = M().AbortLog;
  if (log.count >= kAbortLogLines) return;
  log.lines[log.count++] = s.substr(0, kAbortLineLength);
}

void AbortProgram(const std::string& message, int16_t code) {
  M().AbortLog = AbortLogRecord{};
  AddAbortLine("Program aborted. " + message);
  AddAbortLine("  Return Error code [" + FormatHexWord(static_cast<uint16_t>(code)) + "-" + std::to_string(code) +
               "]");
  platform::Halt(code);
}

void HaltHandler(int16_t code) { AbortProgram("Program halted.", code); }

void InstallHaltHook() { M().AbortHook = HaltHandler; }

}  // namespace services
