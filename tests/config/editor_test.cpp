/*
 * Drives the editor from opening its record files to its exit, on a scratch board with a scripted
 * console. Tests either call single steps such as OpenRecordFiles, CheckPullDownScreens and
 * ExitMenu, or queue keys and clicks and let MainLoopPass or EditorMain consume them. The editor
 * and its records are shared state, so a test that starts the desktop twice must first release the
 * pull-down and close both files. The end of the program arrives as a ProgramHalt exception, which
 * Halts turns into an exit code. Row gives text counted from 0, while At takes columns counted
 * from 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/editor.h"
#include "config/editor_vars.h"
#include "config/lists/languages.h"
#include "config/records/system_records.h"
#include "platform/console/bios_keys.h"
#include "platform/console/mouse.h"
#include "platform/console/speaker.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"
#include "tests/support/editor_test.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"

namespace {

using namespace config;

class Editor : public testsupport::EditorTest {
 protected:
  // Runs code that is to end the program; returns the exit code.
  template <class F>
  int Halts(F&& f) {
    // Only ProgramHalt is caught; another exception goes on to the test framework. When f simply
    // returns, the failure is recorded here, because the -1 alone would satisfy the callers that
    // just expect a code other than 0.
    try {
      f();
    } catch (const platform::ProgramHalt& h) {
      return h.code;
    }
    ADD_FAILURE() << "did not halt";
    return -1;
  }
  // The desktop as the editor shows it after start-up, Exit open.
  void StartEditor() {
    StartDesktop();
    OpenPullDown(1);
  }
};

TEST_F(Editor, FirstStartCreatesBothRecordFilesFromTheDefaultsAndBeepsTwice) {
  // Only the folder is made. Without it OpenRecordFiles halts instead of creating the files.
  platform::MakeDir(kDataFolder);
  OpenRecordFiles();
  const std::string sys = board.Read("KIVODATA/KIVOCFG.DAT");
  const std::string node = board.Read("KIVODATA/NODE1.DAT");
  ASSERT_EQ(sys.size(), kSystemConfigSize);
  ASSERT_EQ(node.size(), kNodeConfigSize);
  // The defaults are built again in memory, so the files are compared with them byte for byte and
  // not with whatever opening left in the records.
  DefaultSystemConfig();
  EXPECT_EQ(sys, std::string(SystemRecords().SystemConfig.bytes.begin(), SystemRecords().SystemConfig.bytes.end()));
  DefaultNodeConfig();
  EXPECT_EQ(node, std::string(SystemRecords().NodeConfig.bytes.begin(), SystemRecords().NodeConfig.bytes.end()));
  ASSERT_EQ(platform::SpeakerLog().size(), 2u);
  EXPECT_EQ(platform::SpeakerLog()[0].hz, 300);
  EXPECT_EQ(platform::SpeakerLog()[0].ms, 20);
}

TEST_F(Editor, ExistingFilesAreReadAndLeftAlone) {
  std::string sys(kSystemConfigSize, '\0');
  // The record holds strings with a length byte in front: 4, then "Mine".
  sys[0] = 4;
  sys.replace(1, 4, "Mine");
  // A file longer than the record is accepted, and the extra bytes must still be there afterwards.
  sys += "TAIL-OF-A-LONGER-FILE";
  board.Write("KIVODATA/KIVOCFG.DAT", sys);
  board.Write("KIVODATA/NODE1.DAT", std::string(kNodeConfigSize, '\x07'));
  OpenRecordFiles();
  EXPECT_EQ(SystemRecords().SystemConfig.PString(0, 36), "Mine");
  EXPECT_EQ(SystemRecords().NodeConfig.bytes[100], 7);
  EXPECT_TRUE(platform::SpeakerLog().empty());
  EXPECT_EQ(board.Read("KIVODATA/KIVOCFG.DAT"), sys);
}

TEST_F(Editor, UnusableRecordFilesEndTheProgramAndAreNotReplaced) {
  struct Case {
    const char* what;
    std::string sysBytes;
    int failOpenWith;  // 0: no injected failure
  };
  // The last case has the right size, so only the injected failure can stop it. The first two are
  // stopped by their length alone.
  const Case cases[] = {{"empty file", "", 0},
                        {"short file", std::string(100, 'x'), 0},
                        {"access denied", std::string(kSystemConfigSize, 'y'), platform::kDosAccessDenied}};
  for (const Case& c : cases) {
    board.Write("KIVODATA/KIVOCFG.DAT", c.sysBytes);
    if (c.failOpenWith) platform::fault::FailNth(platform::fault::Op::Open, 1, c.failOpenWith);
    EXPECT_NE(Halts([] { OpenRecordFiles(); }), 0) << c.what;
    // Takes the injected failure away so that it cannot reach the next case.
    platform::fault::Reset();
    EXPECT_EQ(board.Read("KIVODATA/KIVOCFG.DAT"), c.sysBytes) << c.what;
    EXPECT_EQ(Row(1).substr(0, 54), " There has been an error with the one of config files.") << c.what;
    EXPECT_NE(Row(2).find("KIVOCFG.DAT"), std::string::npos) << c.what << ": " << Row(2);
    EXPECT_EQ(platform::TextRows(), 25);
    // The halt leaves OpenRecordFiles by exception, and MainEditor outlives it. Closing here lets
    // the next case start with a closed file.
    MainEditor().ConfigFile.Close();
  }
}

TEST_F(Editor, MissingDataFolderIsFatal) {
  // No KIVODATA folder and none made: the open is neither possible nor a
  // case for creating the file.
  EXPECT_NE(Halts([] { OpenRecordFiles(); }), 0);
  EXPECT_FALSE(board.Exists("KIVODATA/KIVOCFG.DAT"));
}

TEST_F(Editor, MissingPullDownScreenIsNamed) {
  std::filesystem::remove(board.Path("CFGRES/Display.CRS"));
  EXPECT_NE(Halts([] { CheckPullDownScreens(); }), 0);
  EXPECT_NE(Row(1).find("DISPLAY.CRS"), std::string::npos) << Row(1);
}

// A pull-down screen that is there but gives fewer items than its handler
// answers is refused at start-up like a missing one: the Exit pull-down
// without its "Save and Exit" would leave no way out but losing the edits.
TEST_F(Editor, APullDownScreenWithoutItsItemsIsRefusedAndNamed) {
  // The good screen is kept and put back at the end, which shows that the refusals came from the
  // bytes written and not from the rest of the set-up.
  const std::string good = board.Read("CFGRES/Exit.CRS");
  const std::string header = "*PULLWIN, 22, 2\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    const char* told;
  };
  // The random bytes contain a zero, so their length is given explicitly; otherwise the string
  // would end there. The CR-only case drops the header's last character, its LF, which leaves no
  // LF in the whole file, and its two items are then not counted.
  const Case cases[] = {
      {"empty", "", "holds no menu items; its menu needs 2."},
      {"random bytes", std::string("\x8F\x01\xFE[\x00^\x13\x7F\x10+\xFF", 12),
       "holds no menu items; its menu needs 2."},
      {"CR-only line ends", header.substr(0, header.size() - 1) + "+^ DOS Shell ^\r+^ Save and Exit ^\r",
       "holds no menu items; its menu needs 2."},
      {"cut after its header", header, "holds no menu items; its menu needs 2."},
      {"one item", header + "+^ DOS Shell ^\r\n", "holds 1 of the 2 items of its menu."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board.Write("CFGRES/Exit.CRS", c.bytes);
    EXPECT_NE(Halts([] { CheckPullDownScreens(); }), 0);
    EXPECT_NE(Row(1).find("the screen file C:\\CFGRES\\EXIT.CRS"), std::string::npos) << Row(1);
    EXPECT_EQ(Row(2).substr(0, 1 + std::string(c.told).size()), " " + std::string(c.told)) << Row(2);
  }
  board.Write("CFGRES/Exit.CRS", good);
  // Called without Halts, so a refusal would fail the test as an uncaught exception.
  CheckPullDownScreens();   // the shipped screens pass
}

TEST_F(Editor, DesktopShowsTitleStatusLinesAndMenuBar) {
  for (int rows : {50, 25}) {
    UseRows(rows);
    StartEditor();
    // The status lines stand one row above and one below the middle: rows 24 and 26 of 50, or 11
    // and 13 of 25.
    const int mid = rows / 2;
    EXPECT_EQ(Row(rows == 50 ? 20 : 10).substr(33, 12), "KIVOCFG 1.04");
    EXPECT_EQ(Row(mid - 1).substr(29, 19), "  Editing Node #1  ");
    EXPECT_NE(Row(mid + 1).find("Current Language is English"), std::string::npos);
    EXPECT_EQ(At(34, rows == 50 ? 20 : 10), 0x1E);
    EXPECT_EQ(At(32, mid - 1), 0x19);
    EXPECT_EQ(At(29, mid - 1), 0x1E);
    const std::string bar = Row(1);
    EXPECT_EQ(bar.substr(1, 66), " Exit  System  User  Messages  Files  Display  Languages  Nodes   ");
    // The next pass starts the desktop again in the other height, so the pull-down and both files
    // of this one must be gone.
    MainEditor().PullDownForm.reset();
    MainEditor().ConfigFile.Close();
    MainEditor().NodeFile.Close();
  }
}

TEST_F(Editor, TitleColumnsAndHighlight) {
  StartEditor();
  // Index 0 is a filler, as titles count from 1. Each column is the one before plus the title's
  // length and two blanks: Exit at 3 gives 3 + 4 + 2 = 9 for System, and Languages at 49 gives 49
  // + 9 + 2 = 60 for Nodes.
  const int columns[] = {0, 3, 9, 17, 23, 33, 40, 49, 60};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(MainEditor().MenuTitles[i].Column, columns[i]) << i;
  // Exit is open: a white blank, the title yellow on cyan, its first letter red.
  EXPECT_EQ(At(2, 1), 0x3F);
  EXPECT_EQ(At(3, 1), 0x34);
  EXPECT_EQ(At(4, 1), 0x3E);
  EXPECT_EQ(At(7, 1), 0x3F);
  EXPECT_EQ(At(9, 1), 0x74) << "a closed title: red first letter on grey";
  EXPECT_EQ(At(10, 1), 0x70);
  EXPECT_EQ(MainEditor().PullDownForm->CurrentFieldName(), "1");
  EXPECT_EQ(MainEditor().PullDownForm->FieldCount(), 2);
}

TEST_F(Editor, ArrowsAndHotKeysMoveBetweenPullDowns) {
  StartEditor();
  // A character of 0 marks a key that is known by its scan code alone.
  platform::PushKey({0, platform::kScanLeft});  // Left on Exit opens Nodes
  MainLoopPass();
  EXPECT_EQ(MainEditor().CurrentTitle, 8);
  EXPECT_EQ(At(60, 1), 0x34);
  EXPECT_EQ(At(3, 1), 0x74) << "the old title is back to normal";
  platform::PushKey({platform::kKeyTab, platform::kScanTab});  // Tab on Nodes opens Exit
  MainLoopPass();
  EXPECT_EQ(MainEditor().CurrentTitle, 1);
  platform::PushKey({0, platform::kScanDown});  // Down to item 2
  MainLoopPass();
  EXPECT_EQ(MainEditor().PullDownForm->CurrentFieldName(), "2");
  // Exit is already open here. The Down before it moved to item 2, so the return to item 1 shows
  // that the pull-down was really opened anew.
  platform::PushKey({0, platform::AltScan('e')});  // Alt+E reopens Exit at item 1
  MainLoopPass();
  EXPECT_EQ(MainEditor().CurrentTitle, 1);
  EXPECT_EQ(MainEditor().PullDownForm->CurrentFieldName(), "1");
  platform::PushKey({0, platform::AltScan('s')});
  MainLoopPass();
  EXPECT_EQ(MainEditor().CurrentTitle, 2);
  EXPECT_EQ(MainEditor().PullDownForm->FieldCount(), 3);
}

TEST_F(Editor, AQuickClickOnATitleOpensIt) {
  StartEditor();
  textui::InitMouseCursor();
  // Press and release arrive together, as one poll of the terminal can bring.
  platform::MouseDeviceCell(60, 0, 1);
  // Device cells count from 0, so cell 60 in row 0 is column 61 of row 1, inside Nodes, which
  // starts at column 60.
  platform::MouseDeviceCell(60, 0, 0);
  MainLoopPass();
  EXPECT_EQ(MainEditor().CurrentTitle, 8);
  // Item 2 is chosen as a marker: opening the pull-down again would put it back on item 1.
  MainEditor().PullDownForm->SelectField("2");
  platform::MouseDeviceCell(64, 0, 1);  // the open title again: nothing changes
  platform::MouseDeviceCell(64, 0, 0);
  MainLoopPass();
  EXPECT_EQ(MainEditor().CurrentTitle, 8);
  EXPECT_EQ(MainEditor().PullDownForm->CurrentFieldName(), "2");
  platform::MouseDeviceCell(70, 0, 1);  // row 1 outside every title
  platform::MouseDeviceCell(70, 0, 0);
  MainLoopPass();
  EXPECT_EQ(MainEditor().CurrentTitle, 8);
  platform::MouseDeviceCell(2, 0, 1);
  platform::MouseDeviceCell(2, 0, 0);
  MainLoopPass();
  EXPECT_EQ(MainEditor().CurrentTitle, 1);
}

TEST_F(Editor, ClosingAPullDownShowsTheCurrentNodeNotTheSavedOne) {
  StartEditor();
  EditorVars().CurrentNode = 7;  // as a node switch under the open pull-down leaves it
  platform::PushKey({0, platform::kScanRight});
  MainLoopPass();
  // Row 24 is the upper status line of the 50-row desktop, 50 / 2 - 1.
  EXPECT_NE(Row(24).find("Editing Node #7"), std::string::npos) << Row(24);
}

TEST_F(Editor, SaveAndExitWritesBothRecordsAndKeepsTheTail) {
  std::string sys(kSystemConfigSize, '\0');
  sys += "TAIL";
  board.Write("KIVODATA/KIVOCFG.DAT", sys);
  StartEditor();
  SystemRecords().SystemConfig.SetPString(0, 36, "Changed");
  SystemRecords().NodeConfig.SetInt16(0, 9);
  // Item 2 of Exit is "Save and Exit"; ExitMenu acts on the selected item.
  MainEditor().PullDownForm->SelectField("2");
  EXPECT_EQ(Halts([] { ExitMenu(); }), 0);
  const std::string after = board.Read("KIVODATA/KIVOCFG.DAT");
  ASSERT_EQ(after.size(), kSystemConfigSize + 4);
  // The literal is split because C is a hex digit and would otherwise be taken into the \x07
  // escape.
  EXPECT_EQ(after.substr(0, 8), std::string("\x07" "Changed"));
  EXPECT_EQ(after.substr(kSystemConfigSize), "TAIL");
  // Numbers are stored low byte first, so the 9 is found in the first byte.
  EXPECT_EQ(board.Read("KIVODATA/NODE1.DAT")[0], 9);
  EXPECT_EQ(Row(1).substr(0, 29), " Thank-You for using KIVOCFG!");
  EXPECT_EQ(At(22, 1), 0x1E);
  EXPECT_EQ(At(2, 1), 0x1B);
}

TEST_F(Editor, AFailedWriteAtExitIsToldAndFails) {
  StartEditor();
  MainEditor().PullDownForm->SelectField("2");
  // The first write after this point fails. The message must name KIVOCFG.DAT, and the exit code
  // must differ from 0 although the farewell is still shown.
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  EXPECT_NE(Halts([] { ExitMenu(); }), 0);
  EXPECT_EQ(Row(1).substr(0, 29), " Thank-You for using KIVOCFG!");
  bool named = false;
  for (int r = 2; r <= 6; ++r) named = named || Row(r).find("KIVOCFG.DAT") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(Editor, NodeFileNamesAreNotCut) {
  // Five digits and a minus sign both stay whole, even where the name gets longer than eight
  // characters.
  EXPECT_EQ(NodeFileName(12345), "KIVODATA\\NODE12345.DAT");
  EXPECT_EQ(NodeFileName(-3), "KIVODATA\\NODE-3.DAT");
}

TEST_F(Editor, WholeRunFromEmptyFolderToExit) {
  // Alt+E, Down, Enter: Save and Exit.
  console->Extended(platform::AltScan('e'));
  console->Extended(platform::kScanDown);
  console->Key(platform::kKeyEnter, platform::kScanEnter);
  // The keys are queued beforehand because EditorMain returns only by halting. It also has to make
  // the data folder itself, since this test does not create one.
  const int code = Halts([] { EditorMain({}); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(board.Read("KIVODATA/KIVOCFG.DAT").size(), kSystemConfigSize);
  EXPECT_EQ(board.Read("KIVODATA/NODE1.DAT").size(), kNodeConfigSize);
}

TEST_F(Editor, MinusTwentyFiveCountsOnlyAsTheFirstArgument) {
  console->Extended(platform::AltScan('e'));
  console->Extended(platform::kScanDown);
  console->Key(platform::kKeyEnter, platform::kScanEnter);
  Halts([] { EditorMain({"x", "-25"}); });
  EXPECT_EQ(textui::TextScreen().ScreenRows, 50);
  // The first run has used up its keys, so the same three are queued again for the second.
  console->Extended(platform::AltScan('e'));
  console->Extended(platform::kScanDown);
  console->Key(platform::kKeyEnter, platform::kScanEnter);
  Halts([] { EditorMain({"-25"}); });
  EXPECT_EQ(textui::TextScreen().ScreenRows, 25);
}

}  // namespace
