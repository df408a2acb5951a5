// The user base as the board program reads it: KIVOUSER.DAT of 548-byte
// users and KIVOUSER.CRC of two CRC-32 values per user, kept byte for byte;
// users inserted and removed through the work file without a moment in
// which the user file is missing or half written; the name index checked
// and made anew; the search; the access profile applied on a save.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "config/editor_vars.h"
#include "config/lists/profile_list.h"
#include "config/lists/user_base.h"
#include "config/module_state.h"
#include "config/records/user_record.h"
#include "platform/console/speaker.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "tests/support/screen_test.h"
#include "tests/support/temp_board.h"

namespace {

using namespace config;

// Short name for the record size, as most offsets below are a user number times this.
constexpr std::size_t R = kUserRecordSize;
const std::string kData = "KIVODATA/KIVOUSER.DAT";
const std::string kIndex = "KIVODATA/KIVOUSER.CRC";
// Inserting and deleting build the new user file here. One found at Init means that an earlier
// change was broken off, and what happens to it depends on whether the user file is still there.
const std::string kWork = "KIVODATA/KIVOUSER.TMP";

// A user image built from the offsets, with every byte that no field names
// set from the user's number, so that a record moved or mixed shows.
std::string User(int n, const std::string& name, const std::string& alias = "") {
  std::string b(R, '\0');
  for (std::size_t i = 0; i < R; ++i) b[i] = static_cast<char>((n * 31 + i) & 0xFF);
  auto str = [&](std::size_t off, std::size_t cap, const std::string& s) {
    b[off] = static_cast<char>(s.size());
    for (std::size_t i = 0; i < s.size() && i < cap; ++i) b[off + 1 + i] = s[i];
  };
  str(0, 36, name);
  str(37, 36, alias);
  return b;
}

// The users are numbered from 0, as UserBase numbers them. Users(1) is also the front of Users(3),
// so Users(3).substr(R) is everything after the first user.
std::string Users(int count) {
  std::string out;
  for (int n = 0; n < count; ++n) out += User(n, "User " + std::to_string(n));
  return out;
}

// The index entry of a name and alias: both checksums, low byte first.
std::string Entry(uint32_t name, uint32_t alias) {
  // Eight bytes, the name's checksum before the alias's. A value of 0x77073096 is stored as 96 30
  // 07 77.
  std::string e;
  for (uint32_t v : {name, alias})
    for (int i = 0; i < 4; ++i) e += static_cast<char>((v >> (8 * i)) & 0xFF);
  return e;
}

// Each test writes the files on a temporary board, opens the base on them and compares whole file
// contents afterwards. Init must come before the other calls on the base, and a loop calls Done
// before it writes the files for its next pass.
class UserBaseTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ResetConfigState();
    platform::fault::Reset();
    // The log is shared by the program, and a test below counts the beeps in it.
    platform::ClearSpeakerLog();
    std::filesystem::create_directories(board.Path("KIVODATA"));
  }
  void TearDown() override {
    // Runs after each test, also where the test has closed the base itself or Init has failed, so
    // Done has to bear being called again.
    base.Done();
    platform::fault::Reset();
    ScreenTest::TearDown();
  }
  // The names are sorted because a folder is listed in no fixed order; a work file left behind
  // shows as an extra name.
  std::vector<std::string> DataFolder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(board.Path("KIVODATA")))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Read(const std::string& rel) const { return board.Read(rel); }

  testsupport::TempBoard board;
  UserBase base;
};

// ------------------------------------------------------------------ CRC-32

TEST(UserCrc, TheStepIsTheStandardReflectedCrc32) {
  EXPECT_EQ(Crc32Table()[0], 0u);
  EXPECT_EQ(Crc32Table()[1], 0x77073096u);
  // Entry 128 is the reflected polynomial itself: its single bit moves down seven places without
  // touching anything, and the eighth step then brings the polynomial in once.
  EXPECT_EQ(Crc32Table()[128], 0xEDB88320u);
  // With the usual start and final inversion the step gives the check
  // values every CRC-32 has.
  struct Vector {
    const char* text;
    uint32_t crc;
  } vectors[] = {{"123456789", 0xCBF43926u}, {"", 0u}, {"a", 0xE8B7BE43u},
                 {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
  for (const Vector& v : vectors) {
    // The caller supplies the start value and the final inversion. The step itself has neither,
    // which lets UserNameCrc use it with a start of 0.
    uint32_t c = 0xFFFFFFFFu;
    for (const char* p = v.text; *p; ++p) c = Crc32Step(c, static_cast<uint8_t>(*p));
    EXPECT_EQ(c ^ 0xFFFFFFFFu, v.crc) << v.text;
  }
}

TEST(UserCrc, ANameIsCheckedTrimmedAndUpperCasedWithItsLengthByte) {
  EXPECT_EQ(UserNameCrc("abc"), 0x4E7775B4u);
  // Blanks and tabs around the name go before the length is taken; otherwise the length byte would
  // differ and so would the sum.
  for (const char* same : {"ABC", "  aBc ", "abc   ", "\tabc"}) EXPECT_EQ(UserNameCrc(same), 0x4E7775B4u) << same;
  // An empty name still has a length byte, but a 0 byte on a start of 0 leaves the sum at 0, so an
  // empty name and a name of blanks both give 0.
  EXPECT_EQ(UserNameCrc(""), 0u);
  EXPECT_EQ(UserNameCrc("   "), 0u);
  // The length byte is part of the sum: no final inversion, start 0.
  uint32_t c = Crc32Step(0, 3);
  // The upper-cased letters follow the length byte 3, the number of characters left after
  // trimming.
  for (char ch : std::string("ABC")) c = Crc32Step(c, static_cast<uint8_t>(ch));
  EXPECT_EQ(UserNameCrc("abc"), c);
  EXPECT_NE(UserNameCrc("John Smith"), UserNameCrc("John Smyth"));
  // Only a..z are upper-cased: a CP437 letter keeps its code.
  EXPECT_NE(UserNameCrc("J\x81rgen"), UserNameCrc("J\x9Argen"));
}

// ------------------------------------------------------------ opening

TEST_F(UserBaseTest, ANewBoardGetsOneBlankUserAndAnEmptyIndex) {
  // Neither file is there yet, so Init has to make both.
  ASSERT_EQ(base.Init(), 0);
  std::string blank(R, '\0');
  // The fourteen bytes from 340 to 353 are seven 16-bit numbers, each -1.
  for (std::size_t off = 340; off < 354; ++off) blank[off] = '\xFF';   // the seven limits none
  EXPECT_TRUE(Read(kData) == blank);
  EXPECT_EQ(Read(kIndex), "");
  EXPECT_EQ(base.UserCount(), 1);
  // The new index has no entry for the one user, so it does not match until it is made anew.
  EXPECT_FALSE(base.UserIndexMatches());
  ASSERT_EQ(base.RebuildUserIndex(), 0);
  // The blank user's name and alias both give 0, so its entry is eight zero bytes.
  EXPECT_EQ(Read(kIndex), std::string(8, '\0'));
  EXPECT_TRUE(base.UserIndexMatches());
  // Init also leaves the blank user in the buffer, without a ReadUser.
  EXPECT_EQ(std::string(base.Buffer.bytes.begin(), base.Buffer.bytes.end()), blank);
  EXPECT_FALSE(base.RecoveredFromWorkFile());
}

TEST_F(UserBaseTest, OpeningResetsTheUserGroupValues) {
  // Values from an earlier visit, each different from what it should be after Init.
  EditorVars().WithAcc = EditorVars().ToAcc = 7;
  EditorVars().WithTags = EditorVars().ToTags = "AB";
  EditorVars().ToDailyTime = 30;
  ASSERT_EQ(base.Init(), 0);
  EXPECT_EQ(EditorVars().WithAcc, 0);
  EXPECT_EQ(EditorVars().ToAcc, 0);
  EXPECT_EQ(EditorVars().WithTags, "");
  EXPECT_EQ(EditorVars().ToTags, "");
  // This one goes back to -1, where the numbers checked above go back to 0.
  EXPECT_EQ(EditorVars().ToDailyTime, -1);
}

TEST_F(UserBaseTest, AnExistingUserFileIsKeptAsItIs) {
  board.Write(kData, Users(3));
  ASSERT_EQ(base.Init(), 0);
  EXPECT_EQ(base.UserCount(), 3);
  ASSERT_EQ(base.ReadUser(2), 0);
  EXPECT_EQ(std::string(base.Buffer.bytes.begin(), base.Buffer.bytes.end()), User(2, "User 2"));
  // The file is compared after closing, so a write made only by Done would show too.
  base.Done();
  EXPECT_TRUE(Read(kData) == Users(3));
}

// Three users and 110 bytes that are not a user: the count is the whole
// users, opening changes nothing, the index holds the three, and the 110
// bytes stay behind the last user whatever is inserted, removed or added.
TEST_F(UserBaseTest, AUserFileCutInsideARecordKeepsThePartBehindItsUsers) {
  // One repeated byte, so the part can be told from the pattern of the users before it.
  const std::string part(110, '\x5C');
  board.Write(kData, Users(3) + part);
  ASSERT_EQ(base.Init(), 0);
  EXPECT_EQ(base.UserCount(), 3);
  EXPECT_EQ(base.PartialRecordBytes(), 110);
  EXPECT_TRUE(Read(kData) == Users(3) + part);
  // Three users are numbered 0 to 2; number 3 would start in the 110 bytes, and the read must fail
  // rather than give a short record.
  EXPECT_NE(base.ReadUser(3), 0) << "the part is not a user";
  ASSERT_EQ(base.RebuildUserIndex(), 0);
  EXPECT_EQ(Read(kIndex).size(), 3 * kUserIndexEntrySize);
  EXPECT_TRUE(base.UserIndexMatches());
  // The zero user goes in after user 0, and the users behind it and the part move up by one
  // record.
  ASSERT_EQ(base.InsertBlankUser(1), 0);
  EXPECT_TRUE(Read(kData) == Users(1) + std::string(R, '\0') + Users(3).substr(R) + part);
  ASSERT_EQ(base.DeleteUser(1), 0);
  EXPECT_TRUE(Read(kData) == Users(3) + part);
  const std::string added = User(7, "Added");
  // The buffer is filled directly here; WriteUser stores whatever stands in it.
  std::copy(added.begin(), added.end(), base.Buffer.bytes.begin());
  // Three is one past the last user, so this appends. The new record takes the place where the
  // part began, and the part has to be written again behind it.
  ASSERT_EQ(base.WriteUser(3), 0);
  EXPECT_TRUE(Read(kData) == Users(3) + added + part);
  EXPECT_EQ(base.UserCount(), 4);
  EXPECT_EQ(base.FindUser(0, "added"), 3);
}

TEST_F(UserBaseTest, TheUsersLeftInTheWorkFileAreTakenBack) {
  // An insert broken off after the old file was erased, before the rename.
  board.Write(kWork, Users(4));
  // With no user file, the work file holds the only copy of the users. It has to be renamed before
  // Init could make a new blank user file, or all four would be lost.
  ASSERT_EQ(base.Init(), 0);
  EXPECT_TRUE(base.RecoveredFromWorkFile());
  EXPECT_TRUE(Read(kData) == Users(4));
  EXPECT_FALSE(board.Exists(kWork));
  EXPECT_EQ(base.UserCount(), 4);
}

TEST_F(UserBaseTest, AUserFileThatCannotBeOpenedIsNotReplaced) {
  // A folder with the user file's name is there but cannot be opened, which must not be taken for
  // a missing file.
  std::filesystem::create_directories(board.Path(kData));
  EXPECT_EQ(base.Init(), platform::kDosAccessDenied);
  // After a failure FileName tells which of the files it was, so the caller can name it to the
  // operator.
  EXPECT_EQ(base.FileName(), "KIVODATA\\KIVOUSER.DAT");
  EXPECT_TRUE(std::filesystem::is_directory(board.Path(kData)));
  // Init opens the users first and stops there, so no index is made for users that could not be
  // read.
  EXPECT_FALSE(board.Exists(kIndex));

  std::filesystem::remove(board.Path(kData));
  board.Write(kData, Users(1));
  std::filesystem::create_directories(board.Path(kIndex));
  // Now the user file opens and the index does not: the same error, but FileName points to the
  // other file.
  EXPECT_EQ(base.Init(), platform::kDosAccessDenied);
  EXPECT_EQ(base.FileName(), "KIVODATA\\KIVOUSER.CRC");
  EXPECT_TRUE(Read(kData) == Users(1));
}

// ------------------------------------------------------------ the index

TEST_F(UserBaseTest, TheIndexHoldsBothChecksumsOfEveryUserInOrder) {
  // The names mix cases and blanks and one alias is empty, so the expected sums below can be given
  // from upper-cased, trimmed names.
  board.Write(kData, User(0, "Alice Smith", "Al") + User(1, "bob", "") + User(2, " CAROL ", "Caz"));
  ASSERT_EQ(base.Init(), 0);
  ASSERT_EQ(base.RebuildUserIndex(), 0);
  EXPECT_EQ(Read(kIndex), Entry(UserNameCrc("ALICE SMITH"), UserNameCrc("AL")) + Entry(UserNameCrc("BOB"), 0) +
                              Entry(UserNameCrc("CAROL"), UserNameCrc("CAZ")));
  // The second entry starts at byte 8, and its first four bytes belong to the name.
  EXPECT_EQ(Read(kIndex).substr(8, 4), Entry(UserNameCrc("Bob"), 0).substr(0, 4));
  // No work file is left beside it.
  EXPECT_EQ(DataFolder(), (std::vector<std::string>{"KIVOUSER.CRC", "KIVOUSER.DAT"}));
}

TEST_F(UserBaseTest, AnIndexOutOfStepWithTheUsersDoesNotMatch) {
  const std::string users = User(0, "Ann") + User(1, "Ben") + User(2, "Cy");
  // Three entries of eight bytes, 24 in all. The cases below cut or join this text: 16 bytes are
  // two entries, and 20 end in the middle of the third.
  const std::string good = Entry(UserNameCrc("Ann"), 0) + Entry(UserNameCrc("Ben"), 0) + Entry(UserNameCrc("Cy"), 0);
  // The cases with a wrong length can be told from the file size. The last two have the right
  // size, so the check has to read the users and compare each sum.
  struct Case {
    const char* what;
    std::string index;
    bool matches;
  } cases[] = {
      {"in step", good, true},
      {"empty", "", false},
      {"one entry short", good.substr(0, 16), false},
      {"cut inside an entry", good.substr(0, 20), false},
      {"a part of an entry too many", good + "\x01\x02", false},
      {"one entry too many", good + Entry(1, 2), false},
      {"as many entries, two swapped", good.substr(8, 8) + good.substr(0, 8) + good.substr(16), false},
      {"as many entries, a name changed", good.substr(0, 8) + Entry(UserNameCrc("Bert"), 0) + good.substr(16), false},
  };
  board.Write(kData, users);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board.Write(kIndex, c.index);
    // Opened anew for each case so that the base works on the index just written; Init must accept
    // a damaged index and leave the judging to UserIndexMatches.
    ASSERT_EQ(base.Init(), 0);
    EXPECT_EQ(base.UserIndexMatches(), c.matches);
    ASSERT_EQ(base.RebuildUserIndex(), 0);
    // The rebuilt file must be as long as the users need, also where the old one was longer.
    EXPECT_EQ(Read(kIndex), good);
    EXPECT_TRUE(base.UserIndexMatches());
    base.Done();
  }
}

TEST_F(UserBaseTest, AFailedRebuildLeavesTheOldIndex) {
  board.Write(kData, Users(2));
  // Nine bytes, which is no whole number of entries, so leaving it alone is easy to tell from
  // rebuilding it.
  board.Write(kIndex, "old index");
  ASSERT_EQ(base.Init(), 0);
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  // The new index is written beside the old one and takes its place only when it is complete, so a
  // full disk costs nothing but the attempt.
  EXPECT_EQ(base.RebuildUserIndex(), platform::kDosDiskFull);
  EXPECT_EQ(base.FileName(), "KIVODATA\\KIVOUSER.CRC");
  EXPECT_EQ(Read(kIndex), "old index");
  EXPECT_EQ(DataFolder(), (std::vector<std::string>{"KIVOUSER.CRC", "KIVOUSER.DAT"}));
  // The index is open again: a write reaches it.
  ASSERT_EQ(base.ReadUser(1), 0);
  EXPECT_EQ(base.WriteUser(1), 0);
  // User 1's entry starts at byte 8, where the old text had its last letter, and is written there
  // without a look at what stands before it.
  EXPECT_EQ(Read(kIndex).substr(8), Entry(UserNameCrc("User 1"), UserNameCrc("")));
}

// ------------------------------------------------------------ read, write

TEST_F(UserBaseTest, WritingAUserWritesItsRecordAndItsIndexEntry) {
  board.Write(kData, Users(3));
  ASSERT_EQ(base.Init(), 0);
  ASSERT_EQ(base.RebuildUserIndex(), 0);
  const std::string indexBefore = Read(kIndex);
  ASSERT_EQ(base.ReadUser(1), 0);
  // The order matters: ReadUser fills the buffer, the buffer is copied to the current user, the
  // fields are changed there and copied back, and only then does WriteUser store them.
  base.CopyToCurrentUser();
  UserRecords().CurrentUser.SetPString(0, 36, "Mary Jones");
  UserRecords().CurrentUser.SetPString(37, 36, "Mj");
  base.CopyFromCurrentUser();
  ASSERT_EQ(base.WriteUser(1), 0);
  std::string want = User(1, "User 1");
  // Eleven bytes are replaced, the length byte 10 and ten letters. The bytes behind them keep the
  // old pattern, so the rest of the field must not be cleared.
  want.replace(0, 11, "\x0AMary Jones");
  want.replace(37, 3, "\x02Mj");
  EXPECT_TRUE(Read(kData) == User(0, "User 0") + want + User(2, "User 2"));
  // Only the eight bytes of user 1 change; the entries on both sides stay.
  EXPECT_EQ(Read(kIndex), indexBefore.substr(0, 8) + Entry(UserNameCrc("MARY JONES"), UserNameCrc("MJ")) +
                              indexBefore.substr(16));
  // One past the last user appends; beyond that nothing is written.
  ASSERT_EQ(base.WriteUser(3), 0);
  EXPECT_EQ(base.UserCount(), 4);
  // Four users with eight bytes each: the append has added an entry to the index as well.
  EXPECT_EQ(Read(kIndex).size(), 32u);
  EXPECT_EQ(base.WriteUser(9), platform::kDosReadPastEnd);
  EXPECT_EQ(base.WriteUser(-1), platform::kDosReadPastEnd);
  EXPECT_EQ(Read(kData).size(), 4 * R);
  EXPECT_EQ(Read(kIndex).size(), 32u);
}

TEST_F(UserBaseTest, AFailedReadOrWriteBeepsAndSaysSo) {
  board.Write(kData, Users(2));
  ASSERT_EQ(base.Init(), 0);
  ASSERT_EQ(base.ReadUser(0), 0);
  // Two users are numbered 0 and 1, so this asks for one past the end. A write to that number
  // would append, but a read has nothing to give.
  EXPECT_EQ(base.ReadUser(2), platform::kDosReadPastEnd);
  EXPECT_EQ(base.Buffer.PString(0, 36), "User 0") << "a failed read leaves the buffer";
  ASSERT_EQ(platform::SpeakerLog().size(), 1u);
  EXPECT_EQ(platform::SpeakerLog()[0].hz, 300);
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  // The record is written before its index entry, so the first write that fails is the record's,
  // and WriteUser stops before it reaches the index.
  EXPECT_EQ(base.WriteUser(0), platform::kDosDiskFull);
  // One beep for the failed read and one for the failed write.
  EXPECT_EQ(platform::SpeakerLog().size(), 2u);
  EXPECT_EQ(Read(kIndex), "") << "no index entry for a user not written";
}

// ------------------------------------------------------------ insert, delete

TEST_F(UserBaseTest, InsertingPutsOneZeroUserAtItsPlace) {
  // The counts lie on both sides of 16 and well above it, so the copying is tried with one piece
  // and with several.
  for (int count : {1, 15, 16, 40}) {
    // The first place, the middle, before the last user, right behind it, and a number past the
    // end.
    for (int at : {0, count / 2, count - 1, count, count + 5}) {
      SCOPED_TRACE("insert at " + std::to_string(at) + " of " + std::to_string(count));
      board.Write(kData, Users(count));
      board.Write(kIndex, "index");
      ASSERT_EQ(base.Init(), 0);
      ASSERT_EQ(base.InsertBlankUser(at), 0);
      // A place past the end is taken as the end: inserting at 45 of 40 users puts the blank one
      // at 40.
      const std::size_t cut = static_cast<std::size_t>(std::min(at, count)) * R;
      const std::string all = Users(count);
      EXPECT_TRUE(Read(kData) == all.substr(0, cut) + std::string(R, '\0') + all.substr(cut));
      EXPECT_EQ(base.UserCount(), count + 1);
      // Neither inserting nor deleting touches the index, so it is out of step until the caller
      // makes it anew.
      EXPECT_EQ(Read(kIndex), "index") << "the index is the caller's";
      EXPECT_EQ(DataFolder(), (std::vector<std::string>{"KIVOUSER.CRC", "KIVOUSER.DAT"}));
      base.Done();
    }
  }
}

TEST_F(UserBaseTest, DeletingTakesOutOneUserAndKeepsTheOthersInOrder) {
  for (int count : {1, 15, 16, 40}) {
    for (int at : {0, count / 2, count - 1}) {
      SCOPED_TRACE("delete " + std::to_string(at) + " of " + std::to_string(count));
      board.Write(kData, Users(count));
      ASSERT_EQ(base.Init(), 0);
      ASSERT_EQ(base.DeleteUser(at), 0);
      const std::string all = Users(count);
      const std::size_t cut = static_cast<std::size_t>(at) * R;
      // The bytes before and behind the deleted record are joined without a gap.
      EXPECT_TRUE(Read(kData) == all.substr(0, cut) + all.substr(cut + R));
      EXPECT_EQ(base.UserCount(), count - 1);
      base.Done();
    }
  }
  // The only user goes: an empty file.
  board.Write(kData, Users(1));
  ASSERT_EQ(base.Init(), 0);
  // Unlike the list editors, the user base lets its last record go and puts no blank one in its
  // place.
  ASSERT_EQ(base.DeleteUser(0), 0);
  EXPECT_EQ(Read(kData).size(), 0u);
  EXPECT_EQ(base.UserCount(), 0);
  base.Done();
  // A user that is not there changes nothing.
  board.Write(kData, Users(2));
  ASSERT_EQ(base.Init(), 0);
  // Deleting does not take a number past the end as the last user, as inserting does; it refuses,
  // so no other user is lost.
  EXPECT_EQ(base.DeleteUser(2), platform::kDosReadPastEnd);
  EXPECT_EQ(base.DeleteUser(-1), platform::kDosReadPastEnd);
  EXPECT_TRUE(Read(kData) == Users(2));
}

TEST_F(UserBaseTest, TheUserFileKeepsItsModeAndTheWorkFileGoes) {
  board.Write(kData, Users(3));
  // Set by hand so that it does not depend on the umask. The work file is a new file, so its mode
  // has to be copied before it takes the user file's place.
  ASSERT_EQ(chmod(board.Path(kData).c_str(), 0664), 0);
  // Here the user file is also there, so the work file is out of date. Its text must not be taken
  // for users, and it has to go.
  board.Write(kWork, "left by a run broken off");
  ASSERT_EQ(base.Init(), 0);
  ASSERT_EQ(base.InsertBlankUser(1), 0);
  ASSERT_EQ(base.DeleteUser(0), 0);
  struct stat st{};
  ASSERT_EQ(stat(board.Path(kData).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  EXPECT_FALSE(board.Exists(kWork));
  // The blank user went in at 1 and then user 0 was deleted, so the blank one is first, followed
  // by users 1 and 2.
  EXPECT_TRUE(Read(kData) == std::string(R, '\0') + Users(3).substr(R));
  // The file is open again after each change: reads see the new users.
  ASSERT_EQ(base.ReadUser(1), 0);
  EXPECT_EQ(base.Buffer.PString(0, 36), "User 1");
}

TEST_F(UserBaseTest, AFailedInsertOrDeleteLeavesTheUsersAsTheyWere) {
  using platform::fault::Op;
  // The failing operation and which one of its kind fails, counted from the moment the failure is
  // planned.
  struct Case {
    const char* what;
    Op op;
    int n;
    int error;
  } cases[] = {
      {"the work file cannot be made", Op::Create, 1, platform::kDosAccessDenied},
      {"the disk fills", Op::Write, 1, platform::kDosDiskFull},
      {"the disk fills later", Op::Write, 2, platform::kDosDiskFull},
      {"a read fails", Op::Read, 2, platform::kDosAccessDenied},
      {"the work file cannot take the user file's place", Op::Create, 2, platform::kDosAccessDenied},
  };
  const std::string all = Users(40);
  for (const Case& c : cases) {
    for (bool insert : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (insert ? ", inserting" : ", deleting"));
      board.Write(kData, all);
      ASSERT_EQ(base.Init(), 0);
      // Planned after Init, so that the files it opens and reads do not use up the count.
      platform::fault::FailNth(c.op, c.n, c.error);
      EXPECT_EQ(insert ? base.InsertBlankUser(20) : base.DeleteUser(20), c.error);
      // Done before the checks, so that a failure still waiting cannot strike the reads that
      // follow.
      platform::fault::Reset();
      // The change is made in the work file alone, so a failure at any of these steps finds the
      // user file whole, even the last one, where the work file is already complete.
      EXPECT_TRUE(Read(kData) == all);
      EXPECT_FALSE(board.Exists(kWork));
      EXPECT_EQ(base.UserCount(), 40);
      // The last user is read through the base itself, which shows that the user file is open
      // again after the failure.
      ASSERT_EQ(base.ReadUser(39), 0);
      EXPECT_EQ(base.Buffer.PString(0, 36), "User 39");
      base.Done();
    }
  }
}

// ------------------------------------------------------------ search

TEST_F(UserBaseTest, FindingLooksInNameAndAliasFromTheStartOn) {
  // Thirty letters and the bar leave five places of the first 36 for the alias \"Hidden Part\".
  // \"HID\" fits in them, while the sixth letter of \"HIDDEN\" would be the 37th character.
  const std::string longName(30, 'N');
  board.Write(kData, User(0, "Ann Smith") + User(1, "Bob", "Smithy") + User(2, "Carol") + User(3, "Dave Smith") +
                         User(4, longName, "Hidden Part") + User(5, "Eve"));
  ASSERT_EQ(base.Init(), 0);
  // The start is a user number and is itself looked at. With six users 5 is the last one, so 6, 99
  // and -1 are outside and find nothing.
  struct Case {
    int64_t start;
    const char* text;
    int64_t found;
  } cases[] = {
      {0, "smith", 0},
      {1, "smith", 1},          // a match in the alias counts
      {2, "SMITH", 3},
      {3, "  smith ", 3},       // from the start itself, trimmed, any case
      {4, "smith", kUserNotFound},   // no wrap round to user 0
      {0, "carol", 2},
      {0, "b|s", 1},            // name, bar and alias are one text
      {0, "NNNNN|HID", 4},      // within the first 36 characters
      {0, "HIDDEN", kUserNotFound},  // beyond them
      {0, "", kUserNotFound},
      {0, "   ", kUserNotFound},
      {6, "eve", kUserNotFound},
      {99, "eve", kUserNotFound},
      {-1, "eve", kUserNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(base.FindUser(c.start, c.text), c.found) << c.start << " " << c.text;
}

TEST_F(UserBaseTest, FindingReadsPastABlockOfUsers) {
  std::string users = Users(40);
  // The new record is as long as the old one, so the other users stay at their places.
  users.replace(33 * R, R, User(33, "Zed"));
  board.Write(kData, users);
  ASSERT_EQ(base.Init(), 0);
  // With 40 users the file is longer than the search reads at one time, so the number found has to
  // include the users of the blocks before.
  EXPECT_EQ(base.FindUser(0, "zed"), 33);
  // A start in the middle, with the match in the very last user.
  EXPECT_EQ(base.FindUser(15, "user 39"), 39);
  // The start is one behind the match, so the search runs to the end of the file and gives up.
  EXPECT_EQ(base.FindUser(34, "zed"), kUserNotFound);
}

// ------------------------------------------------------------ profiles

class AppliedProfile : public UserBaseTest {
 protected:
  // Profiles 0, 4 and 5 named, with limits telling them apart.
  void WriteProfiles(std::size_t size = kProfileTableSize) {
    std::string t(kProfileTableSize, '\0');
    for (int level : {0, 4, 5}) {
      // Each level has 40 bytes, so level 5 starts at 200, with its files at 234 and its kilos at
      // 236.
      const std::size_t off = static_cast<std::size_t>(level) * 40;
      // A length of 1 and one letter are enough for a name. The other levels stay zero and count
      // as unnamed.
      t[off] = 1;
      t[off + 1] = 'P';
      // Only the low byte is set; the high byte is already zero. Level 5 gives 15 files and 105
      // kilos, so the numbers tell which profile was used.
      t[off + 34] = static_cast<char>(10 + level);   // DAILY_FILES
      t[off + 36] = static_cast<char>(100 + level);  // DAILY_KILOS
    }
    board.Write("KIVODATA/ACCPROF.DAT", t.substr(0, size));
  }
};

TEST_F(AppliedProfile, TheHighestNamedProfileAtOrBelowTheLevelApplies) {
  WriteProfiles();
  // Levels 1 to 3 have no name, so 3 goes down to 0. Levels far above the named ones come down to
  // 5.
  struct Case {
    int16_t level;
    bool applied;
    int16_t files, kilos;
  } cases[] = {
      {5, true, 15, 105}, {3, true, 10, 100}, {4, true, 14, 104}, {999, true, 15, 105}, {30000, true, 15, 105},
      {0, true, 10, 100},
  };
  for (const Case& c : cases) {
    // Set to -1 before each case, since the values of the case before would otherwise pass for a
    // profile that was not applied.
    AppliedLimits().AppliedDailyFiles = AppliedLimits().AppliedDailyKilos = -1;
    EXPECT_EQ(ApplyAccessProfile(c.level), c.applied) << c.level;
    EXPECT_EQ(AppliedLimits().AppliedDailyFiles, c.files) << c.level;
    EXPECT_EQ(AppliedLimits().AppliedDailyKilos, c.kilos) << c.level;
  }
}

TEST_F(AppliedProfile, WithoutAProfileTheValuesAppliedLastStay) {
  WriteProfiles();
  ASSERT_TRUE(ApplyAccessProfile(5));
  // No level lies at or below -1, so nothing is found and the limits of level 5 stay.
  EXPECT_FALSE(ApplyAccessProfile(-1));
  EXPECT_EQ(AppliedLimits().AppliedDailyFiles, 15);
  EXPECT_EQ(AppliedLimits().AppliedDailyKilos, 105);
  // A short table holds the levels it reaches.
  WriteProfiles(4 * 40 + 10);
  // The table is 170 bytes long. Level 4 starts at 160, so its name is there, but its limits at
  // 194 and 196 are not, and a profile counts only when it is whole.
  EXPECT_TRUE(ApplyAccessProfile(5));
  EXPECT_EQ(AppliedLimits().AppliedDailyFiles, 10) << "level 4 is cut short, so level 0 is the highest named";
  std::filesystem::remove(board.Path("KIVODATA/ACCPROF.DAT"));
  // Without the file the call gives false, and the 10 taken from level 0 just before stays.
  EXPECT_FALSE(ApplyAccessProfile(5));
  EXPECT_EQ(AppliedLimits().AppliedDailyFiles, 10);
}

}  // namespace
