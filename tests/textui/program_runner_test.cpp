/*
 * Checks the program runner from its helpers up to a started process: the private environment
 * table, the search for a program, the choice of swap folder and the results of RunProgram. A test
 * lays out files on its board and sets variables first, then calls the runner. In the Runner tests
 * the recorder stands in for the child, so `started` shows what would have run. RealChild puts the
 * real starter back and reads the log that a copied helper program leaves behind. Tests that reach
 * RunProgram first hand the platform a DosMemory with a program loaded, because the runner works
 * on that memory.
 */
#include "textui/program_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/env.h"
#include "platform/dos/path.h"
#include "tests/support/child_log.h"
#include "tests/textui/runner_fixture.h"

namespace textui {
namespace {

namespace fs = std::filesystem;

class Runner : public testsupport::RunnerTest {
 protected:
  // Puts a small shell script at rel. With executable false the mode is 0644, which gives a file
  // that the search can find but the host will not run.
  void Program(const std::string& rel, bool executable = true) {
    board.Write(rel, "#!/bin/sh\nexit 0\n");
    chmod(board.Path(rel).c_str(), executable ? 0755 : 0644);
  }
  std::vector<std::string> TableEntries() {
    std::vector<std::string> out;
    if (const EnvTable* t = PrivateEnvTable())
      for (const auto& slot : *t) out.push_back(slot ? *slot : "<nil>");
    return out;
  }
};

// ------------------------------------------------------------ environment

TEST_F(Runner, EntriesMatchByNameUpToTheirEqualsSign) {
  // The name must reach exactly to the entry's first equals sign, in any case: PAT fails on PATH=x
  // because an H follows, and PATH fails on an entry without the sign. In "=C:=C:\" the first sign
  // is at position 0, so the empty name matches.
  struct Case {
    const char* name;
    const char* entry;
    bool match;
  };
  const Case cases[] = {
      {"PATH", "PATH=C:\\DOS", true},  {"path", "PATH=x", true},    {"PATH", "Path=x", true},
      {"PAT", "PATH=x", false},        {"PATHS", "PATH=x", false},  {"PATH", "PATH", false},
      {"PATH", "PATHX=y", false},      {"", "=C:=C:\\", true},      {"A", "A=", true},
  };
  for (const Case& c : cases) EXPECT_EQ(EnvEntryMatches(c.name, c.entry), c.match) << c.name << " / " << c.entry;
}

// The fixture resets the module state, so no table exists until the first SetEnvValue. Until then
// GetEnvValue reads the process's environment.
TEST_F(Runner, WithoutAPrivateTableValuesComeFromTheProcess) {
  platform::SetEnv("KIVO_RUNNER_T", "from the process");
  EXPECT_EQ(PrivateEnvTable(), nullptr);
  EXPECT_EQ(GetEnvValue("KIVO_RUNNER_T"), "from the process");
  platform::UnsetEnv("KIVO_RUNNER_T");
}

TEST_F(Runner, SetEnvValueSetsReplacesAndDeletesInThePrivateCopyOnly) {
  platform::SetEnv("KIVO_RUNNER_T", "old");
  // Counted after KIVO_RUNNER_T is set, so that the variable is included. The private table starts
  // as a copy of the process's entries, and PROMPT was cleared by the fixture, so setting it must
  // give before + 1.
  const std::size_t before = platform::EnvironmentEntries().size();
  // The name is stored in capitals while the value keeps its case, and a new entry goes to the end
  // of the table, where back() finds it.
  SetEnvValue("prompt=$_Type [EXIT] to return to KIVOCFG.$_$p$g");
  ASSERT_NE(PrivateEnvTable(), nullptr);
  EXPECT_EQ(PrivateEnvTable()->size(), before + 1);
  EXPECT_EQ(PrivateEnvTable()->back() ? *PrivateEnvTable()->back() : "", "PROMPT=$_Type [EXIT] to return to KIVOCFG.$_$p$g");
  EXPECT_EQ(GetEnvValue("Prompt"), "$_Type [EXIT] to return to KIVOCFG.$_$p$g");
  EXPECT_FALSE(platform::HasEnv("PROMPT"));  // the process keeps its own

  // The first equals sign alone divides name from value; the second one belongs to the value.
  SetEnvValue("KIVO_RUNNER_T=new=value");
  EXPECT_EQ(GetEnvValue("KIVO_RUNNER_T"), "new=value");
  EXPECT_EQ(platform::GetEnv("KIVO_RUNNER_T"), "old");
  EXPECT_EQ(PrivateEnvTable()->size(), before + 1);  // replaced in its slot

  SetEnvValue("KIVO_RUNNER_T=");
  EXPECT_EQ(GetEnvValue("KIVO_RUNNER_T"), "");  // the process's value is not consulted
  EXPECT_EQ(PrivateEnvTable()->size(), before + 1);  // the slot stays, nil
  EXPECT_EQ(FindEnvEntry("KIVO_RUNNER_T"), -1);

  SetEnvValue("NOT_THERE=");  // deleting what is absent creates nothing
  // Text without an equals sign is ignored, so the size is still before + 1.
  SetEnvValue("NO_EQUALS_SIGN");
  EXPECT_EQ(PrivateEnvTable()->size(), before + 1);
  platform::UnsetEnv("KIVO_RUNNER_T");
}

TEST_F(Runner, EntriesAreKeptWhole) {
  // A thousand characters is far more than a single length byte can count, so a cut on the way in
  // or out would show.
  const std::string value(1000, 'v');
  SetEnvValue("LONG=" + value);
  EXPECT_EQ(GetEnvValue("LONG"), value);
}

TEST_F(Runner, AllocationFailuresLeaveNilSlotsOrNothing) {
  // With this handler a failed allocation returns to SetEnvValue instead of ending the program,
  // which lets the test look at the table afterwards. It is taken out again at the end of the
  // test.
  platform::HeapState().HeapError = [](std::size_t) { return 1; };
  // The count starts at the next allocation and the failure happens once: this SetEnvValue leaves
  // no table, and the same call repeated below succeeds.
  platform::FailNthAllocation(1);  // the table itself
  SetEnvValue("A=1");
  EXPECT_EQ(PrivateEnvTable(), nullptr);
  SetEnvValue("A=1");
  const std::size_t n = PrivateEnvTable()->size();
  platform::FailNthAllocation(1);  // the grown table: nothing changes
  SetEnvValue("B=2");
  EXPECT_EQ(PrivateEnvTable()->size(), n);
  // Allocation 1, the grown table, succeeds and allocation 2, the copy of "C=3", fails. The size
  // therefore rises to n + 1 with nil in the last slot, and a lookup of C must cope with that slot
  // and give an empty value.
  platform::FailNthAllocation(2);  // the entry's copy: the slot counts, nil
  SetEnvValue("C=3");
  ASSERT_EQ(PrivateEnvTable()->size(), n + 1);
  EXPECT_EQ(PrivateEnvTable()->back(), nullptr);
  EXPECT_EQ(GetEnvValue("C"), "");
  platform::HeapState().HeapError = nullptr;
}

TEST_F(Runner, TheChildsEnvironmentIsThePrivateTableAndOnlyWhenAskedFor) {
  platform::DosMemory arena;
  arena.LoadProgram(0x1000, {}, "C:\\PROG.EXE");
  platform::SetConventionalMemory(&arena);
  Program("CHILD.EXE");
  SetEnvValue("PROMPT=$p$g");
  SetEnvValue("HOME=");  // deleted: nothing of it reaches the child
  std::vector<std::string> expected;
  std::size_t length = 0;
  // Nil slots are skipped, as they must be in the child's list. The length sums the texts without
  // their NULs, which are added where the block's size is worked out.
  for (const auto& slot : *PrivateEnvTable())
    if (slot) {
      expected.push_back(*slot);
      length += slot->size();
    }
  std::string blockSeen;
  // The block has to be read while the child is running, since the runner gives the program its
  // memory back before RunProgram returns. It lies directly behind the ResidentArea, kParagraphs
  // paragraphs above the PSP. The second run inherits its environment and leaves blockSeen as the
  // first run filled it.
  SetChildStarter([&](const platform::ChildCommand& c) {
    started.push_back(c);
    if (c.inheritEnvironment) return platform::ChildResult{};
    const uint16_t psp = arena.CurrentPsp;
    blockSeen.resize(length + expected.size() + 1);
    arena.Read((uint32_t{psp} + resident::kParagraphs) * 16, blockSeen.data(), blockSeen.size());
    return platform::ChildResult{};
  });
  // A minFree of 0xFFFF paragraphs is more than can be free, so the program is swapped out and the
  // environment block gets its place behind the ResidentArea. The last argument chooses between
  // the private table and the inherited environment.
  EXPECT_EQ(RunProgram("CHILD", "", 1, 0xFFFF, true), 0);
  EXPECT_EQ(RunProgram("CHILD", "", 1, 0xFFFF, false), 0);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_FALSE(started[0].inheritEnvironment);
  EXPECT_EQ(started[0].environment, expected);
  EXPECT_TRUE(started[1].inheritEnvironment);
  // L + n + 1 bytes: each entry and its NUL, then one more NUL.
  std::string block;
  for (const std::string& e : expected) block += e + '\0';
  block += '\0';
  EXPECT_EQ(blockSeen, block);
}

TEST_F(Runner, NoMemoryForTheEnvironmentBlock) {
  platform::DosMemory arena;
  arena.LoadProgram(0x1000, {}, "C:\\PROG.EXE");
  platform::SetConventionalMemory(&arena);
  Program("CHILD.EXE");
  SetEnvValue("PROMPT=$p$g");
  platform::HeapState().HeapError = [](std::size_t) { return 1; };
  // Armed after SetEnvValue has done its own allocating, so that the failure falls into
  // RunProgram.
  platform::FailNthAllocation(1);
  EXPECT_EQ(RunProgram("CHILD", "", 1, 0xFFFF, true), kRunNoEnvMemory);
  platform::HeapState().HeapError = nullptr;
  // A block too large for what the program keeps while the child runs.
  SetEnvValue("HUGE=" + std::string(0x1000 * 16, 'h'));
  EXPECT_EQ(RunProgram("CHILD", "", 1, 0xFFFF, true), kRunNoEnvMemory);
  EXPECT_TRUE(started.empty());
}

// ------------------------------------------------------------ names

TEST_F(Runner, ProgramsAreFoundAsDosFoundThem) {
  Program("PROG.COM");
  Program("PROG.EXE");
  Program("ONLY.EXE");
  Program("DATA.X");
  Program("SUB/INNER.EXE");
  Program("D.X/PROG2.EXE");
  Program("PATHA/TOOL.EXE");
  // TOOL exists as .EXE in PATHA and as .COM in PATHB. The expected PATHA result shows that the
  // folders' order outranks the extensions' order: both extensions are tried in one folder before
  // the next is searched.
  Program("PATHB/TOOL.COM");
  Program("PATHB/OTHER.EXE");
  Program("FOLDER.EXE/placeholder");
  // The list holds a missing folder, one that ends in a backslash and an empty part; none of them
  // may stop the search or spoil the resulting name.
  platform::SetEnv("PATH", "C:\\NOWHERE;C:\\PATHA\\;;C:\\PATHB");
  struct Case {
    const char* name;
    bool found;
    const char* result;
  };
  const Case cases[] = {
      {"PROG", true, "PROG.COM"},            // .COM before .EXE
      {"ONLY", true, "ONLY.EXE"},
      {"only.", true, "only.EXE"},           // a final dot is no extension
      {"DATA.X", true, "DATA.X"},            // an extension is taken as it is
      {"DATA", false, ""},
      {"TOOL", true, "C:\\PATHA\\TOOL.EXE"},  // first PATH part first; no doubled separator
      {"OTHER", true, "C:\\PATHB\\OTHER.EXE"},
      {"SUB\\INNER", true, "SUB\\INNER.EXE"},
      {"SUB\\TOOL", false, ""},              // a folder in the name: never along the PATH
      {"D.X\\PROG2", true, "D.X\\PROG2.EXE"},  // the dot of a folder is no extension
      {"..\\KIVOZQ\\X", false, ""},
      {"FOLDER", false, ""},                 // a folder is no program
      {"PR?G", false, ""},
      {"*", false, ""},
  };
  for (const Case& c : cases) {
    // ResolveProgram writes its result over its argument, so it gets a fresh copy for each case.
    // After a failure the text is not looked at.
    std::string name = c.name;
    EXPECT_EQ(ResolveProgram(name), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(name, c.result) << c.name;
    }
  }
}

TEST_F(Runner, HostNamesAndPathsWork) {
  Program("host/bin/zqdraw");
  Program("host/other/mytool");
  Program("host/other/Data.exe", false);
  const std::string bin = board.Path("host/bin"), other = board.Path("host/other");
  // Host style: a colon between the parts, and a final slash that must not be doubled in the
  // result.
  platform::SetEnv("PATH", bin + ":" + other + "/");
  struct Case {
    const char* name;
    std::string result;
  };
  const Case cases[] = {
      {"ZQDRAW.EXE", bin + "/zqdraw"},  // the host's program has no extension
      {"ZQDraw", bin + "/zqdraw"},
      {"MYTOOL.COM", other + "/mytool"},
      {"MYTOOL", other + "/mytool"},
      {"data.exe", other + "/Data.exe"},  // found in any case, whether it runs or not
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    ASSERT_TRUE(ResolveProgram(name)) << c.name;
    // Two steps are checked together: ResolveProgram accepts the DOS-style name, and
    // FindProgramFile turns what it left in `name` into the real file with its real case.
    EXPECT_EQ(platform::FindProgramFile(name), c.result) << c.name;
  }
  std::string direct = bin + "/ZQDRAW";
  EXPECT_TRUE(ResolveProgram(direct));
  EXPECT_EQ(platform::FindProgramFile(direct), bin + "/zqdraw");
}

TEST_F(Runner, NamesAreNotCut) {
  // Ninety characters is more than the 79 that the ResidentArea's path field can hold, so the
  // search must not work with a name of that size.
  const std::string folder(90, 'd');
  Program(folder + "/PROG.EXE");
  std::string name = folder + "\\PROG";
  ASSERT_TRUE(ResolveProgram(name));
  EXPECT_EQ(name, folder + "\\PROG.EXE");
}

TEST_F(Runner, ThisSetsProgramsComeFromTheRunningProgramsFolder) {
  Program("bin/makejfif");
  platform::SetSelfProgramFolder(board.Path("bin"));
  // With an empty PATH the running program's own folder is the one place left that holds makejfif.
  // A folder in the name does not prevent this fallback, as the second name shows.
  platform::SetEnv("PATH", "");
  for (const char* n : {"MAKEJFIF", "\\KIVOZQ\\JPEG\\MAKEJFIF", "makejfif.exe"}) {
    std::string name = n;
    ASSERT_TRUE(ResolveProgram(name)) << n;
    EXPECT_EQ(name, board.Path("bin/makejfif")) << n;
  }
  // Found where it is named, it is taken from there.
  Program("JPEG/MAKEJFIF.EXE");
  std::string name = "\\JPEG\\MAKEJFIF";
  ASSERT_TRUE(ResolveProgram(name));
  EXPECT_EQ(name, "\\JPEG\\MAKEJFIF.EXE");
}

TEST_F(Runner, AnEmptyNameIsComspec) {
  Program("CMD/COMMAND.COM");
  std::string name;
  EXPECT_FALSE(ResolveProgram(name));  // COMSPEC unset
  platform::SetEnv("COMSPEC", "C:\\CMD\\COMMAND.COM");
  EXPECT_TRUE(ResolveProgram(name));
  EXPECT_EQ(name, "C:\\CMD\\COMMAND.COM");
  // The private table's COMSPEC counts once there is one.
  SetEnvValue("COMSPEC=C:\\CMD\\NONE.COM");
  name.clear();
  EXPECT_FALSE(ResolveProgram(name));
}

TEST_F(Runner, RunProgramWithoutTheProgramIs512AndStartsNothing) {
  platform::DosMemory arena;
  arena.LoadProgram(0x1000, {}, "C:\\PROG.EXE");
  platform::SetConventionalMemory(&arena);
  EXPECT_EQ(RunProgram("MISSING", "", 1, 0xFFFF, false), kRunNotFound);
  // A wildcard in the name gives the same result as a missing file.
  EXPECT_EQ(RunProgram("BAD*NAME", "", 1, 0xFFFF, false), kRunNotFound);
  EXPECT_TRUE(started.empty());
}

// ------------------------------------------------------------ swap folder

TEST_F(Runner, SwapDirectoryFromTmpOrTemp) {
  board.Write("TEMPS/file", "");
  board.Write("AFILE", "x");
  fs::create_directories(board.Path("RO"));
  chmod(board.Path("RO").c_str(), 0555);
  fs::create_directories(board.Path("host tmp"));
  struct Case {
    const char* tmp;   // nullptr: unset
    const char* temp;
    std::string dir;
  };
  const Case cases[] = {
      {nullptr, nullptr, ""},
      {"", "C:\\TEMPS", "C:\\TEMPS\\"},   // TMP empty: TEMP
      {"C:\\TEMPS\\", nullptr, "C:\\TEMPS\\"},
      {"TEMPS", nullptr, "TEMPS\\"},
      {"C:\\", nullptr, "C:\\"},           // a drive's root, with or without its backslash
      {"C:", nullptr, "C:\\"},
      {"\\", nullptr, "\\"},
      {"C:\\TEMPS\\\\", nullptr, ""},      // two separators
      {"Q:\\", nullptr, ""},               // no such drive
      {"Q:\\TMP", nullptr, ""},
      {"C:\\RO", nullptr, ""},             // read-only
      {"C:\\AFILE", nullptr, ""},          // a file
      {"C:\\MISSING", nullptr, ""},
  };
  for (const Case& c : cases) {
    if (c.tmp) platform::SetEnv("TMP", c.tmp);
    else platform::UnsetEnv("TMP");
    if (c.temp) platform::SetEnv("TEMP", c.temp);
    else platform::UnsetEnv("TEMP");
    // The old text must be replaced even when no folder qualifies, which the cases with an empty
    // result check.
    std::string dir = "junk";
    SwapDirectory(dir);
    EXPECT_EQ(dir, c.dir) << (c.tmp ? c.tmp : "(unset)") << " / " << (c.temp ? c.temp : "(unset)");
  }
  platform::UnsetEnv("TEMP");
  // A host path keeps its blank and gets a slash at its end, where the DOS paths above get a
  // backslash.
  platform::SetEnv("TMP", board.Path("host tmp"));
  std::string dir;
  SwapDirectory(dir);
  EXPECT_EQ(dir, board.Path("host tmp") + "/");
  chmod(board.Path("RO").c_str(), 0755);
}

TEST_F(Runner, OldDosSwapNamesCountUp) {
  EXPECT_EQ(CountUpSwapName("$$AAAAAA.AAA"), "$$AAAAAA.AAA");
  board.Write("$$AAAAAA.AAA", "");
  // Each name is asked for while it is still free and then taken, which moves the last letter from
  // B to Z. After that it stays at Z and the letter to its left goes up: AAZ, ABZ, ACZ.
  for (char c = 'B'; c <= 'Z'; ++c) {
    EXPECT_EQ(CountUpSwapName("$$AAAAAA.AAA"), std::string("$$AAAAAA.AA") + c);
    board.Write(std::string("$$AAAAAA.AA") + c, "");
  }
  EXPECT_EQ(CountUpSwapName("$$AAAAAA.AAA"), "$$AAAAAA.ABZ");
  board.Write("$$AAAAAA.ABZ", "");
  EXPECT_EQ(CountUpSwapName("$$AAAAAA.AAA"), "$$AAAAAA.ACZ");
}

// ------------------------------------------------------------ the host child

class RealChild : public Runner {
 protected:
  void SetUp() override {
    Runner::SetUp();
    // Must follow Runner::SetUp, which installs the recorder.
    SetChildStarter(nullptr);  // the real thing
    arena.LoadProgram(0x2000, {}, "C:\\KIVOCFG.EXE");
    platform::SetConventionalMemory(&arena);
    fs::create_directories(board.Path("BIN"));
    fs::copy_file(testsupport::ChildLogProgram(), board.Path("BIN/ZQDRAW"));
    log = board.Path("child.log");
    platform::SetEnv("PATH", board.Path("BIN"));
    platform::SetEnv("TMP", board.Path("."));
    // Comes last because it creates the private table from the process's environment, which by now
    // has PATH and TMP. CHILDLOG exists in the private table alone, so a child has to be started
    // with that table to write the log.
    SetEnvValue("CHILDLOG=" + log);
  }
  std::vector<testsupport::ChildRun> Runs() { return testsupport::ReadChildLog(log); }

  platform::DosMemory arena;
  std::string log;
};

// An empty program name with a /c tail is not handed to a command interpreter. The first word
// after /c is searched for as a program, here ending in BIN/ZQDRAW, and the rest become its
// arguments with their backslashes intact.
TEST_F(RealChild, ASlashCTailRunsItsProgramWithItsWordsAsArguments) {
  EXPECT_EQ(RunProgram("", " /c ZQDraw.EXE -DIR=LANG\\GRAPHICS\\", 1, 0xFFFF, true), 0);
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{board.Path("BIN/ZQDRAW"), "-DIR=LANG\\GRAPHICS\\"}));
  EXPECT_EQ(runs[0].Env("CHILDLOG"), log);
}

TEST_F(RealChild, DataInTheTailCanNeverRunAnything) {
  const std::string pwned = board.Path("pwned");
  // ${IFS} stands in for blanks, so the whole text remains one word for the runner. If a shell
  // read it, one of the touch commands would create the file that is checked for at the end.
  const std::string folder = "x;touch${IFS}" + pwned + ";$(touch${IFS}" + pwned + ")`touch${IFS}" + pwned + "`|&>\\";
  EXPECT_EQ(RunProgram("", " /c ZQDraw.EXE -DIR=" + folder + "GRAPHICS\\", 1, 0xFFFF, true), 0);
  // With blanks, the words are split as DOS split them, and stay words.
  EXPECT_EQ(RunProgram("", " /c ZQDraw.EXE -DIR=x; touch " + pwned + " && touch " + pwned, 1, 0xFFFF, true), 0);
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].args.at(1), "-DIR=" + folder + "GRAPHICS\\");
  EXPECT_EQ(runs[0].args.size(), 2u);
  EXPECT_EQ(runs[1].args, (std::vector<std::string>{board.Path("BIN/ZQDRAW"), "-DIR=x;", "touch", pwned, "&&", "touch", pwned}));
  EXPECT_FALSE(fs::exists(pwned));
}

TEST_F(RealChild, CommandWordsReachTheProgramAsTheyAreGiven) {
  const std::string pwned = board.Path("pwned");
  // A blank inside a word and an empty last word would be lost if the list were joined into a tail
  // and split again.
  const std::vector<std::string> words = {"ZQDRAW", "\\KIVOZQ\\JPEG\\MY PIC.JPG", "x; touch " + pwned, ""};
  EXPECT_EQ(RunCommandWords(words, 1, 0xFFFF, true), 0);
  // The DOS error is added to kRunExecFailed: 2 is "file not found". No child starts, so the log
  // holds one run.
  EXPECT_EQ(RunCommandWords({"NOSUCH.EXE", "a"}, 1, 0xFFFF, true), kRunExecFailed + 2);
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{board.Path("BIN/ZQDRAW"), words[1], words[2], ""}));
  EXPECT_FALSE(fs::exists(pwned));
}

TEST_F(RealChild, LongTailsAndEntriesReachTheChildWhole) {
  // Both lengths exceed what a DOS command tail can hold, so the words must reach the child by
  // another way than that field.
  const std::string word(300, 'w');
  const std::string value(400, 'v');
  SetEnvValue("LONGVALUE=" + value);
  EXPECT_EQ(RunProgram("", " /c ZQDRAW " + word + " two", 1, 0xFFFF, true), 0);
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{board.Path("BIN/ZQDRAW"), word, "two"}));
  EXPECT_EQ(runs[0].Env("LONGVALUE"), value);
}

TEST_F(RealChild, AnEmptyTailStartsComspecWhenItIsAHostProgram) {
  // A tail of blanks counts as empty, so COMSPEC itself is started and gets no arguments beyond
  // its own name.
  SetEnvValue("COMSPEC=" + board.Path("BIN/ZQDRAW"));
  EXPECT_EQ(RunProgram("", " ", 1, 0xFFFF, true), 0);
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{board.Path("BIN/ZQDRAW")}));
}

TEST_F(RealChild, ResultsOfTheChild) {
  // The helper ends with this code, and RunProgram passes it on unchanged.
  SetEnvValue("CHILDLOG_EXIT=9");
  EXPECT_EQ(RunProgram("", "/C ZQDRAW", 1, 0xFFFF, true), 9);
  EXPECT_EQ(RunProgram("", "/C NOSUCH.EXE", 1, 0xFFFF, true), kRunExecFailed + 2);
  EXPECT_EQ(RunProgram("", " /c", 1, 0xFFFF, true), 0);
  // NOTRUN.EXE is found but has no execute permission, which gives DOS error 5, access denied,
  // rather than 2. The bare /c above gives 0 without a child, so the log ends with the one run
  // that returned 9.
  board.Write("BIN/NOTRUN.EXE", "not a program");
  chmod(board.Path("BIN/NOTRUN.EXE").c_str(), 0644);
  EXPECT_EQ(RunProgram("", "/C NOTRUN", 1, 0xFFFF, true), kRunExecFailed + 5);
  EXPECT_EQ(Runs().size(), 1u);
}

}  // namespace
}  // namespace textui
