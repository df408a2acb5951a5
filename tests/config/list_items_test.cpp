// The list items of the pull-downs: each opens its list beside its screen
// with the focus on the list, list keys and buttons run the list's
// operations, Esc acts as the close button, and the screen underneath
// comes back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/editor.h"
#include "config/editor_vars.h"
#include "config/keywords.h"
#include "config/lists/forums.h"
#include "config/lists/languages.h"
#include "config/lists/record_lists.h"
#include "config/pulldown_handlers.h"
#include "config/records/area_records.h"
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
constexpr uint8_t kIns = platform::kScanIns, kDel = platform::kScanDel, kDown = platform::kScanDown,
                  kEnd = platform::kScanEnd;

class ListItems : public testsupport::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    UseRows(25);
    InitHomeDrive();
    // NOTE boxes that wait for the operator are read and answered; the
    // timed ones are only noted.
    console->onIdle = [this](platform::MemoryConsole& c) {
      if (!AnswerNote(c, notes, {"One Moment", "Base Path"})) return;
      for (auto [ch, scan] : afterNote) c.Key(ch, scan);
      afterNote.clear();
    };
    StartDesktop();
  }

  // Runs item `item` of a title's pull-down with the keys scripted so far;
  // every key is taken and the screen comes back as it was.
  void Choose(int title, int item) {
    OpenItem(title, item);
    const std::vector<uint8_t> before = Snapshot();
    RunOpenHandler();
    EXPECT_TRUE(console->ScriptDone()) << "keys left over";
    EXPECT_EQ(platform::WhereX(), 80);
    EXPECT_EQ(platform::WhereY(), textui::TextScreen().ScreenRows);
    if (title != 7) {
      EXPECT_EQ(ScreenDifference(before), "");
    }
  }
  void Key(uint8_t scan) { console->Extended(scan); }
  void Esc() { console->Key(kEsc, platform::kScanEsc); }
  void Enter() { console->Key(platform::kKeyEnter, platform::kScanEnter); }
  void Tab() { console->Key(platform::kKeyTab, platform::kScanTab); }
  bool NoteSeen(const std::string& text) const {
    for (const std::string& n : notes)
      if (n.find(text) != std::string::npos) return true;
    return false;
  }
  std::string Record(const std::string& rel, std::size_t size, std::size_t i) const {
    return board.Read(rel).substr(i * size, size);
  }
  std::string Name(const std::string& rel, std::size_t size, std::size_t i) const {
    const std::string r = Record(rel, size, i);
    return r.substr(1, static_cast<unsigned char>(r[0]));
  }

  // Keys typed once the next NOTE that waits has been answered.
  std::vector<std::pair<uint8_t, uint8_t>> afterNote;
};

TEST_F(ListItems, MessageAreasAreAddedAndEditedThroughTheirScreens) {
  // Ins adds before row 1 and opens the new area; Enter edits it again.
  Key(kIns);
  console->Text("Chat");
  Esc();
  Enter();
  Key(kEnd);
  console->Text("ter");
  Esc();
  Esc();   // closes the list
  Choose(4, 2);
  const std::string file = "KIVODATA/MSGBASE.DAT";
  ASSERT_EQ(board.Read(file).size(), 3 * kMessageAreaRecordSize);
  EXPECT_EQ(Name(file, kMessageAreaRecordSize, 0), "Chatter");
  EXPECT_EQ(Name(file, kMessageAreaRecordSize, 1), "General Mail");
  EXPECT_EQ(Record(file, kMessageAreaRecordSize, 2), std::string(kMessageAreaRecordSize, '\0'));
  EXPECT_TRUE(NoteSeen("One Moment... Adding Area."));
}

TEST_F(ListItems, ButtonsRunTheirOperationsAndEscActsAsClose) {
  // Tab to the buttons; Down to Manage (the area's folder is missing);
  // then Tab, Down twice to Remove, which takes "New Files" out.
  Tab();
  Key(kDown);
  Enter();
  Tab();
  Key(kDown);
  Key(kDown);
  Enter();
  Esc();
  Choose(5, 2);
  EXPECT_TRUE(NoteSeen("Base Path Does not exist!"));
  EXPECT_TRUE(NoteSeen("One Moment... Removing Area."));
  EXPECT_EQ(board.Read("KIVODATA/FILEBASE.DAT"), std::string(kFileAreaRecordSize, '\0'));

  // The Close button (5) ends the screen like Esc.
  Tab();
  for (int i = 0; i < 4; ++i) Key(kDown);
  Enter();
  Choose(5, 2);
}

TEST_F(ListItems, BothForumItemsEditTheOneForumTable) {
  // Messages: Ins asks for a number and a name.
  Key(kIns);
  console->Text("5");
  Esc();
  console->Text("Five");
  Esc();
  Esc();
  Choose(4, 1);
  // Files: the Remove button takes forum 5 (row 2) away.
  Key(kDown);
  Tab();
  Key(kDown);
  Key(kDown);
  Enter();
  Esc();
  Choose(5, 1);
  const std::string t = board.Read("KIVODATA/FORUM.DAT");
  ASSERT_EQ(t.size(), kForumTableSize);
  EXPECT_EQ(t.substr(0, 11), "\x0AMain Forum");
  EXPECT_EQ(t.substr(4 * kForumEntrySize, 5), std::string("\0Five", 5)) << "forum 5 named, then removed";
}

TEST_F(ListItems, BulletinsAndEventsOpenTheirFiles) {
  Esc();
  Choose(6, 2);
  EXPECT_EQ(board.Read("KIVODATA/BULLBASE.DAT").size(), 2 * kBulletinRecordSize);
  EXPECT_EQ(Name("KIVODATA/BULLBASE.DAT", kBulletinRecordSize, 0), "{11}Tallowick{0}/{14}ZQ");
  Key(kIns);
  Esc();
  Esc();
  Choose(8, 4);
  EXPECT_EQ(board.Read("KIVODATA/EVNT_1.DAT").size(), 2 * kEventRecordSize);
  // Another node's events are another file.
  ASSERT_EQ(SwitchNodeFile(3), 0);
  Key(kDel);
  Esc();
  Choose(8, 4);
  EXPECT_EQ(board.Read("KIVODATA/EVNT_3.DAT").size(), kEventRecordSize) << "the one event stays";
  EXPECT_EQ(board.Read("KIVODATA/EVNT_1.DAT").size(), 2 * kEventRecordSize);
}

TEST_F(ListItems, ChoosingALanguageChangesTheStatusLine) {
  SystemRecords().SystemConfig.SetPString(kLanguageEntries + 2 * kLanguageEntrySize, 16, "Deutsch");
  SystemRecords().SystemConfig.SetPString(kLanguageEntries + 2 * kLanguageEntrySize + 17, 42, "C:\\KIVOZQ\\DEUTSCH\\");
  Key(kDown);
  Esc();
  Choose(7, 2);
  EXPECT_EQ(BoardLanguages().CurrentLanguageName, "Deutsch");
  EXPECT_EQ(BoardLanguages().CurrentLanguageFolder, "C:\\KIVOZQ\\DEUTSCH\\");
  EXPECT_NE(platform::ScreenRowText(13).find("Current Language is Deutsch"), std::string::npos);
  // The Choose button ends the choice too: row 1 again.
  Tab();
  Enter();
  Choose(7, 2);
  EXPECT_EQ(BoardLanguages().CurrentLanguageName, "English");
  EXPECT_NE(platform::ScreenRowText(13).find("Current Language is English"), std::string::npos);
}

TEST_F(ListItems, AListFileOrScreenThatCannotBeUsedIsTold) {
  std::filesystem::create_directories(board.Path("KIVODATA/MSGBASE.DAT"));
  Choose(4, 2);
  EXPECT_TRUE(NoteSeen("Cannot use KIVODATA\\MSGBASE.DAT (file access denied)."));
  std::filesystem::remove(board.Path("CFGRES/BULL.CRS"));
  Choose(6, 2);
  EXPECT_TRUE(NoteSeen("The screen file CFGRES\\BULL.CRS is missing."));
  EXPECT_FALSE(board.Exists("KIVODATA/BULLBASE.DAT"));
  // An edit screen that is missing is told and the record is left alone.
  std::filesystem::remove(board.Path("CFGRES/EVENTED.CRS"));
  Enter();
  afterNote = {{kEsc, 1}};
  Choose(8, 4);
  EXPECT_TRUE(NoteSeen("The screen file CFGRES\\EVENTED.CRS is missing."));
}

}  // namespace
