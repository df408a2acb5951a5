/*
 * Lets files of fixed-size records grow and shrink without losing a partial record at their end.
 * The whole records end at the file size rounded down to a multiple of the record size, and what
 * follows is the partial record. Both changing calls first read those bytes into memory, because
 * the change writes over their place, and then put them back behind the last whole record. The
 * read may move the file position, so callers have to seek before their next record.
 */
#include "config/lists/partial_record.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "config/item_screens.h"
#include "platform/dos/path.h"

namespace config {

namespace {

// Where the partial record starts: the end of the last whole record.
int WholeEnd(platform::RecordFile& file, int64_t& end, int64_t& size) {
  if (const int err = file.Raw().Size(size)) return err;
  end = size - size % static_cast<int64_t>(file.RecordSize());
  return 0;
}

// Puts the partial record at `at` and ends the file behind it.
int PlaceAndCut(platform::DosFile& f, int64_t at, const std::string& part) {
  int err = f.Seek(at);
  if (err == 0 && !part.empty()) err = f.Write(part.data(), part.size());
  // Truncate ends the file at the current position, so the position is set behind the partial
  // record, also when that is empty and nothing was written.
  if (err == 0) err = f.Seek(at + static_cast<int64_t>(part.size()));
  if (err == 0) err = f.Truncate();
  return err;
}

}  // namespace

int ReadPartialRecord(platform::RecordFile& file, std::string& bytes) {
  bytes.clear();
  int64_t end = 0, size = 0;
  if (const int err = WholeEnd(file, end, size)) return err;
  if (size == end) return 0;
  bytes.resize(static_cast<std::size_t>(size - end));
  std::size_t got = 0;
  int err = file.Raw().Seek(end);
  if (err == 0) err = file.Raw().Read(bytes.data(), bytes.size(), &got);
  // A short read counts as an error, so a caller never puts back fewer bytes than the file held.
  if (err == 0 && got != bytes.size()) err = platform::kDosReadPastEnd;
  if (err != 0) bytes.clear();
  return err;
}

// A failed read gives 0 just as a file without a partial record does, and TellPartialRecord then
// stays silent.
int64_t PartialRecordBytes(platform::RecordFile& file) {
  std::string part;
  return ReadPartialRecord(file, part) == 0 ? static_cast<int64_t>(part.size()) : 0;
}

int ReadPartialRecordOf(std::string_view dosPath, std::size_t recordSize, std::string& bytes) {
  bytes.clear();
  platform::RecordFile file(recordSize);
  const int err = file.Open(dosPath, platform::DosFile::Mode::Read);
  // A file that is not there has no partial record, so this is success with empty bytes.
  if (err == platform::kDosFileNotFound || err == platform::kDosPathNotFound) return 0;
  if (err != 0) return err;
  const int read = ReadPartialRecord(file, bytes);
  file.Close();
  return read;
}

// Writes the record and the old partial bytes in one piece. With records of 33 bytes and a file of
// 70, the 4 bytes from 66 on are kept, 37 bytes are written at 66, and the file ends at 103.
int AppendRecord(platform::RecordFile& file, const void* record) {
  std::string part;
  if (const int err = ReadPartialRecord(file, part)) return err;
  int64_t end = 0, size = 0;
  if (const int err = WholeEnd(file, end, size)) return err;
  const std::size_t n = file.RecordSize();
  std::vector<uint8_t> image(n + part.size());
  std::memcpy(image.data(), record, n);
  std::memcpy(image.data() + n, part.data(), part.size());
  platform::DosFile& f = file.Raw();
  int err = f.Seek(end);
  if (err == 0) err = f.Write(image.data(), image.size());
  if (err != 0) {
    // A short write may have left part of the record over the partial
    // one: the partial record goes back where it was.
    PlaceAndCut(f, end, part);
    return err;
  }
  // Leaves the file behind the new record, in front of the partial one: in a file that had 2 whole
  // records this is record 3.
  return file.Seek(end / static_cast<int64_t>(n) + 1);
}

int CutToRecords(platform::RecordFile& file, int64_t records) {
  std::string part;
  if (const int err = ReadPartialRecord(file, part)) return err;
  int64_t end = 0, size = 0;
  if (const int err = WholeEnd(file, end, size)) return err;
  // Never lengthens the file, as a count above the whole records stops at their end. Cutting 70
  // bytes of 33-byte records to 1 puts the 4 partial bytes at 33 and ends the file at 37.
  const int64_t at = std::min(records * static_cast<int64_t>(file.RecordSize()), end);
  if (at < 0) return platform::kDosAccessDenied;
  return PlaceAndCut(file.Raw(), at, part);
}

std::string PartialRecordNote(std::string_view fileName, int64_t bytes) {
  return std::string(fileName) + " ends in a partial record of " + std::to_string(bytes) +
         " bytes; it is not shown, and it stays at the end of the file as it is.";
}

void TellPartialRecord(std::string_view fileName, int64_t bytes) {
  if (bytes > 0) NoteUntilKey(PartialRecordNote(fileName, bytes));
}

}  // namespace config
