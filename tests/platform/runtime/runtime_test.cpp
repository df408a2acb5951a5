/*
 * Tests the ways a program ends: exit procedures, Halt and RunError, termination signals, fatal
 * signals that erase kept files, and a failed allocation. ExitProc holds just the newest
 * procedure, so installing means saving the old pointer first, and a procedure continues the chain
 * by putting that pointer back. A halt outside RunMain arrives as a ProgramHalt exception, while
 * RunMain returns its code. The runtime's state and g_ran, the record of what ran, are global and
 * are reset for each test; code that must die of a signal runs in a child process.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/memory_console.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"

namespace {

using namespace platform;

std::vector<std::string> g_ran;
ExitProcedure g_savedA = nullptr, g_savedB = nullptr, g_savedC = nullptr;

void ProcA() {
  g_ran.push_back("A");
  RuntimeState().ExitProc = g_savedA;
}
void ProcB() {
  g_ran.push_back("B");
  RuntimeState().ExitProc = g_savedB;
}
// Ends the chain: does not hand over to the procedure before it.
void ProcStop() { g_ran.push_back("stop"); }
void ProcHalts() {
  g_ran.push_back("halts");
  // Handing over has to come before Halt, which does not return; otherwise the procedures
  // installed earlier would be cut off.
  RuntimeState().ExitProc = g_savedC;
  Halt(7);
}

class Runtime : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRuntime();
    g_ran.clear();
  }
  void TearDown() override {
    ResetRuntime();
    SetConsoleBackend(nullptr);
  }
};

TEST_F(Runtime, ExitChainRunsTheLastInstalledFirst) {
  // A saves the null pointer and B saves A, so the chain runs B, then A, and ends at null.
  g_savedA = RuntimeState().ExitProc;
  RuntimeState().ExitProc = ProcA;
  g_savedB = RuntimeState().ExitProc;
  RuntimeState().ExitProc = ProcB;
  RunExitChain();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(RuntimeState().ExitProc, nullptr);
}

TEST_F(Runtime, AProcedureThatDoesNotHandOverEndsTheChain) {
  g_savedA = RuntimeState().ExitProc;
  RuntimeState().ExitProc = ProcA;
  // Nobody saves the pointer to ProcA here, so it is lost to the chain. That "stop" is recorded
  // once also shows that ExitProc no longer points to ProcStop when it returns.
  RuntimeState().ExitProc = ProcStop;
  RunExitChain();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"stop"}));
}

TEST_F(Runtime, HaltInAnExitProcedureChangesTheCodeAndGoesOn) {
  g_savedA = RuntimeState().ExitProc;
  RuntimeState().ExitProc = ProcA;
  g_savedC = RuntimeState().ExitProc;
  RuntimeState().ExitProc = ProcHalts;
  // The program starts its end with code 3; the Halt(7) in the chain replaces it, and ProcA still
  // runs afterwards.
  RuntimeState().ExitCode = 3;
  RunExitChain();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"halts", "A"}));
  EXPECT_EQ(RuntimeState().ExitCode, 7);
}

ExitLink g_link;
void ProcLinked() {
  g_ran.push_back("linked");
  g_link.HandOver();
}

TEST_F(Runtime, AnExitLinkIsInTheChainOnceUntilItHasRun) {
  g_link = ExitLink{};
  g_savedA = RuntimeState().ExitProc;
  RuntimeState().ExitProc = ProcA;
  // The repeated Install must leave the saved pointer alone: if it saved ProcLinked as its own
  // predecessor, handing over would lead back to ProcLinked and never reach ProcA.
  g_link.Install(ProcLinked);
  g_link.Install(ProcLinked);  // a second start-up: still once
  EXPECT_EQ(RuntimeState().ExitProc, &ProcLinked);
  RunExitChain();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"linked", "A"}));
  EXPECT_FALSE(g_link.installed);
  // After it has run it may join the chain again.
  g_link.Install(ProcLinked);
  RunExitChain();
  // g_ran was not cleared between the runs. The second run adds only "linked", because ProcA had
  // left the chain in the first.
  EXPECT_EQ(g_ran, (std::vector<std::string>{"linked", "A", "linked"}));
}

int MainThatFails(const std::vector<std::string>&) {
  g_savedA = RuntimeState().ExitProc;
  RuntimeState().ExitProc = ProcA;
  RunError(2, "C:\\KIVOZQ\\KIVODATA\\X.DAT: file not found");
}

int MainThatHalts(const std::vector<std::string>& args) {
  // The arguments come without the program's name, so args[0] is what argv[1] held.
  g_ran.push_back(args.empty() ? "" : args[0]);
  Halt(4);
}

TEST_F(Runtime, RunErrorRestoresTheConsoleBeforeItsMessage) {
  MemoryConsole& console = MemoryConsole::Install();
  SetTextMode(25);
  WriteText("last words");
  char arg0[] = "prog";
  char* argv[] = {arg0, nullptr};
  testing::internal::CaptureStderr();
  const int code = RunMain(1, argv, MainThatFails);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 2);
  // The code and address form the first line and the text given to RunError the second.
  EXPECT_EQ(err, "Runtime error 2 at 0000:0000.\nC:\\KIVOZQ\\KIVODATA\\X.DAT: file not found\n");
  EXPECT_EQ(g_ran, (std::vector<std::string>{"A"})) << "the exit chain ran";
  EXPECT_TRUE(console.shutDown);
  ASSERT_FALSE(console.shutdownRows.empty());
  // The rows kept at shutdown show the screen as it was then: the program's own text in the first
  // row, with the message going to stderr instead.
  EXPECT_EQ(console.shutdownRows[0], "last words");
}

TEST_F(Runtime, HaltEndsMainWithItsCodeAndNoMessage) {
  char arg0[] = "prog", arg1[] = "-25";
  char* argv[] = {arg0, arg1, nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunMain(2, argv, MainThatHalts), 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_ran, (std::vector<std::string>{"-25"}));
}

TEST_F(Runtime, TerminationSignalsHaltAtTheNextCheck) {
  InstallSignalHandling();
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    // A signal raised by a thread for itself is handled before raise returns, so the flag can be
    // tested at once. The halt itself waits for CheckSignals, which throws from ordinary code.
    std::raise(sig);
    EXPECT_TRUE(SignalPending());
    try {
      CheckSignals();
      ADD_FAILURE() << "no halt for signal " << sig;
    } catch (const ProgramHalt& h) {
      EXPECT_EQ(h.code, 255);
    }
    // The check must use up the pending signal, or the next pass would see the old one instead of
    // its own.
    EXPECT_FALSE(SignalPending());
  }
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGQUIT, SIG_DFL);
}

// A parent that left the signals blocked (and one sent meanwhile) cannot
// keep the program from being told to end.
TEST_F(Runtime, SignalsLeftBlockedAreTakenWhenHandlingStarts) {
  sigset_t term, saved;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  // Blocking comes first because SIGTERM may still have its default action, which would end the
  // test. The raised signal then stays pending in the system, unseen by the runtime, until
  // InstallSignalHandling unblocks it.
  sigprocmask(SIG_BLOCK, &term, &saved);
  std::raise(SIGTERM);
  EXPECT_FALSE(SignalPending());
  InstallSignalHandling();
  EXPECT_TRUE(SignalPending());
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) std::signal(sig, SIG_DFL);
}

// A scratch file standing for a swap file.
class FatalSignalFiles : public Runtime {
 protected:
  void SetUp() override {
    Runtime::SetUp();
    char name[] = "/tmp/fatal-swap-XXXXXX";
    // mkstemp creates the file as well as its name, so it exists before a test registers it.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path = name;
  }
  void TearDown() override {
    std::remove(path.c_str());
    Runtime::TearDown();
  }
  bool Exists() const {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
  }
  std::string path;
};

// A store to a page that may not be touched: a real fault, which neither
// sanitizer takes for its own.
void FaultForReal() {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // An exit code of 3 is not the death by signal that the test expects, so a failed mapping cannot
  // pass for the fault.
  if (page == MAP_FAILED) std::_Exit(3);
  *static_cast<volatile int*>(page) = 1;
}

// Every fatal signal erases the kept files before the program dies of it,
// whether the program has its own error report or not.
TEST_F(FatalSignalFiles, AFatalSignalErasesTheKeptFiles) {
  struct Case {
    int sig;
    const char* code;
  };
  for (const Case c : {Case{SIGSEGV, "216"}, Case{SIGBUS, "216"}, Case{SIGFPE, "200"}, Case{SIGILL, "216"},
                       Case{SIGABRT, "217"}}) {
    SCOPED_TRACE(c.sig);
    ASSERT_TRUE(Exists());
    // The statement runs in a child process. Handlers and registrations end with it, so the parent
    // stays as it was for the next case, but the erased file is gone for both.
    EXPECT_EXIT(
        {
          EraseOnFatalSignal(path);
          InstallFatalSignalReport();
          std::raise(c.sig);
        },
        testing::KilledBySignal(c.sig), std::string("Runtime error ") + c.code);
    EXPECT_FALSE(Exists());
    // The child erased the file, so it is made again for the next case and for the real fault
    // after the loop.
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  EXPECT_EXIT(
      {
        EraseOnFatalSignal(path);
        InstallFatalSignalReport();
        FaultForReal();
      },
      testing::KilledBySignal(SIGSEGV), "Runtime error 216");
  EXPECT_FALSE(Exists());
}

TEST_F(FatalSignalFiles, AProgramWithAnErrorReportErasesThemToo) {
  // Here the process ends by exiting with code 216, where InstallFatalSignalReport lets it die of
  // the signal.
  EXPECT_EXIT(
      {
        EraseOnFatalSignal(path);
        MakeFatalSignalsRunErrors();
        std::raise(SIGBUS);
      },
      testing::ExitedWithCode(216), "Runtime error 216");
  EXPECT_FALSE(Exists());
}

TEST_F(FatalSignalFiles, AForgottenFileStays) {
  // A path need not exist to be registered. Forgetting the scratch file's slot leaves the other
  // slot in use, so the handler still has an entry to go through while the forgotten file stays.
  EXPECT_EXIT(
      {
        const int other = EraseOnFatalSignal("/tmp/no-such-file-for-a-fatal-signal");
        ForgetOnFatalSignal(EraseOnFatalSignal(path));
        InstallFatalSignalReport();
        if (other < 0) std::_Exit(3);
        std::raise(SIGSEGV);
      },
      testing::KilledBySignal(SIGSEGV), "");
  EXPECT_TRUE(Exists());
}

TEST_F(FatalSignalFiles, PathsThatCannotBeKeptAreRefused) {
  EXPECT_EQ(EraseOnFatalSignal(""), -1);
  EXPECT_EQ(EraseOnFatalSignal(std::string(5000, 'x')), -1);
  // The explicit length 8 keeps the NUL inside the string. Passed on as a C string, the path would
  // end there and name another file, "/tmp/a".
  EXPECT_EQ(EraseOnFatalSignal(std::string("/tmp/a\0b", 8)), -1);
  // A full table refuses more; the slots are free again once forgotten.
  std::vector<int> slots;
  // Registering the same path again takes a slot of its own, so one file is enough to fill the
  // table.
  for (int slot = EraseOnFatalSignal(path); slot >= 0; slot = EraseOnFatalSignal(path)) slots.push_back(slot);
  EXPECT_GE(slots.size(), 3u);
  for (int slot : slots) ForgetOnFatalSignal(slot);
  const int again = EraseOnFatalSignal(path);
  EXPECT_GE(again, 0);
  ForgetOnFatalSignal(again);
  // Every slot has been forgotten by now, so erasing finds nothing to do and the file remains.
  EraseFatalSignalFiles();
  EXPECT_TRUE(Exists());
}

TEST_F(Runtime, FailedAllocationWithoutAPolicyIsRunError203) {
  // With no handler to decide about a failed request, the first allocation after this one is armed
  // must end in the run-time error.
  HeapState().HeapError = nullptr;
  FailNthAllocation(1);
  try {
    GetMem(16);
    ADD_FAILURE() << "no run-time error";
  } catch (const ProgramHalt& h) {
    EXPECT_EQ(h.code, 203);
    EXPECT_EQ(RuntimeState().ErrorCode, 203);
  }
}

}  // namespace
