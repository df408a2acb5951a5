// One user of the board as "KIVODATA\KIVOUSER.DAT" holds it, and the
// editor's current user, the record every user keyword reaches.
#pragma once
#include <cstddef>

#include "config/records/field_table.h"
#include "config/records/record_image.h"

namespace config {

constexpr std::size_t kUserRecordSize = 548;
using UserRecord = RecordImage<kUserRecordSize>;

struct UserRecordsState {
  // The user last read for drawing or editing; the user screens edit it.
  UserRecord CurrentUser;
};

// The module's state.  Tests put it back with ResetUserRecords.
UserRecordsState& UserRecords() noexcept;
// The current user all zero.
void ResetUserRecords() noexcept;

// Every field of the record in offset order, reserved bytes included.
FieldTable UserRecordFields() noexcept;

// Fields without a keyword that the user editor sets when it saves a user.
constexpr std::size_t kUserBankDaily = 354;
constexpr std::size_t kUserProfileDailyFiles = 422;
constexpr std::size_t kUserProfileDailyKilos = 424;

// The module start-up: the current user all zero.
void ClearCurrentUser() noexcept;

}  // namespace config
