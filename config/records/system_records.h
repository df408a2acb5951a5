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

extern SystemConfigRecord SystemConfig;
extern NodeConfigRecord NodeConfig;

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

// The current drive's letter and ":" as the editor started ("C:").
extern std::string HomeDrive;
void InitHomeDrive();

void DefaultSystemConfig();
void DefaultNodeConfig();

}  // namespace config
