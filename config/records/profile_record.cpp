#include "config/records/profile_record.h"

#include <array>

namespace config {

ProfileRecordsState& ProfileRecords() noexcept {
  static ProfileRecordsState state;
  return state;
}

void ResetProfileRecords() noexcept { ProfileRecords() = ProfileRecordsState{}; }

namespace {

using K = FieldKind;
using namespace layout;

constexpr auto kProfileFields = std::to_array<FieldSpec>({
    Str("PROFNAME", 0, 16),  // empty: the level is not used
    Str("MAINMENU", 17, 8),  // the level's main menu file without ".MNU"
    Int16("UFILE_RATIO", 26, K::IntegerOrNone),
    Int16("DFILE_RATIO", 28, K::IntegerOrNone),
    Int16("UKILO_RATIO", 30, K::IntegerOrNone),
    Int16("DKILO_RATIO", 32, K::IntegerOrNone),
    Int16("DAILY_FILES", 34, K::IntegerOrNone),
    Int16("DAILY_KILOS", 36, K::IntegerOrNone),
    Int16("DAILY_TIME", 38, K::IntegerOrNone),
});

}  // namespace

FieldTable AccessProfileFields() noexcept { return kProfileFields; }

}  // namespace config
