// The access profiles: the table "KIVODATA\ACCPROF.DAT" of one profile for
// each access level 0 to 999 (40 bytes each, level n at byte 40 x n), and
// the list editor of the named levels, highest first.  A level whose
// profile has no name is not used by the board.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/records/profile_record.h"
#include "textui/list_browser.h"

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
  // The table of a new board: every level unnamed with the main menu
  // "MAIN", ratios 1:5 files and 50:1000 kilobytes, 5 files, 2500 kilobytes
  // and 65 minutes a day; then levels 0 "Locked Out", 4 "New", 5
  // "Verified" and 999 "SysOp".
  void MakeNew() noexcept;
};

class ProfileList final : public textui::ListBrowser {
 public:
  ProfileList() = default;
  ~ProfileList() override;

  // Reads the table (a missing, empty or short file is made anew with a
  // new table, a short one's bytes kept beside it first), frames the list
  // and draws it.  0, or the error that kept
  // the table from being read (8: no memory for it); then nothing is drawn
  // and the list must not be used.
  int Init(int16_t x, int16_t y, int16_t width, int16_t rows);
  // Writes the whole table back; a failed write is told and the file is
  // left as it was.
  void Done() override;
  // The row's profile on its screen.
  void EditRow(int32_t row) override;
  // Asks for an access level and edits that level's profile.
  void AddRow(int32_t row) override;
  // Empties the row's profile name; its other fields stay.
  void RemoveRow(int32_t row) override;
  void DrawRow(int16_t x, int16_t y, int32_t row) override;

  // The named levels, highest first, into the row entries; the count.
  int16_t RebuildProfileIndex();

  const std::string& FileName() const noexcept { return fileName_; }
  const ProfileTable* Table() const noexcept { return table_.get(); }
  // Row r (from 1) shows the level RowEntries[r - 1]; -1 past Count.
  std::array<int16_t, kProfileLevels> RowEntries{};

 private:
  // A level's profile on "USER2.CRS", through EditedProfile.
  void EditLevel(int level);
  // Count again from the table, the current row one back, and the list
  // drawn again from its frame.
  void Redraw();

  std::string fileName_{kProfileFileName};
  std::unique_ptr<ProfileTable> table_;
  std::string tail_;   // bytes after the table in a longer file, kept
};

}  // namespace config
