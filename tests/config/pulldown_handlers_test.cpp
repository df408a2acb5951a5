// The pull-down items that edit the in-memory records: each opens its
// screen over the open pull-down, every key typed reaches the record, and
// the screen underneath comes back as it was.  The node switch saves the
// node edited so far and never leaves the editor without a usable node.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/editor.h"
#include "config/editor_vars.h"
#include "config/keywords.h"
#include "config/lists/languages.h"
#include "config/pulldown_handlers.h"
#include "config/records/system_records.h"
#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/console/speaker.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"
#include "tests/support/editor_test.h"
#include "textui/form.h"
#include "textui/screen.h"

namespace {

using namespace config;

constexpr uint8_t kEsc = platform::kKeyEsc;

class Handlers : public testsupport::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    StartDesktop();
    platform::ClearSpeakerLog();
  }

  // Opens a title's pull-down on an item and runs its handler with the
  // keys scripted so far; the screen must come back as it was.
  void Choose(int title, int item) {
    OpenItem(title, item);
    const std::vector<uint8_t> before = Snapshot();
    RunOpenHandler();
    EXPECT_TRUE(console->ScriptDone()) << "keys left over";
    EXPECT_EQ(platform::WhereX(), 80);
    EXPECT_EQ(platform::WhereY(), textui::TextScreen().ScreenRows);
    if (title != 7 && title != 8) {
      EXPECT_EQ(ScreenDifference(before), "") << "screen not restored";
    }
  }
  std::string NodeFileBytes(int n) { return board.Read("KIVODATA/NODE" + std::to_string(n) + ".DAT"); }
};

TEST_F(Handlers, SystemScreensEditTheSystemRecordAndKeepEveryChangeOnEsc) {
  // Item 1: End, "!" into the sysop's name, Tab, then the board's name.
  console->Extended(platform::kScanEnd);
  console->Text("!");
  console->Key(platform::kKeyTab, platform::kScanTab);
  console->Extended(platform::kScanEnd);
  console->Text(" 2");
  console->Key(kEsc, platform::kScanEsc);
  Choose(2, 1);
  EXPECT_EQ(SystemRecords().SystemConfig.PString(0, 36), "Generic SysOp!");
  EXPECT_EQ(SystemRecords().SystemConfig.PString(37, 36), "Generic BBS 2");
  // Item 3: the message base folder gains its backslash as typed.
  for (int i = 0; i < 20; ++i) console->Key(platform::kKeyBackspace, platform::kScanBackspace);
  console->Text("D:\\MAIL");
  console->Key(platform::kKeyEnter, platform::kScanEnter);  // Enter on a text field goes on to the next
  console->Key(kEsc, platform::kScanEsc);
  Choose(2, 3);
  EXPECT_EQ(SystemRecords().SystemConfig.PString(1212, 42), "D:\\MAIL\\");
  EXPECT_TRUE(notes.empty());
}

TEST_F(Handlers, TheDoneButtonEndsAScreen) {
  // Item 2 of Files: Up from the first field wraps nowhere; Shift-Tab goes
  // to the last field, the Done button; Enter accepts.
  console->Key(0, platform::kScanShiftTab);
  console->Key(platform::kKeyEnter, platform::kScanEnter);
  Choose(5, 3);
  console->Key(platform::kKeyEnter, platform::kScanEnter);  // Enter on the scan choice steps Yes to No
  console->Key(0, platform::kScanShiftTab);
  console->Key(platform::kKeyEnter, platform::kScanEnter);
  Choose(5, 3);
  EXPECT_EQ(SystemRecords().SystemConfig.Int16(1440), 0) << "SCANNEW";
}

TEST_F(Handlers, EachItemScreenReachesItsRecord) {
  struct Case {
    int title, item;
    int fieldsToSkip;   // Tabs before the field typed into
    const char* typed;
    std::function<bool()> stored;
  };
  const Case cases[] = {
      {2, 2, 4, "7", [] { return SystemRecords().SystemConfig.Int16(178) == 57; }},          // CBV_ACCESS 5 -> 57
      {3, 2, 0, "12", [] { return EditorVars().WithAcc == 12; }},                           // WITH_ACC 0 -> 012
      {3, 4, 3, "30", [] { return SystemRecords().SystemConfig.Int16(119) == 30; }},        // EXP_DAYS none -> 30
      {5, 4, 15, "D:\\ARC",
       [] { return SystemRecords().SystemConfig.PString(1354, 42) == "C:\\ARCH\\D:\\ARC"; }},   // ARCPATH
      {7, 1, 2, "Deutsch", [] { return SystemRecords().SystemConfig.PString(792, 16) == "Deutsch"; }},  // LANG_NAME_2
      {8, 2, 1, "2", [] { return SystemRecords().NodeConfig.Int16(6) == 12; }},             // MODEM_PORT 1 -> 12
      {8, 3, 1, "AB", [] { return SystemRecords().NodeConfig.PString(189, 26) == "AB"; }},  // MIN_TAGS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.title) + "/" + std::to_string(c.item));
    for (int i = 0; i < c.fieldsToSkip; ++i) console->Key(platform::kKeyTab, platform::kScanTab);
    console->Extended(platform::kScanEnd);
    console->Text(c.typed);
    console->Key(kEsc, platform::kScanEsc);
    Choose(c.title, c.item);
    EXPECT_TRUE(c.stored());
  }
  EXPECT_NE(Row(26).find("Current Language is English"), std::string::npos) << "status line after Languages";
}

TEST_F(Handlers, AMissingScreenIsNamedInANoteAndTheItemEnds) {
  std::filesystem::remove(board.Path("CFGRES/SYS2.CRS"));
  board.Write("CFGRES/ARCHIVE.CRS", "; no header, no fields\r\n");
  Choose(2, 2);
  Choose(5, 4);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0].find("The screen file CFGRES\\SYS2.CRS is missing."), std::string::npos) << notes[0];
  EXPECT_NE(notes[1].find("The screen file CFGRES\\ARCHIVE.CRS holds no fields."), std::string::npos) << notes[1];
}

TEST_F(Handlers, SwitchingNodesSavesTheOldNodeAndCreatesTheNewOne) {
  SystemRecords().NodeConfig.SetInt16(6, 3);   // MODEM_PORT of node 1, not yet on disk
  const std::string node1Before = NodeFileBytes(1);
  console->Key(platform::kKeyBackspace, platform::kScanBackspace);
  console->Text("3");
  console->Key(platform::kKeyEnter, platform::kScanEnter);  // on to the Switch button
  console->Key(platform::kKeyEnter, platform::kScanEnter);
  Choose(8, 1);
  EXPECT_EQ(EditorVars().CurrentNode, 3);
  EXPECT_EQ(NodeFileBytes(1)[6], 3) << "node 1 saved before the switch";
  EXPECT_EQ(NodeFileBytes(1).substr(8), node1Before.substr(8));
  ASSERT_EQ(NodeFileBytes(3).size(), kNodeConfigSize);
  DefaultNodeConfig();
  const NodeConfigRecord& defaults = SystemRecords().NodeConfig;
  EXPECT_EQ(NodeFileBytes(3), std::string(defaults.bytes.begin(), defaults.bytes.end()));
  ASSERT_EQ(platform::SpeakerLog().size(), 1u) << "a new node file is announced";
  EXPECT_NE(Row(24).find("Editing Node #3"), std::string::npos) << Row(24);

  // Back to node 1: node 3's change is saved, node 1's record read again.
  OpenNodeFile(3);   // as the switch left it
  SystemRecords().NodeConfig.SetInt16(0, 9);
  console->Key(platform::kKeyBackspace, platform::kScanBackspace);
  console->Text("1");
  console->Key(kEsc, platform::kScanEsc);   // Esc ends the screen like Enter: the switch happens
  Choose(8, 1);
  EXPECT_EQ(EditorVars().CurrentNode, 1);
  EXPECT_EQ(SystemRecords().NodeConfig.Int16(6), 3);
  EXPECT_EQ(NodeFileBytes(3)[0], 9);
  EXPECT_NE(Row(24).find("Editing Node #1"), std::string::npos) << Row(24);
  EXPECT_EQ(platform::SpeakerLog().size(), 1u) << "an existing file is not announced";
}

TEST_F(Handlers, SwitchingToTheSameNodeWritesAndReadsItBack) {
  SystemRecords().NodeConfig.SetPString(170, 16, "ATDP");
  console->Key(kEsc, platform::kScanEsc);
  Choose(8, 1);
  EXPECT_EQ(EditorVars().CurrentNode, 1);
  EXPECT_EQ(NodeFileBytes(1).substr(170, 5), std::string("\x04" "ATDP"));
  EXPECT_EQ(SystemRecords().NodeConfig.PString(170, 16), "ATDP");
}

TEST_F(Handlers, LettersAsTheNodeNumberSwitchToNodeZero) {
  console->Key(platform::kKeyBackspace, platform::kScanBackspace);
  console->Text("abc");
  console->Key(kEsc, platform::kScanEsc);
  Choose(8, 1);
  EXPECT_EQ(EditorVars().CurrentNode, 0);
  EXPECT_TRUE(board.Exists("KIVODATA/NODE0.DAT"));
}

TEST_F(Handlers, ANodeFileThatCannotBeUsedLeavesTheOldNodeInPlace) {
  board.Write("KIVODATA/NODE4.DAT", "");   // exists, holds no record
  SystemRecords().NodeConfig.SetInt16(2, 7);
  console->Key(platform::kKeyBackspace, platform::kScanBackspace);
  console->Text("4");
  console->Key(kEsc, platform::kScanEsc);
  Choose(8, 1);
  EXPECT_EQ(EditorVars().CurrentNode, 1);
  EXPECT_EQ(SystemRecords().NodeConfig.Int16(2), 7) << "the record edited so far stays";
  EXPECT_EQ(board.Read("KIVODATA/NODE4.DAT"), "") << "an existing file is never replaced";
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("Cannot use KIVODATA\\NODE4.DAT"), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("still node 1"), std::string::npos) << notes[0];
  EXPECT_NE(Row(24).find("Editing Node #1"), std::string::npos);
  // The old node's file is still the one written.
  SystemRecords().NodeConfig.SetInt16(2, 8);
  ASSERT_EQ(WriteNodeRecord(), 0);
  EXPECT_EQ(NodeFileBytes(1)[2], 8);
}

TEST_F(Handlers, AFailedSaveOfTheOldNodeStopsTheSwitch) {
  console->Key(platform::kKeyBackspace, platform::kScanBackspace);
  console->Text("2");
  console->Key(kEsc, platform::kScanEsc);
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  Choose(8, 1);
  EXPECT_EQ(EditorVars().CurrentNode, 1);
  EXPECT_FALSE(board.Exists("KIVODATA/NODE2.DAT"));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("Could not save KIVODATA\\NODE1.DAT"), std::string::npos) << notes[0];
}

TEST_F(Handlers, ANewNodeFileThatCannotBeWrittenIsNotLeftBehind) {
  console->Key(platform::kKeyBackspace, platform::kScanBackspace);
  console->Text("5");
  console->Key(kEsc, platform::kScanEsc);
  platform::fault::FailNth(platform::fault::Op::Write, 2, platform::kDosDiskFull);  // 1: the old node's save
  const NodeConfigRecord& record = SystemRecords().NodeConfig;
  const std::string before(record.bytes.begin(), record.bytes.end());
  Choose(8, 1);
  EXPECT_EQ(EditorVars().CurrentNode, 1);
  EXPECT_FALSE(board.Exists("KIVODATA/NODE5.DAT"));
  EXPECT_EQ(std::string(record.bytes.begin(), record.bytes.end()), before) << "not the defaults";
  EXPECT_EQ(notes.size(), 1u);
}

TEST_F(Handlers, WithoutItsScreenTheNodeSwitchDoesNothing) {
  for (const char* content : {static_cast<const char*>(nullptr), "*WIN, Empty, 10, 5, 20, 3\r\n+ nothing here\r\n"}) {
    if (content) board.Write("CFGRES/Node1.CRS", content);
    else std::filesystem::remove(board.Path("CFGRES/Node1.CRS"));
    const std::string node1 = NodeFileBytes(1);
    Choose(8, 1);
    EXPECT_EQ(EditorVars().CurrentNode, 1);
    EXPECT_EQ(NodeFileBytes(1), node1);
    EXPECT_FALSE(board.Exists("KIVODATA/NODE0.DAT")) << "not a switch to node 0";
  }
  EXPECT_EQ(notes.size(), 2u);
}

}  // namespace
