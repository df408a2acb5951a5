// A menu file is worked on in place, item by item: what is read and written
// back is the file's bytes as they were, a new file starts with the one
// item that leads back to the main menu, items move without one being lost,
// and a file that cannot be used is told, never made anew over its items.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/lists/menu_files.h"
#include "config/module_state.h"
#include "config/records/menu_item_record.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"
#include "tests/support/temp_board.h"

namespace {

using namespace config;

constexpr std::size_t N = kMenuItemSize;

// An item of distinct bytes throughout, so a byte moved, lost or written
// from the wrong item shows.
std::string Item(int seed) {
  std::string b(N, '\0');
  for (std::size_t i = 0; i < N; ++i) b[i] = static_cast<char>((seed * 37 + static_cast<int>(i) * 11 + 1) & 0xFF);
  return b;
}

std::string Items(const std::vector<int>& seeds) {
  std::string out;
  for (int s : seeds) out += Item(s);
  return out;
}

std::string NewItem() {
  std::string b(N, '\0');
  b[0] = 'Q';
  b[1] = 2;
  return b;
}

MenuItemRecord Record(const std::string& bytes) {
  MenuItemRecord r;
  std::copy(bytes.begin(), bytes.end(), r.bytes.begin());
  return r;
}

std::string Bytes(const MenuItemRecord& r) { return std::string(r.bytes.begin(), r.bytes.end()); }

class MenuFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConfigState();
    platform::InitDrives();
    platform::fault::Reset();
    platform::ResetRuntime();
    std::filesystem::create_directories(board.Path("MENUS"));
  }
  void TearDown() override { platform::fault::Reset(); }

  testsupport::TempBoard board;
};

TEST_F(MenuFiles, AMissingFileIsMadeWithItsOneItemAndTheEditedItemIsLeftAlone) {
  MenuItems().EditedMenuItem = Record(Item(9));
  MenuFile f;
  ASSERT_EQ(f.Init("MENUS\\", "LOGON.MNU"), 0);
  EXPECT_EQ(f.MenuItemCount(), 1);
  f.Done();
  EXPECT_EQ(board.Read("MENUS/LOGON.MNU"), NewItem());
  EXPECT_EQ(Bytes(MenuItems().EditedMenuItem), Item(9));
  EXPECT_EQ(Bytes(NewMenuFileItem()), NewItem());
}

TEST_F(MenuFiles, ItemsAreReadAndWrittenBackByteForByte) {
  const std::string image = Items({1, 2, 3});
  board.Write("MENUS/MAIN.MNU", image);
  MenuFile f;
  ASSERT_EQ(f.Init("MENUS\\", "MAIN.MNU"), 0);
  ASSERT_EQ(f.MenuItemCount(), 3);
  for (int n : {2, 0, 1}) {
    ASSERT_EQ(f.ReadMenuItem(n), 0);
    EXPECT_EQ(Bytes(MenuItems().EditedMenuItem), Item(n + 1)) << "item " << n;
    ASSERT_EQ(f.WriteMenuItem(n), 0);
  }
  EXPECT_EQ(board.Read("MENUS/MAIN.MNU"), image);

  // An item written elsewhere replaces just that item.
  MenuItems().EditedMenuItem = Record(Item(7));
  ASSERT_EQ(f.WriteMenuItem(1), 0);
  EXPECT_EQ(board.Read("MENUS/MAIN.MNU"), Items({1, 7, 3}));
  f.Done();
}

TEST_F(MenuFiles, AFailedReadLeavesTheEditedItemAsItWas) {
  board.Write("MENUS/MAIN.MNU", Items({1, 2}));
  MenuFile f;
  ASSERT_EQ(f.Init("MENUS\\", "MAIN.MNU"), 0);
  MenuItems().EditedMenuItem = Record(Item(5));
  EXPECT_EQ(f.ReadMenuItem(2), platform::kDosReadPastEnd);
  EXPECT_EQ(f.ReadMenuItem(-1), platform::kDosReadPastEnd);
  platform::fault::FailNth(platform::fault::Op::Read, 1, platform::kDosAccessDenied);
  EXPECT_EQ(f.ReadMenuItem(0), platform::kDosAccessDenied);
  EXPECT_EQ(Bytes(MenuItems().EditedMenuItem), Item(5));
  // A write the disk refuses is reported, and the item stays as it was.
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  EXPECT_EQ(f.WriteMenuItem(0), platform::kDosDiskFull);
  f.Done();
  EXPECT_EQ(board.Read("MENUS/MAIN.MNU"), Items({1, 2}));
}

TEST_F(MenuFiles, InsertingAndRemovingMoveEveryOtherItemWhole) {
  struct Case {
    const char* label;
    bool insert;
    int at;
    std::vector<int> after;   // 9 is the inserted item
  };
  const Case cases[] = {
      {"insert first", true, 0, {9, 1, 2, 3}},
      {"insert in the middle", true, 2, {1, 2, 9, 3}},
      {"insert at the end", true, 3, {1, 2, 3, 9}},
      {"insert past the end goes to the end", true, 7, {1, 2, 3, 9}},
      {"remove first", false, 0, {2, 3}},
      {"remove in the middle", false, 1, {1, 3}},
      {"remove last", false, 2, {1, 2}},
      {"remove past the end changes nothing", false, 3, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    board.Write("MENUS/MAIN.MNU", Items({1, 2, 3}));
    MenuFile f;
    ASSERT_EQ(f.Init("MENUS\\", "MAIN.MNU"), 0);
    MenuItems().EditedMenuItem = Record(Item(5));
    if (c.insert) {
      EXPECT_EQ(f.InsertItem(c.at, Record(Item(9))), 0);
    } else {
      f.RemoveItem(c.at);
    }
    EXPECT_EQ(f.MenuItemCount(), static_cast<int64_t>(c.after.size()));
    f.Done();
    EXPECT_EQ(board.Read("MENUS/MAIN.MNU"), Items(c.after));
    EXPECT_EQ(Bytes(MenuItems().EditedMenuItem), Item(5)) << "items move through a buffer of their own";
  }
}

TEST_F(MenuFiles, AnItemIsAddedToAnEmptyFile) {
  board.Write("MENUS/EMPTY.MNU", "");
  MenuFile f;
  ASSERT_EQ(f.Init("MENUS\\", "EMPTY.MNU"), 0);
  EXPECT_EQ(f.MenuItemCount(), 0);
  EXPECT_EQ(f.InsertItem(0, Record(Item(4))), 0);
  f.Done();
  EXPECT_EQ(board.Read("MENUS/EMPTY.MNU"), Item(4));
}

// A file cut short inside an item holds its whole items only: the part
// after them is no item, opening leaves it as it is, and it stays behind
// the last item while items come and go.
TEST_F(MenuFiles, AFileCutShortInsideAnItemKeepsThePartBehindItsItems) {
  const std::string part = Item(2).substr(0, 40);
  board.Write("MENUS/CUT.MNU", Items({1}) + part);
  MenuFile f;
  ASSERT_EQ(f.Init("MENUS\\", "CUT.MNU"), 0);
  EXPECT_EQ(f.MenuItemCount(), 1);
  EXPECT_EQ(f.PartialItemBytes(), 40);
  EXPECT_NE(f.ReadMenuItem(1), 0) << "the part is not an item";
  EXPECT_EQ(board.Read("MENUS/CUT.MNU"), Items({1}) + part);
  EXPECT_EQ(f.InsertItem(1, Record(Item(3))), 0);
  EXPECT_EQ(f.InsertItem(0, Record(Item(4))), 0);
  EXPECT_EQ(board.Read("MENUS/CUT.MNU"), Items({4, 1, 3}) + part);
  f.RemoveItem(1);
  EXPECT_EQ(board.Read("MENUS/CUT.MNU"), Items({4, 3}) + part);
  // A disk that cannot take the item leaves the file as it was.
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  EXPECT_EQ(f.InsertItem(2, Record(Item(5))), platform::kDosDiskFull);
  EXPECT_EQ(board.Read("MENUS/CUT.MNU"), Items({4, 3}) + part);
  f.Done();
}

TEST_F(MenuFiles, ADiskWithoutRoomForAnotherItemMovesNothing) {
  for (int at : {0, 2}) {
    SCOPED_TRACE(at);
    board.Write("MENUS/MAIN.MNU", Items({1, 2}));
    MenuFile f;
    ASSERT_EQ(f.Init("MENUS\\", "MAIN.MNU"), 0);
    platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
    EXPECT_EQ(f.InsertItem(at, Record(Item(9))), platform::kDosDiskFull);
    EXPECT_EQ(f.MenuItemCount(), 2);
    f.Done();
    EXPECT_EQ(board.Read("MENUS/MAIN.MNU"), Items({1, 2}));
  }
}

TEST_F(MenuFiles, AFailureWhileItemsMoveEndsWithARunTimeError) {
  board.Write("MENUS/MAIN.MNU", Items({1, 2, 3}));
  MenuFile f;
  ASSERT_EQ(f.Init("MENUS\\", "MAIN.MNU"), 0);
  // The first read is the last item's, the growth; the second moves one.
  platform::fault::FailNth(platform::fault::Op::Read, 2, platform::kDosInvalidHandle);
  try {
    f.InsertItem(0, Record(Item(9)));
    FAIL() << "no run-time error";
  } catch (const platform::ProgramHalt&) {
    EXPECT_EQ(platform::RuntimeState().ErrorCode, platform::kDosInvalidHandle);
    EXPECT_NE(platform::RuntimeState().ErrorDetail.find("MENUS\\MAIN.MNU"), std::string::npos)
        << platform::RuntimeState().ErrorDetail;
  }
  platform::ResetRuntime();
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  EXPECT_THROW(f.RemoveItem(0), platform::ProgramHalt);
  f.Done();
}

TEST_F(MenuFiles, AFileThatCannotBeUsedIsReportedAndNeverMadeAnew) {
  // A folder where the file should be: not a menu file, and left alone.
  std::filesystem::create_directories(board.Path("MENUS/DIR.MNU"));
  MenuFile f;
  EXPECT_EQ(f.Init("MENUS\\", "DIR.MNU"), platform::kDosAccessDenied);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_TRUE(std::filesystem::is_directory(board.Path("MENUS/DIR.MNU")));

  // A file that is there but will not open keeps its items.
  board.Write("MENUS/MAIN.MNU", Items({1, 2}));
  platform::fault::FailNth(platform::fault::Op::Open, 1, platform::kDosAccessDenied);
  EXPECT_EQ(f.Init("MENUS\\", "MAIN.MNU"), platform::kDosAccessDenied);
  EXPECT_EQ(board.Read("MENUS/MAIN.MNU"), Items({1, 2}));

  // A folder that is not there, and a new file the disk has no room for:
  // nothing is left behind.
  EXPECT_EQ(f.Init("NOWHERE\\", "LOGON.MNU"), platform::kDosPathNotFound);
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  EXPECT_EQ(f.Init("MENUS\\", "LOGON.MNU"), platform::kDosDiskFull);
  EXPECT_FALSE(board.Exists("MENUS/LOGON.MNU"));
}

TEST_F(MenuFiles, ALongLanguageFolderIsKeptWhole) {
  // 45 characters, as a language folder may be, and MENUS below it.
  const std::string lang = "C:\\KIVOZQ\\LANGUAGE\\A_RATHER_LONG_NAME_FOR_IT\\";
  ASSERT_EQ(lang.size(), 45u);
  std::filesystem::create_directories(board.Path("KIVOZQ/LANGUAGE/A_RATHER_LONG_NAME_FOR_IT/MENUS"));
  MenuFile f;
  ASSERT_EQ(f.Init(lang + "MENUS\\", "LOGON.MNU"), 0);
  f.Done();
  EXPECT_EQ(board.Read("KIVOZQ/LANGUAGE/A_RATHER_LONG_NAME_FOR_IT/MENUS/LOGON.MNU"), NewItem());
}

TEST_F(MenuFiles, OnlyPlainFileNamesAreMenuFileNames) {
  for (const char* good : {"LOGON.MNU", "logon.mnu", "A.MNU", "LOGON.TXT", "MAIN", "12345678.ABC"}) {
    EXPECT_TRUE(IsPlainMenuFileName(good)) << good;
  }
  for (const char* bad : {"", ".MNU", "..", "..\\LOGON.MNU", "../LOGON.MNU", "C:LOGON.MNU", "\\LOGON.MNU",
                          "SUB\\LOGON.MNU", "SUB/LOGON.MNU", "TOOLONGNAME.MNU", "LOGON.MENU", "LO GON.MNU",
                          "A*.MNU", "A?.MNU", "A.B.MNU", "LOGON."}) {
    EXPECT_FALSE(IsPlainMenuFileName(bad)) << bad;
  }
}

}  // namespace
