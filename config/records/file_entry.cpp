#include "config/records/file_entry.h"

#include <array>

namespace config {

FileEntriesState& FileEntries() noexcept {
  static FileEntriesState state;
  return state;
}

void ResetFileEntries() noexcept { FileEntries() = FileEntriesState{}; }

namespace {

using namespace layout;

constexpr auto kEntryFields = std::to_array<FieldSpec>({
    Str("FM_FNAME", 0, 12),
    Unbound32(kEntryDate),
    Unbound32(kEntryBytes),
    Int16("FM_CLASS", 21),
    Reserved(23, 23),  // the database's own, returned to it unchanged
    Int16("FM_DLED", 46),
    Str("FM_UNAME", 48, 30),
    Str("FDESC1", 79, 50),
    Str("FDESC2", 130, 50),
    Str("FDESC3", 181, 50),
    Str("FDESC4", 232, 50),
    Str("FDESC5", 283, 50),
    Str("FDESC6", 334, 50),
    Str("FDESC7", 385, 50),
    Str("FDESC8", 436, 50),
    Str("FDESC9", 487, 50),
    Str("FDESC10", 538, 50),
    Unbound16(kEntryStatus),
    Unbound16(kEntryMark),
});

}  // namespace

FieldTable FileEntryFields() noexcept { return kEntryFields; }

}  // namespace config
