// What the file area manager does with every marked file at once: deletes
// them, orphans them (their descriptions go when the manager closes), or
// copies them with their descriptions into another area picked from the
// list of file areas.  Only files of the managed area's own folder are
// touched: a name that is not a plain file name (another folder, a drive,
// wildcards) is never erased or copied.
#pragma once
#include <cstdint>

#include "config/records/area_records.h"
#include "platform/dos/file.h"
#include "config/lists/list_frame.h"

namespace config {

class FileEntryList;

struct FileOperationsState {
  // The result of the last erase of a deletion pass.
  int16_t LastIoError = 0;
  // The managed area's record while a target area is picked and loaded.
  FileAreaRecord SavedAreaRecord;
};

// The module's state.  Tests put it back with ResetFileOperations.
FileOperationsState& FileOperations() noexcept;
// No error, the saved record all zero.
void ResetFileOperations() noexcept;

void DeleteMarkedFiles(FileEntryList& list);
void OrphanMarkedFiles(FileEntryList& list);
void CopyMarkedFiles(FileEntryList& list);

// The file areas to copy to, beside "COPYMAN.CRS"; row r is record r - 1
// of "KIVODATA\FILEBASE.DAT".
class AreaPickList final : public ListEditorFrame {
 public:
  AreaPickList() = default;
  // Opens the file (one blank record is made in a missing or empty one)
  // and draws the list.  0 or the DOS error; then nothing is drawn.
  int Init(int16_t x, int16_t y, int16_t width, int16_t rows);
  void Done() override;
  void DrawRow(int16_t x, int16_t y, int32_t row) override;
  // Record row - 1 into the file area record buffer; false for a row the
  // list does not have.
  bool ReadRecord(int32_t row);

 private:
  platform::RecordFile file_{kFileAreaRecordSize};
};

// Lets the operator pick the area to copy to: true when the copy button
// was chosen, and the chosen area's record is then in the record buffer.
bool PickTargetArea();

}  // namespace config
