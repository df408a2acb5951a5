#include "config/records/user_record.h"

#include <array>

namespace config {

UserRecordsState& UserRecords() noexcept {
  static UserRecordsState state;
  return state;
}

void ResetUserRecords() noexcept { UserRecords() = UserRecordsState{}; }

namespace {

using K = FieldKind;
using namespace layout;

constexpr auto kUserFields = std::to_array<FieldSpec>({
    Str("USERNAME", 0, 36, K::ProperText),
    Str("ALIAS", 37, 36, K::ProperText),
    Str("PASSWORD", 74, 20, K::ProperText),  // masked by the form, stored as the board reads it
    Str("STREET", 95, 36, K::ProperText),
    Str("CITYSTATE", 132, 36, K::ProperText),
    Str("COUNTRY", 169, 36),
    Str("ZIPCODE", 206, 16),
    Str("HOMEPHONE", 223, 16),
    Str("DATAPHONE", 240, 16),
    Int32("BIRTHDAY", 257, K::Date),
    Int16("ACCESS", 261),
    Str("TAGS", 263, 26),
    Int32("EXPIRYDATE", 290, K::Date),
    // Shown blank when negative, so it is stored by the same rule: passing
    // through an empty field keeps "none" instead of writing level 0.
    Int16("EXPIRYACC", 294, K::IntegerOrNone),
    Reserved(296, 29),
    Int16("CALLS", 325),
    Int32("LASTCALL", 327, K::Date),
    Int32("FIRSTCALL", 331, K::Date),
    Int16("TIMELEFT", 335),
    Int16("TIMEBANKED", 337),
    Reserved(339, 1),
    Int16("DAILYTIME", 340, K::IntegerOrNone),
    Int16("RATIO_FUP", 342, K::IntegerOrNone),
    Int16("RATIO_FDOWN", 344, K::IntegerOrNone),
    Int16("RATIO_KUP", 346, K::IntegerOrNone),
    Int16("RATIO_KDOWN", 348, K::IntegerOrNone),
    Int16("DAILYFILES", 350, K::IntegerOrNone),
    Int16("DAILYKILOS", 352, K::IntegerOrNone),
    Unbound16(kUserBankDaily),
    Str("NOTE", 356, 65),
    Unbound16(kUserProfileDailyFiles),
    Unbound16(kUserProfileDailyKilos),
    Reserved(426, 122),
});

}  // namespace

FieldTable UserRecordFields() noexcept { return kUserFields; }

void ClearCurrentUser() noexcept { UserRecords().CurrentUser.Clear(); }

}  // namespace config
