// The file area manager: the area's folder and database merged into its
// swap file, sorted by the area's order, shown and edited row by row, and
// the database written anew when it closes, unless what it holds is not
// the whole area.  Its swap file lives only while it is open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "config/files/databases.h"
#include "config/files/entry_swap.h"
#include "config/files/manager.h"
#include "platform/console/bios_keys.h"
#include "tests/config/files/file_area_fixture.h"

namespace {

using namespace config;
using namespace filearea;

constexpr uint8_t kEsc = platform::kKeyEsc;

class FileManager : public FileAreaTest {
 protected:
  void SetUp() override {
    FileAreaTest::SetUp();
    platform::MakeDir("AREA");
  }
  void Area(int sortType = 2, const std::string& base = "FILESDB") {
    WriteAreas({AreaRecord("Area", "C:\\AREA\\", base, sortType)});
  }
  bool SwapExists() const { return board.Exists(std::string(kEntrySwapName)); }
  // An area of one file, A.ZIP, described "old" in its database.
  void OneDescribedFile() {
    Area(2);
    AddFile("AREA", "A.ZIP", "a");
    WriteDb("FILESDB", BuildDb({Described("A.ZIP", 940101, 1, {"old"})}));
  }
  // The I key with a list's path typed on its screen and Enter on the
  // Import button.
  void ImportByKey(FileEntryList& list, const std::string& path) {
    console->Text(path);
    console->Key(platform::kKeyEnter);   // to the button
    console->Key(platform::kKeyEnter);
    list.HandleKey('i', 0);
    EXPECT_TRUE(console->ScriptDone());
  }
};

TEST_F(FileManager, TheFolderAndTheDatabaseMakeTheList) {
  Area();
  AddFile("AREA", "A.ZIP", "aaaa", 1994, 6, 1);
  AddFile("AREA", "B.ZIP", "bb", 1994, 6, 1);
  AddFile("AREA", "C.ZIP", "cc", 1994, 6, 1);
  AddFile("AREA", "FILES.BBS", "A.ZIP  listed\r\n");
  AddFile("AREA", "ZERO.ZIP", "");
  DbFile a = Described("A.ZIP", 930101, 777, {"First line", "Second line"}, 4);
  a.kept = std::string(23, '\x5A');
  a.downloads = 12;
  a.uploader = "Some Caller";
  WriteDb("FILESDB", BuildDb({Described("GONE.ZIP", 940101, 1, {"no file"}), a,
                              Described("c.zip", 940303, 2, {"lower case"}), Described("ZERO.ZIP", 940101, 1, {"z"})}));

  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  EXPECT_TRUE(SwapExists());
  EXPECT_EQ(Names(list), (std::vector<std::string>{"FILES.BBS", "A.ZIP", "c.zip", "B.ZIP"}));
  EXPECT_EQ(list.Count, 4);
  EXPECT_EQ(Status(list, 1), 3);
  EXPECT_EQ(Status(list, 2), 1);
  EXPECT_EQ(Status(list, 3), 1);
  EXPECT_EQ(Status(list, 4), 0);
  EXPECT_TRUE(NoteSeen("Sorting File Area!"));

  // The database's date and size, not the folder's.
  EXPECT_EQ(RowAt(4), " FILES.BBS   \xB3     15\xB3" "05-12-94\xB3" "ASCII FILE LIST (ENTER TO IMPORT)  ");
  EXPECT_EQ(RowAt(5).substr(0, 42), " A.ZIP       \xB3    777\xB3" "01-01-93\xB3" "First line ");
  EXPECT_EQ(RowAt(5).substr(62), " ...");
  EXPECT_EQ(RowAt(7).substr(0, 43), " B.ZIP       \xB3      2\xB3" "06-01-94\xB3" "Orphan File.");
  EXPECT_EQ(At(16, 5), textui::Attr(14, 3)) << "the separators are yellow on cyan";
  EXPECT_EQ(At(4, 5), textui::Attr(11, 3)) << "the second row is not highlighted";
  EXPECT_EQ(At(4, 4), 0x70) << "the first row is";

  list.Done();
  EXPECT_FALSE(SwapExists());
  EXPECT_EQ(FileEntries().CurrentEntry, nullptr);
  // The described files, in the list's order; the one without its file and
  // the empty one are gone; every byte of a record but its place is kept.
  const std::vector<DbFile> saved = ParseDb(ReadDb("FILESDB"));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], a);
  EXPECT_EQ(saved[1], Described("c.zip", 940303, 2, {"lower case"}));
  EXPECT_EQ(ReadDb("FILESDB").mdb, BuildDb({a, Described("c.zip", 940303, 2, {"lower case"})}).mdb);
}

TEST_F(FileManager, AFolderOfEmptyFilesGivesAnEmptyList) {
  Area();
  AddFile("AREA", "EMPTY1.ZIP", "");
  AddFile("AREA", "EMPTY2.ZIP", "");
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.EntryCount, 0);
  // Keys on the empty list do nothing.
  for (uint8_t key : {platform::kKeyEnter, uint8_t{' '}, uint8_t{'O'}}) list.HandleKey(key, 0);
  list.HandleKey(platform::kScanDel, 1);
  EXPECT_EQ(list.EntryCount, 0);
  list.Done();
  EXPECT_TRUE(board.Exists("FILESDB.MDB"));
  EXPECT_TRUE(ReadDb("FILESDB").mdb.empty());
}

TEST_F(FileManager, EachSortOrder) {
  AddFile("AREA", "ZIP.ZIP", "z");
  AddFile("AREA", "A.ZIP", "a");
  AddFile("AREA", "AB.ZIP", "ab");
  AddFile("AREA", "Y2K.ZIP", "y");
  AddFile("AREA", "ORPH.ZIP", "o");
  AddFile("AREA", "FILES.BBS", "x");
  WriteDb("FILESDB", BuildDb({Described("ZIP.ZIP", 940601, 12000000, {"z"}), Described("A.ZIP", 940512, 9500000, {"a"}),
                              Described("AB.ZIP", 940512, 100, {"ab"}), Described("Y2K.ZIP", 1050101, 5, {"y"})}));
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {0, {"ZIP.ZIP", "A.ZIP", "AB.ZIP"}},   // newest first; the 2000s newer still
      {1, {"A.ZIP", "AB.ZIP", "ZIP.ZIP"}},
      {2, {"A.ZIP", "AB.ZIP", "ZIP.ZIP"}},
      {3, {"ZIP.ZIP", "AB.ZIP", "A.ZIP"}},
      {4, {"ZIP.ZIP", "A.ZIP", "AB.ZIP"}},
      {5, {"AB.ZIP", "A.ZIP", "ZIP.ZIP"}},
  };
  const std::vector<int> y2kAt = {1, 4, 3, 2, 4, 1};   // where Y2K.ZIP falls among the described
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(cases[c].first);
    Area(cases[c].first);
    FileEntryList list;
    ASSERT_EQ(Open(list), 0);
    std::vector<std::string> want = cases[c].second;
    want.insert(want.begin() + (y2kAt[c] - 1), "Y2K.ZIP");
    want.insert(want.begin(), "FILES.BBS");
    want.push_back("ORPH.ZIP");
    EXPECT_EQ(Names(list), want);
    // Closing writes the database in that order.
    list.Done();
    const std::vector<DbFile> saved = ParseDb(ReadDb("FILESDB"));
    ASSERT_EQ(saved.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(saved[i].name, want[i + 1]);
  }
  // An order the manager does not know keeps only the groups.
  Area(9);
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  const std::vector<std::string> names = Names(list);
  EXPECT_EQ(names.front(), "FILES.BBS");
  EXPECT_EQ(names.back(), "ORPH.ZIP");
  list.Done();
}

TEST_F(FileManager, SizesAndDatesOfTheFolder) {
  EXPECT_EQ(SizeText(100), "    100");
  EXPECT_EQ(SizeText(12000000), "12000000");
  EXPECT_EQ(DateNumber(1994, 5, 12), 940512);
  EXPECT_EQ(DateNumber(2005, 5, 12), 1050512);
  EXPECT_EQ(PackedTimeToDate(platform::PackDosDateTime(1999, 12, 31, 23, 59, 58)), 991231);

  Area(0);
  AddFile("AREA", "OLD.ZIP", "o", 1999, 12, 31);
  AddFile("AREA", "NEW.ZIP", "n", 2001, 1, 2);
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"NEW.ZIP", "OLD.ZIP"}));
  EXPECT_EQ(RowAt(4).substr(0, 31), " NEW.ZIP     \xB3      1\xB3" "01-02-01\xB3");
  list.Done();
}

TEST_F(FileManager, DescribingAnOrphanMakesItDescribedAndFollowsIt) {
  Area(2);
  AddFile("AREA", "A.ZIP", "a");
  AddFile("AREA", "M.ZIP", "m");
  AddFile("AREA", "Z.ZIP", "z");
  WriteDb("FILESDB", BuildDb({Described("A.ZIP", 940101, 1, {"a"})}));
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  ASSERT_EQ(Names(list), (std::vector<std::string>{"A.ZIP", "M.ZIP", "Z.ZIP"}));
  list.Current = 3;
  // Down to the second description line, typed, Esc.
  Down(5);
  console->Text("Second only");
  console->Key(kEsc);
  list.EditRow(3);
  EXPECT_TRUE(console->ScriptDone());
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A.ZIP", "Z.ZIP", "M.ZIP"}));
  EXPECT_EQ(Status(list, 2), 1);
  EXPECT_EQ(list.Current, 2);
  EXPECT_EQ(At(4, 5), 0x70) << "the highlight follows the file";
  EXPECT_EQ(RowAt(5).substr(0, 31), " Z.ZIP       \xB3      1\xB3" "05-12-94\xB3");

  // Text in the third line only leaves an orphan an orphan.
  list.Current = 3;
  Down(6);
  console->Text("third");
  console->Key(kEsc);
  list.EditRow(3);
  EXPECT_EQ(Status(list, 3), 0);

  list.Done();
  const std::vector<DbFile> saved = ParseDb(ReadDb("FILESDB"));
  ASSERT_EQ(saved.size(), 2u);
  // A file of the folder has no media class until one is given.
  EXPECT_EQ(saved[1], Described("Z.ZIP", 940512, 1, {"", "Second only"}, 0));
}

TEST_F(FileManager, SavingWritesLinesUpToTheLastOneThatIsNotBlank) {
  Area(2);
  AddFile("AREA", "A.ZIP", "a");
  WriteDb("FILESDB", BuildDb({Described("A.ZIP", 940101, 1, {"one"})}));
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  list.ReadEntry(1);
  list.Entry().SetPString(kEntryDesc + 2 * kEntryDescStride, kEntryDescCapacity, "three");
  list.Entry().SetPString(kEntryDesc + 4 * kEntryDescStride, kEntryDescCapacity, "   ");
  list.Entry().SetPString(kEntryDesc + 1 * kEntryDescStride, kEntryDescCapacity, "");
  list.WriteEntry(1);
  list.Done();
  EXPECT_EQ(ParseDb(ReadDb("FILESDB")).at(0).lines, (std::vector<std::string>{"one", "", "three"}));
}

TEST_F(FileManager, MarkingTwiceUnmarksAndInsAddsNothing) {
  Area(2);
  AddFile("AREA", "A.ZIP", "a");
  AddFile("AREA", "B.ZIP", "b");
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  list.HandleKey(' ', 0);
  list.ReadEntry(1);
  EXPECT_EQ(list.Entry().Int16(kEntryMark), 1);
  EXPECT_EQ(Ch(3, 4), 0xFE);
  EXPECT_EQ(At(3, 4), textui::Attr(14, 3));
  EXPECT_EQ(textui::FormEngine().LastKey, 0);
  list.HandleKey(' ', 0);
  list.ReadEntry(1);
  EXPECT_EQ(list.Entry().Int16(kEntryMark), 0);
  EXPECT_EQ(Ch(3, 4), ' ');

  const std::vector<uint8_t> before(platform::TextMemory(),
                                    platform::TextMemory() + textui::TextScreen().ScreenCells * 2);
  list.HandleKey(platform::kScanIns, 1);
  list.HandleKey('N', 0);
  list.HandleKey('n', 0);
  EXPECT_EQ(list.EntryCount, 2);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), platform::TextMemory()));
  list.Done();
}

TEST_F(FileManager, TheSwapFileLivesOnlyWhileTheManagerIsOpen) {
  Area(2);
  AddFile("AREA", "A.ZIP", "a");
  {
    FileEntryList list;
    ASSERT_EQ(Open(list), 0);
    struct stat st {};
    ASSERT_EQ(::stat(board.Path(std::string(kEntrySwapName)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(static_cast<std::size_t>(st.st_size), 2 * kFileEntrySize);
    // Entry 0 is zeros and never used.
    EXPECT_EQ(board.Read(std::string(kEntrySwapName)).substr(0, kFileEntrySize), std::string(kFileEntrySize, '\0'));
    list.Done();
    EXPECT_FALSE(SwapExists());
  }
  {
    // One left behind by a program killed outright is replaced.
    board.Write(std::string(kEntrySwapName), "stale");
    FileEntryList list;
    ASSERT_EQ(Open(list), 0);
    EXPECT_EQ(board.Read(std::string(kEntrySwapName)).size(), 2 * kFileEntrySize);
    // However the program ends, the exit chain erases it.
    platform::RunExitChain();
    EXPECT_FALSE(SwapExists());
  }
  {
    // A swap file that cannot be made: nothing is drawn, nothing written.
    const std::vector<uint8_t> before(platform::TextMemory(),
                                      platform::TextMemory() + textui::TextScreen().ScreenCells * 2);
    board.Write("FILESDB.MDB", "untouched");
    platform::fault::FailNth(platform::fault::Op::Create, 1, platform::kDosAccessDenied);
    FileEntryList list;
    EXPECT_EQ(Open(list), platform::kDosAccessDenied);
    EXPECT_EQ(list.FailedFile(), kEntrySwapName);
    list.Done();
    EXPECT_FALSE(SwapExists());
    EXPECT_EQ(board.Read("FILESDB.MDB"), "untouched");
    EXPECT_TRUE(std::equal(before.begin(), before.end(), platform::TextMemory()));
  }
}

TEST_F(FileManager, ManagingWithoutASwapFileIsToldAndChangesNothing) {
  Area(2);
  AddFile("AREA", "A.ZIP", "a");
  platform::fault::FailNth(platform::fault::Op::Create, 1, platform::kDosAccessDenied);
  ManageFileArea(1);
  EXPECT_TRUE(NoteSeen("VIRTUAL MEMORY ERROR")) << (notes.empty() ? "" : notes.back());
  EXPECT_FALSE(board.Exists("FILESDB.MDB"));
}

TEST_F(FileManager, AFailedRewriteAtClosingKeepsTheOldDatabase) {
  Area(2);
  AddFile("AREA", "A.ZIP", "a");
  AddFile("AREA", "B.ZIP", "b");
  const Db old = BuildDb({Described("A.ZIP", 940101, 1, {"old a"}), Described("B.ZIP", 940101, 1, {"old b"})});
  WriteDb("FILESDB", old);
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  list.ReadEntry(1);
  list.Entry().SetPString(kEntryDesc, kEntryDescCapacity, "new a");
  list.WriteEntry(1);
  // The third of the four work files cannot be made: the NOTE names the
  // name index, the file that failed.
  platform::fault::FailNth(platform::fault::Op::Create, 3, platform::kDosDiskFull);
  list.Done();
  EXPECT_TRUE(NoteSeen("Could not write FILESDB.NDB (disk write error); the descriptions were left as they were."))
      << (notes.empty() ? "" : notes.back());
  const Db now = ReadDb("FILESDB");
  EXPECT_EQ(now.mdb, old.mdb);
  EXPECT_EQ(now.tdb, old.tdb);
  EXPECT_EQ(now.ndb, old.ndb);
  EXPECT_EQ(now.ddb, old.ddb);
  EXPECT_TRUE(HiddenFiles().empty());
  EXPECT_FALSE(SwapExists());
}

TEST_F(FileManager, WhatIsNotTheWholeAreaIsNotSaved) {
  const Db old = BuildDb({Described("A.ZIP", 940101, 1, {"old a"})});
  struct Case {
    const char* label;
    std::function<void(FileManager&)> arrange;
    const char* told;
  };
  const Case cases[] = {
      {"a write of the swap file lost",
       [](FileManager&) { platform::fault::FailNth(platform::fault::Op::Write, 3, platform::kDosDiskFull); },
       "swap file"},
      {"a database that cannot be read",
       [](FileManager&) {
         // The area's record is the first file opened, the main file the second.
         platform::fault::FailNth(platform::fault::Op::Open, 2, platform::kDosAccessDenied);
       },
       "could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    notes.clear();
    platform::fault::Reset();
    Area(2);
    AddFile("AREA", "A.ZIP", "a");
    AddFile("AREA", "B.ZIP", "b");
    WriteDb("FILESDB", old);
    c.arrange(*this);
    FileEntryList list;
    ASSERT_EQ(Open(list), 0);
    platform::fault::Reset();
    list.Done();
    EXPECT_TRUE(NoteSeen(c.told)) << (notes.empty() ? "" : notes.back());
    EXPECT_TRUE(NoteSeen("The descriptions were not saved"));
    EXPECT_EQ(ReadDb("FILESDB").mdb, old.mdb);
    EXPECT_FALSE(SwapExists());
  }
}

TEST_F(FileManager, AFolderOfMoreThanAThousandFilesIsListedButNotSaved) {
  Area(2);
  for (int i = 0; i < 1001; ++i) board.Write("AREA/F" + std::to_string(i) + ".ZIP", "x");
  const Db old = BuildDb({Described("F1000.ZIP", 940101, 1, {"beyond the list"})});
  WriteDb("FILESDB", old);
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  EXPECT_EQ(list.EntryCount, 1000);
  EXPECT_TRUE(NoteSeen("Only the first 1000 files"));
  list.Done();
  EXPECT_EQ(ReadDb("FILESDB").mdb, old.mdb);
}

TEST_F(FileManager, EnterAndYOnTheFileListImportsIt) {
  Area(2);
  AddFile("AREA", "A.ZIP", "a");
  AddFile("AREA", "FILES.BBS", "A.ZIP  From the list\r\n  and its second line\r\n");
  WriteDb("FILESDB", BuildDb({Described("A.ZIP", 940101, 1, {"old"})}));
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  ASSERT_EQ(Names(list).front(), "FILES.BBS");

  // Any key but Y leaves everything.
  console->Key('n');
  list.EditRow(1);
  EXPECT_EQ(textui::FormEngine().LastKey, 'N');
  EXPECT_EQ(ParseDb(ReadDb("FILESDB")).at(0).lines, std::vector<std::string>{"old"});

  console->Key('y');
  list.EditRow(1);
  EXPECT_EQ(textui::FormEngine().LastKey, 'Y');
  EXPECT_EQ(ParseDb(ReadDb("FILESDB")).at(0).lines, (std::vector<std::string>{"From the list", "and its second line"}));
  list.ReadEntry(2);
  EXPECT_EQ(list.Entry().PString(kEntryDesc, kEntryDescCapacity), "From the list");
  EXPECT_EQ(RowAt(5).substr(31, 13), "From the list");
  list.Done();
}

TEST_F(FileManager, TheImportKeyAsksForTheListAndEscImportsNothing) {
  OneDescribedFile();
  board.Write("LISTS/NEW.BBS", "A.ZIP  Imported\r\n");
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);

  console->Text("C:\\LISTS\\NEW.BBS");
  console->Key(kEsc);
  list.HandleKey('I', 0);
  EXPECT_TRUE(console->ScriptDone());
  EXPECT_EQ(ParseDb(ReadDb("FILESDB")).at(0).lines, std::vector<std::string>{"old"});

  ImportByKey(list, "C:\\LISTS\\NEW.BBS");
  EXPECT_EQ(ParseDb(ReadDb("FILESDB")).at(0).lines, std::vector<std::string>{"Imported"});
  EXPECT_EQ(Status(list, 1), 1);
  EXPECT_EQ(list.Current, 1);
  list.Done();
}

// An import that does not run (the list named is not there, or empty)
// leaves the manager as it was, the description typed and not yet saved
// among it, and says why in a NOTE naming the list; the edit then reaches
// the database when the manager closes.
TEST_F(FileManager, AnImportThatDoesNotRunKeepsTheEditsAndNamesTheList) {
  OneDescribedFile();
  board.Write("LISTS/EMPTY.BBS", "");
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  list.ReadEntry(1);
  list.Entry().SetPString(kEntryDesc, kEntryDescCapacity, "typed, not saved yet");
  list.WriteEntry(1);
  struct Case {
    const char* path;
    const char* told;
  };
  for (const Case& c : {Case{"C:\\LISTS\\NOSUCH.BBS",
                             "Could not import C:\\LISTS\\NOSUCH.BBS (file not found); the descriptions were left as "
                             "they were."},
                        Case{"C:\\NOWHERE\\NEW.BBS",
                             "Could not import C:\\NOWHERE\\NEW.BBS (path not found); the descriptions were left as "
                             "they were."},
                        Case{"C:\\LISTS\\EMPTY.BBS", "C:\\LISTS\\EMPTY.BBS is empty; nothing was imported."}}) {
    SCOPED_TRACE(c.path);
    notes.clear();
    ImportByKey(list, c.path);
    EXPECT_EQ(notes, std::vector<std::string>{c.told});
    list.ReadEntry(1);
    EXPECT_EQ(list.Entry().PString(kEntryDesc, kEntryDescCapacity), "typed, not saved yet");
  }
  list.Done();
  EXPECT_EQ(ParseDb(ReadDb("FILESDB")).at(0).lines, std::vector<std::string>{"typed, not saved yet"});
}

// The import's database is written at once; when one of its four files
// cannot be, the NOTE names that file, and the manager keeps what it held.
TEST_F(FileManager, AnImportWhoseDatabaseCannotBeWrittenNamesTheFile) {
  OneDescribedFile();
  board.Write("LISTS/NEW.BBS", "A.ZIP  Imported\r\n");
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  notes.clear();
  // The text file's work file is the second made.
  platform::fault::FailNth(platform::fault::Op::Create, 2, platform::kDosDiskFull);
  ImportByKey(list, "C:\\LISTS\\NEW.BBS");
  EXPECT_EQ(notes, std::vector<std::string>{
                       "Could not write FILESDB.TDB (disk write error); the descriptions were left as they were."});
  EXPECT_EQ(ParseDb(ReadDb("FILESDB")).at(0).lines, std::vector<std::string>{"old"});
  list.ReadEntry(1);
  EXPECT_EQ(list.Entry().PString(kEntryDesc, kEntryDescCapacity), "old");
  list.Done();
}

// The databases follow the rule of every record file: a main file that
// ends in a partial record is read for its whole records, told once when
// the manager opens, and written anew with the partial record kept behind
// the new records.
TEST_F(FileManager, ADatabaseEndingInAPartialRecordKeepsItBehindItsRecords) {
  Area(2);
  AddFile("AREA", "A.ZIP", "a");
  Db old = BuildDb({Described("A.ZIP", 940101, 1, {"old a"})});
  const std::string part(40, '\x7E');
  old.mdb += part;
  WriteDb("FILESDB", old);
  FileEntryList list;
  ASSERT_EQ(Open(list), 0);
  EXPECT_TRUE(NoteSeen("FILESDB.MDB ends in a partial record of 40 bytes; it is not shown, and it stays at the end "
                       "of the file as it is."));
  EXPECT_EQ(Status(list, 1), 1);
  list.ReadEntry(1);
  list.Entry().SetPString(kEntryDesc, kEntryDescCapacity, "new a");
  list.WriteEntry(1);
  list.Done();
  const Db now = ReadDb("FILESDB");
  const Db want = BuildDb({Described("A.ZIP", 940101, 1, {"new a"})});
  EXPECT_EQ(now.mdb, want.mdb + part);
  EXPECT_EQ(now.tdb, want.tdb);
}

}  // namespace
