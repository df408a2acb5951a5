// The editor's child programs: the DOS shell of the Exit menu and the two
// programs of the Display menu.  The child is played by the test (it sees
// the screen, the folder and the environment it is started with); the
// editor's screen, folder and mouse must be back afterwards, and what went
// wrong is told in a NOTE box.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/editor.h"
#include "config/editor_vars.h"
#include "config/keywords.h"
#include "config/lists/languages.h"
#include "config/pulldown_handlers.h"
#include "config/records/system_records.h"
#include "platform/console/console.h"
#include "platform/dos/env.h"
#include "platform/dos/exec.h"
#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"
#include "tests/support/editor_test.h"
#include "textui/mouse_cursor.h"
#include "textui/program_runner.h"
#include "textui/screen.h"

namespace {

namespace fs = std::filesystem;
using namespace config;

// A whole environment entry, name and value together. The shell test cuts off the seven characters
// of "PROMPT=" when it needs the value alone.
const std::string kPrompt = "PROMPT=$_Type [EXIT] to return to KIVOCFG.$_$p$g";

// No process is started here: the starter set in SetUp notes down what the editor hands over, runs
// the test's own action and returns a default result. Tests then compare seen, notes and the
// current folder.
class ChildPrograms : public testsupport::EditorTest {
 protected:
  // The base comes first because board is used right away. TMP points into the board, so swap
  // files land in SWAPS where tests can look at them or delete them, and the host's TEMP and
  // COMSPEC are kept out of the result.
  void SetUp() override {
    EditorTest::SetUp();
    for (const char* name : {"TMP", "TEMP", "COMSPEC"}) {
      const char* v = std::getenv(name);
      // An unset variable is kept apart from an empty one, so that TearDown can remove it again
      // instead of setting it to "".
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    fs::create_directories(board.Path("SWAPS"));
    setenv("TMP", board.Path("SWAPS").c_str(), 1);
    unsetenv("TEMP");
    unsetenv("COMSPEC");
    textui::InitProgramRunner();
    StartDesktop();
    // The child's view is recorded before during runs, because that action may rename folders or
    // delete files. The starter holds this, so TearDown must take it out before the fixture goes.
    textui::SetChildStarter([this](const platform::ChildCommand& c) {
      Seen s;
      s.command = c;
      s.folder = platform::CurrentDir();
      s.rows = platform::TextRows();
      s.row1 = platform::ScreenRowText(1);
      s.cursorRow = platform::WhereY();
      seen.push_back(s);
      if (during) during();
      return platform::ChildResult{};
    });
  }
  void TearDown() override {
    textui::SetChildStarter(nullptr);
    textui::InitProgramRunner();
    platform::SetSelfProgramFolder("");
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    EditorTest::TearDown();
  }

  // The file only has to exist and be executable for the editor to find it; its contents are not
  // run, since the starter stands in for the child.
  void Program(const std::string& rel) {
    board.Write(rel, "#!/bin/sh\n");
    chmod(board.Path(rel).c_str(), 0755);
  }

  // Runs an item of a title's pull-down; the screen must come back as it
  // was (the mouse pointer, started again, aside).
  void Choose(int title, int item) {
    // The pointer is hidden before both looks at the screen, otherwise its cell would count as a
    // difference.
    OpenItem(title, item);
    textui::HideMouseCursor();
    const std::vector<uint8_t> before = Snapshot();
    RunOpenHandler();
    textui::HideMouseCursor();
    EXPECT_EQ(platform::TextRows(), textui::TextScreen().ScreenRows);
    EXPECT_EQ(ScreenDifference(before), "") << "screen not restored";
    EXPECT_TRUE(console->ScriptDone());
  }

  // Compares the complete "NAME=value" text, so the right name with another value does not count.
  static bool HasEntry(const platform::ChildCommand& c, const std::string& entry) {
    for (const std::string& e : c.environment)
      if (e == entry) return true;
    return false;
  }

  struct Seen {
    platform::ChildCommand command;
    std::string folder, row1;
    int rows = 0, cursorRow = 0;
  };
  std::vector<Seen> seen;
  std::function<void()> during;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ChildPrograms, TheDosShellRunsOnThePlainScreenWithTheEditorsPrompt) {
  Program("BIN/myshell");
  setenv("COMSPEC", board.Path("BIN/myshell").c_str(), 1);
  Choose(1, 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].command.argv, (std::vector<std::string>{board.Path("BIN/myshell")}));
  EXPECT_EQ(seen[0].rows, 25);
  // The text is exactly 33 characters long; the rest of the row is left out of the comparison.
  EXPECT_EQ(seen[0].row1.substr(0, 33), "DOS SHELL, Type <EXIT> to return.");
  EXPECT_EQ(seen[0].cursorRow, 4);  // after the two empty lines
  EXPECT_FALSE(seen[0].command.inheritEnvironment);
  EXPECT_TRUE(HasEntry(seen[0].command, kPrompt));
  EXPECT_EQ(seen[0].folder, "C:\\");
  EXPECT_EQ(platform::CurrentDir(), "C:\\");
  EXPECT_TRUE(notes.empty());
  EXPECT_NE(platform::GetEnv("PROMPT"), kPrompt.substr(7));  // the editor's own environment keeps its own
}

TEST_F(ChildPrograms, ZqphotoRunsInTheZqdrawFolderWithNoOptions) {
  Program("ZQDRAW/ZQPHOTO.EXE");
  Choose(6, 4);
  ASSERT_EQ(seen.size(), 1u);
  // A single element means the program's path and no options behind it.
  EXPECT_EQ(seen[0].command.argv, (std::vector<std::string>{board.Path("ZQDRAW/ZQPHOTO.EXE")}));
  EXPECT_EQ(seen[0].folder, "C:\\ZQDRAW");
  EXPECT_EQ(seen[0].rows, 25);
  EXPECT_TRUE(HasEntry(seen[0].command, kPrompt));
  EXPECT_EQ(platform::CurrentDir(), "C:\\");
  EXPECT_TRUE(notes.empty());
}

TEST_F(ChildPrograms, TheDrawingProgramGetsTheLanguagesGraphicsFolderAsOneWord) {
  Program("ZQDRAW/zqdraw");
  // The shell's special characters have to arrive unchanged inside one argument. The text is 31
  // characters long, so it fits the 42 of its field, and it ends in the backslash that "GRAPHICS\"
  // is joined to.
  const std::string folder = "C:\\LANG;touch${IFS}x$(id)`id`|\\";
  SystemRecords().SystemConfig.SetPString(kLanguageEntries, 16, "English");
  // The name field takes one length byte and up to 16 characters, which puts the folder field 17
  // bytes behind it.
  SystemRecords().SystemConfig.SetPString(kLanguageEntries + 17, 42, folder);
  BuildLanguageList();
  Choose(6, 3);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].command.argv,
            (std::vector<std::string>{board.Path("ZQDRAW/zqdraw"), "-DIR=" + folder + "GRAPHICS\\"}));
  EXPECT_EQ(seen[0].folder, "C:\\ZQDRAW");
  // No language at all: "-DIR=" runs straight into "GRAPHICS\".
  SystemRecords().SystemConfig.SetPString(kLanguageEntries, 16, "");
  // The list is built from the record, so it must be built again after the entry is emptied.
  BuildLanguageList();
  Choose(6, 3);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].command.argv.at(1), "-DIR=GRAPHICS\\");
}

TEST_F(ChildPrograms, AMissingZqdrawFolderIsToldAndNothingRuns) {
  Choose(6, 4);
  EXPECT_TRUE(seen.empty());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("There is no folder ZQDRAW in C:\\"), std::string::npos) << notes[0];
  EXPECT_EQ(platform::CurrentDir(), "C:\\");
}

TEST_F(ChildPrograms, AProgramThatCannotBeStartedIsTold) {
  // The folder exists but is empty, so the editor gets past the folder check and fails at finding
  // the program.
  fs::create_directories(board.Path("ZQDRAW"));
  platform::SetSelfProgramFolder(board.Path("ZQDRAW"));  // no zqphoto built there either
  Choose(6, 4);
  EXPECT_TRUE(seen.empty());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("ZQPHOTO.EXE could not be started (file not found)."), std::string::npos) << notes[0];
  EXPECT_EQ(platform::CurrentDir(), "C:\\");
}

TEST_F(ChildPrograms, MemoryThatCannotComeBackIsToldAndTheEditorGoesOn) {
  Program("ZQDRAW/ZQPHOTO.EXE");
  // Deletes the swap file while the child runs, so there is nothing to read the memory back from
  // afterwards.
  during = [this] {
    for (const auto& e : fs::directory_iterator(board.Path("SWAPS"))) fs::remove(e.path());
  };
  Choose(6, 4);
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("After ZQPHOTO.EXE the editor's memory could not be brought back."), std::string::npos)
      << notes[0];
  EXPECT_TRUE(fs::is_empty(board.Path("SWAPS")));
}

TEST_F(ChildPrograms, AFolderThatCannotBeReturnedToIsTold) {
  Program("KIVOZQ/ZQDRAW/ZQPHOTO.EXE");
  OpenPullDown(6);
  MainEditor().PullDownForm->SelectField("4");
  // The folder changes after the pull-down is opened, and DisplayMenu is called directly instead
  // of through Choose. ZQDRAW is then found below KIVOZQ, the folder to return to.
  ASSERT_EQ(platform::ChangeDir("KIVOZQ"), 0);
  during = [this] { fs::rename(board.Path("KIVOZQ"), board.Path("GONE")); };
  answered = false;
  DisplayMenu();
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("Could not return to C:\\KIVOZQ"), std::string::npos) << notes[0];
}

TEST_F(ChildPrograms, TheFolderToComeBackToIsKeptWhole) {
  // At full length this is 3 + 6 + 30 + 30 characters and two separators, 71 in all. The check for
  // more than 42 below makes sure that a path cut at that length would be noticed.
  const std::string deep = "KIVOZQ/" + std::string(30, 'A') + "/" + std::string(30, 'B');
  Program(deep + "/ZQDRAW/ZQPHOTO.EXE");
  OpenPullDown(6);
  MainEditor().PullDownForm->SelectField("4");
  ASSERT_EQ(platform::ChangeDir(deep), 0);
  const std::string home = platform::CurrentDir();
  ASSERT_GT(home.size(), 42u);
  answered = false;
  DisplayMenu();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].folder, home + "\\ZQDRAW");
  EXPECT_EQ(platform::CurrentDir(), home);
  EXPECT_TRUE(notes.empty());
}

TEST_F(ChildPrograms, TheSwapFileIsThereOnlyWhileTheChildRuns) {
  Program("ZQDRAW/ZQPHOTO.EXE");
  std::vector<std::string> files;
  during = [&] {
    for (const auto& e : fs::directory_iterator(board.Path("SWAPS"))) {
      files.push_back(e.path().filename().string());
      struct stat st {};
      stat(e.path().c_str(), &st);
      // Only the owner may read and write the swapped memory. The mask drops the file type, which
      // st_mode also carries.
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
  };
  Choose(6, 4);
  // Also proves that the loop above ran: without a swap file its check on the mode would have
  // passed unseen.
  EXPECT_EQ(files.size(), 1u);
  EXPECT_TRUE(fs::is_empty(board.Path("SWAPS")));
}

}  // namespace
