// The access profile of one access level (40 bytes; "KIVODATA\ACCPROF.DAT"
// holds the levels 0 to 999) and the profile being edited, the record the
// profile keywords reach.
#pragma once
#include <cstddef>

#include "config/records/field_table.h"
#include "config/records/record_image.h"

namespace config {

constexpr std::size_t kAccessProfileSize = 40;
using AccessProfile = RecordImage<kAccessProfileSize>;

struct ProfileRecordsState {
  AccessProfile EditedProfile;
};

// The module's state.  Tests put it back with ResetProfileRecords.
ProfileRecordsState& ProfileRecords() noexcept;
// The edited profile all zero.
void ResetProfileRecords() noexcept;

FieldTable AccessProfileFields() noexcept;

// Fields other modules read directly.
constexpr std::size_t kProfileName = 0;          // PROFNAME, at most 16
constexpr std::size_t kProfileNameCapacity = 16;
constexpr std::size_t kProfileDailyFiles = 34;   // DAILY_FILES
constexpr std::size_t kProfileDailyKilos = 36;   // DAILY_KILOS

}  // namespace config
