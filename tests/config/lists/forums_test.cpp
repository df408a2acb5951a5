// The forum table and its list: the named forums in number order, added
// and renamed through NEWFILE, removed by emptying their name, and the
// whole table written back when the list closes with every byte the
// editor does not own left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/editor_vars.h"
#include "config/keywords.h"
#include "config/lists/forums.h"
#include "config/module_state.h"
#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"
#include "tests/support/screen_test.h"
#include "tests/support/temp_board.h"
#include "textui/form.h"
#include "textui/screen.h"

namespace {

using namespace config;

constexpr uint8_t kEsc = platform::kKeyEsc;
constexpr const char* kFile = "KIVODATA/FORUM.DAT";

// A table image with the given forums (number, name); the bytes after
// each name carry a pattern the editor must keep.
std::string Table(const std::vector<std::pair<int, std::string>>& forums) {
  std::string t(kForumTableSize, '\0');
  for (const auto& [number, name] : forums) {
    const std::size_t off = static_cast<std::size_t>(number - 1) * kForumEntrySize;
    t[off] = static_cast<char>(name.size());
    t.replace(off + 1, name.size(), name);
    for (std::size_t i = 17; i < kForumEntrySize; ++i) t[off + i] = static_cast<char>(0x40 + i);
  }
  return t;
}

// A name as a row shows it, in 18 places.
std::string Padded(std::string s) {
  s.resize(18, ' ');
  return s;
}

class Forums : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ResetConfigState();
    board.InstallShippedScreens();
    platform::fault::Reset();
    platform::ResetRuntime();
    textui::SetVarBinding({GetVarText, SetVarText});
    platform::MakeDir("KIVODATA");
    console->onIdle = [this](platform::MemoryConsole& c) { AnswerNote(c, notes, {"One Moment"}); };
  }
  void TearDown() override {
    console->onIdle = nullptr;
    platform::fault::Reset();
    textui::SetVarBinding({});
    ScreenTest::TearDown();
  }

  // The forum numbers the list shows, from its row entries.
  std::vector<int> Shown(const ForumList& list) {
    std::vector<int> out;
    for (int r = 0; r < list.Count; ++r) out.push_back(list.RowEntries[static_cast<std::size_t>(r)] + 1);
    return out;
  }
  // Adds forum `number` (typed as text) and names it.
  void Add(ForumList& list, const std::string& number, const std::string& name, bool clearName = false) {
    console->Text(number);
    console->Key(kEsc, platform::kScanEsc);
    console->Extended(platform::kScanEnd);
    if (clearName) {
      for (int i = 0; i < 16; ++i) console->Key(platform::kKeyBackspace, platform::kScanBackspace);
    }
    console->Text(name);
    console->Key(kEsc, platform::kScanEsc);
    list.AddRow(list.Current);
    EXPECT_TRUE(console->ScriptDone());
  }

  testsupport::TempBoard board;
  std::vector<std::string> notes;
};

TEST_F(Forums, ANewTableHasOnlyTheMainForum) {
  ForumList list;
  ASSERT_EQ(list.Init(8, 7, 26, 11), 0);
  EXPECT_EQ(board.Read(kFile), Table({{1, "Main Forum"}}).replace(17, 16, 16, '\0'));
  EXPECT_EQ(list.Count, 1);
  EXPECT_EQ(Text(10, 7, 25), "1    \xB3 " + Padded("Main Forum"));
  EXPECT_EQ(list.RowEntries[1], -1);
  list.RemoveRow(1);
  EXPECT_EQ(list.Count, 1) << "the last forum stays";
  EXPECT_TRUE(notes.empty());
  list.Done();
  EXPECT_EQ(board.Read(kFile).substr(0, 11), std::string("\x0AMain Forum"));
  // An empty file is a new table too.
  board.Write(kFile, "");
  ForumList again;
  ASSERT_EQ(again.Init(8, 7, 26, 11), 0);
  EXPECT_EQ(again.Count, 1);
  again.Done();
}

TEST_F(Forums, AddingByNumberKeepsTheListInNumberOrder) {
  board.Write(kFile, Table({{1, "Main"}, {12, "Twelve"}}));
  ForumList list;
  ASSERT_EQ(list.Init(8, 7, 26, 11), 0);
  Add(list, "7", "Seven");
  EXPECT_EQ(Shown(list), (std::vector<int>{1, 7, 12}));
  EXPECT_EQ(Text(17, 8, 5), "Seven");
  Add(list, "1000", "Last");
  EXPECT_EQ(Shown(list), (std::vector<int>{1, 7, 12, 1000}));
  EXPECT_EQ(Text(10, 10, 4), "1000");
  // Numbers outside 0..1000 change nothing; 0 edits forum 1.
  for (const char* bad : {"1001", "-3"}) {
    console->Text(bad);
    console->Key(kEsc, platform::kScanEsc);
    list.AddRow(list.Current);
    EXPECT_TRUE(console->ScriptDone()) << bad << ": no name asked for";
  }
  Add(list, "0", "!");
  EXPECT_EQ(Shown(list), (std::vector<int>{1, 7, 12, 1000}));
  list.Done();
  const std::string t = board.Read(kFile);
  ASSERT_EQ(t.size(), kForumTableSize);
  EXPECT_EQ(t.substr(0, 6), std::string("\x05Main!"));
  EXPECT_EQ(t.substr(6 * kForumEntrySize, 6), std::string("\x05Seven"));
  EXPECT_EQ(t.substr(999 * kForumEntrySize, 5), std::string("\x04Last"));
  // The bytes after the names of the forums that were there stay.
  const std::string before = Table({{1, "Main"}, {12, "Twelve"}});
  EXPECT_EQ(t.substr(17, 16), before.substr(17, 16));
  EXPECT_EQ(t.substr(11 * kForumEntrySize, kForumEntrySize), before.substr(11 * kForumEntrySize, kForumEntrySize));
}

TEST_F(Forums, AnEmptiedNameLeavesTheListAtOnceByAddAndAtTheNextRebuildByEdit) {
  board.Write(kFile, Table({{1, "Main"}, {7, "Seven"}, {9, "Nine"}}));
  ForumList list;
  ASSERT_EQ(list.Init(8, 7, 26, 11), 0);
  Add(list, "7", "", true);
  EXPECT_EQ(Shown(list), (std::vector<int>{1, 9}));

  // Edit: forum 9 loses its name but keeps its row until an add or remove.
  list.Current = 2;
  console->Extended(platform::kScanEnd);
  for (int i = 0; i < 4; ++i) console->Key(platform::kKeyBackspace, platform::kScanBackspace);
  console->Key(kEsc, platform::kScanEsc);
  list.EditRow(2);
  EXPECT_EQ(list.Count, 2);
  EXPECT_EQ(Text(10, 8, 25), "9    \xB3 " + Padded(""));
  console->Text("300");
  console->Key(kEsc, platform::kScanEsc);
  console->Text("Other");
  console->Key(kEsc, platform::kScanEsc);
  list.AddRow(list.Current);
  EXPECT_EQ(Shown(list), (std::vector<int>{1, 300}));
  list.Done();
}

TEST_F(Forums, RemovingEmptiesOnlyTheName) {
  board.Write(kFile, Table({{1, "Main"}, {5, "Five"}, {6, "Six"}}));
  ForumList list;
  ASSERT_EQ(list.Init(8, 7, 26, 11), 0);
  list.Current = 2;
  list.RemoveRow(2);
  EXPECT_EQ(Shown(list), (std::vector<int>{1, 6}));
  EXPECT_EQ(list.Current, 1);
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(notes[0].find("One Moment... Removing."), std::string::npos);
  EXPECT_EQ(Text(10, 9, 26), std::string(26, ' ')) << "the old third row is cleared";
  list.Done();
  std::string want = Table({{1, "Main"}, {5, "Five"}, {6, "Six"}});
  want[4 * kForumEntrySize] = 0;
  EXPECT_EQ(board.Read(kFile), want);
}

// A file shorter than the table cannot be read whole: its bytes are kept
// beside it as FORUM.CUT (FORUM.CU1 when that is taken, as a kept file is
// never replaced), a new table takes its place, and the NOTE names both.
TEST_F(Forums, AShortFileIsKeptBesideANewTableAndALongerOneKeepsItsTail) {
  const std::string full = Table({{1, "Main"}, {3, "Three"}});
  const std::string shortFile = full.substr(0, 100);
  ForumTable fresh;
  fresh.MakeNew();
  const std::string newTable(fresh.bytes.begin(), fresh.bytes.end());
  for (const char* kept : {"KIVODATA/FORUM.CUT", "KIVODATA/FORUM.CU1"}) {
    SCOPED_TRACE(kept);
    notes.clear();
    board.Write(kFile, shortFile);
    ForumList list;
    ASSERT_EQ(list.Init(8, 7, 26, 11), 0);
    EXPECT_EQ(Shown(list), (std::vector<int>{1}));
    EXPECT_EQ(Text(10, 7, 18), "1    \xB3 Main Forum ");
    EXPECT_EQ(board.Read(kFile), newTable);
    EXPECT_EQ(board.Read(kept), shortFile);
    std::string keptName = kept;
    keptName.replace(8, 1, "\\");
    EXPECT_EQ(notes, std::vector<std::string>{"KIVODATA\\FORUM.DAT held only 100 bytes, not a whole table: they are "
                                              "kept in " + keptName + ", and a new table takes its place."});
    list.Done();
  }
  EXPECT_EQ(board.Read("KIVODATA/FORUM.CUT"), shortFile) << "a kept file is never replaced";
  // With every name for kept bytes taken the short file stays as it is and
  // the list does not open.
  for (int n = 2; n <= 9; ++n) board.Write("KIVODATA/FORUM.CU" + std::to_string(n), "kept");
  board.Write(kFile, shortFile);
  {
    ForumList list;
    EXPECT_NE(list.Init(8, 7, 26, 11), 0);
    list.Done();
  }
  EXPECT_EQ(board.Read(kFile), shortFile);

  board.Write(kFile, full + "TAIL");
  ForumList longer;
  ASSERT_EQ(longer.Init(8, 7, 26, 11), 0);
  longer.Done();
  EXPECT_EQ(board.Read(kFile), full + "TAIL");
}

TEST_F(Forums, AFileThatCannotBeReadIsLeftAlone) {
  std::filesystem::create_directories(board.Path(kFile));
  ForumList list;
  EXPECT_NE(list.Init(8, 7, 26, 11), 0);
  EXPECT_EQ(list.Table(), nullptr);
  list.Done();
  EXPECT_TRUE(std::filesystem::is_directory(board.Path(kFile)));
}

TEST_F(Forums, AFailedWriteIsToldAndTheOldTableStays) {
  const std::string before = Table({{1, "Main"}, {2, "Two"}});
  board.Write(kFile, before);
  ForumList list;
  ASSERT_EQ(list.Init(8, 7, 26, 11), 0);
  list.Current = 2;
  list.RemoveRow(2);
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  list.Done();
  EXPECT_EQ(board.Read(kFile), before);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[1].find("Could not save KIVODATA\\FORUM.DAT (disk write error)"), std::string::npos) << notes[1];
  EXPECT_TRUE(console->ScriptDone());
}

TEST_F(Forums, AListWithoutForumsHasNothingToEdit) {
  board.Write(kFile, Table({{4, "Four"}}));
  ForumList list;
  ASSERT_EQ(list.Init(8, 7, 26, 11), 0);
  list.Current = 1;
  console->Extended(platform::kScanEnd);
  for (int i = 0; i < 4; ++i) console->Key(platform::kKeyBackspace, platform::kScanBackspace);
  console->Key(kEsc, platform::kScanEsc);
  list.EditRow(1);
  // Adding rebuilds the rows: forum 4 is gone, and no row is left.
  console->Text("2");
  console->Key(kEsc, platform::kScanEsc);
  console->Key(kEsc, platform::kScanEsc);
  list.AddRow(1);
  EXPECT_EQ(list.Count, 0);
  const std::vector<uint8_t> before(platform::TextMemory(),
                                    platform::TextMemory() + textui::TextScreen().ScreenCells * 2);
  list.EditRow(1);
  list.RemoveRow(1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), platform::TextMemory()));
  EXPECT_TRUE(console->ScriptDone());
  list.Done();
}

}  // namespace
