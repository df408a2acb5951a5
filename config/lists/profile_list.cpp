#include "config/lists/profile_list.h"

#include <algorithm>
#include <cstring>

#include "config/editor_vars.h"
#include "config/item_screens.h"
#include "config/lists/table_files.h"
#include "platform/console/console.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/runtime/heap.h"
#include "textui/form.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace config {

namespace {

constexpr uint8_t kRowFg = 11, kRowBg = 3;       // light cyan on cyan
constexpr int kRemovingNoteMs = 200;
constexpr std::size_t kNameWidth = 18;
// Where "USER2.CRS" leaves room for the level it edits: after the label of
// its first row, in line with the fields below it.
constexpr int kLevelColumn = 41, kLevelRow = 7;
constexpr uint8_t kLevelFg = 15, kLevelBg = 1;   // white on blue

bool ValidLevel(int level) noexcept { return level >= 0 && level < kProfileLevels; }

std::string PadRightTo(std::string s, std::size_t n) {
  if (s.size() < n) s.append(n - s.size(), ' ');
  return s;
}

// Saves the screen for the time a small screen is open over the list.
class SavedScreen {
 public:
  SavedScreen() : buffer_(platform::NewChecked<textui::ScreenSaveBuffer>()) {
    if (buffer_) textui::SaveScreen(*buffer_);
  }
  ~SavedScreen() {
    if (buffer_) textui::RestoreScreen(*buffer_);
  }
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;

 private:
  std::unique_ptr<textui::ScreenSaveBuffer> buffer_;
};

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

AccessProfile ProfileTable::Profile(int level) const noexcept {
  AccessProfile p;
  if (ValidLevel(level))
    std::memcpy(p.bytes.data(), bytes.data() + static_cast<std::size_t>(level) * kAccessProfileSize, kAccessProfileSize);
  return p;
}

void ProfileTable::SetProfile(int level, const AccessProfile& profile) noexcept {
  if (!ValidLevel(level)) return;
  std::memcpy(bytes.data() + static_cast<std::size_t>(level) * kAccessProfileSize, profile.bytes.data(),
              kAccessProfileSize);
}

std::string ProfileTable::Name(int level) const { return Profile(level).PString(kProfileName, kProfileNameCapacity); }

void ProfileTable::MakeNew() noexcept {
  bytes.fill(0);
  AccessProfile p;
  p.SetPString(17, 8, "MAIN");   // MAINMENU
  SetLimits(p, 1, 5, 50, 1000, 5, 2500, 65);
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
    AccessProfile q = p;
    q.SetPString(kProfileName, kProfileNameCapacity, n.name);
    SetLimits(q, n.uf, n.df, n.uk, n.dk, n.files, n.kilos, n.minutes);
    SetProfile(n.level, q);
  }
}

ProfileList::~ProfileList() = default;

int16_t ProfileList::RebuildProfileIndex() {
  RowEntries.fill(-1);
  int16_t n = 0;
  if (!table_) return 0;
  for (int level = kProfileLevels - 1; level >= 0; --level)
    if (!table_->Name(level).empty()) RowEntries[static_cast<std::size_t>(n++)] = static_cast<int16_t>(level);
  return n;
}

int ProfileList::Init(int16_t x, int16_t y, int16_t width, int16_t rows) {
  Place(x, y, width, rows);
  RowEntries.fill(-1);

  table_.reset(platform::NewChecked<ProfileTable>());
  if (!table_) return platform::kDosNotEnoughMemory;
  TableFile loaded;
  if (const int err = LoadTableFile(fileName_, table_->bytes, [this] { table_->MakeNew(); }, loaded); err != 0) {
    table_.reset();
    return err;
  }
  tail_ = std::move(loaded.tail);

  Count = RebuildProfileIndex();
  textui::HideMouseCursor();
  DrawPlainFrame();
  DrawScrollBar();
  DrawRows();
  HighlightRow();
  textui::ShowMouseCursor();
  TellShortTable(fileName_, loaded);
  return 0;
}

void ProfileList::Done() {
  if (!table_) return;
  std::string image(reinterpret_cast<const char*>(table_->bytes.data()), kProfileTableSize);
  image += tail_;
  table_.reset();
  // Through a work file: a failed write leaves the old table whole.
  if (const int err = platform::WriteWholeFile(fileName_, image); err != 0) {
    NoteUntilKey("Could not save " + fileName_ + " (" + platform::DosErrorText(err) + "); old profiles kept.");
  }
}

void ProfileList::DrawRow(int16_t x, int16_t y, int32_t row) {
  if (!table_ || row < 1 || row > kProfileLevels) return;
  const int level = RowEntries[static_cast<std::size_t>(row - 1)];
  if (!ValidLevel(level)) return;
  platform::GotoXY(x, y);
  textui::WriteAtCursor(textui::IntToText(static_cast<int16_t>(level)) + "      ", kRowFg, kRowBg);
  platform::GotoXY(x + 5, y);
  textui::WriteAtCursor("\xB3 " + PadRightTo(table_->Name(level), kNameWidth), kRowFg, kRowBg);
}

void ProfileList::EditLevel(int level) {
  if (!table_ || !ValidLevel(level)) return;
  SavedScreen saved;
  ProfileRecords().EditedProfile = table_->Profile(level);
  textui::Form form;
  if (!LoadScreen(form, "USER2.CRS")) return;
  // The operator sees which level is being edited.
  textui::HideMouseCursor();
  platform::GotoXY(kLevelColumn, kLevelRow);
  textui::WriteAtCursor(textui::IntToText(static_cast<int16_t>(level)), kLevelFg, kLevelBg);
  if (form.Current) form.Current->Show();
  textui::ShowMouseCursor();
  PollUntilAccepted(form);
  table_->SetProfile(level, ProfileRecords().EditedProfile);
}

void ProfileList::EditRow(int32_t row) {
  // A list that shows no level has no profile on its row: nothing to edit.
  if (row < 1 || row > Count || row > kProfileLevels) return;
  EditLevel(RowEntries[static_cast<std::size_t>(row - 1)]);
  textui::HideMouseCursor();
  DrawRows();
  HighlightRow();
  textui::ShowMouseCursor();
}

void ProfileList::AddRow(int32_t) {
  if (!table_) return;
  int level = -1;
  {
    SavedScreen saved;
    EditorVars().NewFile.clear();
    textui::Form form;
    if (!LoadScreen(form, "SETPROF.CRS")) return;
    PollUntilAccepted(form);
    // Leaving the number empty is how the operator goes back: it is not
    // level 0.
    if (textui::Trim(EditorVars().NewFile).empty()) return;
    level = textui::TextToInt(EditorVars().NewFile);
  }
  if (!ValidLevel(level)) return;
  EditLevel(level);
  Redraw();
}

void ProfileList::RemoveRow(int32_t row) {
  if (!table_ || Count <= 1 || row < 1 || row > Count) return;
  const int level = RowEntries[static_cast<std::size_t>(row - 1)];
  textui::ShowNoteBox("One Moment... Removing.");
  // Only the name goes: the profile's limits stay for a later add.
  AccessProfile p = table_->Profile(level);
  p.SetPString(kProfileName, kProfileNameCapacity, "");
  table_->SetProfile(level, p);
  platform::Delay(kRemovingNoteMs);
  textui::HideNoteBox();
  Redraw();
}

void ProfileList::Redraw() {
  if (Current > 1) --Current;
  Count = RebuildProfileIndex();
  if (Top + Rows > Count && Top > 1) --Top;
  KeepCurrentInView();
  textui::HideMouseCursor();
  DrawPlainFrame();
  ThumbRow = -1;
  DrawScrollBar();
  DrawRows();
  HighlightRow();
  textui::ShowMouseCursor();
}

}  // namespace config
