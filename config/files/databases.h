// The description databases of a file area, which the board program reads:
// four files of fixed-size records at the path and base name FDOSNAME of
// the area's record.  ".MDB" holds one main record per described file,
// ".TDB" one text record per description line, ".NDB" and ".DDB" the
// name and date indexes, the three of one file at the same record number.
// The editor never updates them in place: they are written anew, all four
// together, when the file area manager closes, when marked files are copied
// to an area, and when a "FILES.BBS"-style list is imported.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace config {

class EntrySwapFile;

constexpr std::size_t kDbMainSize = 85;   // ".MDB"
constexpr std::size_t kDbTextSize = 62;   // ".TDB"
constexpr std::size_t kDbNameSize = 26;   // ".NDB"
constexpr std::size_t kDbDateSize = 17;   // ".DDB"
// The first bytes of a main record, laid out as those of a FileEntry:
// name, date, size, media class, 23 bytes of the board's, download count,
// uploader.
constexpr std::size_t kDbHeaderSize = 79;
constexpr std::size_t kDbLineCapacity = 48;   // characters of a text record
constexpr int kDbMostLines = 10;               // lines the editor keeps per file
// Record numbers in the files are signed 16-bit.
constexpr int32_t kDbMostRecords = 32767;

using FileDbHeader = std::array<uint8_t, kDbHeaderSize>;

// Errors of a database write besides the DOS ones.
constexpr int kDbTooBig = -1;       // more than the record numbers hold
constexpr int kDbSwapFailed = -2;   // the entries could not be read back
std::string DatabaseErrorText(int error);

// One main record as read, with the description lines it names.
struct FileDbRecord {
  FileDbHeader header{};
  std::vector<std::string> lines;   // at most kDbMostLines
};

// The four file names of a database.
std::string DatabaseFile(std::string_view base, std::string_view extension);

// Reads every whole main record of base + ".MDB" in order and hands it,
// with its lines from base + ".TDB", to `each`.  Missing files read as
// empty; a record cut short at the end of the file is not a record; lines
// that lie outside the text file, or past the first ten, are not read.
// 0, or the DOS error that kept a file from being read (nothing is handed
// over then; failedFile, when given, names the file).
int ReadAreaDatabase(std::string_view base, const std::function<void(const FileDbRecord&)>& each,
                     std::string* failedFile = nullptr);
// Tells the operator of each of the four files that ends in a partial
// record (the rule of every record file).
void TellPartialDatabaseRecords(std::string_view base);

// A database built in memory and written as a whole.
class AreaDatabaseWriter {
 public:
  // Appends one described file: its lines 1 to n (1 <= n <= 10, each cut to
  // 48 characters) as text records, its name and date records, then its
  // main record.  false, and nothing appended, when the record numbers of
  // the files could not hold it.
  bool Add(const FileDbHeader& header, std::span<const std::string> lines);
  int32_t Files() const noexcept { return files_; }
  // Writes the four files through work files that replace the old ones
  // only when all four are complete; a partial record at the end of an old
  // file stays behind the new records.  0 or the DOS error (failedFile,
  // when given, names the file it was on); on an error the old database
  // is as it was.
  int Commit(std::string_view base, std::string* failedFile = nullptr) const;

 private:
  std::string main_, text_, names_, dates_;
  int32_t files_ = 0, lines_ = 0;
};

// Writes the database `base` anew from the described entries 1 to count of
// the manager's swap file, in their order: lines FDESC1 to the last that is
// not blank (at least one).  Orphans and file lists are left out.  0 or the
// DOS error (failedFile, when given, names the file it was on); the old
// database stays on an error.
int SaveAreaDatabase(EntrySwapFile& entries, int32_t count, std::string_view base,
                     std::string* failedFile = nullptr);

// The media class of an imported file from its name and description lines:
// 1 other, 2 sound, 3 picture, 4 animation (also pictures with sound),
// 5 text.
int16_t MediaClass(std::string_view name, std::span<const std::string> lines);

// Whether a name from a database, a list or an entry names a file of the
// folder it is joined to and nothing else: a valid 8.3 name without a
// drive, a folder or wildcards.
bool IsPlainFileName(std::string_view name) noexcept;

// A date of the manager's rows: 940512 is "05-12-94"; a date of the 2000s
// (1050512) shows its year's last two digits; "" for a date that is none.
std::string DashDateText(int32_t date);

// The scrolling area of the import window where the list is echoed as it
// is read.  Columns count from 1 within the area.
class ImportWindow {
 public:
  ImportWindow(int left, int top, int right, int bottom) noexcept;
  void Write(std::string_view text, uint8_t fg);
  void WriteAt(int col, std::string_view text, uint8_t fg);
  void NewLine();

 private:
  // The screen brought up to date now and then while the import runs, so
  // the operator sees it go (a long import never waits for input).
  void ShowProgress();

  int left_, top_, right_, bottom_;
  int col_ = 1, line_;
  uint64_t shownAt_ = 0;
};

struct ImportOutcome {
  int error = 0;           // DOS error: the list unreadable or the database not written
  std::string failedFile;  // the file the error was on
  bool emptyList = false;  // the list holds nothing: no import ran
  bool imported = false;   // the database was written anew
  int32_t files = 0;       // described files written
  bool cutShort = false;   // the list held more than the database's record numbers hold
};

// Rebuilds the database `base` from the list file folder + name for the
// files of areaFolder.  A missing or empty list leaves the database as it
// was.  A name in the list that is not a plain file name of the area's
// folder, or whose file is missing or empty, is left out with its
// continuation lines.  The folder is read once, so the time grows with the
// list and the folder, not with their product.  What is read is echoed in
// `window` (nullptr: not shown), which the screen shows as it goes.
ImportOutcome ImportFileList(std::string_view name, std::string_view folder, std::string_view areaFolder,
                             std::string_view base, ImportWindow* window);

// The import window around ImportFileList for the area in the file area
// record buffer; a list that cannot be read, an empty one and a database
// that cannot be written are told in a NOTE box naming the file.
ImportOutcome ImportList(std::string_view path);

// The NOTE of a database that could not be written: the file it failed on
// (base + ".MDB" for the database as a whole) and what became of it.
std::string DatabaseWriteNote(int error, std::string_view failedFile, std::string_view base,
                              std::string_view outcome);

}  // namespace config
