// The list editors of the events, bulletins, message areas and file areas
// work on their files directly: what the operator adds, edits and removes
// is in the file at once, record by record, with every byte no field edit
// touches left as it was, and the blank last row always there.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/editor_vars.h"
#include "config/keywords.h"
#include "config/lists/record_lists.h"
#include "config/module_state.h"
#include "config/records/area_records.h"
#include "config/records/system_records.h"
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

// A record image built from its offsets, independently of the lists.
class Rec {
 public:
  // Every byte starts as the fill, zero unless the caller gives another, so bytes that no later
  // setter names keep a known value to compare with.
  explicit Rec(std::size_t size, uint8_t fill = 0) : b_(size, static_cast<char>(fill)) {}
  // A text field is a length byte at the offset and room for cap characters after it, so it takes
  // cap + 1 bytes: Str(74, 60, ...) fills bytes 74 to 134 and the next field can start at 135.
  // Unused room is set to zero even over another fill. The text must not be longer than cap, since
  // the length byte takes its full size.
  Rec& Str(std::size_t off, std::size_t cap, const std::string& s) {
    b_[off] = static_cast<char>(s.size());
    for (std::size_t i = 0; i < cap; ++i) b_[off + 1 + i] = i < s.size() ? s[i] : '\0';
    return *this;
  }
  // Stores the low byte first: 999 is 0x03E7, so E7 goes to the offset and 03 to the byte after
  // it.
  Rec& I16(std::size_t off, int v) {
    b_[off] = static_cast<char>(v & 0xFF);
    b_[off + 1] = static_cast<char>((v >> 8) & 0xFF);
    return *this;
  }
  Rec& Byte(std::size_t off, int v) {
    b_[off] = static_cast<char>(v);
    return *this;
  }
  const std::string& str() const { return b_; }
  // Lets a finished Rec be returned or stored where a std::string is wanted, as in Named and
  // NewRecordOf. Joining with + needs str() instead, because the string operator is a template and
  // does not apply this conversion.
  operator std::string() const { return b_; }

 private:
  std::string b_;
};

std::string Blank(std::size_t size) { return std::string(size, '\0'); }

// A named record whose reserved bytes are not zero, so that anything the
// list writes over them shows.
std::string Named(std::size_t size, const std::string& name) {
  // The name field of a file area has room for 35 characters because its next field starts at byte
  // 36; the other kinds have room for 36. The name's unused room is zero, and the 0xA5 bytes begin
  // right behind it.
  return Rec(size, 0xA5).Str(0, size == kFileAreaRecordSize ? 35 : 36, name);
}

// One kind of list and what the shared tests need to know of it, so that the same steps run over
// all four.
struct KindCase {
  const char* label;
  // Makes a fresh list on each call, so a test can write the file first and open a new list on it
  // in every pass.
  std::function<std::unique_ptr<RecordListEditor>()> make;
  std::string file;   // below the board
  std::size_t size;
  // True for the kinds that keep an empty record at the end of the file as the row for a new
  // entry; events have none, so their counts are one lower in the tests below.
  bool blankTail;
};

// The order matters: the first test pairs these entries with its own array of expected records by
// position.
std::vector<KindCase> Kinds() {
  return {
      {"events", [] { return std::make_unique<EventList>(int16_t{1}); }, "KIVODATA/EVNT_1.DAT", kEventRecordSize, false},
      {"bulletins", [] { return std::make_unique<BulletinList>(); }, "KIVODATA/BULLBASE.DAT", kBulletinRecordSize, true},
      {"message areas", [] { return std::make_unique<MessageAreaList>(); }, "KIVODATA/MSGBASE.DAT",
       kMessageAreaRecordSize, true},
      {"file areas", [] { return std::make_unique<FileAreaList>(); }, "KIVODATA/FILEBASE.DAT", kFileAreaRecordSize,
       true},
  };
}

// The record a list is expected to insert when the operator adds a row. The size alone tells the
// kinds apart, and the default branch stands for file areas.
std::string NewRecordOf(std::size_t size) {
  switch (size) {
    case kEventRecordSize: {
      Rec r(size);
      // Seven bytes in a row, 37 to 43, are each 1 in a new event; everything else is zero.
      for (int d = 37; d <= 43; ++d) r.Byte(d, 1);
      return r;
    }
    case kBulletinRecordSize: return Rec(size).I16(37, 1);
    case kMessageAreaRecordSize:
      return Rec(size).I16(135, 1).I16(220, 999).Str(74, 60, "Tallowick/ZQ 1.04 | Number One by Default!");
    default: return Rec(size).I16(89, 1).I16(174, 999);
  }
}

// Each test gets its own temporary board and a scripted console. Keys are queued before the call
// that reads them, since the edit screens run inside EditRow, AddRow and Manage, and the result is
// then checked in the file bytes, the list's counters, the screen text and the collected notes.
class RecordLists : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The configuration state is shared by the whole program, so what an earlier test left there,
    // such as the current node, has to go first.
    ResetConfigState();
    board.InstallShippedScreens();
    platform::fault::Reset();
    platform::ResetRuntime();
    textui::SetVarBinding({GetVarText, SetVarText});
    platform::MakeDir("KIVODATA");
    InitHomeDrive();
    // NOTE boxes that wait for the operator are read and answered; the
    // timed ones ("One Moment...") are only noted.
    console->onIdle = [this](platform::MemoryConsole& c) { AnswerNote(c, notes, {"One Moment", "Base Path"}); };
  }
  void TearDown() override {
    // The idle handler holds a pointer to this fixture, so it is detached before the fixture is
    // taken down.
    console->onIdle = nullptr;
    // A planned failure that did not fire would otherwise strike in a later test.
    platform::fault::Reset();
    textui::SetVarBinding({});
    ScreenTest::TearDown();
  }

  std::string Bytes(const std::string& rel) const { return board.Read(rel); }
  // The index counts from 0 while the list's rows count from 1, so row 2 is record 1 here.
  std::string Record(const std::string& rel, std::size_t size, std::size_t i) const {
    return Bytes(rel).substr(i * size, size);
  }
  // The division drops a partial record at the end, so it is not counted.
  std::size_t Records(const std::string& rel, std::size_t size) const { return Bytes(rel).size() / size; }
  // The row's text from the row number's column.
  std::string RowText(int line) { return Text(10, line, 50); }
  // A part of the text is enough. The notes pile up from the start of the test, so a test that
  // asks about one step clears them just before it.
  bool NoteSeen(const std::string& text) const {
    for (const std::string& n : notes)
      if (n.find(text) != std::string::npos) return true;
    return false;
  }

  testsupport::TempBoard board;
  // The texts of the note boxes in the order they were seen, filled by the idle handler.
  std::vector<std::string> notes;
};

TEST_F(RecordLists, AMissingOrEmptyFileStartsWithItsFirstRecord) {
  // Only the top folder is made here; FILES and NEWFILES below it are left to the file area list,
  // which the last check of this test looks for.
  std::filesystem::create_directories(board.Path("KIVOZQ"));
  // The first record of each kind, in the order of Kinds. It differs from the record AddRow
  // inserts: here the areas and the bulletin already have names and the area's other fields are
  // filled.
  const std::string first[] = {
      NewRecordOf(kEventRecordSize),
      Rec(kBulletinRecordSize).Str(0, 36, "{11}Tallowick{0}/{14}ZQ").I16(37, 1).Str(72, 12, "KIVOINFO"),
      Rec(kMessageAreaRecordSize)
          .Str(0, 36, "General Mail")
          .Str(74, 60, "Tallowick/ZQ 1.04 | Number One by Default!")
          .I16(135, 1)
          .I16(162, 4)
          .I16(191, 5)
          .I16(220, 999)
          .Str(232, 42, "1"),
      Rec(kFileAreaRecordSize)
          .Str(0, 35, "New Files")
          .Str(36, 42, "C:\\KIVOZQ\\FILES\\NEWFILES\\")
          .I16(89, 1)
          .I16(116, 4)
          .I16(145, 5)
          .I16(174, 999)
          .Str(176, 45, "NEWFILES"),
  };
  int k = 0;
  for (const KindCase& c : Kinds()) {
    for (bool empty : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (empty ? ", empty file" : ", no file"));
      // The pass before left a file with records in it, so it is taken away even when the next
      // step writes an empty one.
      std::filesystem::remove(board.Path(c.file));
      if (empty) board.Write(c.file, "");
      auto list = c.make();
      ASSERT_EQ(list->Init(8, 7, 52, 11), 0);
      const std::string want = first[k] + (c.blankTail ? Blank(c.size) : "");
      EXPECT_EQ(Bytes(c.file), want);
      // The blank record counts as a row: one real record and the blank give 2, an event file
      // gives 1.
      EXPECT_EQ(list->Count, c.blankTail ? 2 : 1);
      EXPECT_EQ(list->Current, 1);
      list->Done();
    }
    // Moves on once per kind and not per pass, so the run without a file and the run with an empty
    // one are held against the same image.
    ++k;
  }
  EXPECT_TRUE(std::filesystem::is_directory(board.Path("KIVOZQ/FILES/NEWFILES"))) << "the first area's folder";
}

TEST_F(RecordLists, RowsShowNumberNameAndTheKindsThirdColumn) {
  std::string msgs;
  // Types 0 to 4 each have a word of their own; 7 stands for a value the list has no word for.
  const int types[] = {0, 1, 2, 3, 4, 7};
  for (int t : types) msgs += Rec(kMessageAreaRecordSize).Str(0, 36, "Area " + std::to_string(t)).I16(222, t).str();
  board.Write("KIVODATA/MSGBASE.DAT", msgs + Blank(kMessageAreaRecordSize));
  MessageAreaList areas;
  ASSERT_EQ(areas.Init(8, 7, 52, 11), 0);
  // Each text is eight characters wide, so the row's width stays the same; the unknown type gives
  // eight spaces, without even the bar.
  const char* kinds[] = {"\xB3 LOCAL ", "\xB3 ECHO  ", "\xB3 NET   ", "\xB3 INET  ", "\xB3 USENET", "        "};
  for (int i = 0; i < 6; ++i) {
    std::string name = "Area " + std::to_string(types[i]);
    name.resize(34, ' ');
    const std::string number = std::to_string(i + 1);
    // The parts add up to the 50 columns read: five for the number, two for the bar and a space,
    // 34 for the name, one space and eight for the kind.
    EXPECT_EQ(RowText(7 + i), number + std::string(5 - number.size(), ' ') + "\xB3 " + name + " " + kinds[i])
        << "row " << i + 1;
  }
  areas.Done();

  board.Write("KIVODATA/BULLBASE.DAT", Rec(kBulletinRecordSize).Str(0, 36, "News").I16(39, 5).str());
  BulletinList bulletins;
  ASSERT_EQ(bulletins.Init(8, 7, 52, 11), 0);
  // The number is set to the right in three columns, so 5 has two more spaces before it and 200 in
  // the event row below fills the field.
  EXPECT_EQ(Text(53, 7, 5), "\xB3   5");
  bulletins.Done();

  board.Write("KIVODATA/EVNT_1.DAT", Rec(kEventRecordSize).Str(0, 36, "Mail").Byte(46, 200).str());
  EventList events(1);
  ASSERT_EQ(events.Init(8, 7, 52, 11), 0);
  // The value is one unsigned byte: 200 must show as 200 and not as the negative number a signed
  // char would give.
  EXPECT_EQ(Text(53, 7, 5), "\xB3 200");
  EXPECT_EQ(Text(15, 7, 6), "\xB3 Mail");
  events.Done();
}

TEST_F(RecordLists, ARowDrawnAgainKeepsNothingOfItsOldText) {
  // The longest name the field holds. From column 17 it would reach column 52, where the bar of
  // the third column stands, so only 35 letters remain visible.
  const std::string longName(36, 'W');
  board.Write("KIVODATA/MSGBASE.DAT", Rec(kMessageAreaRecordSize).Str(0, 36, longName).I16(222, 1).str());
  MessageAreaList list;
  ASSERT_EQ(list.Init(8, 7, 52, 11), 0);
  ASSERT_EQ(Text(17, 7, 36), longName.substr(0, 35) + "\xB3") << "the kind's bar over the name's end";
  // The record changes under the list: a short name and a kind it does
  // not know.
  board.Write("KIVODATA/MSGBASE.DAT",
              Rec(kMessageAreaRecordSize).Str(0, 36, "Short").I16(222, 9).str() + Blank(kMessageAreaRecordSize));
  // The rows are drawn from the file and not from a copy kept since Init, so the changed record
  // shows without opening the list again.
  list.DrawRows();
  // The number, the bar and \"Short\" take 12 of the 50 columns; the rest must be spaces, or
  // letters of the long name and the old kind would still stand there.
  EXPECT_EQ(RowText(7), "1    \xB3 Short" + std::string(50 - 12, ' '));
  list.Done();
}

TEST_F(RecordLists, EditingWritesTheRecordBackAndKeepsEveryOtherByte) {
  const std::string a = Named(kMessageAreaRecordSize, "General Mail");
  const std::string b = Named(kMessageAreaRecordSize, "Local Chat");
  board.Write("KIVODATA/MSGBASE.DAT", a + b + Blank(kMessageAreaRecordSize));
  MessageAreaList list;
  ASSERT_EQ(list.Init(8, 7, 52, 11), 0);
  // Row 2's name loses its last four letters and gains "Talk"; Esc ends
  // the screen and the record still goes back.
  console->Extended(platform::kScanEnd);
  // End puts the cursor behind the last letter, so four backspaces take away \"Chat\" and leave
  // \"Local \".
  for (int i = 0; i < 4; ++i) console->Key(platform::kKeyBackspace, platform::kScanBackspace);
  console->Text("Talk");
  console->Key(kEsc, platform::kScanEsc);
  // The highlight is moved by hand because the test calls EditRow directly instead of going
  // through the list's own key handling.
  list.Current = 2;
  list.EditRow(2);
  EXPECT_TRUE(console->ScriptDone());
  // Only the name's length byte and its characters changed: the old
  // characters after the new length are not touched.
  std::string edited = b;
  // The new name is again ten characters long, so the length byte ends up with the value it had.
  edited[0] = 10;
  // The text starts at byte 1 behind the length byte and \"Local \" takes six characters, so the
  // letters to change start at byte 7.
  edited.replace(7, 4, "Talk");
  EXPECT_EQ(Bytes("KIVODATA/MSGBASE.DAT"), a + edited + Blank(kMessageAreaRecordSize));
  EXPECT_EQ(Text(17, 8, 10), "Local Talk");
  list.Done();
}

TEST_F(RecordLists, NamingTheBlankRowMakesItRealAndAddsANewBlankRow) {
  BulletinList list;
  ASSERT_EQ(list.Init(8, 7, 52, 11), 0);
  // No file was there, so the list starts with its first bulletin and the blank row, which is row
  // 2.
  ASSERT_EQ(list.Count, 2);
  console->Text("Rules");
  console->Key(kEsc, platform::kScanEsc);
  list.Current = 2;
  list.EditRow(2);
  // The blank record became the new bulletin and another blank was put behind it.
  EXPECT_EQ(list.Count, 3);
  ASSERT_EQ(Records("KIVODATA/BULLBASE.DAT", kBulletinRecordSize), 3u);
  // A record made by naming the blank row is zero apart from its name. It does not get the 1 at
  // byte 37 that AddRow would put there.
  EXPECT_EQ(Record("KIVODATA/BULLBASE.DAT", kBulletinRecordSize, 1), Rec(kBulletinRecordSize).Str(0, 36, "Rules").str());
  EXPECT_EQ(Record("KIVODATA/BULLBASE.DAT", kBulletinRecordSize, 2), Blank(kBulletinRecordSize));
  EXPECT_EQ(Text(10, 9, 1), "3");
  list.Done();
}

TEST_F(RecordLists, AddingInsertsTheKindsNewRecordBeforeTheCurrentRow) {
  for (const KindCase& c : Kinds()) {
    SCOPED_TRACE(c.label);
    const std::string a = Named(c.size, "First"), b = Named(c.size, "Second");
    const std::string tail = c.blankTail ? Blank(c.size) : "";
    board.Write(c.file, a + b + tail);
    auto list = c.make();
    ASSERT_EQ(list->Init(8, 7, 52, 11), 0);
    // AddRow inserts at the row it is given, so with 2 the new record goes between \"First\" and
    // \"Second\".
    list->Current = 2;
    console->Key(kEsc, platform::kScanEsc);   // the new record's screen opens at once
    notes.clear();
    list->AddRow(2);
    EXPECT_TRUE(console->ScriptDone());
    // Both neighbours keep their 0xA5 bytes, which shows that records were moved whole and that
    // none was written over.
    EXPECT_EQ(Bytes(c.file), a + NewRecordOf(c.size) + b + tail);
    EXPECT_EQ(list->Count, c.blankTail ? 4 : 3);
    // The highlight keeps its number and so now stands on the new record, not on \"Second\", which
    // moved to row 3.
    EXPECT_EQ(list->Current, 2);
    EXPECT_TRUE(NoteSeen(c.size == kEventRecordSize      ? "One Moment... Adding Event."
                         : c.size == kBulletinRecordSize ? "One Moment... Adding Bulletin."
                                                         : "One Moment... Adding Area."));
    // The box shown while the records move must be gone once the edit screen has closed.
    EXPECT_FALSE(textui::NoteBoxShown());
    list->Done();
  }
}

TEST_F(RecordLists, AddingOnTheBlankLastRowKeepsTheBlankRowLast) {
  const std::string a = Named(kBulletinRecordSize, "News");
  board.Write("KIVODATA/BULLBASE.DAT", a + Blank(kBulletinRecordSize));
  BulletinList list;
  ASSERT_EQ(list.Init(8, 7, 52, 11), 0);
  list.Current = 2;
  console->Text("Files");
  // Esc closes the new record's screen and the typed name is kept with it.
  console->Key(kEsc, platform::kScanEsc);
  list.AddRow(2);
  EXPECT_EQ(Bytes("KIVODATA/BULLBASE.DAT"),
            a + Rec(kBulletinRecordSize).I16(37, 1).Str(0, 36, "Files").str() + Blank(kBulletinRecordSize));
  // The new record pushed the old blank down, which is still last, so no second blank is needed:
  // one bulletin, the new one and the blank.
  EXPECT_EQ(list.Count, 3);
  list.Done();
}

TEST_F(RecordLists, RemovingMovesTheLaterRecordsDownAndTheHighlightUp) {
  std::vector<std::string> recs;
  // Each record has a name of its own, so the order in the file shows which one was taken out.
  for (int i = 1; i <= 8; ++i) recs.push_back(Named(kEventRecordSize, "Event " + std::to_string(i)));
  std::string all;
  for (const std::string& r : recs) all += r;
  board.Write("KIVODATA/EVNT_1.DAT", all);
  EventList list(1);
  ASSERT_EQ(list.Init(8, 7, 52, 11), 0);
  list.Current = 5;
  list.RemoveRow(5);
  std::string want;
  for (int i = 0; i < 8; ++i)
    if (i != 4) want += recs[static_cast<std::size_t>(i)];
  EXPECT_EQ(Bytes("KIVODATA/EVNT_1.DAT"), want);
  EXPECT_EQ(list.Count, 7);
  // The highlight goes up from row 5 to row 4 rather than staying on the record that moved into
  // its place.
  EXPECT_EQ(list.Current, 4);
  EXPECT_TRUE(NoteSeen("One Moment... Removing Event."));
  EXPECT_EQ(Text(17, 11, 8), "Event 6 ");
  EXPECT_EQ(Text(17, 14, 8), "        ") << "the old last row is gone from the screen";
  EXPECT_EQ(At(12, 10), 0x70) << "row 4 highlighted";

  list.Current = 1;
  // There is no row above the first, so the highlight stays at 1 and lands on the next record.
  list.RemoveRow(1);
  EXPECT_EQ(list.Current, 1);
  EXPECT_EQ(Records("KIVODATA/EVNT_1.DAT", kEventRecordSize), 6u);
  // Two removals leave six of the eight, and what was the second event is now the first.
  EXPECT_EQ(Record("KIVODATA/EVNT_1.DAT", kEventRecordSize, 0), recs[1]);
  list.Done();
}

TEST_F(RecordLists, TheLastRecordIsNeverRemoved) {
  // One record: nothing happens, not even the NOTE.
  const std::string only = Named(kEventRecordSize, "Only");
  board.Write("KIVODATA/EVNT_1.DAT", only);
  EventList events(1);
  ASSERT_EQ(events.Init(8, 7, 52, 11), 0);
  // An event file has no blank record, so its single event is the last record, whatever is in it.
  events.RemoveRow(1);
  EXPECT_EQ(Bytes("KIVODATA/EVNT_1.DAT"), only);
  EXPECT_TRUE(notes.empty());
  events.Done();

  // A real record and the blank one: removing the real one leaves the blank.
  board.Write("KIVODATA/MSGBASE.DAT", Named(kMessageAreaRecordSize, "Gone") + Blank(kMessageAreaRecordSize));
  MessageAreaList areas;
  ASSERT_EQ(areas.Init(8, 7, 52, 11), 0);
  areas.RemoveRow(1);
  EXPECT_EQ(Bytes("KIVODATA/MSGBASE.DAT"), Blank(kMessageAreaRecordSize));
  EXPECT_EQ(areas.Count, 1);
  // The blank row is now the only record, and a further removal leaves it and the count alone.
  areas.RemoveRow(1);
  EXPECT_EQ(Bytes("KIVODATA/MSGBASE.DAT"), Blank(kMessageAreaRecordSize));
  areas.Done();
}

TEST_F(RecordLists, RemovingOnTheLastPageScrollsBackOneLine) {
  std::string all;
  for (int i = 1; i <= 14; ++i) all += Named(kEventRecordSize, "E" + std::to_string(i));
  board.Write("KIVODATA/EVNT_1.DAT", all);
  EventList list(1);
  ASSERT_EQ(list.Init(8, 7, 52, 11), 0);
  // The list is put on its last page by hand: rows 3 to 14 take twelve lines.
  list.Top = 3;
  list.Current = 14;
  list.RemoveRow(14);
  EXPECT_EQ(list.Count, 13);
  EXPECT_EQ(list.Current, 13);
  // Row 13 must stay on the twelfth line, and 13 - 2 is the same distance as 14 - 3. Had Top
  // stayed at 3, the last line of the page would be empty.
  EXPECT_EQ(list.Top, 2);
  EXPECT_EQ(Text(10, 7, 1), "2");
  list.Done();
}

// A file whose size is not a whole number of records (two bulletins and
// 74 bytes): its whole records are the rows, the part after them is never
// shown nor made into a record, it stays behind the last record as the
// list adds and removes, and the operator is told once, naming the file.
TEST_F(RecordLists, AFileEndingInAPartialRecordShowsItsWholeRecordsOnly) {
  const std::size_t B = kBulletinRecordSize;
  const std::string a = Named(B, "First"), b = Named(B, "Second");
  // The part is cut from a record with a readable name in front, so it would show as a row if the
  // list took it for a record.
  const std::string part = Named(B, "ABCDE").substr(0, 74);
  board.Write("KIVODATA/BULLBASE.DAT", a + b + part);
  BulletinList list;
  ASSERT_EQ(list.Init(8, 7, 52, 11), 0);
  EXPECT_EQ(notes, std::vector<std::string>{
                       "KIVODATA\\BULLBASE.DAT ends in a partial record of 74 bytes; it is not shown, and it stays "
                       "at the end of the file as it is."});
  // The blank row for a new bulletin goes before the part.
  EXPECT_EQ(Bytes("KIVODATA/BULLBASE.DAT"), a + b + Blank(B) + part);
  // The two whole bulletins and the blank row; the 74 bytes do not count.
  EXPECT_EQ(list.Count, 3);
  EXPECT_EQ(RowText(9).substr(0, 6), "3    \xB3");
  // The line below the blank row must be empty, with neither a number nor the part's name.
  EXPECT_EQ(RowText(10), std::string(50, ' '));
  list.Current = 1;
  list.RemoveRow(1);
  EXPECT_EQ(Bytes("KIVODATA/BULLBASE.DAT"), b + Blank(B) + part);
  list.Done();
  // Counted after the removal and after Done, so a second telling in either of them would show as
  // well.
  EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                          [](const std::string& n) { return n.find("partial record") != std::string::npos; }),
            1)
      << "told once";

  // A file shorter than one record holds no record: an event list of no
  // rows, the bytes left alone until an event is added before them.
  notes.clear();
  board.Write("KIVODATA/EVNT_1.DAT", std::string(10, '\x03'));
  EventList events(1);
  ASSERT_EQ(events.Init(8, 7, 52, 11), 0);
  // An empty file would have been given its first event. This one is not empty, so nothing is made
  // and the list has no rows.
  EXPECT_EQ(events.Count, 0);
  EXPECT_EQ(Bytes("KIVODATA/EVNT_1.DAT"), std::string(10, '\x03'));
  EXPECT_EQ(notes.size(), 1u);
  console->Key(kEsc);
  // The list has no rows, yet row 1 can be added; the record goes in front of the ten bytes.
  events.AddRow(1);
  EXPECT_EQ(events.Count, 1);
  const std::string held = Bytes("KIVODATA/EVNT_1.DAT");
  ASSERT_EQ(held.size(), kEventRecordSize + 10);
  EXPECT_EQ(held.substr(kEventRecordSize), std::string(10, '\x03'));
  events.Done();
}

TEST_F(RecordLists, EachNodeHasItsOwnEvents) {
  // The number is written as it is, without leading zeros and with its sign.
  EXPECT_EQ(EventFileName(3), "KIVODATA\\EVNT_3.DAT");
  EXPECT_EQ(EventFileName(-2), "KIVODATA\\EVNT_-2.DAT");
  EditorVars().CurrentNode = 3;
  // Without an argument the list takes the node from the editor's variables, so the node is set
  // before the list is made.
  EventList list;
  ASSERT_EQ(list.Init(8, 7, 52, 11), 0);
  list.Done();
  EXPECT_TRUE(board.Exists("KIVODATA/EVNT_3.DAT"));
  EXPECT_FALSE(board.Exists("KIVODATA/EVNT_1.DAT"));

  // A node number whose file name is longer than 8.3 keeps its events too.
  const std::string two = Named(kEventRecordSize, "A") + Named(kEventRecordSize, "B");
  board.Write("KIVODATA/EVNT_1000.DAT", two);
  // \"EVNT_1000\" has nine characters, one more than the eight of a DOS name; the existing file
  // must be found and not a shorter name used.
  EventList far(1000);
  ASSERT_EQ(far.Init(8, 7, 52, 11), 0);
  EXPECT_EQ(far.Count, 2);
  far.Done();
  EXPECT_EQ(Bytes("KIVODATA/EVNT_1000.DAT"), two);
}

TEST_F(RecordLists, AFileThatCannotBeOpenedIsReportedAndNotTouched) {
  // A folder under the data file's name makes opening fail with access denied in a way that does
  // not depend on file permissions.
  std::filesystem::create_directories(board.Path("KIVODATA/MSGBASE.DAT"));
  // Text memory has two bytes per cell, the character and its colour, so the copy takes both and a
  // change of colour alone would show.
  const std::vector<uint8_t> before(platform::TextMemory(),
                                    platform::TextMemory() + textui::TextScreen().ScreenCells * 2);
  MessageAreaList list;
  EXPECT_EQ(list.Init(8, 7, 52, 11), platform::kDosAccessDenied);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), platform::TextMemory())) << "nothing drawn";
  EXPECT_TRUE(std::filesystem::is_directory(board.Path("KIVODATA/MSGBASE.DAT")));

  // A file the disk has no room to make.
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  BulletinList bulletins;
  EXPECT_EQ(bulletins.Init(8, 7, 52, 11), platform::kDosDiskFull);
}

TEST_F(RecordLists, ADiskWithoutRoomForAnotherRecordChangesNothing) {
  const std::string a = Named(kMessageAreaRecordSize, "One"), b = Named(kMessageAreaRecordSize, "Two");
  board.Write("KIVODATA/MSGBASE.DAT", a + b + Blank(kMessageAreaRecordSize));
  MessageAreaList list;
  ASSERT_EQ(list.Init(8, 7, 52, 11), 0);
  // Taken after Init, so the comparison below is with the list as it was drawn.
  const std::vector<uint8_t> before(platform::TextMemory(),
                                    platform::TextMemory() + textui::TextScreen().ScreenCells * 2);
  // Planned after the list is open, so it is the first write of AddRow that fails.
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  list.AddRow(1);
  EXPECT_EQ(Bytes("KIVODATA/MSGBASE.DAT"), a + b + Blank(kMessageAreaRecordSize));
  EXPECT_EQ(list.Count, 3);
  EXPECT_TRUE(NoteSeen("Could not add to KIVODATA\\MSGBASE.DAT (disk write error); nothing was added."));
  EXPECT_FALSE(textui::NoteBoxShown());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), platform::TextMemory())) << "the list as it was";
  EXPECT_TRUE(console->ScriptDone());
  list.Done();
}

TEST_F(RecordLists, AnUnexpectedFailureInTheMiddleEndsWithARunTimeError) {
  board.Write("KIVODATA/MSGBASE.DAT", Named(kMessageAreaRecordSize, "One") + Named(kMessageAreaRecordSize, "Two") +
                                          Blank(kMessageAreaRecordSize));
  MessageAreaList list;
  ASSERT_EQ(list.Init(8, 7, 52, 11), 0);
  // Removing the first row has to read the later records to move them down, so failing the first
  // read stops it in the middle.
  platform::fault::FailNth(platform::fault::Op::Read, 1, 6);
  try {
    list.RemoveRow(1);
    // Reached only when RemoveRow returns as usual. The halt arrives here as an exception, which
    // lets the test look at the recorded error.
    FAIL() << "no run-time error";
  } catch (const platform::ProgramHalt&) {
    EXPECT_EQ(platform::RuntimeState().ErrorCode, 6);
    EXPECT_NE(platform::RuntimeState().ErrorDetail.find("KIVODATA\\MSGBASE.DAT"), std::string::npos)
        << platform::RuntimeState().ErrorDetail;
  }
  // The removal did not get to its end, so the box it had put up is taken down here before the
  // list is closed.
  textui::HideNoteBox();
  list.Done();
}

TEST_F(RecordLists, ManagingAnAreaWithoutItsFolderIsRefused) {
  board.Write("KIVODATA/FILEBASE.DAT", Rec(kFileAreaRecordSize).Str(0, 35, "Gone").Str(36, 42, "C:\\NOWHERE\\").str() +
                                           Rec(kFileAreaRecordSize)
                                               .Str(0, 35, "Here")
                                               .Str(36, 42, "C:\\KIVODATA\\")
                                               .Str(176, 45, "KIVODATA\\HERE")
                                               .str() +
                                           Blank(kFileAreaRecordSize));
  FileAreaList list;
  ASSERT_EQ(list.Init(8, 7, 52, 11), 0);
  const std::vector<uint8_t> before(platform::TextMemory(),
                                    platform::TextMemory() + textui::TextScreen().ScreenCells * 2);
  // Row 2 is the only one that makes the database file, so it has to come after the two rows that
  // must leave none.
  for (int row : {1, 3, 2}) {
    SCOPED_TRACE(row);
    notes.clear();
    // Manage takes no row number; it works on the highlighted one.
    list.Current = static_cast<int16_t>(row);
    // The area whose folder is there is managed, and Esc closes it.
    if (row == 2) console->Key(kEsc);
    list.Manage();
    // The blank row has no folder: it would be the drive's root.
    EXPECT_EQ(NoteSeen("Base Path Does not exist!"), row != 2);
    // Closing the manager writes the area's database (row 2 comes last).
    EXPECT_EQ(board.Exists("KIVODATA/HERE.MDB"), row == 2);
    EXPECT_FALSE(textui::NoteBoxShown());
    // Checked after each row: a refusal and a closed manager alike must give back the list's
    // screen, colours included.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), platform::TextMemory()));
    EXPECT_EQ(platform::WhereY(), textui::TextScreen().ScreenRows);
  }
  list.Done();
}

}  // namespace
