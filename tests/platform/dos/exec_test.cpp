/*
 * Starts real child processes and checks what reached them and what came back. The fixture's
 * Logger builds a command for a helper program that records its arguments, environment, folder and
 * descriptors; RunChild runs it, and Runs reads the log back with one entry for each run. Other
 * tests use /bin/sh as the child, or call the lookup functions on files made in the temporary
 * board. The program folder, console backend, signal handlers and environment belong to the whole
 * process, so the fixture or the test itself puts them back.
 */
#include "platform/dos/exec.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/memory_console.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"
#include "tests/support/child_log.h"
#include "tests/support/temp_board.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The log path has to be set before Logger is called, because Logger copies it into the child's
// environment.
class Exec : public testing::Test {
 protected:
  void SetUp() override {
    log = board.Path("child.log");
    SetSelfProgramFolder("");
  }
  void TearDown() override {
    SetSelfProgramFolder("");
    SetConsoleBackend(nullptr);
  }
  // The mode is set outright, so it does not depend on the umask; with executable false the file
  // is there but cannot be run.
  void Program(const std::string& rel, const std::string& text, bool executable = true) {
    board.Write(rel, text);
    chmod(board.Path(rel).c_str(), executable ? 0755 : 0644);
  }
  // The child's environment holds CHILDLOG alone unless a test adds to it, so the recorded
  // environment can be compared whole. argv[0] is given apart from the program path and comes back
  // as the first logged argument.
  ChildCommand Logger(std::vector<std::string> args) {
    ChildCommand c;
    c.program = testsupport::ChildLogProgram();
    c.argv = {"childlog"};
    c.argv.insert(c.argv.end(), args.begin(), args.end());
    c.inheritEnvironment = false;
    c.environment = {"CHILDLOG=" + log};
    return c;
  }
  std::vector<testsupport::ChildRun> Runs() { return testsupport::ReadChildLog(log); }

  testsupport::TempBoard board;
  std::string log;
};

// Quotes and shell signs are ordinary characters here: "two words" in quotes gives two words, each
// keeping one quote mark.
TEST(CommandWords, SplitAtBlanksAndTabsOnly) {
  struct Case {
    const char* tail;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {" /c ZQPHOTO.EXE", {"/c", "ZQPHOTO.EXE"}},
      {"\tA\t\tB  C ", {"A", "B", "C"}},
      {"-DIR=x;touch /tmp/p", {"-DIR=x;touch", "/tmp/p"}},
      {"\"two words\"", {"\"two", "words\""}},
      {"$(id)|`id`&&>x", {"$(id)|`id`&&>x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandWords(c.tail), c.words) << "[" << c.tail << "]";
}

// The folder part, the case and an EXE, COM or bare-dot ending do not matter, but the remaining
// name must match whole: XZQPHOTO finds nothing, nor does the ending GIF. A file without execute
// permission counts as not found.
TEST_F(Exec, OwnProgramsAreFoundInTheRunningProgramsFolderByAnySpelling) {
  Program("bin/zqphoto", "#!/bin/sh\n");
  Program("bin/makejfif", "#!/bin/sh\n", false);  // there, but not runnable
  SetSelfProgramFolder(board.Path("bin"));
  const std::string zq = board.Path("bin/zqphoto");
  struct Case {
    const char* name;
    std::string found;
  };
  const Case cases[] = {
      {"ZQPHOTO.EXE", zq},     {"zqphoto", zq},          {"ZqPhoto.Com", zq},   {"\\KIVOZQ\\ZQDRAW\\ZQPHOTO.EXE", zq},
      {"C:/X/zqphoto.", zq},   {"MAKEJFIF", ""},         {"ZQDRAW.EXE", ""},    {"ZQPHOTO.GIF", ""},
      {"XZQPHOTO", ""},        {"GREYJFIF.EXE", ""},     {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OwnProgramFallback(c.name), c.found) << c.name;
}

TEST_F(Exec, TheRunningProgramsFolderIsWhereItsFileIs) {
  // The kernel's link names the running binary, so the expected folder depends on neither argv nor
  // the working folder.
  const fs::path self = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(SelfProgramFolder(), self.parent_path().string());
}

// The first candidate that is an executable file wins. Folders normally carry execute bits too, so
// a permission check alone would accept board.Root().
TEST_F(Exec, InteractiveShellIsComspecThenShellThenBinSh) {
  Program("cmd", "#!/bin/sh\n");
  Program("text", "x", false);
  const std::string cmd = board.Path("cmd"), text = board.Path("text");
  EXPECT_EQ(InteractiveShell(cmd, "/bin/false"), cmd);
  EXPECT_EQ(InteractiveShell(text, cmd), cmd);
  EXPECT_EQ(InteractiveShell("", cmd), cmd);
  EXPECT_EQ(InteractiveShell(board.Path("none"), text), "/bin/sh");
  EXPECT_EQ(InteractiveShell(board.Root(), ""), "/bin/sh");  // a folder is no program
}

TEST_F(Exec, ArgumentsReachTheChildAsTheyAreAndNothingElseRuns) {
  const std::string pwned = board.Path("pwned");
  // Several of these would create the marker file if a shell ever saw them. The star and the empty
  // string show that nothing is expanded and no argument is dropped.
  const std::vector<std::string> args = {"-DIR=x; touch " + pwned,     "$(touch " + pwned + ")", "`touch " + pwned + "`",
                                         "a b", "&& touch " + pwned + " #", "*", "",
                                         "\"q\"\\n"};
  ChildCommand c = Logger(args);
  const ChildResult r = RunChild(c);
  EXPECT_EQ(r.startError, 0);
  EXPECT_FALSE(r.signalled);
  EXPECT_EQ(r.code, 0);
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  std::vector<std::string> expected = {"childlog"};
  expected.insert(expected.end(), args.begin(), args.end());
  EXPECT_EQ(runs[0].args, expected);
  EXPECT_FALSE(fs::exists(pwned));
}

// The first run must see exactly the listed variables, in order. The second must ignore that list,
// which still holds PROMPT, and see this process's variables instead.
TEST_F(Exec, TheChildGetsTheGivenEnvironmentOrOurs) {
  ChildCommand c = Logger({});
  c.environment.push_back("PROMPT=$_Type [EXIT] to return to KIVOCFG.$_$p$g");
  c.environment.push_back("ODD=a=b");
  RunChild(c);
  setenv("KIVO_EXEC_TEST", "inherited", 1);
  // With inheritance on, the list in c is not used, so the helper learns its log path only from
  // our own environment.
  setenv("CHILDLOG", log.c_str(), 1);
  c.inheritEnvironment = true;
  RunChild(c);
  unsetenv("KIVO_EXEC_TEST");
  unsetenv("CHILDLOG");
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].env, c.environment);
  EXPECT_EQ(runs[1].Env("KIVO_EXEC_TEST"), "inherited");
  EXPECT_FALSE(runs[1].HasEnv("PROMPT"));
  EXPECT_EQ(runs[0].cwd, fs::current_path().string());
}

// The meaning of code depends on signalled: an exit status when false, the signal's number when
// true.
TEST_F(Exec, ExitCodesAndSignalsComeBack) {
  ChildCommand c = Logger({});
  c.environment.push_back("CHILDLOG_EXIT=7");
  ChildResult r = RunChild(c);
  EXPECT_EQ(r.code, 7);
  EXPECT_FALSE(r.signalled);
  r = RunChild(ChildCommand{"/bin/sh", {"sh", "-c", "kill -KILL $$"}, true, {}});
  EXPECT_TRUE(r.signalled);
  EXPECT_EQ(r.code, SIGKILL);
}

TEST_F(Exec, WhatCannotStartGivesItsDosError) {
  Program("plain.txt", "data", false);
  // Executable, but no program: the host would hand it to a shell; we do not.
  const std::string marker = board.Path("ran");
  Program("script", "touch " + marker + "\n");
  struct Case {
    std::string program;
    int error;
  };
  // A missing folder counts as file not found, like a missing file; only a plain file standing
  // where a folder should be gives path not found. The script has execute permission but no #!
  // line, so the kernel refuses to run it.
  const Case cases[] = {
      {board.Path("missing"), kDosFileNotFound},
      {board.Path("missing/deeper"), kDosFileNotFound},
      {board.Path("plain.txt/x"), kDosPathNotFound},
      {board.Path("plain.txt"), kDosAccessDenied},
      {board.Root(), kDosAccessDenied},
      {board.Path("script"), 11},
  };
  for (const Case& c : cases) {
    const ChildResult r = RunChild(ChildCommand{c.program, {"x"}, true, {}});
    EXPECT_EQ(r.startError, c.error) << c.program;
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(Exec, TheConsoleIsHandedOverAndTakenBack) {
  MemoryConsole& console = MemoryConsole::Install();
  RunChild(Logger({}));
  EXPECT_EQ(console.suspends, 1);
  EXPECT_EQ(console.resumes, 1);
  // A child that never starts must still pair the suspend with a resume, or the console would stay
  // handed over.
  RunChild(ChildCommand{board.Path("missing"), {}, true, {}});
  EXPECT_EQ(console.suspends, 2);
  EXPECT_EQ(console.resumes, 2);
}

// The descriptors this process holds (not counting the listing's own).
std::set<int> OpenFds() {
  std::set<int> listed, fds;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) listed.insert(std::stoi(e.path().filename().string()));
  // The iterator's own descriptor was in the listing but is closed by now, so F_GETFD fails on it
  // and it drops out.
  for (int fd : listed)
    if (fcntl(fd, F_GETFD) >= 0) fds.insert(fd);
  return fds;
}

TEST_F(Exec, EveryFileWeOpenIsCloseOnExecAndNoneReachesAChild) {
  board.Write("KIVODATA/KIVOCFG.DAT", std::string(100, 'x'));
  // Taken before anything is opened, so that descriptors the test runner already holds are not
  // judged.
  const std::set<int> before = OpenFds();
  DosFile data, created, fresh;
  ASSERT_EQ(data.Open("KIVODATA\\KIVOCFG.DAT"), 0);
  ASSERT_EQ(created.Create("KIVODATA\\NEW.DAT"), 0);
  ASSERT_EQ(fresh.CreateNew(board.Path("swapfile"), true), 0);
  RecordFile records(10);
  ASSERT_EQ(records.Open("KIVODATA\\KIVOCFG.DAT"), 0);
  SearchRec scan;
  ASSERT_EQ(FindFirst("KIVODATA\\*.*", kAttrAnyFile, scan), 0);
  int ours = 0;
  for (int fd : OpenFds()) {
    if (before.count(fd)) continue;
    const int flags = fcntl(fd, F_GETFD);
    ++ours;
    EXPECT_TRUE(flags & FD_CLOEXEC) << "descriptor " << fd << " -> " << fs::read_symlink("/proc/self/fd/" + std::to_string(fd));
  }
  // Three DosFiles and one RecordFile make four; whatever the folder scan may hold comes on top.
  EXPECT_GE(ours, 4);

  RunChild(Logger({}));
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  // Only standard input, output and error, 0 to 2, may show up in the child.
  for (const auto& [fd, what] : runs[0].fds) EXPECT_LE(fd, 2) << "inherited: " << fd << " -> " << what;
}

TEST_F(Exec, AnOrderToEndReachesTheChildAndStaysPendingHere) {
  // The handlers must be in place before the child starts, since an unhandled SIGTERM would end
  // the test program itself.
  InstallSignalHandling();
  ResetRuntime();
  // The child orders its parent -- this program -- to end, then waits.
  const ChildResult r = RunChild(ChildCommand{"/bin/sh", {"sh", "-c", "kill -TERM $PPID; exec sleep 30"}, true, {}});
  EXPECT_TRUE(r.signalled);
  EXPECT_EQ(r.code, SIGTERM);
  EXPECT_TRUE(SignalPending());
  // The pending order and the handlers outlive the test, so both are cleared for whatever runs
  // next.
  ResetRuntime();
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace platform
