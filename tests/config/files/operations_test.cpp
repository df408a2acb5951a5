// The marked-file operations of the file area manager: deleting erases the
// marked files of the area's folder and nothing else, orphaning drops their
// descriptions when the manager closes, and copying puts the files and
// their descriptions into the area picked, whose database keeps every
// record it had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/files/databases.h"
#include "config/files/entry_swap.h"
#include "config/files/manager.h"
#include "config/files/operations.h"
#include "platform/console/bios_keys.h"
#include "tests/config/files/file_area_fixture.h"

namespace {

using namespace config;
using namespace filearea;

constexpr uint8_t kEsc = platform::kKeyEsc, kTab = platform::kKeyTab, kEnter = platform::kKeyEnter;

// Each test gets a fresh board with two real folders, AREA and OTHER, and five area records. Tests
// change entries straight in the manager's swap file with Mark and Rename, then call the operation
// through a key or by name.
class MarkedFiles : public FileAreaTest {
 protected:
  void SetUp() override {
    FileAreaTest::SetUp();
    platform::MakeDir("AREA");
    platform::MakeDir("OTHER");
    // The order matters, because PickArea chooses by row: 1 is the area being managed, 2 a real
    // second folder, 3 and 4 the managed folder again under two spellings, and 5 a folder that
    // SetUp does not make. The pick list shows a blank sixth row after these.
    WriteAreas({AreaRecord("Own", "C:\\AREA\\", "FILESDB"), AreaRecord("Other", "C:\\OTHER\\", "OTHERDB"),
                AreaRecord("Same", "C:\\AREA\\", "SAMEDB"), AreaRecord("Same again", "\\area\\", "SAMEDB"),
                AreaRecord("Gone", "C:\\NOWHERE\\", "GONEDB")});
  }
  // Sets the mark to 1 whatever it was, where the space key would toggle it. Entry() is a buffer
  // filled by ReadEntry, so without the WriteEntry the mark would not reach the swap file that the
  // operations read.
  static void Mark(FileEntryList& list, int32_t n) {
    list.ReadEntry(n);
    list.Entry().SetInt16(kEntryMark, 1);
    list.WriteEntry(n);
  }
  // Changes the name in the swap entry only. The file on disk keeps its name, so the entry then
  // names something the folder may not hold.
  static void Rename(FileEntryList& list, int32_t n, const std::string& name) {
    list.ReadEntry(n);
    list.Entry().SetPString(0, 12, name);
    list.WriteEntry(n);
  }
  // Picks row `row` of the area list and the copy button.
  void PickArea(int row) {
    // The highlight starts on row 1, so row 2 takes one Down and row 1 none. The keys are only
    // queued here, so this has to come before the CopyMarked that will read them.
    Down(row - 1);
    console->Key(kTab);
    console->Key(kEnter);
  }
  bool Swap2Exists() const { return board.Exists(std::string(kSavedEntrySwapName)); }
};

TEST_F(MarkedFiles, DeletingErasesTheMarkedFilesAndTakesThemOffTheList) {
  AddFile("AREA", "A.ZIP", "a");
  AddFile("AREA", "B.ZIP", "b");
  AddFile("AREA", "C.ZIP", "c");
  // C.ZIP gets no record, so it is listed as an orphan behind the two described files. Marking
  // entries 1 and 3 thus covers a file of each kind.
  WriteDb("FILESDB", BuildDb({Described("A.ZIP", 940101, 1, {"a"}), Described("B.ZIP", 940101, 1, {"b"})}));
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  ASSERT_EQ(Names(list), (std::vector<std::string>{"A.ZIP", "B.ZIP", "C.ZIP"}));
  Mark(list, 1);
  Mark(list, 3);
  // The highlight is put on a file about to go, in a list that shrinks from three entries to one,
  // so Current has to come back to 1.
  list.Current = 3;
  notes.clear();
  // The second argument is 1 for a scan code such as Del and 0 for a plain character.
  list.HandleKey(platform::kScanDel, 1);
  EXPECT_EQ(Names(list), std::vector<std::string>{"B.ZIP"});
  EXPECT_EQ(list.Count, 1);
  EXPECT_EQ(list.Current, 1);
  EXPECT_FALSE(board.Exists("AREA/A.ZIP"));
  EXPECT_TRUE(board.Exists("AREA/B.ZIP"));
  EXPECT_FALSE(board.Exists("AREA/C.ZIP"));
  EXPECT_EQ(FileOperations().LastIoError, 0);
  // The whole vector is compared, so an extra error note would fail the test too. The second note
  // shows that the list is sorted again after the deletion.
  EXPECT_EQ(notes, (std::vector<std::string>{"Deleting Marked Files.", "Sorting File Area!"}));
  EXPECT_EQ(RowAt(5), std::string(66, ' ')) << "the rows of the deleted files are cleared";
  list.Done();
  EXPECT_EQ(ParseDb(ReadDb("FILESDB")), std::vector<DbFile>{Described("B.ZIP", 940101, 1, {"b"})});
}

// The single entry is marked, so it is the length of the list, not a missing mark, that makes Del
// and O do nothing, not even show a note.
TEST_F(MarkedFiles, AListOfOneEntryIsLeftAlone) {
  AddFile("AREA", "A.ZIP", "a");
  WriteDb("FILESDB", BuildDb({Described("A.ZIP", 940101, 1, {"a"})}));
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  Mark(list, 1);
  notes.clear();
  list.HandleKey(platform::kScanDel, 1);
  list.HandleKey('O', 0);
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(board.Exists("AREA/A.ZIP"));
  EXPECT_EQ(Status(list, 1), 1);
  list.Done();
}

TEST_F(MarkedFiles, DeletingStopsAtANameThatIsNotAFileOfTheFolder) {
  AddFile("AREA", "A.ZIP", "a");
  AddFile("AREA", "B.ZIP", "b");
  AddFile("AREA", "C.ZIP", "c");
  AddFile("AREA", "D.ZIP", "d");
  board.Write("KEEP.ZIP", "outside the area");
  struct Case {
    const char* name;
    int error;
  };
  // Another folder's file, a drive's, wildcards, a file the folder lacks.
  for (const Case c : {Case{"..\\KEEP.ZIP", platform::kDosAccessDenied}, Case{"C:KEEP.ZIP", platform::kDosAccessDenied},
                       Case{"*.*", platform::kDosAccessDenied}, Case{"NOSUCH.ZIP", platform::kDosFileNotFound}}) {
    SCOPED_TRACE(c.name);
    FileEntryList list;
    ASSERT_EQ(Open(list), 0);
    // Four entries on every pass also proves that the case before erased nothing. The renaming
    // does not carry over, as opening builds the list from the folder again.
    ASSERT_EQ(list.EntryCount, 4);
    // The first entry is the renamed one; the others are marked after it.
    Rename(list, 1, c.name);
    // The bad name is entry 1, ahead of three good ones that are marked as well. If deleting went
    // on after the error, B, C and D would be gone from the folder at the end of the pass.
    for (int32_t i = 1; i <= 4; ++i) Mark(list, i);
    notes.clear();
    list.RemoveRow(1);
    EXPECT_EQ(FileOperations().LastIoError, c.error);
    // From inside AREA, the parent path of the first case leads to this very file.
    EXPECT_TRUE(board.Exists("KEEP.ZIP"));
    EXPECT_TRUE(NoteSeen("ERROR DELETING FILES!"));
    EXPECT_FALSE(NoteSeen("No Marked Files Found.")) << "there were marked files";
    EXPECT_EQ(list.EntryCount, 4);
    list.Done();
    for (const char* f : {"A", "B", "C", "D"}) EXPECT_TRUE(board.Exists(std::string("AREA/") + f + ".ZIP")) << f;
  }
}

TEST_F(MarkedFiles, DeletingAfterAnErrorStartsAfresh) {
  AddFile("AREA", "A.ZIP", "a");
  AddFile("AREA", "B.ZIP", "b");
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  // An error left by an earlier operation. With nothing marked, the run has to end in the "No
  // Marked Files Found." note and not in the deletion error.
  FileOperations().LastIoError = 5;
  notes.clear();
  list.RemoveRow(1);
  EXPECT_EQ(notes, (std::vector<std::string>{"Deleting Marked Files.", "No Marked Files Found."}));
  list.Done();
}

TEST_F(MarkedFiles, OrphaningDropsTheDescriptionsAtClosing) {
  AddFile("AREA", "A.ZIP", "a");
  AddFile("AREA", "B.ZIP", "b");
  DbFile a = Described("A.ZIP", 940101, 1, {"first", "second"});
  a.downloads = 5;
  WriteDb("FILESDB", BuildDb({a, Described("B.ZIP", 940101, 1, {"b"})}));
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  Mark(list, 1);
  list.Current = 2;
  notes.clear();
  list.HandleKey('o', 0);
  EXPECT_EQ(notes, (std::vector<std::string>{"Orphaning Marked Files.", "Sorting File Area!"}));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"B.ZIP", "A.ZIP"}));
  EXPECT_EQ(list.Current, 1);
  list.ReadEntry(2);
  // Orphaning clears the status and the first description line but leaves the mark and the second
  // line in the entry. The entry is still left out of the database at closing, because its status
  // is 0.
  EXPECT_EQ(list.Entry().Int16(kEntryStatus), 0);
  EXPECT_EQ(list.Entry().Int16(kEntryMark), 1);
  EXPECT_EQ(list.Entry().Int16(46), 0);
  EXPECT_EQ(list.Entry().PString(kEntryDesc, kEntryDescCapacity), "");
  EXPECT_EQ(list.Entry().PString(kEntryDesc + kEntryDescStride, kEntryDescCapacity), "second");
  EXPECT_EQ(RowAt(5).substr(31, 12), "Orphan File.");

  // Nothing marked: told, nothing changes.
  Mark(list, 2);
  list.ReadEntry(2);
  // A.ZIP kept its mark through the orphaning, so it has to be cleared by hand before the case of
  // nothing marked can be tried.
  list.Entry().SetInt16(kEntryMark, 0);
  list.WriteEntry(2);
  notes.clear();
  list.OKeyAction(1);
  EXPECT_EQ(notes, (std::vector<std::string>{"Orphaning Marked Files.", "No Marked Files Found."}));

  list.Done();
  EXPECT_EQ(ParseDb(ReadDb("FILESDB")), std::vector<DbFile>{Described("B.ZIP", 940101, 1, {"b"})});
  // Orphaning touches the description only; the file itself stays in the folder.
  EXPECT_TRUE(board.Exists("AREA/A.ZIP"));
}

TEST_F(MarkedFiles, CopyingJoinsTheFilesAndTheirDescriptionsToTheTarget) {
  AddFile("AREA", "X.ZIP", "x contents");
  AddFile("AREA", "Y.ZIP", "y contents");
  AddFile("AREA", "Z.ZIP", "z contents");
  WriteDb("FILESDB", BuildDb({Described("X.ZIP", 940101, 10, {"x line"}), Described("Y.ZIP", 940101, 10, {"y1", "y2"}),
                              Described("Z.ZIP", 940101, 10, {"z"})}));
  std::vector<DbFile> others;
  for (const char* n : {"O1.ZIP", "O2.ZIP", "O3.ZIP", "O4.ZIP", "O5.ZIP"}) {
    // Each file's content is its own name, six bytes long, which agrees with the size of 6 in its
    // record.
    AddFile("OTHER", n, n);
    others.push_back(Described(n, 930101, 6, {std::string("about ") + n}));
  }
  WriteDb("OTHERDB", BuildDb(others));
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  Mark(list, 1);
  Mark(list, 2);
  // Read after the two marks are written, so the comparison after the copy covers the marks as
  // well as the entries.
  const std::string ownSwap = board.Read(std::string(kEntrySwapName));
  PickArea(2);
  list.CopyMarked();
  EXPECT_TRUE(console->ScriptDone());
  EXPECT_FALSE(Swap2Exists());
  EXPECT_EQ(board.Read("OTHER/X.ZIP"), "x contents");
  EXPECT_EQ(board.Read("OTHER/Y.ZIP"), "y contents");
  EXPECT_FALSE(board.Exists("OTHER/Z.ZIP"));

  // The target: its five once each and the two copied, in its order.
  std::vector<DbFile> want = others;
  want.push_back(Described("X.ZIP", 940101, 10, {"x line"}));
  want.push_back(Described("Y.ZIP", 940101, 10, {"y1", "y2"}));
  EXPECT_EQ(ParseDb(ReadDb("OTHERDB")), want);

  // The manager goes on with its own area, marks and all.
  EXPECT_EQ(AreaRecords().FileAreaBuffer.PString(36, 42), "C:\\AREA\\");
  // Only the length read before the copy is compared, so the test does not depend on the size of
  // the file afterwards.
  EXPECT_EQ(board.Read(std::string(kEntrySwapName)).substr(0, ownSwap.size()), ownSwap);
  EXPECT_EQ(list.EntryCount, 3);
  EXPECT_EQ(textui::FormEngine().LastKey, 0);
  list.Done();
  EXPECT_EQ(ParseDb(ReadDb("FILESDB")).size(), 3u);
}

TEST_F(MarkedFiles, ACopyOverAFileOfTheSameNameTakesItsPlace) {
  AddFile("AREA", "X.ZIP", "new x");
  AddFile("AREA", "Y.ZIP", "y");
  WriteDb("FILESDB", BuildDb({Described("X.ZIP", 950101, 5, {"new description"})}));
  AddFile("OTHER", "X.ZIP", "old x");
  AddFile("OTHER", "W.ZIP", "w");
  WriteDb("OTHERDB", BuildDb({Described("W.ZIP", 930101, 1, {"w"}), Described("X.ZIP", 930101, 5, {"old"})}));
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  Mark(list, 1);
  PickArea(2);
  list.CopyMarked();
  EXPECT_EQ(board.Read("OTHER/X.ZIP"), "new x");
  // X.ZIP has one record, the new one in place of the old; a copy that merely added its record
  // would leave two.
  EXPECT_EQ(ParseDb(ReadDb("OTHERDB")), (std::vector<DbFile>{Described("W.ZIP", 930101, 1, {"w"}),
                                                              Described("X.ZIP", 950101, 5, {"new description"})}));
  list.Done();
}

TEST_F(MarkedFiles, CopyingToTheSameFolderOrNowhereCopiesNothing) {
  AddFile("AREA", "X.ZIP", "x");
  AddFile("AREA", "Y.ZIP", "y");
  WriteDb("FILESDB", BuildDb({Described("X.ZIP", 940101, 1, {"x"})}));
  struct Case {
    int row;
    const char* told;
  };
  // Row 4 spells the folder without a drive and in lower case, and it still has to be recognised
  // as the managed one.
  for (const Case c : {Case{3, "CANNOT COPY TO SAME DIRECTORY."}, Case{4, "CANNOT COPY TO SAME DIRECTORY."},
                       // A folder that is gone, and the blank last area: no copy can be made.
                       Case{5, "ERROR COPYING FILES!"}, Case{6, "ERROR COPYING FILES!"}}) {
    SCOPED_TRACE(c.row);
    FileEntryList list;
    ASSERT_EQ(Open(list), 0);
    Mark(list, 1);
    notes.clear();
    PickArea(c.row);
    list.CopyMarked();
    EXPECT_TRUE(console->ScriptDone());
    EXPECT_TRUE(NoteSeen(c.told)) << (notes.empty() ? "" : notes.back());
    // After a refused or failed copy the buffer must name the own database again, since the check
    // at the end of the pass expects closing to write that one.
    EXPECT_EQ(AreaRecords().FileAreaBuffer.PString(176, 45), "FILESDB");
    list.Done();
    EXPECT_FALSE(board.Exists("SAMEDB.MDB"));
    EXPECT_FALSE(board.Exists("GONEDB.MDB"));
    // The blank area has no base name, so a database written for it would be called just .MDB.
    EXPECT_FALSE(board.Exists(".MDB"));
    // Y.ZIP is an orphan, so X.ZIP gives the single record.
    EXPECT_EQ(ParseDb(ReadDb("FILESDB")).size(), 1u) << "the own database is written at closing";
  }
}

TEST_F(MarkedFiles, EscOrCancelCopiesNothing) {
  AddFile("AREA", "X.ZIP", "x");
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  Mark(list, 1);
  for (int how = 0; how < 2; ++how) {
    // The highlight is moved to Other first, so a copy made in spite of Esc or Cancel would show
    // up in OTHER, where the test looks.
    Down(1);
    if (how == 0) {
      console->Key(kEsc);
    } else {
      console->Key(kTab);
      Down(1);   // to the cancel button
      console->Key(kEnter);
    }
    list.CopyMarked();
    EXPECT_TRUE(console->ScriptDone());
    EXPECT_FALSE(board.Exists("OTHER/X.ZIP"));
    EXPECT_FALSE(board.Exists("OTHERDB.MDB"));
    EXPECT_EQ(AreaRecords().FileAreaBuffer.PString(0, 35), "Own");
  }
  // Nothing marked: nothing is asked.
  Mark(list, 1);
  list.ReadEntry(1);
  // The cancelled copies left the mark set, so it is taken off here. No keys are queued for the
  // call that follows.
  list.Entry().SetInt16(kEntryMark, 0);
  list.WriteEntry(1);
  notes.clear();
  list.CopyMarked();
  EXPECT_EQ(notes, std::vector<std::string>{"No Marked Files Found."});
  list.Done();
}

TEST_F(MarkedFiles, AFailedCopyStopsBeforeAnyDatabaseIsTouched) {
  AddFile("AREA", "X.ZIP", "x");
  AddFile("AREA", "Y.ZIP", "y");
  WriteDb("FILESDB", BuildDb({Described("X.ZIP", 940101, 1, {"x"}), Described("Y.ZIP", 940101, 1, {"y"})}));
  AddFile("OTHER", "W.ZIP", "w");
  const Db target = BuildDb({Described("W.ZIP", 930101, 1, {"w"})});
  WriteDb("OTHERDB", target);
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  Mark(list, 1);
  Mark(list, 2);
  // Made in turn: the second swap file, X's copy, Y's copy.
  platform::fault::FailNth(platform::fault::Op::Create, 3, platform::kDosAccessDenied);
  notes.clear();
  PickArea(2);
  list.CopyMarked();
  EXPECT_TRUE(NoteSeen("ERROR COPYING FILES!"));
  EXPECT_TRUE(board.Exists("OTHER/X.ZIP")) << "copied before the failure";
  EXPECT_FALSE(board.Exists("OTHER/Y.ZIP"));
  EXPECT_EQ(ReadDb("OTHERDB").mdb, target.mdb);
  EXPECT_FALSE(Swap2Exists());
  EXPECT_EQ(AreaRecords().FileAreaBuffer.PString(176, 45), "FILESDB");

  // The second swap file cannot be made: nothing is copied at all.
  platform::fault::Reset();
  // X.ZIP is still marked and holds "x" in AREA, so a copy that ran would replace "left" and be
  // noticed.
  board.Write("OTHER/X.ZIP", "left");
  platform::fault::FailNth(platform::fault::Op::Create, 1, platform::kDosAccessDenied);
  notes.clear();
  PickArea(2);
  list.CopyMarked();
  EXPECT_TRUE(NoteSeen("VIRTUAL MEMORY ERROR"));
  EXPECT_EQ(board.Read("OTHER/X.ZIP"), "left");
  EXPECT_EQ(ReadDb("OTHERDB").mdb, target.mdb);
  list.Done();
}

TEST_F(MarkedFiles, TheAreaPickListShowsEveryArea) {
  AddFile("AREA", "X.ZIP", "x");
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  Mark(list, 1);
  std::vector<std::string> rows;
  // The list is on screen only while CopyMarked waits for a key, so the screen is read from the
  // idle callback. It then queues the Esc that lets CopyMarked return; the test for empty rows
  // keeps both to a single time.
  console->onIdle = [&](platform::MemoryConsole& c) {
    if (rows.empty()) {
      for (int y = 7; y <= 12; ++y) rows.push_back(Text(10, y, 45));
      c.Key(kEsc);
    }
  };
  list.CopyMarked();
  ASSERT_EQ(rows.size(), 6u);
  // The number, four blanks, the separator, two blanks and "Own" make 1 + 4 + 1 + 2 + 3 = 11
  // characters, and the remaining 34 of the 45 columns read must be blank.
  EXPECT_EQ(rows[0], "1    \xB3  Own" + std::string(45 - 11, ' '));
  EXPECT_EQ(rows[1].substr(0, 15), "2    \xB3  Other  ");
  EXPECT_EQ(rows[5].substr(0, 10), "6    \xB3    ") << "the blank last record";
  list.Done();
}

}  // namespace
