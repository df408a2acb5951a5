// The one rule for every record file of the board: it holds whole records
// only, as the board program reads it.  A file whose size is not a multiple
// of its record size (cut short by a crash or by a copy broken off, or
// written so by another program) ends in a partial record.  Those bytes are
// not a record: they are never shown, never completed into one, and they
// stay as they are behind the last whole record when the file grows or
// shrinks by whole records, so the board sees the same records the editor
// shows and nothing of the file is lost.  The operator is told once, when
// the file's list opens, naming the file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/file.h"

namespace config {

// The bytes past the last whole record of an open file ("" when it ends on
// a whole record).  0 or the DOS error.
int ReadPartialRecord(platform::RecordFile& file, std::string& bytes);
// How many bytes ReadPartialRecord finds; 0 as well when they cannot be
// read.
int64_t PartialRecordBytes(platform::RecordFile& file);

// The same for a file by name, with its record size ("" for a file that
// is not there).  0 or the DOS error.
int ReadPartialRecordOf(std::string_view dosPath, std::size_t recordSize, std::string& bytes);

// Writes `record` after the last whole record, with the partial record
// behind it, in one write.  0, or the DOS error; then the file is put back
// as it was as far as the disk lets it.
int AppendRecord(platform::RecordFile& file, const void* record);

// Ends the file after `records` whole records (at most those it holds),
// with the partial record behind them.  0 or the DOS error.
int CutToRecords(platform::RecordFile& file, int64_t records);

// The NOTE that tells the operator, until a key, that a file ends in a
// partial record of `bytes` bytes; nothing when bytes is 0.
void TellPartialRecord(std::string_view fileName, int64_t bytes);
std::string PartialRecordNote(std::string_view fileName, int64_t bytes);

}  // namespace config
