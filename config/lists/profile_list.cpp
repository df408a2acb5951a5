/*
 * Keeps the access profiles in memory as one block of bytes and edits them a level at a time.
 * ProfileTable hands out copies of single records, so a change to such a copy reaches the table
 * only when SetProfile copies it back. EditEntry puts a level's record into the shared
 * EditedProfile, lets the operator work on it there, and then returns it to the table in use.
 */
#include "config/lists/profile_list.h"

#include <cstring>

#include "config/item_screens.h"
#include "config/records/profile_record.h"
#include "platform/console/console.h"
#include "textui/form.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace config {

namespace {

constexpr TableListKind kProfiles{kProfileFileName, true, 0, "SETPROF.CRS", "old profiles kept."};
// Where "USER2.CRS" leaves room for the level it edits: after the label of
// its first row, in line with the fields below it.
constexpr int kLevelColumn = 41, kLevelRow = 7;
constexpr uint8_t kLevelFg = 15, kLevelBg = 1;   // white on blue

bool ValidLevel(int level) noexcept { return level >= 0 && level < kProfileLevels; }

void SetLimits(AccessProfile& p, int16_t uf, int16_t df, int16_t uk, int16_t dk, int16_t files, int16_t kilos,
               int16_t minutes) noexcept {
  p.SetInt16(26, uf);        // UFILE_RATIO
  p.SetInt16(28, df);        // DFILE_RATIO
  p.SetInt16(30, uk);        // UKILO_RATIO
  p.SetInt16(32, dk);        // DKILO_RATIO
  p.SetInt16(34, files);     // DAILY_FILES
  p.SetInt16(36, kilos);     // DAILY_KILOS
  p.SetInt16(38, minutes);   // DAILY_TIME
}

}  // namespace

// Level 5 is copied from byte 5 x 40 = 200. A level out of range gives a default-constructed
// profile instead of reading past the table.
AccessProfile ProfileTable::Profile(int level) const noexcept {
  AccessProfile p;
  if (ValidLevel(level))
    std::memcpy(p.bytes.data(), bytes.data() + static_cast<std::size_t>(level) * kAccessProfileSize, kAccessProfileSize);
  return p;
}

void ProfileTable::SetProfile(int level, const AccessProfile& profile) noexcept {
  // A level out of range is dropped silently and the table stays as it was.
  if (!ValidLevel(level)) return;
  std::memcpy(bytes.data() + static_cast<std::size_t>(level) * kAccessProfileSize, profile.bytes.data(),
              kAccessProfileSize);
}

std::string ProfileTable::Name(int level) const { return Profile(level).PString(kProfileName, kProfileNameCapacity); }

void ProfileTable::SetName(int level, std::string_view name) noexcept {
  // The whole record goes out and back, so the fields besides the name survive.
  AccessProfile p = Profile(level);
  p.SetPString(kProfileName, kProfileNameCapacity, name);
  SetProfile(level, p);
}

void ProfileTable::MakeNew() noexcept {
  bytes.fill(0);
  AccessProfile p;
  p.SetPString(17, 8, "MAIN");   // MAINMENU
  SetLimits(p, 1, 5, 50, 1000, 5, 2500, 65);
  // All levels get the base profile first; the named ones are written over it afterwards, so this
  // order matters.
  for (int level = 0; level < kProfileLevels; ++level) SetProfile(level, p);
  struct Named {
    int level;
    std::string_view name;
    int16_t uf, df, uk, dk, files, kilos, minutes;
  };
  static constexpr Named kNamed[] = {
      {0, "Locked Out", 0, 0, 0, 0, 0, 0, 15},
      {4, "New", 1, 4, 50, 750, 4, 2048, 25},
      {5, "Verified", 1, 8, 50, 1000, 8, 4096, 55},
      {999, "SysOp", -1, -1, -1, -1, -1, -1, 500},
  };
  for (const Named& n : kNamed) {
    // Starting from the base profile keeps the MAIN menu; all seven limits are replaced.
    AccessProfile q = p;
    q.SetPString(kProfileName, kProfileNameCapacity, n.name);
    SetLimits(q, n.uf, n.df, n.uk, n.dk, n.files, n.kilos, n.minutes);
    SetProfile(n.level, q);
  }
}

ProfileList::ProfileList() : TableListEditor(kProfiles) {}
ProfileList::~ProfileList() = default;

void ProfileList::EditEntry(int level) {
  textui::SavedScreen saved;
  AccessProfile& edited = ProfileRecords().EditedProfile;
  edited = TableInUse().Profile(level);
  textui::Form form;
  // Leaving here skips SetProfile, so the table keeps the level's profile unchanged.
  if (!LoadScreen(form, "USER2.CRS")) return;
  // The operator sees which level is being edited.
  textui::HideMouseCursor();
  platform::GotoXY(kLevelColumn, kLevelRow);
  textui::WriteAtCursor(textui::IntToText(static_cast<int16_t>(level)), kLevelFg, kLevelBg);
  // Writing the level moved the cursor away from the form.
  if (form.Current) form.Current->Show();
  textui::ShowMouseCursor();
  PollUntilAccepted(form);
  TableInUse().SetProfile(level, edited);
}

int ProfileList::EntryOfNumber(std::string_view typed) const {
  // Blanks alone count as empty too; the range is not checked here.
  if (textui::Trim(typed).empty()) return -1;
  return textui::TextToInt(typed);
}

}  // namespace config
