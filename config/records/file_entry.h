// One file of a file area as the file area manager holds it (593 bytes, in
// its swap files), and the entry being edited, which the manager points
// CurrentEntry at; the FM_ and FDESC keywords reach that entry.
#pragma once
#include <cstddef>

#include "config/records/field_table.h"
#include "config/records/record_image.h"

namespace config {

constexpr std::size_t kFileEntrySize = 593;
using FileEntry = RecordImage<kFileEntrySize>;

struct FileEntriesState {
  // nullptr while no manager is open: the entry keywords then show empty
  // and store nothing.
  FileEntry* CurrentEntry = nullptr;
};

// The module's state.  Tests put it back with ResetFileEntries.
FileEntriesState& FileEntries() noexcept;
// No entry being edited.
void ResetFileEntries() noexcept;

FieldTable FileEntryFields() noexcept;

// Fields without a keyword.
constexpr std::size_t kEntryDate = 13;     // YYMMDD
constexpr std::size_t kEntryBytes = 17;    // file size
constexpr std::size_t kEntryStatus = 589;  // 0 orphan, 1 described, 3 file list
constexpr std::size_t kEntryMark = 591;    // 1 marked
constexpr std::size_t kEntryDescLines = 10;
// Where the description lines lie: line n (from 0) at kEntryDesc + n x
// kEntryDescStride, each a string of at most kEntryDescCapacity.
constexpr std::size_t kEntryDesc = 79;
constexpr std::size_t kEntryDescStride = 51;
constexpr std::size_t kEntryDescCapacity = 50;

}  // namespace config
