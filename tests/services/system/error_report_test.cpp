/*
 * Checks the error trap, which sits in the runtime's chain of exit procedures and turns a run-time
 * error, a halt with a code or a fatal signal into a report, and the abort log kept beside it.
 * Small main functions install the chain with StartUp and then fail in a known procedure; the
 * fixture runs them on a memory console, and the tests compare its last screen row by row.
 * Procedure addresses in the report are checked against the image offsets of the functions here.
 * Runtime, trap and log state is global, so the fixture resets it around each of its tests.
 */
#include "services/system/error_report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/memory_console.h"
#include "platform/runtime/call_trace.h"
#include "platform/runtime/runtime.h"

// A chain of named procedures that ends in a run-time error or a halt.
// Each does something after its call, so that no call becomes a jump and
// every frame stays on the stack.
namespace errtrap_test {

volatile int g_sink = 0;
// Being volatile, it must be read each time, so the compiler cannot take the error for certain and
// drop the code after it.
volatile bool g_yes = true;
volatile int g_code = 0;

// Without inlining or cloning, the function keeps one frame and one address under its own name,
// which the report is expected to show.
[[gnu::noinline, gnu::noclone]] void Inner() {
  if (g_yes) platform::RunError(g_code, "C:\\KIVOZQ\\JPEG\\ZQPHOTO.GIF: file not found");
  g_sink = g_sink + 1;
}

[[gnu::noinline, gnu::noclone]] void Outer() {
  Inner();
  g_sink = g_sink + 1;
}

[[gnu::noinline, gnu::noclone]] void HaltsDeep() {
  if (g_yes) platform::Halt(g_code);
  g_sink = g_sink + 1;
}

// Recurse(n) puts n + 1 frames on the stack before it raises error 201, which carries no detail
// text.
[[gnu::noinline, gnu::noclone]] void Recurse(int n) {
  if (n == 0) {
    if (g_yes) platform::RunError(201);
  } else {
    Recurse(n - 1);
  }
  g_sink = g_sink + n;
}

}  // namespace errtrap_test

namespace {

using namespace services;

// Points at the running fixture's log_. The exit procedures record nothing while it is null.
std::vector<std::string>* g_log = nullptr;
platform::ExitProcedure g_beforeEarlier = nullptr;
platform::ExitProcedure g_beforeLater = nullptr;
bool g_leftGraphics = false;

void EarlierExitProc() {
  // An exit procedure puts back the one saved when it was installed, which hands the chain on to
  // its predecessor.
  platform::RuntimeState().ExitProc = g_beforeEarlier;
  if (g_log) g_log->push_back("earlier");
}
void LaterExitProc() {
  platform::RuntimeState().ExitProc = g_beforeLater;
  if (g_log) g_log->push_back("later");
}
void LeaveGraphics() { g_leftGraphics = true; }

// The start-up of the graphical program as far as the trap goes: an exit
// procedure installed before it, the trap, one installed after it.
void StartUp() {
  // The old head must be saved before it is replaced. Afterwards the chain runs LaterExitProc, the
  // trap, then EarlierExitProc, the reverse of installation, so the log shows whether the trap let
  // the chain go on.
  g_beforeEarlier = platform::RuntimeState().ExitProc;
  platform::RuntimeState().ExitProc = EarlierExitProc;
  InstallErrorTrap();
  g_beforeLater = platform::RuntimeState().ExitProc;
  platform::RuntimeState().ExitProc = LaterExitProc;
}

// Gives a function's place in the program image, the measure the report prints. The overloads let
// the same call take Recurse, which has a parameter.
uint64_t Offset(void (*f)()) { return static_cast<uint64_t>(platform::ImageOffsetOf(reinterpret_cast<void*>(f))); }
uint64_t Offset(void (*f)(int)) { return static_cast<uint64_t>(platform::ImageOffsetOf(reinterpret_cast<void*>(f))); }

// Splits the offset into high and low 16-bit words, so 0x12345 reads "0001:2345". It is not a
// real-mode segment and offset pair.
std::string Address(uint64_t offset) {
  return FormatHexWord(static_cast<uint16_t>(offset >> 16)) + ":" + FormatHexWord(static_cast<uint16_t>(offset));
}

// The address of the "XXXX:XXXX" that follows `after` in a line.
uint64_t AddressIn(const std::string& line, const std::string& after) {
  // The inverse of Address: it takes the nine characters after the marker and joins the two hex
  // words again. A missing marker is recorded as a failure and gives 0, which ExpectInside also
  // rejects.
  const std::size_t at = line.find(after);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no \"" << after << "\" in \"" << line << "\"";
    return 0;
  }
  const std::string text = line.substr(at + after.size(), 9);
  return (std::stoull(text.substr(0, 4), nullptr, 16) << 16) | std::stoull(text.substr(5, 4), nullptr, 16);
}

// A site inside a procedure lies past its entry, hence the strict lower bound. The exact code
// length is not known here, so 4096 bytes serves as a generous upper bound.
void ExpectInside(uint64_t site, uint64_t procedure, const char* what) {
  EXPECT_GT(site, procedure) << what;
  EXPECT_LT(site, procedure + 4096) << what;
}

class ErrorReport : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetRuntime();
    platform::ClearCallTrace();
    ResetErrorReport();
    g_leftGraphics = false;
    log_.clear();
    g_log = &log_;
  }
  void TearDown() override {
    // Exit code 0 keeps a trap that is still installed from reporting while the remaining chain is
    // run off. This comes before the runtime is reset, and g_log is cleared last because log_ goes
    // away with the fixture.
    platform::RuntimeState().ExitCode = 0;
    platform::RunExitChain();
    platform::ResetRuntime();
    platform::ClearCallTrace();
    platform::SetConsoleBackend(nullptr);
    ResetErrorReport();
    g_log = nullptr;
  }

  // Runs main under the runtime on a memory console; returns the exit code
  // and keeps what the runtime wrote to the error output.
  int Run(int (*main)(const std::vector<std::string>&)) {
    console_ = &platform::MemoryConsole::Install();
    // Program arguments are writable strings ended by a null pointer, so the name is an array
    // rather than a literal.
    char arg0[] = "zqphoto";
    char* argv[] = {arg0, nullptr};
    testing::internal::CaptureStderr();
    const int code = platform::RunMain(1, argv, main);
    stderr_ = testing::internal::GetCapturedStderr();
    return code;
  }

  std::vector<std::string> log_;
  // Set by Run, and null before it; tests that do not call Run must not use it.
  platform::MemoryConsole* console_ = nullptr;
  std::string stderr_;
};

TEST(ErrorReportTables, HexWordsHaveFourUpperCaseDigits) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "0000"}, {0xA, "000A"}, {0x1A2B, "1A2B"}, {0xBEEF, "BEEF"}, {0xFFFF, "FFFF"}};
  for (const auto& [w, text] : cases) EXPECT_EQ(FormatHexWord(w), text) << w;
}

TEST(ErrorReportTables, EveryCodeHasAClassAndAName) {
  struct Case {
    int code;
    const char* cls;
    const char* name;
  };
  // Class and name are looked up separately. The class follows the range, so 99 is a DOS error,
  // 100 and 149 are I/O errors, 150 is critical and 250 is unknown, while a code without a name of
  // its own gets "Unknown Error" whatever its class.
  const Case cases[] = {
      {2, "DOS ERROR", "File not found"},
      {17, "DOS ERROR", "Cannot rename across drives"},
      {1, "DOS ERROR", "Unknown Error"},
      {99, "DOS ERROR", "Unknown Error"},
      {100, "I/O ERROR", "Disk read error"},
      {106, "I/O ERROR", "Invalid numeric format"},
      {149, "I/O ERROR", "Unknown Error"},
      {150, "CRITICAL ERROR", "Unknown Error"},
      {152, "CRITICAL ERROR", "Drive not ready"},
      {200, "FATAL ERROR", "Division by zero"},
      {207, "FATAL ERROR", "Invalid floating point operation"},
      {216, "FATAL ERROR", "Unknown Error"},
      {249, "FATAL ERROR", "Unknown Error"},
      {250, "UNKNOWN ERROR", "Unknown Error"},
      {1000, "UNKNOWN ERROR", "Unknown Error"},
      {-3, "UNKNOWN ERROR", "Unknown Error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorClassOf(c.code), c.cls) << c.code;
    EXPECT_EQ(ErrorNameOf(c.code), c.name) << c.code;
  }
  EXPECT_EQ(ErrorNameTable.size(), 26u);
  // The last entry is the fallback name, so new names belong before it.
  EXPECT_STREQ(ErrorNameTable.back().name, "Unknown Error");
}

TEST_F(ErrorReport, ANormalEndAndCode255GiveNoReportAndTheChainGoesOn) {
  platform::MemoryConsole::Install();
  for (int code : {0, 255}) {
    log_.clear();
    // A mode of 50 rows with text on it shows up an unwanted report, which would switch to 25 rows
    // and overwrite the first line.
    platform::SetTextMode(50);
    platform::WriteText("the program's screen");
    // The second round can install everything again because running the chain has taken the first
    // set off.
    StartUp();
    platform::RuntimeState().ExitCode = code;
    platform::RunExitChain();
    EXPECT_EQ(log_, (std::vector<std::string>{"later", "earlier"})) << code;
    EXPECT_EQ(platform::RuntimeState().ExitCode, code);
    EXPECT_EQ(platform::TextRows(), 50) << code;
    EXPECT_EQ(platform::ScreenRowText(1).substr(0, 20), "the program's screen") << code;
  }
}

int MainWithAnError(const std::vector<std::string>&) {
  StartUp();
  // The code is set before the call because Inner reads it only when it raises the error; error 2
  // then becomes the exit code instead of the 0 below.
  errtrap_test::g_code = 2;
  errtrap_test::Outer();
  return 0;
}

TEST_F(ErrorReport, ARunErrorIsReportedWithItsChainAndEndsTheProgramAtOnce) {
  ErrorReportState().ErrorReportLeaveGraphics = LeaveGraphics;
  platform::SetTextMode(50);
  const int code = Run(MainWithAnError);
  EXPECT_EQ(code, 2);
  // The procedure installed after the trap ran, the one before did not,
  // and the runtime added no message of its own.
  EXPECT_EQ(log_, std::vector<std::string>{"later"});
  EXPECT_EQ(stderr_, "");
  EXPECT_TRUE(g_leftGraphics);
  EXPECT_EQ(platform::TextRows(), 25);
  ASSERT_TRUE(console_->shutDown);
  const std::vector<std::string>& rows = console_->shutdownRows;
  // Seven heading rows, the detail among them, and one row each for Inner and Outer. The main
  // function gets no row; it appears only as the place Outer was called from.
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], "*FATAL ERROR*");
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2], "  Class [ DOS ERROR ]");
  EXPECT_EQ(rows[3], "   Name [ File not found ]");
  EXPECT_EQ(rows[4], " Detail [ C:\\KIVOZQ\\JPEG\\ZQPHOTO.GIF: file not found ]");
  // The text before the address is 20 characters long and the address takes 9, so the closing
  // bracket starts at column 29.
  EXPECT_EQ(rows[5].substr(0, 20), "Error # [ 2 ] at  [ ");
  EXPECT_EQ(rows[5].substr(29), " ]");
  ExpectInside(AddressIn(rows[5], "at  [ "), Offset(&errtrap_test::Inner), "the error's address");
  EXPECT_EQ(rows[6], "=>Following Error<=");
  // The procedure that raised it, called from the one above, and so on up
  // to the program's main.
  EXPECT_EQ(rows[7].substr(0, 24), "N Procedure at " + Address(Offset(&errtrap_test::Inner)));
  EXPECT_EQ(rows[7].substr(24, 13), " Called from ");
  // The call site lies in the caller, so the row for Inner is checked against Outer.
  ExpectInside(AddressIn(rows[7], "Called from "), Offset(&errtrap_test::Outer), "Inner's call site");
  EXPECT_EQ(rows[7].substr(46), " errtrap_test::Inner");
  EXPECT_EQ(rows[8].substr(0, 24), "N Procedure at " + Address(Offset(&errtrap_test::Outer)));
  EXPECT_EQ(rows[8].substr(46), " errtrap_test::Outer");
  ExpectInside(AddressIn(rows[8], "Called from "),
               static_cast<uint64_t>(platform::ImageOffsetOf(reinterpret_cast<void*>(&MainWithAnError))),
               "Outer's call site");
}

int MainThatHalts(const std::vector<std::string>&) {
  StartUp();
  errtrap_test::g_code = 7;
  errtrap_test::HaltsDeep();
  return 0;
}

TEST_F(ErrorReport, AHaltWithACodeGivesTheFullReport) {
  EXPECT_EQ(Run(MainThatHalts), 7);
  EXPECT_EQ(log_, std::vector<std::string>{"later"});
  EXPECT_EQ(stderr_, "");
  const std::vector<std::string>& rows = console_->shutdownRows;
  // A halt has no detail text, so that row is left out and the address moves up to row 4. Code 7
  // falls in the DOS range but has no name.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[2], "  Class [ DOS ERROR ]");
  EXPECT_EQ(rows[3], "   Name [ Unknown Error ]");
  EXPECT_EQ(rows[4].substr(0, 20), "Error # [ 7 ] at  [ ");
  ExpectInside(AddressIn(rows[4], "at  [ "), Offset(&errtrap_test::HaltsDeep), "the halt's address");
  EXPECT_EQ(rows[5], "=>Following Error<=");
  EXPECT_EQ(rows[6].substr(46), " errtrap_test::HaltsDeep");
}

int MainThatFailsItself(const std::vector<std::string>&) {
  StartUp();
  if (errtrap_test::g_yes) platform::RunError(200);
  return 0;
}

TEST_F(ErrorReport, AnErrorInMainItselfHasNoCallingProcedures) {
  EXPECT_EQ(Run(MainThatFailsItself), 200);
  const std::vector<std::string>& rows = console_->shutdownRows;
  // With no procedure between the error and the main function, the "Following Error" heading is
  // left out too.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[2], "  Class [ FATAL ERROR ]");
  EXPECT_EQ(rows[3], "   Name [ Division by zero ]");
  EXPECT_EQ(rows[4].substr(0, 22), "Error # [ 200 ] at  [ ");
  ExpectInside(AddressIn(rows[4], "at  [ "),
               static_cast<uint64_t>(platform::ImageOffsetOf(reinterpret_cast<void*>(&MainThatFailsItself))),
               "the error's address");
}

int MainThatRecursesDeep(const std::vector<std::string>&) {
  StartUp();
  // This leaves 61 frames, far more than the screen can show.
  errtrap_test::Recurse(60);
  return 0;
}

TEST_F(ErrorReport, ALongChainStopsAtTheFootOfTheScreen) {
  EXPECT_EQ(Run(MainThatRecursesDeep), 201);
  const std::vector<std::string>& rows = console_->shutdownRows;
  // The heading stays at the top; no line was scrolled away.
  ASSERT_EQ(rows.size(), 24u);
  // Six heading rows and 18 procedure rows make up the 24.
  EXPECT_EQ(rows[0], "*FATAL ERROR*");
  EXPECT_EQ(rows[3], "   Name [ Range check error ]");
  EXPECT_EQ(rows[5], "=>Following Error<=");
  for (std::size_t i = 6; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].substr(0, 24), "N Procedure at " + Address(Offset(&errtrap_test::Recurse))) << i;
    EXPECT_LE(rows[i].size(), 79u);
  }
}

TEST_F(ErrorReport, DetailsFromOutsideCannotMoveTheCursor) {
  platform::MemoryConsole& console = platform::MemoryConsole::Install();
  StartUp();
  platform::RuntimeState().ErrorCode = 2;
  // Carriage return, line feed and bell are each shown as "?", so the text stays on its row and
  // makes no sound.
  platform::RuntimeState().ErrorDetail = "A\r\nB\x07";
  platform::RuntimeState().ExitCode = 2;
  platform::RunExitChain();
  // Screen rows count from 1, so row 5 is the one that the saved rows hold at index 4.
  EXPECT_EQ(platform::ScreenRowText(5).substr(0, 17), " Detail [ A??B? ]");
  EXPECT_EQ(console.bells, 0);
}

TEST_F(ErrorReport, WithoutATerminalTheReportGoesToTheErrorOutput) {
  // With no console the same lines go out as plain text. Only the part before the address is
  // compared, since the address depends on the build.
  platform::SetConsoleBackend(nullptr);
  StartUp();
  platform::RuntimeState().ExitCode = 105;
  testing::internal::CaptureStderr();
  platform::RunExitChain();
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string head =
      "*FATAL ERROR*\n\n  Class [ I/O ERROR ]\n   Name [ File not open for output ]\nError # [ 105 ] at  [ ";
  EXPECT_EQ(err.substr(0, head.size()), head);
  EXPECT_EQ(log_, std::vector<std::string>{"later"});
}

TEST_F(ErrorReport, TheTrapIsInstalledOnceUntilItHasRun) {
  InstallErrorTrap();
  const platform::ExitProcedure trap = platform::RuntimeState().ExitProc;
  EXPECT_EQ(trap, &ErrorTrapExitProc);
  g_beforeLater = platform::RuntimeState().ExitProc;
  platform::RuntimeState().ExitProc = LaterExitProc;
  InstallErrorTrap();  // would make the trap its own predecessor
  // The second call found the trap still in the chain, though no longer at its head, and left the
  // head alone.
  EXPECT_EQ(platform::RuntimeState().ExitProc, &LaterExitProc);
  platform::RunExitChain();
  EXPECT_EQ(log_, std::vector<std::string>{"later"});
  // The trap had no predecessor, so running the chain empties it, and the next call installs the
  // trap again.
  EXPECT_EQ(platform::RuntimeState().ExitProc, nullptr);
  InstallErrorTrap();
  EXPECT_EQ(platform::RuntimeState().ExitProc, &ErrorTrapExitProc);
}

TEST_F(ErrorReport, AFatalSignalEndsInTheReportAfterTheLaterHandlers) {
  // The block runs in a child process, so the signal and the exit do not end the test program. The
  // parent checks exit code 216 and matches the child's error output, where the handler's line
  // must come before the report.
  EXPECT_EXIT(
      {
        platform::SetConsoleBackend(nullptr);
        g_log = nullptr;
        StartUp();
        // One more, after the trap: it must still run.
        static platform::ExitProcedure before = nullptr;
        before = platform::RuntimeState().ExitProc;
        platform::RuntimeState().ExitProc = [] {
          platform::RuntimeState().ExitProc = before;
          std::fputs("the later handler ran\n", stderr);
        };
        std::raise(SIGSEGV);
      },
      testing::ExitedWithCode(216),
      "the later handler ran.*\\*FATAL ERROR\\*.*Class \\[ FATAL ERROR \\].*Detail \\[ Segmentation fault \\]"
      ".*Error # \\[ 216 \\]");
}

// ---------------------------------------------------------------- abort log

TEST_F(ErrorReport, TheAbortLogKeepsTenLinesOfEightyCharacters) {
  for (int i = 1; i <= 11; ++i) AddAbortLine("line " + std::to_string(i));
  EXPECT_EQ(ErrorReportState().AbortLog.count, 10);
  EXPECT_EQ(ErrorReportState().AbortLog.lines[9], "line 10");
  ErrorReportState().AbortLog = AbortLogRecord{};
  AddAbortLine(std::string(100, 'x'));
  EXPECT_EQ(ErrorReportState().AbortLog.lines[0], std::string(80, 'x'));
}

TEST_F(ErrorReport, AbortProgramStartsTheLogAnewAndHalts) {
  // A full log would have no room for new lines, so the two lines expected below show that it was
  // cleared first.
  for (int i = 0; i < 10; ++i) AddAbortLine("old");
  struct Case {
    int16_t code;
    const char* codeLine;
  };
  // The code appears as a 16-bit hex word, a hyphen and the decimal value: 300 is 012C, and -1
  // gives FFFF followed by the hyphen and its own minus sign.
  const Case cases[] = {{5, "  Return Error code [0005-5]"},
                        {300, "  Return Error code [012C-300]"},
                        {-1, "  Return Error code [FFFF--1]"}};
  for (const Case& c : cases) {
    try {
      AbortProgram("Out of paper.", c.code);
      ADD_FAILURE() << "no halt";
    } catch (const platform::ProgramHalt& h) {
      EXPECT_EQ(h.code, c.code);
    }
    EXPECT_EQ(ErrorReportState().AbortLog.count, 2);
    EXPECT_EQ(ErrorReportState().AbortLog.lines[0], "Program aborted. Out of paper.");
    EXPECT_EQ(ErrorReportState().AbortLog.lines[1], c.codeLine);
    EXPECT_EQ(ErrorReportState().AbortLog.lines[2], "");
  }
}

TEST_F(ErrorReport, TheHaltHookHaltsThroughTheAbortLog) {
  EXPECT_EQ(ErrorReportState().AbortHook, nullptr);
  InstallHaltHook();
  ASSERT_EQ(ErrorReportState().AbortHook, &HaltHandler);
  try {
    ErrorReportState().AbortHook(3);
    ADD_FAILURE() << "no halt";
  } catch (const platform::ProgramHalt& h) {
    EXPECT_EQ(h.code, 3);
  }
  EXPECT_EQ(ErrorReportState().AbortLog.count, 2);
  // The hook takes only a code, so the log gets the fixed text "Program halted." after the usual
  // prefix.
  EXPECT_EQ(ErrorReportState().AbortLog.lines[0], "Program aborted. Program halted.");
  EXPECT_EQ(ErrorReportState().AbortLog.lines[1], "  Return Error code [0003-3]");
}

}  // namespace
