/*
 * Turns the manager's entries or an imported text list into an area's description database, and
 * reads such a database back. Both sources feed an AreaDatabaseWriter: Add appends to four strings
 * in memory, and Commit alone writes files, so a run that stops earlier leaves the old ones alone.
 * The import holds one pending file until the next name line or the end of the list, because its
 * media class and line count depend on the continuation lines. Errors travel back as a code with a
 * file name, and ImportList words them for the operator.
 */
#include "config/files/databases.h"

#include <algorithm>
#include <unordered_map>

#include "config/files/entry_swap.h"
#include "config/files/manager.h"
#include "config/item_screens.h"
#include "config/lists/partial_record.h"
#include "config/records/area_records.h"
#include "config/records/file_entry.h"
#include "config/records/record_image.h"
#include "platform/console/console.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/runtime/clock.h"
#include "textui/file_utils.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace config {

namespace {

// Offsets shared by the text, name and date records.
constexpr std::size_t kIndexMain = 9, kIndexLines = 11, kIndexValue = 13;
// Offsets of the main record past its header.
constexpr std::size_t kMainFirstLine = 79, kMainLineCount = 81;
// Header fields.
constexpr std::size_t kHeadName = 0, kHeadDate = 13, kHeadSize = 17, kHeadClass = 21;
// With its length byte a name fills 13 bytes: 0 to 12 of the header, where the date follows at 13,
// and 13 to 25 of a 26-byte name record.
constexpr std::size_t kNameCapacity = 12;

constexpr uint8_t kWhite = 15, kYellow = 14, kBlue = 1;

// The list's lines as a text file reads them: CR LF, LF or CR end a line,
// Ctrl-Z ends the file, and a line holds at most 255 characters.
std::vector<std::string> TextLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string cur;
  // Tells a last line without an ending from no line at all: "A", CR, LF, "B" gives two lines,
  // while "A", CR, LF gives one.
  bool open = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1A') break;
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    // Characters past the limit are dropped, not carried over into another line.
    if (cur.size() < static_cast<std::size_t>(textui::kMaxStringLength)) cur += c;
    open = true;
  }
  if (open) lines.push_back(cur);
  return lines;
}

bool Contains(std::string_view s, std::string_view sub) { return s.find(sub) != std::string_view::npos; }

bool ContainsAny(std::string_view s, std::initializer_list<std::string_view> subs) {
  for (std::string_view sub : subs)
    if (Contains(s, sub)) return true;
  return false;
}

std::string Cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

}  // namespace

// Joins the two as they are, so the extension must bring its own dot.
std::string DatabaseFile(std::string_view base, std::string_view extension) {
  return std::string(base) + std::string(extension);
}

// A main record points at its lines by first text record and count: first 7 and count 3 read text
// records 7, 8 and 9. Both files are in memory before the first call of `each`.
int ReadAreaDatabase(std::string_view base, const std::function<void(const FileDbRecord&)>& each,
                     std::string* failedFile) {
  std::string main, text;
  auto read = [](const std::string& name, std::string& bytes) {
    const int err = platform::ReadWholeFile(name, bytes);
    // A database not made yet describes nothing.
    if (err == platform::kDosFileNotFound || err == platform::kDosPathNotFound) {
      bytes.clear();
      return 0;
    }
    return err;
  };
  for (auto [extension, bytes] : {std::pair<std::string_view, std::string*>{".MDB", &main}, {".TDB", &text}}) {
    const std::string name = DatabaseFile(base, extension);
    if (const int err = read(name, *bytes); err != 0) {
      if (failedFile) *failedFile = name;
      return err;
    }
  }
  // The division drops a tail: 200 bytes of main records are two of 85, and the last 30 bytes are
  // ignored.
  const std::size_t mains = main.size() / kDbMainSize;
  const std::size_t texts = text.size() / kDbTextSize;
  for (std::size_t r = 0; r < mains; ++r) {
    auto* rec = reinterpret_cast<uint8_t*>(main.data() + r * kDbMainSize);
    const ImageView m(rec, kDbMainSize);
    FileDbRecord out;
    std::copy_n(rec, kDbHeaderSize, out.header.begin());
    const int first = m.Int16(kMainFirstLine);
    const int count = std::min<int>(m.Int16(kMainLineCount), kDbMostLines);
    // A negative first line, or a count of zero or less, gives no lines, but the record is still
    // handed over with its header.
    for (int j = 0; first >= 0 && j < count; ++j) {
      const std::size_t t = static_cast<std::size_t>(first + j);
      if (t >= texts) break;
      const ImageView line(reinterpret_cast<uint8_t*>(text.data() + t * kDbTextSize), kDbTextSize);
      out.lines.push_back(line.PString(kIndexValue, kDbLineCapacity));
    }
    // The record is a local of this pass, so `each` must copy what it wants to keep.
    each(out);
  }
  return 0;
}

// A file whose tail cannot be read is passed over without a word here.
void TellPartialDatabaseRecords(std::string_view base) {
  for (auto [extension, size] : {std::pair<std::string_view, std::size_t>{".MDB", kDbMainSize},
                                 {".TDB", kDbTextSize},
                                 {".NDB", kDbNameSize},
                                 {".DDB", kDbDateSize}}) {
    const std::string name = DatabaseFile(base, extension);
    std::string partial;
    if (ReadPartialRecordOf(name, size, partial) == 0) TellPartialRecord(name, static_cast<int64_t>(partial.size()));
  }
}

bool AreaDatabaseWriter::Add(const FileDbHeader& header, std::span<const std::string> lines) {
  // A file without lines still gets one blank text record, so its first line number always points
  // at a record of its own.
  const int32_t n = std::clamp<int32_t>(static_cast<int32_t>(lines.size()), 1, kDbMostLines);
  // Numbers run from 0 to 32767, so 32768 records fit. With 32765 lines held, a file of 3 goes in
  // and one of 4 is refused. Testing before anything is appended keeps the four strings in step
  // and makes the 16-bit casts below exact.
  if (files_ + 1 > kDbMostRecords + 1 || lines_ + n > kDbMostRecords + 1) return false;
  FileDbHeader head = header;
  const ImageView h(head.data(), head.size());
  const auto number = static_cast<int16_t>(files_);
  const auto count = static_cast<int16_t>(n);

  // Text, name and date records share this start: the number of their main record and its line
  // count, after nine zero bytes.
  auto indexRecord = [&](std::size_t size) {
    std::string rec(size, '\0');
    ImageView v(reinterpret_cast<uint8_t*>(rec.data()), size);
    v.SetInt16(kIndexMain, number);
    v.SetInt16(kIndexLines, count);
    return rec;
  };
  for (int32_t j = 0; j < n; ++j) {
    std::string rec = indexRecord(kDbTextSize);
    const std::string line = j < static_cast<int32_t>(lines.size()) ? lines[static_cast<std::size_t>(j)] : "";
    ImageView(reinterpret_cast<uint8_t*>(rec.data()), kDbTextSize).SetPString(kIndexValue, kDbLineCapacity, line);
    text_ += rec;
  }
  // Name and date are taken from the header itself, so the index records agree with the main
  // record.
  std::string name = indexRecord(kDbNameSize);
  ImageView(reinterpret_cast<uint8_t*>(name.data()), kDbNameSize)
      .SetPString(kIndexValue, kNameCapacity, h.PString(kHeadName, kNameCapacity));
  names_ += name;
  std::string date = indexRecord(kDbDateSize);
  ImageView(reinterpret_cast<uint8_t*>(date.data()), kDbDateSize).SetInt32(kIndexValue, h.Int32(kHeadDate));
  dates_ += date;

  std::string rec(kDbMainSize, '\0');
  std::copy(head.begin(), head.end(), rec.begin());
  ImageView m(reinterpret_cast<uint8_t*>(rec.data()), kDbMainSize);
  // lines_ must still be the total before this file. If the first file has 3 lines, it stores 0
  // and the second stores 3; advancing lines_ earlier would point each record past its own lines.
  m.SetInt16(kMainFirstLine, static_cast<int16_t>(lines_));
  m.SetInt16(kMainLineCount, count);
  main_ += rec;
  lines_ += n;
  ++files_;
  return true;
}

// Gathers the tails of all four old files before writing any, so a tail that cannot be read ends
// the call with nothing changed.
int AreaDatabaseWriter::Commit(std::string_view base, std::string* failedFile) const {
  struct Target {
    std::string_view extension;
    std::size_t recordSize;
    const std::string& records;
    std::string name, bytes;
  };
  Target targets[] = {{".MDB", kDbMainSize, main_, {}, {}},
                      {".TDB", kDbTextSize, text_, {}, {}},
                      {".NDB", kDbNameSize, names_, {}, {}},
                      {".DDB", kDbDateSize, dates_, {}, {}}};
  for (Target& t : targets) {
    t.name = DatabaseFile(base, t.extension);
    // A partial record at the end of the old file stays behind the new
    // records, as in every record file.
    std::string partial;
    if (const int err = ReadPartialRecordOf(t.name, t.recordSize, partial); err != 0) {
      if (failedFile) *failedFile = t.name;
      return err;
    }
    t.bytes = t.records + partial;
  }
  const platform::WholeFile files[] = {{targets[0].name, targets[0].bytes},
                                       {targets[1].name, targets[1].bytes},
                                       {targets[2].name, targets[2].bytes},
                                       {targets[3].name, targets[3].bytes}};
  std::size_t failed = 0;
  const int err = platform::WriteWholeFiles(files, &failed);
  // The index is held to 3, the last target, so the lookup stays inside the table whatever number
  // comes back.
  if (err != 0 && failedFile) *failedFile = targets[std::min<std::size_t>(failed, 3)].name;
  return err;
}

int SaveAreaDatabase(EntrySwapFile& entries, int32_t count, std::string_view base, std::string* failedFile) {
  AreaDatabaseWriter db;
  FileEntry e;
  // The reads are not checked one by one. Failed is asked once after the loop, and that has to
  // happen before Commit, or bad entries would replace the old database.
  for (int32_t i = 1; i <= count; ++i) {
    entries.Read(i, e);
    if (e.Int16(kEntryStatus) != 1) continue;
    std::vector<std::string> lines;
    for (std::size_t n = 0; n < kEntryDescLines; ++n) lines.push_back(e.PString(kEntryDesc + n * kEntryDescStride, kEntryDescCapacity));
    // Blank lines between filled ones stay, and only those at the end go: "A", "", "B" and then
    // blanks keep 3 lines. An entry with blank lines only keeps 1.
    std::size_t used = 1;
    for (std::size_t n = 0; n < lines.size(); ++n)
      if (!textui::Trim(lines[n]).empty()) used = n + 1;
    lines.resize(used);
    FileDbHeader header;
    std::copy_n(e.bytes.begin(), kDbHeaderSize, header.begin());
    if (!db.Add(header, lines)) return kDbTooBig;
  }
  // What the swap file gave back is not the area's entries.
  if (entries.Failed()) return kDbSwapFailed;
  return db.Commit(base, failedFile);
}

// A swap file failure names the swap file, since no database file is at fault. When no file name
// was noted, as with kDbTooBig from SaveAreaDatabase, the note speaks of the ".MDB" file.
std::string DatabaseWriteNote(int error, std::string_view failedFile, std::string_view base,
                              std::string_view outcome) {
  if (error == kDbSwapFailed)
    return "The manager's swap file " + std::string(kEntrySwapName) + " failed; " + std::string(outcome) + ".";
  const std::string file = failedFile.empty() ? DatabaseFile(base, ".MDB") : std::string(failedFile);
  return "Could not write " + file + " (" + DatabaseErrorText(error) + "); " + std::string(outcome) + ".";
}

std::string DatabaseErrorText(int error) {
  switch (error) {
    case kDbTooBig: return "more descriptions than the database holds";
    case kDbSwapFailed: return "the manager's swap file failed";
    default: return platform::DosErrorText(error);
  }
}

// The name decides first, and the lines are looked at only if it leaves class 1. They are
// upper-cased here but the name is not, so the caller must pass it in upper case.
int16_t MediaClass(std::string_view name, std::span<const std::string> lines) {
  int16_t cls = 1;
  if (Contains(name, ".TXT")) cls = 5;
  if (ContainsAny(name, {".GIF", ".PCX", ".TGA", ".ICO", ".BMP", ".JPG", ".JFF"})) cls = 3;
  if (ContainsAny(name, {".FLI", ".GL", ".ANI", ".AA"})) cls = 4;
  if (cls != 1) return cls;
  for (const std::string& raw : lines) {
    const std::string line = textui::UpperCase(raw);
    if (cls != 3 && (Contains(line, "TXT") || Contains(line, "DOC"))) cls = 5;
    // Picture and sound together make 4, in either order: a line with "GIF" gives 3, and "SOUND
    // BLASTER" on it or a later line raises that to 4.
    if (ContainsAny(line, {"GIF", "PCX", "TGA", "ICO", "BMP", "RLE", "JPG", "JFF"})) cls = (cls == 4 || cls == 2) ? 4 : 3;
    if (ContainsAny(line, {".MOD", ".VOC", ".WAV", ".SND", " GUS ", "GRAVIS ULTRA", "SOUND BLASTER", "SOUNDBLASTER",
                           "MDI"}))
      cls = (cls == 4 || cls == 3) ? 4 : 2;
    if (ContainsAny(line, {".FLI", ".GL", "ANIMAT", ".AA"})) cls = 4;
    // Class 4 is final. Without this stop, "TXT" or "DOC" on a later line would turn it into 5.
    if (cls == 4) break;
  }
  return cls;
}

// The name gets joined to a folder, so a separator or drive colon in it would lead to a file
// elsewhere.
bool IsPlainFileName(std::string_view name) noexcept {
  return name.find_first_of("\\/:") == std::string_view::npos && platform::IsValid83(name);
}

std::string DashDateText(int32_t date) {
  std::string t = std::to_string(date);
  // The 2000s as the file dates carry them: 1YYMMDD.
  if (t.size() == 7 && t[0] == '1') t.erase(0, 1);
  // A number loses its leading zero: 50512 becomes "050512" and shows as "05-12-05".
  if (t.size() == 5) t.insert(0, 1, '0');
  // The sign needs its own test, since "-40512" is six characters long. From six characters on,
  // the three pairs below lie inside the text.
  if (t.size() < 6 || date < 0) return {};
  return t.substr(2, 2) + "-" + t.substr(4, 2) + "-" + t.substr(0, 2);
}

// ------------------------------------------------------------ import window

ImportWindow::ImportWindow(int left, int top, int right, int bottom) noexcept
    : left_(left), top_(top), right_(right), bottom_(bottom), line_(top) {}

// Area column 1 is screen column left_. col_ moves on with each character, so a further Write
// continues where this one ended.
void ImportWindow::Write(std::string_view text, uint8_t fg) {
  const uint8_t attr = textui::Attr(fg, kBlue);
  for (char c : text) {
    const int col = left_ + col_ - 1;
    if (col > right_) break;   // the area clips; it never wraps
    textui::CellChar(col, line_) = static_cast<uint8_t>(c);
    textui::CellAttr(col, line_) = attr;
    ++col_;
  }
}

// Moves only the column and clears nothing, so cells the text does not cover keep what they had.
void ImportWindow::WriteAt(int col, std::string_view text, uint8_t fg) {
  col_ = std::max(col, 1);
  Write(text, fg);
}

// Shows the finished line before moving on. At the bottom the area scrolls and line_ stays, so
// later text goes to the bottom line again.
void ImportWindow::NewLine() {
  col_ = 1;
  ShowProgress();
  if (line_ < bottom_) {
    ++line_;
    return;
  }
  textui::ScrollRect(left_ - 1, top_, right_ - 1, bottom_, 1);
  // Write touches only the cells its text covers, so the freed line is blanked first, or old
  // characters could show between the columns.
  for (int col = left_; col <= right_; ++col) {
    textui::CellChar(col, bottom_) = ' ';
    textui::CellAttr(col, bottom_) = textui::Attr(kWhite, kBlue);
  }
}

void ImportWindow::ShowProgress() {
  // About twenty times a second: often enough to watch, seldom enough that
  // drawing never costs the import much.
  constexpr uint64_t kEveryMicros = 50000;
  const uint64_t now = platform::NowMicros();
  // A shownAt_ of 0 means nothing was shown yet, so the first call draws at once. After that, a
  // call 49999 microseconds later is skipped and one at 50000 draws.
  if (shownAt_ != 0 && now - shownAt_ < kEveryMicros) return;
  shownAt_ = now;
  // Presents the screen and takes the input that came meanwhile, so a
  // signal to stop is acted on here too.
  platform::WaitForInput(0);
}

// ------------------------------------------------------------------ import

namespace {

// The files of an area's folder by upper-cased name, read in one scan: a
// list names its files one line at a time, and each scan of the folder
// would read all of it again.
class FolderIndex {
 public:
  // The folder must end in its separator, because the pattern is appended directly.
  explicit FolderIndex(std::string_view folder) {
    platform::SearchRec rec;
    for (int err = platform::FindFirst(std::string(folder) + "*.*", platform::kAttrAnyFile, rec); err == 0;
         err = platform::FindNext(rec)) {
      // The first entry of a name is the one a lookup by that name finds.
      const bool isFolder = (rec.attr & platform::kAttrDirectory) != 0;
      // A folder gets size 0, which the import treats like a missing file. Sizes beyond 32 bits
      // are held to the largest signed value and do not turn negative.
      files_.emplace(rec.name, File{isFolder ? 0 : static_cast<int32_t>(std::clamp<int64_t>(rec.size, 0, INT32_MAX)),
                                    PackedTimeToDate(rec.time)});
    }
  }
  // Size (0 for a folder or no such file) and date of a plain file name.
  int32_t Size(const std::string& upperName) const {
    const auto f = files_.find(upperName);
    return f == files_.end() ? 0 : f->second.size;
  }
  int32_t Date(const std::string& upperName) const {
    const auto f = files_.find(upperName);
    return f == files_.end() ? 0 : f->second.date;
  }

 private:
  struct File {
    int32_t size, date;
  };
  std::unordered_map<std::string, File> files_;
};

// The file waiting for its continuation lines.
struct PendingFile {
  std::string name;
  int32_t size = 0, date = 0;
  std::vector<std::string> lines;   // at most 10
  int count = 0;                    // lines seen
};


// Text already wider than the column is left whole.
std::string RightAligned(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

ImportOutcome ImportFileList(std::string_view name, std::string_view folder, std::string_view areaFolder,
                             std::string_view base, ImportWindow* window) {
  ImportOutcome out;
  const std::string listName = std::string(folder) + std::string(name);
  const bool empty = textui::FileSizeOf(listName) == 0;
  std::string bytes;
  // The read error is handled before the empty test, so a missing list is reported as an error and
  // not as an empty list.
  if (int err = platform::ReadWholeFile(listName, bytes); err != 0) {
    out.error = err;
    out.failedFile = listName;
    return out;
  }
  if (empty || bytes.empty()) {
    out.emptyList = true;
    return out;
  }
  const FolderIndex files(areaFolder);

  AreaDatabaseWriter db;
  PendingFile pending;
  bool havePending = false;
  auto show = [&](int col, std::string_view text, uint8_t fg) {
    if (window) window->WriteAt(col, text, fg);
  };
  auto newLine = [&] {
    if (window) window->NewLine();
  };
  // Hands the waiting file to the database, and does nothing when none waits, so it can be called
  // before each name line and again at the end.
  auto writePending = [&] {
    if (!havePending) return;
    havePending = false;
    // After one refusal nothing more is added, even if a later file with fewer lines would fit.
    // That keeps the files written an unbroken run from the start of the list, as ImportList's
    // note says.
    if (out.cutShort) return;
    FileDbHeader header{};
    ImageView h(header.data(), header.size());
    h.SetPString(kHeadName, kNameCapacity, pending.name);
    h.SetInt32(kHeadDate, pending.date);
    h.SetInt32(kHeadSize, pending.size);
    h.SetInt16(kHeadClass, MediaClass(pending.name, pending.lines));
    if (!db.Add(header, pending.lines)) out.cutShort = true;
  };

  for (std::string line : TextLines(bytes)) {
    // A blank line does not end a description, and skipping it here makes line[0] below valid.
    if (textui::Trim(line).empty()) continue;
    if (line[0] == ' ') {
      // With no file waiting, the line belongs to a name that was turned away, or comes before the
      // first name.
      if (!havePending) continue;
      line = textui::Trim(line);
      // Drops a three-character mark in brackets: "[5] Maps" becomes "Maps".
      if (!line.empty() && line[0] == '[') {
        textui::FastDelete(line, 1, 3);
        line = textui::Trim(line);
      }
      if (!line.empty() && line[0] == '|') textui::FastDelete(line, 1, 2);
      show(26, line, kWhite);
      newLine();
      // The echo above shows the whole line; the stored one is shorter. A line of 45 characters
      // keeps 44, and one of 46 keeps 43.
      if (line.size() > 45) line = Cut(line, 43);
      ++pending.count;
      // The name line's own text counts as the first, so nine continuation lines are kept and
      // later ones are only echoed.
      if (pending.count <= kDbMostLines) pending.lines.push_back(Cut(line, 44));
      continue;
    }
    // Has to run before the new name is judged: it clears havePending, so a name turned away below
    // does not pass its continuation lines to the file before it.
    writePending();
    // A size column and an MM-DD-YY date after the name go.
    auto at = [&](int i) { return i <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(i - 1)] : '\0'; };
    // Columns count from 1. The date stands in columns 24 to 31 or 23 to 30, and deleting 19
    // characters from column 14 moves the text at column 33 up to 14.
    if (line.size() > 30 && ((at(23) == ' ' && at(26) == '-' && at(29) == '-') ||
                             (at(22) == ' ' && at(25) == '-' && at(28) == '-'))) {
      textui::FastDelete(line, 14, 19);
    }
    // A line without a space is all name. For "A.TXT Maps" p is 6, so the copy holds the name and
    // the space, which Trim removes.
    int p = textui::FastPos(" ", line);
    if (p == 0) p = static_cast<int>(line.size());
    const std::string fileName = textui::UpperCase(textui::Trim(Cut(textui::FastCopy(line, 1, p), kNameCapacity)));
    textui::FastDelete(line, 1, p);
    std::string rest = textui::Trim(line);
    if (!rest.empty() && rest[0] == '[') {
      textui::FastDelete(rest, 1, 3);
      rest = textui::Trim(rest);
    }
    // A name that is not plain gets size 0 without a lookup, and so leaves by the same test as a
    // missing or empty file.
    const int32_t size = IsPlainFileName(fileName) ? files.Size(fileName) : 0;
    if (size <= 0) continue;
    pending = PendingFile{fileName, size, files.Date(fileName), {Cut(rest, 44)}, 1};
    havePending = true;
    // The cursor already stands on a fresh line, so this leaves a blank one between two files.
    newLine();
    show(1, fileName, kWhite);
    // Thousands of bytes, rounded down: 250999 shows as " 250K" and 999 as "   0K".
    show(13, RightAligned(std::to_string(size / 1000), 4) + "K", kWhite);
    show(19, std::to_string(pending.date), kWhite);
    show(26, rest, kWhite);
    newLine();
  }
  // The last file has no name line after it to push it out.
  writePending();
  out.files = db.Files();
  // Runs even when no name was accepted or the list was cut short, so a list without a usable name
  // leaves a database with no whole records.
  out.error = db.Commit(base, &out.failedFile);
  out.imported = out.error == 0;
  return out;
}

ImportOutcome ImportList(std::string_view path) {
  // The folder keeps its separator because it is joined directly to the name. A path without one,
  // such as "A:FILES.BBS", stays whole as the name and is not cut to 12 characters.
  const std::size_t cut = path.find_last_of("\\/");
  const std::string folder = cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
  const std::string name =
      cut == std::string_view::npos ? std::string(path) : Cut(path.substr(cut + 1), kNameCapacity);
  const std::string areaFolder = AreaRecords().FileAreaBuffer.PString(36, 42);   // FPATH
  const std::string base = AreaRecords().FileAreaBuffer.PString(176, 45);        // FDOSNAME

  textui::SavedScreen saved;
  const int bottom = textui::TextScreen().ScreenRows == 25 ? 20 : 40;
  textui::DrawFrame(3, 5, 76, bottom, kWhite, kBlue, 1, "");
  // Lies inside the frame with one free column at the left: on 25 rows it covers columns 5 to 75
  // and rows 6 to 19.
  ImportWindow window(5, 6, 75, bottom - 1);
  window.WriteAt(1, textui::UpperCase(folder + name + " --> " + base + ".xDB"), kYellow);
  window.NewLine();
  window.NewLine();
  const ImportOutcome out = ImportFileList(name, folder, areaFolder, base, &window);
  // The old screen comes back before the notes, so they do not appear over the import window.
  saved.Restore();
  const std::string list = folder + name;
  // Only the list's own name means it could not be read; another name is a database file. Both
  // sides join folder and name the same way, and the test depends on that.
  if (out.error != 0 && out.failedFile == list) {
    NoteUntilKey("Could not import " + list + " (" + platform::DosErrorText(out.error) +
                 "); the descriptions were left as they were.");
  } else if (out.error != 0) {
    NoteUntilKey(DatabaseWriteNote(out.error, out.failedFile, base, "the descriptions were left as they were"));
  } else if (out.emptyList) {
    NoteUntilKey(list + " is empty; nothing was imported.");
  } else if (out.cutShort) {
    NoteUntilKey("The list names more files than a database holds; the first " + std::to_string(out.files) +
                 " were imported.");
  }
  return out;
}

}  // namespace config
