// The user list and the access profile list as the operator meets them:
// users added, edited, removed and found reach KIVOUSER.DAT at once, with
// the name index in step and every byte no field edit touches kept; a
// password typed is stored but never on the screen; the profile table of a
// new board, its levels added, edited and removed, written back whole.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "config/editor.h"
#include "config/editor_vars.h"
#include "config/lists/profile_list.h"
#include "config/lists/user_base.h"
#include "config/lists/user_list.h"
#include "config/records/system_records.h"
#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "tests/support/editor_test.h"
#include "textui/form.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace {

using namespace config;

constexpr std::size_t R = kUserRecordSize;
const std::string kData = "KIVODATA/KIVOUSER.DAT";
const std::string kIndex = "KIVODATA/KIVOUSER.CRC";
const std::string kProfiles = "KIVODATA/ACCPROF.DAT";

struct Press {
  uint8_t ch, scan;
};
constexpr Press kTab{platform::kKeyTab, platform::kScanTab}, kEnter{platform::kKeyEnter, platform::kScanEnter},
    kEsc{platform::kKeyEsc, platform::kScanEsc}, kBack{platform::kKeyBackspace, platform::kScanBackspace};
constexpr Press Ext(uint8_t scan) { return {0, scan}; }
constexpr Press kIns = Ext(platform::kScanIns), kDel = Ext(platform::kScanDel), kDown = Ext(platform::kScanDown),
                kEnd = Ext(platform::kScanEnd);

// A user as the tests lay it out: a name, the seven limits none, and the
// bytes no field reaches set to a pattern that a careless write would lose.
std::string User(const std::string& name, const std::string& alias = "", int access = 0) {
  std::string b(R, '\0');
  for (std::size_t i = 296; i < 325; ++i) b[i] = static_cast<char>(0xA0 + i % 16);
  b[339] = '\x5A';
  for (std::size_t i = 426; i < R; ++i) b[i] = static_cast<char>(i & 0xFF);
  for (std::size_t off = 340; off < 354; ++off) b[off] = '\xFF';
  b[0] = static_cast<char>(name.size());
  b.replace(1, name.size(), name);
  b[37] = static_cast<char>(alias.size());
  b.replace(38, alias.size(), alias);
  b[261] = static_cast<char>(access & 0xFF);
  b[262] = static_cast<char>((access >> 8) & 0xFF);
  return b;
}

void PutInt16(std::string& b, std::size_t off, int v) {
  b[off] = static_cast<char>(v & 0xFF);
  b[off + 1] = static_cast<char>((v >> 8) & 0xFF);
}

std::string Entry(uint32_t name, uint32_t alias) {
  std::string e;
  for (uint32_t v : {name, alias})
    for (int i = 0; i < 4; ++i) e += static_cast<char>((v >> (8 * i)) & 0xFF);
  return e;
}

std::string IndexOf(const std::string& users) {
  std::string out;
  for (std::size_t at = 0; at + R <= users.size(); at += R) {
    const std::string u = users.substr(at, R);
    out += Entry(UserNameCrc(u.substr(1, static_cast<unsigned char>(u[0]))),
                 UserNameCrc(u.substr(38, static_cast<unsigned char>(u[37]))));
  }
  return out;
}

// A row of the user list as it stands on the screen from the row number's
// column: number, bar, name, and at 44 the bar and the access level.
std::string UserRow(int n, const std::string& name, int access) {
  std::string s(50, ' ');
  s.replace(0, std::to_string(n).size(), std::to_string(n));
  s[5] = '\xB3';
  s.replace(7, name.size(), name);
  s[44] = '\xB3';
  s.replace(46, std::string(textui::IntToTextWidth(static_cast<int16_t>(access), 3)).size(),
            textui::IntToTextWidth(static_cast<int16_t>(access), 3));
  return textui::Trim(s);
}

// A row of the profile list: the level, a bar and the profile's name.
std::string ProfileRow(int level, const std::string& name) {
  std::string s(30, ' ');
  s.replace(0, std::to_string(level).size(), std::to_string(level));
  s[5] = '\xB3';
  s.replace(7, name.size(), name);
  return textui::Trim(s);
}

std::string NewProfileTable() {
  ProfileTable t;
  t.MakeNew();
  return std::string(t.bytes.begin(), t.bytes.end());
}

// The operator at the keyboard: keys are handed over one at a time, each
// when the editor waits for the next, and every screen in between is
// searched for the texts that must never be shown.  NOTE boxes that wait
// are answered once each.
class UserLists : public testsupport::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    UseRows(25);
    InitHomeDrive();
    console->onIdle = [this](platform::MemoryConsole& c) { Idle(c); };
    StartDesktop();
  }

  void Idle(platform::MemoryConsole& c) {
    for (int r = 1; r <= textui::TextScreen().ScreenRows; ++r) {
      const std::string row = textui::UpperCase(platform::ScreenRowText(r));
      for (const std::string& f : forbidden)
        if (row.find(textui::UpperCase(f)) != std::string::npos) shown.push_back(platform::ScreenRowText(r));
    }
    if (textui::NoteBoxShown()) {
      AnswerNote(c, notes, {"One Moment", "Not Found"});
      return;
    }
    if (pending.empty()) return;
    c.Key(pending.front().ch, pending.front().scan);
    pending.pop_front();
  }

  void Keys(std::initializer_list<Press> keys) { pending.insert(pending.end(), keys.begin(), keys.end()); }
  void Type(const std::string& text) {
    for (char ch : text) pending.push_back({static_cast<uint8_t>(ch), 0});
  }
  // Runs an item of the User pull-down with the keys given so far; every
  // key is taken and the screen underneath comes back.
  void Choose(int item) {
    OpenItem(3, item);
    const std::vector<uint8_t> before = Snapshot();
    RunOpenHandler();
    EXPECT_TRUE(pending.empty()) << pending.size() << " keys left over";
    EXPECT_EQ(ScreenDifference(before), "");
    EXPECT_EQ(platform::WhereX(), 80);
    EXPECT_EQ(platform::WhereY(), textui::TextScreen().ScreenRows);
  }
  // Runs a list operation directly with the keys given so far.
  template <class Op>
  void Run(Op&& op) {
    op();
    EXPECT_TRUE(pending.empty()) << pending.size() << " keys left over";
  }
  bool NoteSeen(const std::string& text) const {
    for (const std::string& n : notes)
      if (n.find(text) != std::string::npos) return true;
    return false;
  }
  std::string Bytes(const std::string& rel) const { return board.Read(rel); }
  // The list's row on a screen line, from the row number's column.
  std::string RowText(int line) const { return textui::Trim(Text(10, line, 50)); }

  std::deque<Press> pending;
  std::vector<std::string> forbidden;
  std::vector<std::string> shown;
};

// ------------------------------------------------------------------ users

TEST_F(UserLists, AUserAddedAndNamedReachesTheFileAndTheIndexButNeverShowsItsPassword) {
  forbidden = {"zebra42"};
  // Ins: a blank user before row 1, its screen open at once on the name.
  Keys({kIns});
  Type("john smith");
  Keys({kTab});
  Type("js");
  Keys({kTab});
  Type("zebra42");
  Keys({kEsc, kEsc});
  Choose(1);
  EXPECT_TRUE(shown.empty()) << shown.front();

  std::string added(R, '\0');
  added.replace(0, 11, "\x0AJohn Smith");
  added.replace(37, 3, "\x02Js");
  added.replace(74, 8, "\x07Zebra42");   // as the board reads it: proper-cased, in the clear
  PutInt16(added, kUserBankDaily, SystemRecords().SystemConfig.Int16(kTimeBankDaily));
  // No profile file on a new board: the limits are none (-1), not 0.
  PutInt16(added, kUserProfileDailyFiles, -1);
  PutInt16(added, kUserProfileDailyKilos, -1);
  std::string blank(R, '\0');
  for (std::size_t off = 340; off < 354; ++off) blank[off] = '\xFF';
  const std::string data = Bytes(kData);
  ASSERT_EQ(data.size(), 2 * R);
  EXPECT_TRUE(data.substr(0, R) == added);
  EXPECT_TRUE(data.substr(R) == blank) << "the first user of the new file moved down a row";
  EXPECT_EQ(Bytes(kIndex), Entry(UserNameCrc("JOHN SMITH"), UserNameCrc("JS")) + Entry(0, 0));
  EXPECT_FALSE(board.Exists("KIVODATA/KIVOUSER.TMP"));
}

TEST_F(UserLists, EditingAUserKeepsEveryByteNoFieldTouchesAndAppliesItsProfile) {
  board.Write(kProfiles, NewProfileTable());
  const std::string users = User("Ann") + User("Bob", "Bobby") + User("Cy");
  board.Write(kData, users);
  board.Write(kIndex, IndexOf(users));
  // Row 2; ten fields on to the access level, which becomes 5.
  Keys({kDown, kEnter});
  for (int i = 0; i < 10; ++i) Keys({kTab});
  Keys({kEnd, kBack});
  Type("5");
  Keys({kEsc, kEsc});
  Choose(1);
  std::string bob = User("Bob", "Bobby", 5);
  PutInt16(bob, kUserProfileDailyFiles, 8);     // DAILY_FILES of "Verified"
  PutInt16(bob, kUserProfileDailyKilos, 4096);  // DAILY_KILOS
  PutInt16(bob, kUserBankDaily, SystemRecords().SystemConfig.Int16(kTimeBankDaily));
  const std::string data = Bytes(kData);
  EXPECT_TRUE(data == User("Ann") + bob + User("Cy"));
  EXPECT_EQ(Bytes(kIndex), IndexOf(data));
}

// A user saved when no profile applies takes the limits applied last in
// the run: -1, "no limit", before any profile applied (no profile file
// yet), then those of the last profile applied; never 0, which the board
// reads as no files and no kilobytes a day.
TEST_F(UserLists, AUserWithoutAProfileTakesTheLimitsAppliedLast) {
  std::string users = User("Neg", "", -1) + User("Ann", "", 5) + User("Neg2", "", -1) + User("Three", "", 3);
  for (int u = 0; u < 4; ++u) {
    PutInt16(users, u * R + kUserProfileDailyFiles, 0);
    PutInt16(users, u * R + kUserProfileDailyKilos, 0);
  }
  board.Write(kData, users);
  UserList list;
  ASSERT_EQ(list.Init(8, 7, 52, static_cast<int16_t>(textui::TextScreen().ListRows)), 0);
  auto save = [&](int32_t row) {
    Keys({kEsc});
    Run([&] { list.EditRow(row); });
  };
  save(1);   // no ACCPROF.DAT on this board yet
  board.Write(kProfiles, NewProfileTable());
  for (int32_t row : {2, 3, 4}) save(row);
  list.Done();
  const std::string data = Bytes(kData);
  auto at = [&](int user, std::size_t off) {
    return static_cast<int16_t>(static_cast<unsigned char>(data[user * R + off]) |
                                (static_cast<unsigned char>(data[user * R + off + 1]) << 8));
  };
  EXPECT_EQ(data.substr(kUserProfileDailyFiles, 4), "\xFF\xFF\xFF\xFF") << "no profile applied yet: no limit";
  EXPECT_EQ(at(1, kUserProfileDailyFiles), 8) << "Verified";
  EXPECT_EQ(at(1, kUserProfileDailyKilos), 4096);
  EXPECT_EQ(at(2, kUserProfileDailyFiles), 8) << "level -1 keeps the values applied last";
  EXPECT_EQ(at(2, kUserProfileDailyKilos), 4096);
  EXPECT_EQ(at(3, kUserProfileDailyFiles), 0) << "level 3 takes Locked Out";
  EXPECT_EQ(at(3, kUserProfileDailyKilos), 0);
}

TEST_F(UserLists, RemovingAUserKeepsTheIndexInStepAndNeverTheLastUser) {
  const std::string users = User("Ann") + User("Bob") + User("Cy");
  board.Write(kData, users);
  board.Write(kIndex, IndexOf(users));
  UserList list;
  ASSERT_EQ(list.Init(8, 7, 52, static_cast<int16_t>(textui::TextScreen().ListRows)), 0);
  list.Current = 2;
  list.RemoveRow(2);
  EXPECT_TRUE(Bytes(kData) == User("Ann") + User("Cy"));
  EXPECT_EQ(Bytes(kIndex), IndexOf(User("Ann") + User("Cy"))) << "in step before the list closes";
  EXPECT_EQ(list.Count, 2);
  EXPECT_EQ(list.Current, 1) << "the row above the one removed";
  EXPECT_EQ(RowText(7), UserRow(1, "Ann", 0));
  EXPECT_EQ(RowText(8), UserRow(2, "Cy", 0));
  EXPECT_EQ(RowText(9), "");
  list.RemoveRow(1);
  list.RemoveRow(1);
  EXPECT_TRUE(Bytes(kData) == User("Cy"));
  EXPECT_EQ(list.Count, 1);
  list.Done();
  EXPECT_EQ(Bytes(kIndex), IndexOf(User("Cy")));
}

TEST_F(UserLists, AnIndexOutOfStepIsMadeAnewWhenTheListOpens) {
  const std::string users = User("Ann", "A") + User("Bob", "B");
  board.Write(kData, users);
  board.Write(kIndex, IndexOf(User("Bob", "B") + User("Ann", "A")));   // as many entries, wrong order
  Keys({kEsc});
  Choose(1);
  EXPECT_EQ(Bytes(kIndex), IndexOf(users));
}

TEST_F(UserLists, ANewBoardHasOneBlankUserAndItsIndex) {
  Keys({kEsc});
  Choose(1);
  std::string blank(R, '\0');
  for (std::size_t off = 340; off < 354; ++off) blank[off] = '\xFF';
  EXPECT_TRUE(Bytes(kData) == blank);
  EXPECT_EQ(Bytes(kIndex), std::string(8, '\0'));
}

TEST_F(UserLists, AnEmptyUserFileShowsNoRowsAndTakesANewUser) {
  board.Write(kData, "");
  UserList list;
  ASSERT_EQ(list.Init(8, 7, 52, static_cast<int16_t>(textui::TextScreen().ListRows)), 0);
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(RowText(7), "");
  list.EditRow(1);
  list.RemoveRow(1);
  Type("x");
  Keys({kEnter, kEnter});
  Run([&] { list.Find(); });
  EXPECT_EQ(Bytes(kData), "");
  Type("new");
  Keys({kEsc});
  Run([&] { list.AddRow(1); });
  EXPECT_EQ(list.Count, 1);
  EXPECT_EQ(RowText(7), UserRow(1, "New", 0));
  list.Done();
  ASSERT_EQ(Bytes(kData).size(), R);
  EXPECT_EQ(Bytes(kIndex), Entry(UserNameCrc("NEW"), 0));
}

TEST_F(UserLists, FindingMovesToTheNextUserWhoseNameOrAliasHoldsTheText) {
  board.Write(kData, User("Ann Smith") + User("Bob", "Smithy") + User("Carol") + User("Dave Smith"));
  UserList list;
  ASSERT_EQ(list.Init(8, 7, 52, static_cast<int16_t>(textui::TextScreen().ListRows)), 0);
  // F from row 1 searches from row 2 on: Bob, by his alias.
  Type("smith");
  Keys({kEnter, kEnter});
  Run([&] { list.Find(); });
  EXPECT_EQ(list.Current, 2);
  EXPECT_EQ(list.Top, 2);
  EXPECT_EQ(EditorVars().Finder, "smith");
  // The text stays for the next search: Enter, Enter finds Dave.
  Keys({kEnter, kEnter});
  Run([&] { list.Find(); });
  EXPECT_EQ(list.Current, 4);
  // From the last row nothing is found, although earlier rows match.
  Keys({kEnter, kEnter});
  Run([&] { list.Find(); });
  EXPECT_EQ(list.Current, 4);
  EXPECT_TRUE(NoteSeen("Search Text Not Found!"));
  // Esc on the text field, or the Cancel button, or an empty text: no search.
  notes.clear();
  list.Current = list.Top = 1;
  Keys({kEsc});
  Run([&] { list.Find(); });
  Keys({kTab, kTab, kEnter});
  Run([&] { list.Find(); });
  for (int i = 0; i < 5; ++i) Keys({kBack});
  Keys({kEnter, kEnter});
  Run([&] { list.Find(); });
  EXPECT_EQ(list.Current, 1);
  EXPECT_TRUE(notes.empty());
  list.Done();
}

TEST_F(UserLists, TheFindButtonAndTheFKeySearchFromTheList) {
  board.Write(kData, User("Ann") + User("Bob") + User("Zed") + User("Zoe Ann"));
  // F on the list; then the Find button (2) of the screen; Del removes the
  // row found, which shows where each search left the list.
  Keys({Press{'f', 0}});
  Type("zed");
  Keys({kEnter, kEnter, kDel});
  Keys({kTab, kDown, kEnter, kBack, kBack, kBack});
  Type("ann");
  Keys({kEnter, kEnter, kDel, kEsc});
  Choose(1);
  EXPECT_TRUE(Bytes(kData) == User("Ann") + User("Bob")) << "Zed found by F, then Zoe Ann after Bob by the button";
}

// A board with more users than a signed 16-bit row number reaches: every
// user is on the list and found, and a row number of six digits keeps the
// bar in line.
TEST_F(UserLists, EveryUserIsListedAndFoundPastRow32767) {
  constexpr int kUsers = 100000;
  std::string users;
  users.reserve(kUsers * R);
  for (int n = 0; n < kUsers; ++n) users += User("Member " + std::to_string(n));
  board.Write(kData, users);
  board.Write(kIndex, IndexOf(users));
  UserList list;
  ASSERT_EQ(list.Init(8, 7, 52, static_cast<int16_t>(textui::TextScreen().ListRows)), 0);
  EXPECT_EQ(list.Count, kUsers);
  EXPECT_TRUE(notes.empty()) << "the index matched: nothing to tell";
  Type("member 99990");
  Keys({kEnter, kEnter});
  Run([&] { list.Find(); });
  EXPECT_EQ(list.Current, 99991);
  EXPECT_EQ(RowText(7), UserRow(99991, "Member 99990", 0));
  EXPECT_FALSE(NoteSeen("Not Found"));
  // The last page: the six-digit row starts one column early.
  list.Current = list.Top = kUsers - 11;
  list.DrawRows();
  EXPECT_EQ(textui::Trim(Text(9, 7 + 11, 51)), "100000\xB3 Member 99999" + std::string(25, ' ') + "\xB3   0");
  list.Done();
}

// Opening the list changes nothing of a user file that ends in a partial
// record: three users are listed, the index holds three entries, and the
// operator is told once which file it is.
TEST_F(UserLists, AUserFileEndingInAPartialRecordIsToldAndLeftAsItIs) {
  const std::string users = User("Ann") + User("Bob") + User("Cy") + std::string(110, '\x11');
  board.Write(kData, users);
  Keys({kEsc});
  Choose(1);
  EXPECT_TRUE(Bytes(kData) == users);
  EXPECT_EQ(Bytes(kIndex), IndexOf(users));
  EXPECT_EQ(Bytes(kIndex).size(), 24u);
  EXPECT_EQ(notes, std::vector<std::string>{"KIVODATA\\KIVOUSER.DAT ends in a partial record of 110 bytes; it is "
                                            "not shown, and it stays at the end of the file as it is."});
}

TEST_F(UserLists, AFailedAddOrReadIsToldAndChangesNothing) {
  const std::string users = User("Ann") + User("Bob");
  board.Write(kData, users);
  UserList list;
  ASSERT_EQ(list.Init(8, 7, 52, static_cast<int16_t>(textui::TextScreen().ListRows)), 0);
  notes.clear();
  platform::fault::FailNth(platform::fault::Op::Create, 1, platform::kDosDiskFull);
  Run([&] { list.AddRow(1); });
  EXPECT_TRUE(NoteSeen("No user was added (KIVODATA\\KIVOUSER.TMP: disk write error)."));
  EXPECT_TRUE(Bytes(kData) == users);
  EXPECT_EQ(list.Count, 2);
  platform::fault::FailNth(platform::fault::Op::Read, 1, platform::kDosAccessDenied);
  Run([&] { list.EditRow(2); });
  EXPECT_TRUE(NoteSeen("User 2 could not be read (KIVODATA\\KIVOUSER.DAT: file access denied)."));
  EXPECT_TRUE(Bytes(kData) == users);
  list.Done();
}

TEST_F(UserLists, AUserFileThatCannotBeUsedIsTold) {
  std::filesystem::create_directories(board.Path(kData));
  Choose(1);
  EXPECT_TRUE(NoteSeen("Cannot use KIVODATA\\KIVOUSER.DAT (file access denied)."));
  EXPECT_FALSE(board.Exists(kIndex));
}

TEST_F(UserLists, ThePasswordFieldShowsStarsForTheStoredPassword) {
  board.Write(kData, [] {
    std::string u = User("Ann");
    u.replace(74, 7, "\x06Secret");
    return u;
  }());
  forbidden = {"secret"};
  Keys({kEnter, kTab, kTab});
  Type("x");
  Keys({kEsc, kEsc});
  Choose(1);
  EXPECT_TRUE(shown.empty()) << shown.front();
  EXPECT_EQ(Bytes(kData).substr(74, 8), "\x07Secretx");
}

TEST_F(UserLists, TheListShowsNameAndAccessOfEveryUser) {
  std::string users;
  for (int n = 0; n < 14; ++n) users += User("User " + std::to_string(n), "", n * 100);
  users.replace(R, 37, std::string("\x24") + std::string(36, 'W'));   // a name of the whole 36 characters
  board.Write(kData, users);
  board.Write(kIndex, IndexOf(users));
  UserList list;
  ASSERT_EQ(list.Init(8, 7, 52, static_cast<int16_t>(textui::TextScreen().ListRows)), 0);
  EXPECT_EQ(list.Count, 14);
  EXPECT_EQ(RowText(7), UserRow(1, "User 0", 0));
  EXPECT_EQ(RowText(8), UserRow(2, std::string(36, 'W'), 100));
  EXPECT_EQ(RowText(18), UserRow(12, "User 11", 1100));
  EXPECT_EQ(Ch(62, 7), 0xFE) << "a scroll bar for 14 rows in 12 lines";
  list.Done();
}

// --------------------------------------------------------------- profiles

class ProfileLists : public UserLists {
 protected:
  std::string ProfileRowText(int line) const { return textui::Trim(Text(10, line, 24)); }
  std::string Level(int level) const { return Bytes(kProfiles).substr(static_cast<std::size_t>(level) * 40, 40); }
  void Open(ProfileList& list) {
    ASSERT_EQ(list.Init(8, 7, 26, static_cast<int16_t>(textui::TextScreen().ListRows)), 0);
  }
};

TEST_F(ProfileLists, ANewTableHasItsFourNamedLevelsAndTheDefaultsOfTheRest) {
  ProfileList list;
  Open(list);
  const std::string t = Bytes(kProfiles);
  ASSERT_EQ(t.size(), kProfileTableSize);
  auto profile = [](const char* name, int uf, int df, int uk, int dk, int files, int kilos, int minutes) {
    std::string p(40, '\0');
    p[0] = static_cast<char>(std::string(name).size());
    p.replace(1, p[0], name);
    p.replace(17, 5, "\x04MAIN");
    int v[] = {uf, df, uk, dk, files, kilos, minutes};
    for (int i = 0; i < 7; ++i) PutInt16(p, 26 + 2 * static_cast<std::size_t>(i), v[i]);
    return p;
  };
  EXPECT_EQ(Level(0), profile("Locked Out", 0, 0, 0, 0, 0, 0, 15));
  EXPECT_EQ(Level(1), profile("", 1, 5, 50, 1000, 5, 2500, 65));
  EXPECT_EQ(Level(4), profile("New", 1, 4, 50, 750, 4, 2048, 25));
  EXPECT_EQ(Level(5), profile("Verified", 1, 8, 50, 1000, 8, 4096, 55));
  EXPECT_EQ(Level(998), profile("", 1, 5, 50, 1000, 5, 2500, 65));
  EXPECT_EQ(Level(999), profile("SysOp", -1, -1, -1, -1, -1, -1, 500));
  EXPECT_EQ(list.Count, 4);
  EXPECT_EQ(ProfileRowText(7), ProfileRow(999, "SysOp"));
  EXPECT_EQ(ProfileRowText(8), ProfileRow(5, "Verified"));
  EXPECT_EQ(ProfileRowText(9), ProfileRow(4, "New"));
  EXPECT_EQ(ProfileRowText(10), ProfileRow(0, "Locked Out"));
  EXPECT_EQ(list.RowEntries[4], -1);
  list.Done();
  EXPECT_EQ(Bytes(kProfiles), t);
}

TEST_F(ProfileLists, AddingALevelEditsItsProfileAndOutOfRangeLevelsChangeNothing) {
  ProfileList list;
  Open(list);
  const std::string before = Bytes(kProfiles);
  // 1000, -1 and an empty level: no profile screen, nothing changed.
  for (const char* text : {"1000", "-1", ""}) {
    Type(text);
    Keys({kEsc});
    Run([&] { list.AddRow(list.Current); });
  }
  EXPECT_EQ(list.Count, 4);
  // Level 0 edits "Locked Out" in place: its name gains a "!".
  Type("0");
  Keys({kEsc, kEnd});
  Type("!");
  Keys({kEsc});
  Run([&] { list.AddRow(list.Current); });
  // Level 7 is new: named "Seven", its daily files 3.
  Type("7");
  Keys({kEnter, kEnter});
  Type("Seven");
  for (int i = 0; i < 6; ++i) Keys({kTab});
  Keys({kBack});
  Type("3");
  Keys({kEsc});
  Run([&] { list.AddRow(list.Current); });
  EXPECT_EQ(list.Count, 5);
  EXPECT_EQ(ProfileRowText(7), ProfileRow(999, "SysOp"));
  EXPECT_EQ(ProfileRowText(8), ProfileRow(7, "Seven"));
  EXPECT_EQ(ProfileRowText(11), ProfileRow(0, "Locked Out!"));
  list.Done();
  std::string seven = before.substr(7 * 40, 40);
  seven.replace(0, 6, "\x05Seven");
  PutInt16(seven, 34, 3);
  EXPECT_EQ(Level(7), seven);
  EXPECT_EQ(Level(0).substr(0, 12), "\x0BLocked Out!");
  EXPECT_EQ(Level(0).substr(12), before.substr(12, 28));
  const std::string after = Bytes(kProfiles);
  EXPECT_TRUE(after.substr(40, 6 * 40) == before.substr(40, 6 * 40));
  EXPECT_TRUE(after.substr(8 * 40) == before.substr(8 * 40));
}

TEST_F(ProfileLists, EditingShowsTheLevelAndRemovingEmptiesOnlyTheName) {
  ProfileList list;
  Open(list);
  const std::string before = Bytes(kProfiles);
  // Row 2 is level 5; its screen names the level.
  Keys({kEsc});
  list.Current = 2;
  std::string levelShown;
  console->onIdle = [&](platform::MemoryConsole& c) {
    if (levelShown.empty()) levelShown = Text(18, 7, 24);
    Idle(c);
  };
  Run([&] { list.EditRow(2); });
  EXPECT_EQ(levelShown, "Access level ........  5") << "the level shown beside its label";
  console->onIdle = [this](platform::MemoryConsole& c) { Idle(c); };
  // Removing: the name goes, the limits stay; the row above becomes current.
  list.RemoveRow(2);
  EXPECT_TRUE(NoteSeen("One Moment... Removing."));
  EXPECT_EQ(list.Count, 3);
  EXPECT_EQ(list.Current, 1);
  EXPECT_EQ(ProfileRowText(8), ProfileRow(4, "New"));
  list.RemoveRow(1);
  list.RemoveRow(1);
  EXPECT_EQ(list.Count, 1);
  list.RemoveRow(1);
  EXPECT_EQ(list.Count, 1) << "the last named level stays";
  EXPECT_EQ(ProfileRowText(7), ProfileRow(0, "Locked Out"));
  list.Done();
  EXPECT_EQ(Level(5).substr(0, 1), std::string(1, '\0'));
  EXPECT_EQ(Level(5).substr(1), before.substr(5 * 40 + 1, 39));
  EXPECT_EQ(Level(0), before.substr(0, 40));
}

// A profile file shorter than the table: its bytes are kept beside it as
// ACCPROF.CUT and a new table takes its place, told in one NOTE; no level
// of the short file ("Zork" with no main menu and no limits) is shown.
TEST_F(ProfileLists, AShortTableIsKeptBesideANewOneAndALongerOneKeepsItsTail) {
  std::string t(100, '\0');
  t.replace(0, 5, "\x04Zork");
  board.Write(kProfiles, t);
  {
    ProfileList list;
    Open(list);
    EXPECT_EQ(list.Count, 4);
    EXPECT_EQ(ProfileRowText(7), ProfileRow(999, "SysOp"));
    EXPECT_EQ(ProfileRowText(10), ProfileRow(0, "Locked Out"));
    EXPECT_TRUE(NoteSeen("KIVODATA\\ACCPROF.DAT held only 100 bytes, not a whole table: they are kept in "
                         "KIVODATA\\ACCPROF.CUT, and a new table takes its place."));
    list.Done();
  }
  const std::string fresh = NewProfileTable();
  EXPECT_TRUE(Bytes(kProfiles) == fresh);
  EXPECT_TRUE(Bytes("KIVODATA/ACCPROF.CUT") == t);

  board.Write(kProfiles, fresh + "tail");
  {
    ProfileList list;
    Open(list);
    list.Done();
  }
  EXPECT_TRUE(Bytes(kProfiles) == fresh + "tail");
}

TEST_F(ProfileLists, AProfileFileThatCannotBeReadOrWrittenIsToldAndKept) {
  std::filesystem::create_directories(board.Path(kProfiles));
  Choose(3);
  EXPECT_TRUE(NoteSeen("Cannot use KIVODATA\\ACCPROF.DAT (file access denied)."));
  EXPECT_TRUE(std::filesystem::is_directory(board.Path(kProfiles)));
  std::filesystem::remove(board.Path(kProfiles));

  board.Write(kProfiles, NewProfileTable());
  ProfileList list;
  Open(list);
  list.RemoveRow(1);
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  Run([&] { list.Done(); });
  EXPECT_TRUE(NoteSeen("Could not save KIVODATA\\ACCPROF.DAT (disk write error); old profiles kept."));
  EXPECT_TRUE(Bytes(kProfiles) == NewProfileTable());
}

TEST_F(ProfileLists, TheProfileItemOpensItsListAndWritesTheTableOnClose) {
  // Del on the first row (SysOp), then the Close button.
  Keys({kDel, kTab, kDown, kDown, kDown, kEnter});
  Choose(3);
  EXPECT_EQ(Level(999).substr(0, 1), std::string(1, '\0'));
  EXPECT_EQ(Level(5).substr(0, 9), "\x08Verified");
}

}  // namespace
