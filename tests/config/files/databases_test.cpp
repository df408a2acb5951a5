// The description databases of a file area: the four files written record
// by record as the board program reads them, read back whatever state they
// are found in, written all together or not at all, and rebuilt from a
// "FILES.BBS"-style list by its line rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/files/databases.h"
#include "platform/runtime/clock.h"
#include "tests/config/files/file_area_fixture.h"

namespace {

using namespace config;
using namespace filearea;

// Checks the description databases from both sides: records go in through AreaDatabaseWriter and
// are compared with the fixture's byte images, or go in through BuildDb and come out through
// ReadAreaDatabase, so a mistake shared by writer and reader still shows. The later tests put a
// list and area files on the board, run ImportFileList and parse the database it leaves, with or
// without an ImportWindow echoing the lines. Expected records come from BuildDb and Described, so
// a change of the record layout has to be made in the fixture too.
class FileDatabases : public FileAreaTest {};

// Takes the front of the 85-byte main record that BuildDb makes for this one file, so the header
// handed to the writer is laid out by the fixture's offsets. The header type must not be longer
// than that record, as copy_n checks no end.
FileDbHeader Header(const DbFile& f) {
  const std::string m = BuildDb({f}).mdb;
  FileDbHeader h{};
  std::copy_n(m.begin(), h.size(), h.begin());
  return h;
}

// Expects error 0 even for damaged or absent files, which count as readable. The check is not
// fatal, so the records collected so far are still returned for comparison.
std::vector<FileDbRecord> ReadBack(const std::string& base) {
  std::vector<FileDbRecord> got;
  EXPECT_EQ(ReadAreaDatabase(base, [&](const FileDbRecord& r) { got.push_back(r); }), 0);
  return got;
}

TEST_F(FileDatabases, TheFourFilesAreWrittenByteForByteAndReadBack) {
  DbFile a = Described("ARC.ZIP", 940512, 123456, {"First line", "", "Third line"}, 4);
  a.downloads = 7;
  a.uploader = "Jane Caller";
  // BuildDb copies exactly 23 bytes of this field, so the length has to be 23. Each byte has a
  // different value, which makes a shift or a lost byte visible.
  a.kept = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17",
                       23);
  // The year is counted from 1900, so 12 May 2005 is 105 * 10000 + 5 * 100 + 12 = 1050512, one
  // digit longer than the dates before 2000.
  const DbFile b = Described("PIC.GIF", 1050512, 99, {"One line only"}, 3);

  AreaDatabaseWriter db;
  ASSERT_TRUE(db.Add(Header(a), a.lines));
  ASSERT_TRUE(db.Add(Header(b), b.lines));
  EXPECT_EQ(db.Files(), 2);
  ASSERT_EQ(db.Commit("FILESDB"), 0);

  const Db want = BuildDb({a, b});
  const Db got = ReadDb("FILESDB");
  EXPECT_EQ(got.mdb, want.mdb);
  EXPECT_EQ(got.tdb, want.tdb);
  EXPECT_EQ(got.ndb, want.ndb);
  EXPECT_EQ(got.ddb, want.ddb);
  // Three lines of the first file and one of the second: the blank middle line takes a text record
  // of its own.
  EXPECT_EQ(got.tdb.size(), 4u * kDbTextSize);

  const std::vector<FileDbRecord> back = ReadBack("FILESDB");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].header, Header(a));
  EXPECT_EQ(back[0].lines, a.lines);
  EXPECT_EQ(back[1].header, Header(b));
  EXPECT_EQ(back[1].lines, b.lines);
  EXPECT_TRUE(HiddenFiles().empty());
}

TEST_F(FileDatabases, LinesAreCutToTheTextRecordAndAFileKeepsOneToTenLines) {
  const std::string longLine(50, 'x');
  std::vector<std::string> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back("line " + std::to_string(i));
  AreaDatabaseWriter db;
  // The lines to be stored are the second argument of Add; the DbFile behind the header has none
  // here.
  ASSERT_TRUE(db.Add(Header(Described("LONG.ZIP", 940101, 1, {})), std::vector<std::string>{longLine}));
  ASSERT_TRUE(db.Add(Header(Described("MANY.ZIP", 940101, 1, {})), twelve));
  ASSERT_TRUE(db.Add(Header(Described("NONE.ZIP", 940101, 1, {})), std::vector<std::string>{}));
  ASSERT_EQ(db.Commit("FILESDB"), 0);
  const std::vector<DbFile> files = ParseDb(ReadDb("FILESDB"));
  ASSERT_EQ(files.size(), 3u);
  // A text record has 62 bytes, of which 13 come before the string and one holds its length, so 48
  // characters remain.
  EXPECT_EQ(files[0].lines, std::vector<std::string>{std::string(48, 'x')});
  EXPECT_EQ(files[1].lines, std::vector<std::string>(twelve.begin(), twelve.begin() + 10));
  // A file added without lines still gets one text record, holding an empty string.
  EXPECT_EQ(files[2].lines, std::vector<std::string>{""});
}

TEST_F(FileDatabases, ADamagedDatabaseReadsAsFarAsItGoes) {
  // The text records run on through the files: A has 0 and 1, B has 2 to 4, C has 5 and D has 6,
  // seven records or 434 bytes.
  Db db = BuildDb({Described("A.ZIP", 940101, 1, {"a1", "a2"}), Described("B.ZIP", 940101, 1, {"b1", "b2", "b3"}),
                   Described("C.ZIP", 940101, 1, {"c1"}), Described("D.ZIP", 940101, 1, {"d1"})});
  // C's lines start before the text file; D claims thirty lines.
  PutI16(db.mdb, 2 * 85 + 79, -4);
  // D's first line is record 6, already past the shortened text file, so the count of thirty must
  // neither run on nor fail the reading.
  PutI16(db.mdb, 3 * 85 + 81, 30);
  // The text file lost its last three records and a half; the main file
  // ends in half a record.
  db.tdb.resize(db.tdb.size() - 3 * 62 - 31);
  db.mdb += std::string(40, 'z');
  WriteDb("FILESDB", db);
  const std::vector<FileDbRecord> back = ReadBack("FILESDB");
  // The 40 stray bytes do not make a fifth record, and the files with lost text are still
  // reported.
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0].lines, (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(back[1].lines, (std::vector<std::string>{"b1"}));   // b2 half gone, b3 gone
  EXPECT_TRUE(back[2].lines.empty());
  EXPECT_TRUE(back[3].lines.empty());

  // Nothing at all is an empty database.
  EXPECT_TRUE(ReadBack("NOSUCH").empty());
}

TEST_F(FileDatabases, AFailedRewriteLeavesTheOldDatabaseWhole) {
  const Db old = BuildDb({Described("OLD.ZIP", 940101, 5, {"kept"})});
  WriteDb("FILESDB", old);
  // One writer serves every commit below. A failed Commit must therefore keep the added records,
  // or the last one could not succeed.
  AreaDatabaseWriter db;
  ASSERT_TRUE(db.Add(Header(Described("NEW.ZIP", 950101, 6, {})), std::vector<std::string>{"new"}));
  struct Case {
    platform::fault::Op op;
    int nth;
    int error;
  };
  // The fourth file's write failing (a full disk), its work file not
  // made, the first one's write failing.
  for (const Case c : {Case{platform::fault::Op::Write, 4, platform::kDosDiskFull},
                       Case{platform::fault::Op::Create, 3, platform::kDosAccessDenied},
                       Case{platform::fault::Op::Write, 1, platform::kDosDiskFull}}) {
    SCOPED_TRACE(c.nth);
    // Clears the fault of the round before, so that each case has just its own failure pending.
    platform::fault::Reset();
    platform::fault::FailNth(c.op, c.nth, c.error);
    EXPECT_EQ(db.Commit("FILESDB"), c.error);
    const Db now = ReadDb("FILESDB");
    // All four files are compared, because new files beside old ones would leave record numbers
    // and text positions that do not belong together.
    EXPECT_EQ(now.mdb, old.mdb);
    EXPECT_EQ(now.tdb, old.tdb);
    EXPECT_EQ(now.ndb, old.ndb);
    EXPECT_EQ(now.ddb, old.ddb);
    EXPECT_TRUE(HiddenFiles().empty()) << "a work file was left";
  }
  platform::fault::Reset();
  // With the faults gone the same records replace the old database, which shows that the failures
  // above came from the faults alone.
  EXPECT_EQ(db.Commit("FILESDB"), 0);
  EXPECT_EQ(ParseDb(ReadDb("FILESDB")).at(0).name, "NEW.ZIP");
}

// The extension settles the class when it is a known one: PIC.GIF stays 3 though its line speaks
// of sound and animation. Otherwise the lines are searched in order and the class may rise on the
// way: in TUNES2.ZIP the .MOD line gives 2, and the GIF of the next line turns sound with pictures
// into 4.
TEST_F(FileDatabases, MediaClassFromNameAndDescription) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int cls;
  };
  const Case cases[] = {
      {"GAME.ZIP", {"A game with Sound Blaster music", "and GIF pictures"}, 4},
      {"GAME2.ZIP", {"Sound Blaster music and GIF pictures"}, 4},
      {"MANUAL.ZIP", {"The manual in DOC format"}, 5},
      {"PIC.GIF", {"sound blaster, animated, a text"}, 3},
      {"README.TXT", {"pictures"}, 5},
      {"DEMO.FLI", {}, 4},
      {"TUNES.ZIP", {"Songs as .MOD files"}, 2},
      {"TUNES2.ZIP", {"Songs as .MOD files", "with a GIF cover"}, 4},
      {"VIEW.ZIP", {"Shows GIF and PCX files", "read the DOC"}, 3},   // no text after pictures
      {"PLAIN.ZIP", {"Nothing special"}, 1},
      {"ANIM.ZIP", {"An animation player"}, 4},
      {"AFTER.ZIP", {"animation", "DOC"}, 4},   // nothing after class 4 counts
  };
  for (const Case& c : cases) EXPECT_EQ(MediaClass(c.name, c.lines), c.cls) << c.name;
}

// The year is shown by its last two digits, so 50512 and 1050512 both give 05-12-05, and year 100
// gives 00. Zero, a negative number and 9999, whose month would be 99, give an empty text.
TEST_F(FileDatabases, DashDates) {
  const std::pair<int32_t, const char*> cases[] = {
      {940512, "05-12-94"}, {50512, "05-12-05"}, {1050512, "05-12-05"}, {1000101, "01-01-00"},
      {0, ""},              {9999, ""},          {-940512, ""},
  };
  for (const auto& [date, text] : cases) EXPECT_EQ(DashDateText(date), text) << date;
}

// ----------------------------------------------------------------- import

class FileListImport : public FileAreaTest {
 protected:
  // The base class resets the runtime and sets up the board, so it has to run before the folder is
  // made.
  void SetUp() override {
    FileAreaTest::SetUp();
    platform::MakeDir("AREA");
  }
  // Each call replaces the list in the folder. The database base name has no folder, so the four
  // files land in the board's root, where ReadDb looks. The null window means that nothing is
  // echoed.
  ImportOutcome Import(const std::string& list) {
    board.Write("AREA/FILES.BBS", list);
    return ImportFileList("FILES.BBS", "C:\\AREA\\", "C:\\AREA\\", "FILESDB", nullptr);
  }
};

TEST_F(FileListImport, LinesOfAListBecomeDescribedFiles) {
  AddFile("AREA", "FILE.ZIP", std::string(2500, 'f'), 1994, 5, 12);
  AddFile("AREA", "GAME.ZIP", "g", 2005, 5, 12);
  AddFile("AREA", "MANY.ZIP", "m", 1994, 1, 2);
  AddFile("AREA", "PIC.GIF", "p", 1994, 1, 2);
  // A file of no bytes is left out of the database even though the list describes it.
  AddFile("AREA", "EMPTY.ZIP", "", 1994, 1, 2);
  AddFile("AREA", "LAST.ZIP", "l");
  // This file exists, so the path in its list entry is what keeps it out.
  AddFile("ELSE", "A.Z", "s");
  std::string list;
  // The name, blanks to column 13, the size in columns 14 to 22, a blank,
  // the date in 24 to 31, a blank and the description from column 33.
  list += "FILE.ZIP" + std::string(5, ' ') + "     2500" + " " + "05-12-94" + " " + "The description\r\n";
  // A leading blank marks a continuation line; the bar and the blanks around it are not stored.
  list += " | second line\r\n";
  list += "\r\n";
  list += "   [2]  third, after a counter\r\n";
  list += "game.zip [3] A game with Sound Blaster music\n";   // lower case, a download counter
  list += " and GIF pictures\n";
  list += "MANY.ZIP   Many lines\n";
  // With the text beside the name these make twelve lines and the next one a thirteenth; the first
  // ten are kept.
  for (int i = 2; i <= 12; ++i) list += "  line " + std::to_string(i) + "\n";
  list += " the thirteenth\n";
  list += "GONE.ZIP   Not in the folder\n";
  list += "  a continuation of the missing file\n";
  list += "EMPTY.ZIP  An empty file\n";
  list += "..\\ELSE\\A.Z  Another folder's file\n";
  list += "  its line\n";
  // A pattern is not expanded, or the ZIP files would be described again.
  list += "*.ZIP  Every file\n";
  list += "PIC.GIF\n";   // a name alone
  // The description beside the name is cut to 44 characters.
  list += "LAST.ZIP   " + std::string(60, 'L') + "\r\n";
  list += "  " + std::string(45, 'e') + "\r\n";   // 45 characters: kept as 44
  list += "  " + std::string(46, 's') + "\r\n";   // 46: cut to 43
  // Character 0x1A ends a DOS text file, so the rest is not read as a list line.
  list += "\x1A" "NOT.ZIP after the end of the file\r\n";
  // The file is there, so only the end mark can be the reason for its absence from the result.
  AddFile("AREA", "NOT.ZIP", "n");

  const ImportOutcome out = Import(list);
  EXPECT_EQ(out.error, 0);
  EXPECT_TRUE(out.imported);
  // FILE, GAME, MANY, PIC and LAST are taken.
  EXPECT_EQ(out.files, 5);

  const std::vector<DbFile> got = ParseDb(ReadDb("FILESDB"));
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], Described("FILE.ZIP", 940512, 2500, {"The description", "second line", "third, after a counter"}));
  // Described leaves the downloads at 0, so this equality also shows that the [3] of the list is
  // dropped and not taken over as a count. The date is the file's own.
  EXPECT_EQ(got[1], Described("GAME.ZIP", 1050512, 1, {"A game with Sound Blaster music", "and GIF pictures"}, 4));
  std::vector<std::string> many = {"Many lines"};
  for (int i = 2; i <= 10; ++i) many.push_back("line " + std::to_string(i));
  EXPECT_EQ(got[2], Described("MANY.ZIP", 940102, 1, many));
  EXPECT_EQ(got[3], Described("PIC.GIF", 940102, 1, {""}, 3));
  EXPECT_EQ(got[4], Described("LAST.ZIP", 940512, 1, {std::string(44, 'L'), std::string(44, 'e'), std::string(43, 's')}));
}

// No list or an empty one changes nothing and reports imported as false, while a list with lines
// is carried out even when no file matches.
TEST_F(FileListImport, AMissingOrEmptyListLeavesTheDatabase) {
  const Db old = BuildDb({Described("OLD.ZIP", 940101, 5, {"kept"})});
  WriteDb("FILESDB", old);
  ImportOutcome out = ImportFileList("NOSUCH.BBS", "C:\\AREA\\", "C:\\AREA\\", "FILESDB", nullptr);
  EXPECT_FALSE(out.imported);
  out = Import("");
  EXPECT_FALSE(out.imported);
  EXPECT_EQ(ReadDb("FILESDB").mdb, old.mdb);
  EXPECT_EQ(ReadDb("FILESDB").tdb, old.tdb);

  // A list naming no file of the folder empties it.
  out = Import("NONE.ZIP  not there\r\n");
  EXPECT_TRUE(out.imported);
  EXPECT_TRUE(ReadDb("FILESDB").mdb.empty());
  // The emptied database still consists of files; they are not removed.
  EXPECT_TRUE(board.Exists("FILESDB.DDB"));
}

TEST_F(FileListImport, TheImportWindowEchoesTheList) {
  AddFile("AREA", "FILE.ZIP", std::string(12345, 'f'), 1994, 5, 12);
  AreaRecords().FileAreaBuffer.Clear();
  // ImportList below is given only the path of the list, so it depends on the folder and the
  // database name in the current area record, at the offsets AreaRecord uses.
  AreaRecords().FileAreaBuffer.SetPString(36, 42, "C:\\AREA\\");
  AreaRecords().FileAreaBuffer.SetPString(176, 45, "FILESDB");
  board.Write("AREA/FILES.BBS", "FILE.ZIP  The description\r\n  more\r\n");
  ImportWindow window(5, 6, 75, 39);
  const ImportOutcome out = ImportFileList("FILES.BBS", "C:\\AREA\\", "C:\\AREA\\", "FILESDB", &window);
  std::vector<std::string> rows;
  // The window's left edge, column 5, is index 4 of the row text, and columns 5 to 75 make 71
  // characters.
  for (int y = 6; y <= 9; ++y) rows.push_back(platform::ScreenRowText(y).substr(4, 71));
  EXPECT_TRUE(out.imported);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(textui::Trim(rows[1]).substr(0, 8), "FILE.ZIP");
  // The 12345 bytes appear as whole kilobytes, right-aligned in five columns.
  EXPECT_EQ(rows[1].substr(12, 5), "  12K");
  EXPECT_EQ(rows[1].substr(18, 6), "940512");
  EXPECT_EQ(rows[1].substr(25, 15), "The description");
  EXPECT_EQ(rows[2].substr(25, 4), "more");

  // ImportList draws the window and restores the screen.
  const std::vector<uint8_t> before(platform::TextMemory(),
                                    platform::TextMemory() + textui::TextScreen().ScreenCells * 2);
  EXPECT_TRUE(ImportList("C:\\AREA\\FILES.BBS").imported);
  // Text memory holds a character and an attribute for each cell, so colours must come back too.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), platform::TextMemory()));
}

// A long import never waits for input, so the window brings the screen up
// to date itself as the lines go by: about twenty times a second.
TEST_F(FileListImport, TheImportWindowIsShownAsTheImportGoes) {
  std::string list;
  for (int n = 0; n < 400; ++n) {
    const std::string name = "F" + std::to_string(1000 + n) + ".ZIP";
    AddFile("AREA", name, "x");
    list += name + "  file " + std::to_string(n) + "\r\n  its second line\r\n";
  }
  board.Write("AREA/FILES.BBS", list);
  ImportWindow window(5, 6, 75, 19);
  // Every reading of the clock takes a millisecond: 800 lines, 1600 readings.
  platform::SetVirtualAutoAdvance(1000);
  // Counted from here, so that drawing the window itself is left out.
  const int before = console->presents;
  const ImportOutcome out = ImportFileList("FILES.BBS", "C:\\AREA\\", "C:\\AREA\\", "FILESDB", &window);
  const int presents = console->presents - before;
  platform::SetVirtualAutoAdvance(0);
  EXPECT_TRUE(out.imported);
  EXPECT_EQ(out.files, 400);
  // 1600 readings of a millisecond are 1.6 seconds, about 32 updates at twenty a second. The
  // bounds leave room for a different number of readings, but not for an update with every line or
  // none.
  EXPECT_GE(presents, 10);
  EXPECT_LE(presents, 60);
}

TEST_F(FileListImport, ScrollingKeepsTheLastLinesInTheWindow) {
  // Columns 5 to 20 and rows 6 to 8 give an area of 16 by 3.
  ImportWindow w(5, 6, 20, 8);
  for (int i = 1; i <= 5; ++i) {
    w.WriteAt(1, "line " + std::to_string(i) + " and more than fits", 15);
    w.NewLine();
  }
  EXPECT_EQ(Text(5, 6, 16), "line 4 and more ");
  EXPECT_EQ(Text(5, 7, 16), "line 5 and more ");
  EXPECT_EQ(Text(5, 8, 16), std::string(16, ' '));
  EXPECT_NE(Ch(21, 6), 'r') << "written past the area";
}

}  // namespace
