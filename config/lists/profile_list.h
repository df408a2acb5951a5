// The access profiles: the table "KIVODATA\ACCPROF.DAT" of one profile for
// each access level 0 to 999 (40 bytes each, level n at byte 40 x n), and
// the list editor of the named levels, highest first (table_list.h).  A
// level whose profile has no name is not used by the board.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/records/profile_record.h"
#include "config/lists/table_list.h"

namespace config {

inline constexpr std::string_view kProfileFileName = "KIVODATA\\ACCPROF.DAT";
constexpr int kProfileLevels = 1000;
constexpr std::size_t kProfileTableSize = kProfileLevels * kAccessProfileSize;

// The whole table, as the file holds it.
struct ProfileTable {
  std::array<uint8_t, kProfileTableSize> bytes{};

  AccessProfile Profile(int level) const noexcept;
  void SetProfile(int level, const AccessProfile& profile) noexcept;
  std::string Name(int level) const;
  // The level's PROFNAME; its other fields stay.
  void SetName(int level, std::string_view name) noexcept;
  // The table of a new board: every level unnamed with the main menu
  // "MAIN", ratios 1:5 files and 50:1000 kilobytes, 5 files, 2500 kilobytes
  // and 65 minutes a day; then levels 0 "Locked Out", 4 "New", 5
  // "Verified" and 999 "SysOp".
  void MakeNew() noexcept;
};

// The named levels, highest first, each row with its level; Ins asks for a
// level on "SETPROF.CRS", and a profile is edited on "USER2.CRS" through
// EditedProfile.
class ProfileList final : public TableListEditor<ProfileTable, kProfileLevels> {
 public:
  ProfileList();
  ~ProfileList() override;

 private:
  // A level's profile on "USER2.CRS", through EditedProfile.
  void EditEntry(int level) override;
  // Leaving the number empty is how the operator goes back: it is not
  // level 0.
  int EntryOfNumber(std::string_view typed) const override;
};

}  // namespace config
