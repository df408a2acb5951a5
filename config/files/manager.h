// The file area manager: the files of one file area's folder listed with
// their descriptions from the area's database.  The operator edits a
// file's description, marks files, imports a "FILES.BBS"-style list, and
// deletes, orphans or copies the marked files; when the manager closes,
// the area's database is written anew from what the manager holds.  The
// entries live in a swap file in the current folder, one FileEntry per
// file, rather than in memory; CurrentEntry points at the one last read,
// which the FM_ and FDESC keywords reach.
//
// While the manager is open the file area record buffer holds the managed
// area's record: its FPATH, FDOSNAME and SORTTYPE steer everything here.
#pragma once
#include <cstdint>
#include <string>

#include "config/files/databases.h"
#include "config/files/entry_swap.h"
#include "config/lists/list_frame.h"
#include "config/records/file_entry.h"

namespace config {

// Files of an area the manager lists; the databases' record numbers hold
// ten description lines for each of them.
constexpr int32_t kMostAreaFiles = 1000;

// SizeText: n right-aligned in 7 characters (longer when it needs more).
std::string SizeText(int32_t n);
// The number a file date is kept as: (year - 1900) x 10000 + month x 100 +
// day, so 12 May 1994 is 940512 and a date of the 2000s 1YYMMDD (1050512),
// the form the file date routine gives and the dates' texts show.
int32_t DateNumber(int year, int month, int day) noexcept;
int32_t PackedTimeToDate(uint32_t packed) noexcept;

class FileEntryList final : public ListEditorFrame {
 public:
  FileEntryList() = default;
  ~FileEntryList() override;

  // Opens the manager on the area of row areaRow of the file area list
  // (record areaRow - 1): makes the swap file, reads the area's folder and
  // database into it, sorts it, frames the list and draws it.  0, or the
  // DOS error that kept the swap file from being made or the area's record
  // from being read; then nothing is drawn and only Done may follow.
  int Init(int32_t areaRow, int16_t x, int16_t y, int16_t width, int16_t rows);
  // Writes the area's database anew from the described entries, unless
  // what the manager holds is not the whole area (then the old database
  // stays and the operator is told), and erases the swap file.
  void Done() override;

  void EditRow(int32_t row) override;
  // Files enter the list only from the folder: Ins and N do nothing.
  void AddRow(int32_t row) override;
  // Deletes the marked files (the row is not used).
  void RemoveRow(int32_t row) override;
  void MarkRow(int32_t row) override;
  // Copies the marked files with their descriptions to another area.
  void CopyMarked() override;
  // Orphans the marked files: their descriptions go at closing.
  void OKeyAction(int32_t row) override;
  // Imports a list file named on "IMPNAME.CRS".
  void Import() override;
  void DrawRow(int16_t x, int16_t y, int32_t row) override;

  // The area in the record buffer read anew: the folder's files (those
  // above 0 bytes) as orphans and file lists, then merged with the
  // area's database, then sorted.  EntryCount is set.
  void LoadArea();
  // Entries 1 to EntryCount put in the order of the area's SORTTYPE, file
  // lists first, then described files, then orphans.
  void SortArea();
  // Entry n into the entry CurrentEntry points at, and back.
  void ReadEntry(int32_t n);
  void WriteEntry(int32_t n);
  FileEntry& Entry() noexcept { return entry_; }
  EntrySwapFile& Swap() noexcept { return swap_; }

  int32_t EntryCount = 0;
  int32_t AreaRow = 0;   // of the file area list, from 1
  // What the last LoadArea found that keeps the database from being
  // written from the entries.
  struct LoadNotes {
    bool folderCut = false;        // the folder held more files than the list
    bool databaseUnread = false;   // the database could not be read
    int databaseError = 0;
    std::string databaseFile;      // the file of it that could not be read
    bool entriesLost = false;      // a copy could not give them back
  } Loaded;
  // Why the database may not be written from what the manager holds; ""
  // when it may.
  std::string SaveRefusal() const;
  // After a failed Init: the file that failed.
  const std::string& FailedFile() const noexcept { return failedFile_; }

 private:
  std::string SortKey(int32_t n);
  void QuickSort(int32_t lo, int32_t hi);
  void MergeDbRecord(const FileDbRecord& rec);
  EntrySwapFile swap_;
  FileEntry entry_;
  std::string failedFile_;
};

// Files, File Areas, Manage: the manager of the area on row areaRow beside
// "MANAGE.CRS", until the operator closes it.
void ManageFileArea(int32_t areaRow);

}  // namespace config
