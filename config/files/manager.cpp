/*
 * Builds a working copy of one file area in a swap file, lets the operator change it, and writes
 * it back to the area's database at closing. ManageFileArea drives it all: Init fills the area
 * record buffer and loads the folder and database, a polling loop turns field numbers into list
 * actions, and Done saves. Entries pass through one shared buffer, entry_, so a ReadEntry, SortKey
 * or DrawRow replaces what an earlier read left there. Changes made in that buffer last only once
 * WriteEntry has put them back. The folder, database name and sort order are read from the area
 * record buffer at each use, so that buffer must keep holding the managed area's record.
 */
#include "config/files/manager.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "config/editor_vars.h"
#include "config/files/operations.h"
#include "config/item_screens.h"
#include "config/lists/record_lists.h"
#include "config/records/area_records.h"
#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "services/system/multitasker.h"
#include "textui/form.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace config {

namespace {

constexpr uint8_t kCyan = 3, kLightCyan = 11, kYellow = 14, kWhite = 15, kLightGreen = 10, kRed = 4;
constexpr int kSortNoteMs = 1000;
constexpr int kDescShown = 32;   // characters of the first line a row shows
constexpr int16_t kNameHighlight = 11;

// The fields of a FileEntry without a keyword, and the name.
constexpr std::size_t kName = 0, kNameCapacity = 12;

constexpr std::size_t DescOffset(std::size_t line) { return kEntryDesc + line * kEntryDescStride; }

// The comparison is exact, so a name in lower case is not recognised as a list.
bool IsFileList(std::string_view upperName) { return upperName == "FILES.BBS" || upperName == "SFFILES.BBS"; }

// Ten digits whose text order is the order of the signed 32-bit values.
std::string Ordered(int32_t v, bool descending) {
  // Flipping the sign bit makes unsigned order follow signed order: the lowest value becomes 0, -1
  // becomes 2147483647 and 0 becomes 2147483648. Inverting all bits afterwards reverses that
  // order.
  uint32_t u = static_cast<uint32_t>(v) ^ 0x80000000u;
  if (descending) u = ~u;
  std::string t = std::to_string(u);
  // An unsigned 32-bit value has at most ten digits, so the count of zeros cannot go below 0.
  // Without the zeros, "9" would sort after "10" as text.
  return std::string(10 - t.size(), '0') + t;
}

void Write(int col, int row, std::string_view text, uint8_t fg, uint8_t bg = kCyan) {
  platform::GotoXY(col, row);
  textui::WriteAtCursor(text, fg, bg);
}

int16_t SortType() { return AreaRecords().FileAreaBuffer.Int16(91); }
std::string AreaFolder() { return AreaRecords().FileAreaBuffer.PString(36, 42); }
std::string AreaBase() { return AreaRecords().FileAreaBuffer.PString(176, 45); }

}  // namespace

std::string SizeText(int32_t n) {
  std::string t = std::to_string(n);
  if (t.size() < 7) t.insert(0, 7 - t.size(), ' ');
  return t;
}

int32_t DateNumber(int year, int month, int day) noexcept { return (year - 1900) * 10000 + month * 100 + day; }

// The time of day is dropped, so files of the same day get the same number.
int32_t PackedTimeToDate(uint32_t packed) noexcept {
  int year, month, day, hour, minute, second;
  platform::UnpackDosDateTime(packed, year, month, day, hour, minute, second);
  return DateNumber(year, month, day);
}

// The pointer is cleared only while it still points at this list's buffer; one that has since been
// set elsewhere is left alone.
FileEntryList::~FileEntryList() {
  FileEntry*& current = FileEntries().CurrentEntry;
  if (current == &entry_) current = nullptr;
}

// A failed read leaves the previously read entry in entry_. The failure shows only through
// swap_.Failed(), which SaveRefusal checks before anything is written to the database.
void FileEntryList::ReadEntry(int32_t n) { swap_.Read(n, entry_); }
void FileEntryList::WriteEntry(int32_t n) { swap_.Write(n, entry_); }

int FileEntryList::Init(int32_t areaRow, int16_t x, int16_t y, int16_t width, int16_t rows) {
  AreaRow = areaRow;
  Place(x, y, width, rows);
  FileEntries().CurrentEntry = &entry_;
  if (int err = swap_.Create(kEntrySwapName); err != 0) {
    failedFile_ = kEntrySwapName;
    return err;
  }
  entry_.Clear();
  WriteEntry(0);   // never used: entries count from 1

  platform::RecordFile areas(kFileAreaRecordSize);
  int err = areas.Open(kFileAreaFileName, platform::DosFile::Mode::Read);
  // List rows count from 1 and records from 0, so row 1 seeks to record 0.
  if (err == 0) err = areas.Seek(areaRow - 1);
  if (err == 0) err = areas.Read(AreaRecords().FileAreaBuffer.bytes.data());
  areas.Close();
  if (err != 0) {
    failedFile_ = kFileAreaFileName;
    // With the swap file closed, the Done that follows skips the save and leaves the database
    // untouched.
    swap_.Close();
    return err;
  }

  // This must follow the read of the area record, since the folder, base name and sort type come
  // from its buffer.
  LoadArea();
  if (!textui::Trim(AreaBase()).empty()) TellPartialDatabaseRecords(AreaBase());
  Count = EntryCount;
  Top = 1;
  Current = 1;
  ThumbRow = -1;
  FocusOnList = 1;
  HiliteCol = static_cast<int16_t>(X + 1);
  HiliteWidth = kNameHighlight;
  DrawList();
  return 0;
}

// The first reason that applies is the one reported. A swap file failure lasts until the next
// Create, so reloading the area does not lift that refusal, whereas the notes in Loaded start
// afresh with each LoadArea.
std::string FileEntryList::SaveRefusal() const {
  const std::string area = AreaFolder();
  if (swap_.Failed()) return "the manager's swap file " + std::string(kEntrySwapName) + " failed";
  if (Loaded.entriesLost) return "the manager's swap file " + std::string(kSavedEntrySwapName) + " failed";
  if (Loaded.folderCut) return area + " holds more than " + std::to_string(kMostAreaFiles) + " files";
  if (Loaded.databaseUnread)
    return Loaded.databaseFile + " could not be read (" + platform::DosErrorText(Loaded.databaseError) + ")";
  if (textui::Trim(AreaBase()).empty()) return "the area has no name for its description files";
  return {};
}

// Saving depends on the swap file being open, so after a failed Init, or on a second call, this
// saves nothing and only tidies up.
void FileEntryList::Done() {
  if (swap_.IsOpen()) {
    const std::string refusal = SaveRefusal();
    if (!refusal.empty()) {
      NoteUntilKey("The descriptions were not saved: " + refusal + ".");
    } else {
      std::string failed;
      if (const int err = SaveAreaDatabase(swap_, EntryCount, AreaBase(), &failed); err != 0)
        NoteUntilKey(DatabaseWriteNote(err, failed, AreaBase(), "the descriptions were left as they were"));
    }
  }
  // The swap file is closed after the save because SaveAreaDatabase is handed that file as its
  // source, and closing erases it.
  swap_.Close();
  FileEntry*& current = FileEntries().CurrentEntry;
  if (current == &entry_) current = nullptr;
}

// ------------------------------------------------------------- loading

void FileEntryList::LoadArea() {
  EntryCount = 0;
  Loaded = {};
  const std::string folder = AreaFolder();
  // The folder's names, each with its first entry: a database record
  // joins the entry of its name.
  std::unordered_map<std::string, int32_t> firstOf;

  platform::SearchRec rec;
  for (int err = platform::FindFirst(folder + "*.*", platform::kAttrArchive, rec); err == 0;
       err = platform::FindNext(rec)) {
    if (rec.size <= 0 || rec.name == "." || rec.name == "..") continue;
    // The test comes after the skipped names and before counting, so a folder with exactly 1000
    // listable files is complete; the 1001st sets folderCut and ends the scan.
    if (EntryCount >= kMostAreaFiles) {
      Loaded.folderCut = true;
      break;
    }
    ++EntryCount;
    entry_.Clear();
    // emplace keeps the number already stored if a name comes up twice, so a database record joins
    // the first such entry.
    firstOf.emplace(rec.name, EntryCount);
    entry_.SetPString(kName, kNameCapacity, rec.name);
    // The entry holds a signed 32-bit size, so a larger file is shown and sorted as 2147483647
    // bytes rather than wrapping to a wrong value.
    entry_.View().SetInt32(kEntryBytes, static_cast<int32_t>(std::min<int64_t>(rec.size, INT32_MAX)));
    entry_.View().SetInt32(kEntryDate, PackedTimeToDate(rec.time));
    entry_.SetInt16(kEntryStatus, IsFileList(rec.name) ? 3 : 0);
    WriteEntry(EntryCount);
  }

  const std::string base = AreaBase();
  if (!textui::Trim(base).empty()) {
    const int err = ReadAreaDatabase(
        base,
        [&](const FileDbRecord& db) {
      // The name is upper-cased because the lookup is exact. The const_cast only satisfies
      // ImageView's pointer type; the header is read, not changed.
      const std::string name = textui::UpperCase(ImageView(const_cast<uint8_t*>(db.header.data()), db.header.size())
                                                     .PString(kName, kNameCapacity));
      const auto k = firstOf.find(name);
      if (k == firstOf.end()) return;   // a description without its file
      // The merge starts from a cleared entry, so the record's header replaces what the folder
      // scan stored. If two records carry the same name, the later one overwrites the earlier in
      // the same slot.
      MergeDbRecord(db);
      entry_.SetInt16(kEntryStatus, IsFileList(name) ? 3 : 1);
      WriteEntry(k->second);
        },
        &Loaded.databaseFile);
    // Records merged before the error stay in the list for viewing, but databaseUnread makes
    // SaveRefusal keep this partial set from replacing the database.
    if (err != 0) {
      Loaded.databaseUnread = true;
      Loaded.databaseError = err;
    }
  }
  if (Loaded.folderCut) {
    NoteUntilKey("Only the first " + std::to_string(kMostAreaFiles) + " files of " + folder +
                 " are listed; the descriptions will not be saved.");
  }
  if (Loaded.databaseUnread) {
    NoteUntilKey("Cannot read " + Loaded.databaseFile + " (" + platform::DosErrorText(Loaded.databaseError) +
                 "); the descriptions will not be saved.");
  }
  SortArea();
}

// Clearing first keeps description lines of the previously read entry from showing through when
// this record has fewer. Lines beyond kEntryDescLines are dropped.
void FileEntryList::MergeDbRecord(const FileDbRecord& rec) {
  entry_.Clear();
  std::copy(rec.header.begin(), rec.header.end(), entry_.bytes.begin());
  for (std::size_t n = 0; n < rec.lines.size() && n < kEntryDescLines; ++n)
    entry_.SetPString(DescOffset(n), kEntryDescCapacity, rec.lines[n]);
}

// ------------------------------------------------------------- sorting

std::string FileEntryList::SortKey(int32_t n) {
  ReadEntry(n);
  const int16_t status = entry_.Int16(kEntryStatus);
  // The leading letter outranks the rest of the key, so the groups stay apart whatever the sort
  // type: file lists, then described files, then orphans.
  std::string key(1, status == 3 ? 'A' : status == 1 ? 'B' : 'C');
  const std::string name = entry_.PString(kName, kNameCapacity);
  const int32_t date = entry_.View().Int32(kEntryDate), size = entry_.View().Int32(kEntryBytes);
  switch (SortType()) {
    case 0: key += Ordered(date, true) + name; break;
    case 1: key += Ordered(date, false) + name; break;
    case 2: key += name; break;
    case 3:
      // Inverting each byte gives descending names, and the padding makes it hold for names of
      // unequal length. For "AB" and "ABC" the third bytes become 223 (space) and 188 ('C'), so
      // "ABC" comes first; unpadded, "AB" would, being a prefix.
      for (char c : textui::PadRightTo(name, kNameCapacity)) key += static_cast<char>(255 - static_cast<uint8_t>(c));
      break;
    // Size keys carry no name, so files of equal size within a group end up in no fixed order.
    case 4: key += Ordered(size, true); break;
    case 5: key += Ordered(size, false); break;
    default: break;
  }
  return key;
}

void FileEntryList::QuickSort(int32_t lo, int32_t hi) {
  // An empty area arrives as the range 1 to 0 and must stop here, before entry 0 is read as a
  // pivot.
  if (hi == 0) return;
  int32_t i = lo, j = hi;
  // The pivot's key is copied because the entry itself may move during the partition.
  const std::string pivot = SortKey(lo + (hi - lo) / 2);
  FileEntry other;
  do {
    // The bounds hold with any keys, even ones a failing swap file gives.
    while (i < hi && SortKey(i) < pivot) ++i;
    while (j > lo && pivot < SortKey(j)) --j;
    if (i <= j) {
      // When both indexes meet on one entry there is nothing to exchange, but both must still step
      // past it so that the remaining ranges shrink.
      if (i != j) {
        // Entry i is read again because the last SortKey call left entry j in entry_. The second
        // buffer is needed to hold both entries while they change places.
        ReadEntry(i);
        swap_.Read(j, other);
        swap_.Write(i, other);
        WriteEntry(j);
      }
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) QuickSort(lo, j);
  if (i < hi) QuickSort(i, hi);
}

void FileEntryList::SortArea() {
  NoteFor("Sorting File Area!", kSortNoteMs, [&] { QuickSort(1, EntryCount); });
}

// ------------------------------------------------------------- the rows

void FileEntryList::DrawRow(int16_t x, int16_t y, int32_t row) {
  if (row < 1 || row > EntryCount) return;
  ReadEntry(row);
  const int end = X + Width;   // the last column of a row
  // Callers pass the column of the name plus one, as MarkRow does with X + 2, so the mark lands in
  // column X and the name starts at X + 1, where the highlight begins.
  int col = x - 2;
  auto put = [&](std::string_view text, uint8_t fg) {
    Write(col, y, text, fg);
    col += static_cast<int>(text.size());
  };
  put(entry_.Int16(kEntryMark) == 1 ? "\xFE" : " ", kYellow);
  put(textui::PadRightTo(entry_.PString(kName, kNameCapacity), kNameCapacity), kLightCyan);
  put("\xB3", kYellow);
  put(SizeText(entry_.View().Int32(kEntryBytes)), kLightCyan);
  put("\xB3", kYellow);
  put(textui::PadRightTo(DashDateText(entry_.View().Int32(kEntryDate)), 8), kLightCyan);
  put("\xB3", kYellow);
  switch (entry_.Int16(kEntryStatus)) {
    case 0: put("Orphan File.", kLightGreen); break;
    case 3: put("ASCII FILE LIST (ENTER TO IMPORT)", kYellow); break;
    default: {
      const std::string first = entry_.PString(DescOffset(0), kEntryDescCapacity);
      put(first.substr(0, std::min<std::size_t>(first.size(), kDescShown)), kWhite);
      if (col <= end) put(std::string(static_cast<std::size_t>(end - col + 1), ' '), kWhite);
      if (!entry_.PString(DescOffset(1), kEntryDescCapacity).empty() || first.size() > kDescShown) {
        // The four characters end exactly at the row's last column: with X 3 and Width 65 they
        // fill columns 65 to 68. That leaves col past the end, so the fill after the switch writes
        // nothing.
        col = X + Width - 3;
        put(" ...", kYellow);
      }
      break;
    }
  }
  if (col <= end) put(std::string(static_cast<std::size_t>(end - col + 1), ' '), kWhite);
}

void FileEntryList::AddRow(int32_t) {}

void FileEntryList::MarkRow(int32_t row) {
  if (row >= 1 && row <= EntryCount) {
    ReadEntry(row);
    // Any value other than 1 counts as unmarked and becomes 1. The entry must be written before
    // DrawRow, which reads it from the swap file again.
    entry_.SetInt16(kEntryMark, entry_.Int16(kEntryMark) == 1 ? 0 : 1);
    WriteEntry(row);
    textui::HideMouseCursor();
    DrawRow(static_cast<int16_t>(X + 2), static_cast<int16_t>(Y + Current - Top), Current);
    HighlightRow();
    textui::ShowMouseCursor();
  }
  textui::FormEngine().LastKey = 0;
}

void FileEntryList::EditRow(int32_t row) {
  if (row < 1 || row > EntryCount) return;
  textui::SavedScreen saved;
  ReadEntry(row);

  if (entry_.Int16(kEntryStatus) == 3) {
    const std::string listName = entry_.PString(kName, kNameCapacity);
    textui::HideMouseCursor();
    textui::DrawFrame(15, 8, 44, 11, kWhite, kRed, 1, "Management");
    Write(18, 10, "IMPORT NEW FILES ", kWhite, kRed);
    Write(35, 10, "[", kLightCyan, kRed);
    Write(36, 10, "Y", kYellow, kRed);
    Write(37, 10, "/", kLightCyan, kRed);
    Write(38, 10, "N", kYellow, kRed);
    Write(39, 10, "]: ", kLightCyan, kRed);
    textui::ShowMouseCursor();
    services::GiveUpTimeSlice();
    uint8_t key = static_cast<uint8_t>(platform::ReadKey());
    // A first byte of 0 announces a scan code. The flag is kept because a scan code can equal a
    // letter: Shift+F6 gives 89, the code of 'Y', and must not start an import.
    const bool extended = key == 0;
    if (extended) key = static_cast<uint8_t>(platform::ReadKey());
    uint8_t& lastKey = textui::FormEngine().LastKey;
    lastKey = extended ? key : static_cast<uint8_t>(textui::UpperCase(std::string(1, static_cast<char>(key)))[0]);
    saved.Restore();
    // Only an import that ran replaces what the manager holds: the edits
    // not yet written stay when the list could not be read.
    if (!extended && lastKey == 'Y' && ImportList(AreaFolder() + listName).imported) {
      EntryCount = 0;
      LoadArea();
      Count = EntryCount;
      KeepCurrentInView();
    }
    DrawList();
    return;
  }

  // The name and the old status are kept here because the form changes the entry and the sort
  // later reuses the buffer.
  const std::string name = entry_.PString(kName, kNameCapacity);
  const bool wasOrphan = entry_.Int16(kEntryStatus) == 0;
  auto form = std::make_unique<textui::Form>();
  // The keywords change the entry with every key; it goes back to the
  // swap file however the screen ends.
  if (LoadScreen(*form, "MANED.CRS")) PollUntilAccepted(*form);
  // Text in either of the first two lines makes the file described. Emptying them does not turn it
  // back into an orphan.
  if (!entry_.PString(DescOffset(0), kEntryDescCapacity).empty() ||
      !entry_.PString(DescOffset(1), kEntryDescCapacity).empty()) {
    entry_.SetInt16(kEntryStatus, 1);
  }
  const bool described = entry_.Int16(kEntryStatus) == 1;
  WriteEntry(row);
  form.reset();
  saved.Restore();

  // Becoming described moves the file to another sort group, so its row number is no longer valid
  // and it is looked up by name. If it is not found, row 1 becomes current.
  if (wasOrphan && described) {
    SortArea();
    Current = 1;
    for (int32_t r = 1; r <= Count; ++r) {
      ReadEntry(r);
      if (entry_.PString(kName, kNameCapacity) == name) {
        Current = r;
        break;
      }
    }
    Top = Current;
    // Keeps the window from running past the end: with 30 entries, 18 rows and row 25 current, Top
    // becomes 12. With 10 entries it would be -8, which the next line raises to 1.
    if (Top > Count - Rows) Top = Count - Rows;
    if (Top < 1) Top = 1;
  }
  DrawListRows();
}

void FileEntryList::Import() {
  textui::SavedScreen saved;
  // Cleared so that a name from an earlier import is not used again; if the screen cannot be
  // loaded, the path stays empty and no import runs.
  EditorVars().NewFile.clear();
  auto form = std::make_unique<textui::Form>();
  bool cancelled = false;
  if (LoadScreen(*form, "IMPNAME.CRS")) {
    PollUntilAccepted(*form);
    // The import replaces the area's whole database: Esc leaves without it.
    cancelled = textui::FormEngine().LastKey == platform::kKeyEsc;
  }
  form.reset();
  saved.Restore();
  // The path is used as typed, without the area's folder in front, unlike a list chosen in
  // EditRow.
  const std::string path = textui::Trim(EditorVars().NewFile);
  // Only an import that ran replaces what the manager holds: the edits
  // not yet written stay when the list could not be read.
  if (!cancelled && !path.empty() && ImportList(path).imported) {
    EntryCount = 0;
    LoadArea();
    Count = EntryCount;
  }
  Top = 1;
  Current = 1;
  DrawList();
}

void FileEntryList::RemoveRow(int32_t) { DeleteMarkedFiles(*this); }
void FileEntryList::OKeyAction(int32_t) { OrphanMarkedFiles(*this); }
void FileEntryList::CopyMarked() { CopyMarkedFiles(*this); }

// ------------------------------------------------------------- the screen

namespace {

// The buttons of "MANAGE.CRS" by field number.
enum class Button { None, Edit, Mark, Copy, Orphan, Delete, Import, Close };
// Must equal the value of Button::Close. The enumerators follow the screen's field numbers, so
// renumbering fields there means changing both.
constexpr int kCloseButton = 7;

void RunButton(FileEntryList& list, textui::Form& form, Button b) {
  switch (b) {
    case Button::Edit:
      platform::Delay(100);
      textui::FocusList(list, form);
      platform::Delay(350);
      list.EditRow(list.Current);
      break;
    case Button::Mark:
      textui::FocusList(list, form);
      list.MarkRow(list.Current);
      break;
    case Button::Copy:
      textui::FocusList(list, form);
      list.CopyMarked();
      break;
    case Button::Orphan:
    case Button::Delete:
      platform::Delay(80);
      textui::FocusList(list, form);
      textui::HideMouseCursor();
      if (b == Button::Orphan) list.OKeyAction(list.Current);
      else list.RemoveRow(list.Current);
      textui::ShowMouseCursor();
      break;
    case Button::Import:
      textui::FocusList(list, form);
      list.Import();
      break;
    default: break;
  }
}

}  // namespace

// The list is declared after the form and so is destroyed before it.
void ManageFileArea(int32_t areaRow) {
  auto form = std::make_unique<textui::Form>();
  if (!LoadScreen(*form, "MANAGE.CRS")) return;
  if (form->Current) form->Current->Hide();
  FileEntryList list;
  textui::HideMouseCursor();
  // A 25-line screen gets 18 list rows; any other height gets 43.
  const int err = list.Init(areaRow, 3, 4, 65, static_cast<int16_t>(textui::TextScreen().ScreenRows == 25 ? 18 : 43));
  textui::ShowMouseCursor();
  if (err != 0) {
    if (list.FailedFile() == kEntrySwapName) {
      NoteUntilKey("VIRTUAL MEMORY ERROR: cannot make " + list.FailedFile() + " (" + platform::DosErrorText(err) +
                   ").");
    } else {
      NoteUntilKey("Cannot read the area from " + list.FailedFile() + " (" + platform::DosErrorText(err) + ").");
    }
    // Init had already pointed CurrentEntry at this list's buffer, so Done is needed here too, to
    // clear it.
    list.Done();
    return;
  }
  for (;;) {
    const int16_t code = textui::ListFormPoll(list, *form);
    if (code == textui::kListPollNone) continue;
    // The current field's name is read as the button number. Escape overrides it with the close
    // button, and a number outside 1 to 7 just continues the polling.
    int b = textui::TextToInt(form->CurrentFieldName());
    if (code == textui::kListPollEscape) b = kCloseButton;
    if (b >= 1 && b < kCloseButton) RunButton(list, *form, static_cast<Button>(b));
    if (b == kCloseButton) break;
  }
  // The database is written here and not by the destructor: leaving without Done would erase the
  // swap file and lose the edits.
  list.Done();
}

}  // namespace config
