// The board's system record (the whole of "KIVODATA\KIVOCFG.DAT") and the
// record of one node ("KIVODATA\NODE<n>.DAT"), their layouts and defaults.
// Both stay in memory for the whole run of the editor.
#pragma once
#include <string>

#include "config/records/field_table.h"
#include "config/records/record_image.h"

namespace config {

constexpr std::size_t kSystemConfigSize = 1554;
constexpr std::size_t kNodeConfigSize = 478;

using SystemConfigRecord = RecordImage<kSystemConfigSize>;
using NodeConfigRecord = RecordImage<kNodeConfigSize>;

struct SystemRecordsState {
  SystemConfigRecord SystemConfig;
  NodeConfigRecord NodeConfig;
  // The current drive's letter and ":" as the editor started ("C:").
  std::string HomeDrive;
};

// The module's state.  Tests put it back with ResetSystemRecords.
SystemRecordsState& SystemRecords() noexcept;
// Both records all zero and no home drive (InitHomeDrive sets it).
void ResetSystemRecords() noexcept;

// Every field of the records in offset order, reserved bytes included.
FieldTable SystemConfigFields() noexcept;
FieldTable NodeConfigFields() noexcept;

// Offsets other modules read directly.
constexpr std::size_t kArchiverEntries = 252;     // 5 x 96 bytes
constexpr std::size_t kArchiverEntrySize = 96;
constexpr std::size_t kLanguageEntries = 732;     // 8 x 60 bytes
constexpr std::size_t kLanguageEntrySize = 60;
constexpr std::size_t kLanguageCount = 8;
constexpr std::size_t kTimeBankDaily = 78;

// Sets HomeDrive from the current folder.
void InitHomeDrive();

void DefaultSystemConfig();
void DefaultNodeConfig();

}  // namespace config
