#include "config/lists/user_list.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "config/editor_vars.h"
#include "config/item_screens.h"
#include "config/lists/partial_record.h"
#include "config/records/system_records.h"
#include "platform/console/console.h"
#include "platform/dos/path.h"
#include "textui/form.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace config {

namespace {

constexpr std::size_t kNameWidth = 34;
constexpr int kAccessColumn = 44;                // from the row's x
constexpr int kNotFoundNoteMs = 1500;

constexpr std::size_t kUserName = 0, kUserAccess = 261;

}  // namespace

UserList::~UserList() = default;

int32_t UserList::UsersInList() { return ListCount(base_.UserCount()); }

void UserList::TellFailure(const std::string& what, int error) {
  NoteUntilKey(what + " (" + base_.FileName() + ": " + platform::DosErrorText(error) + ").");
}

void UserList::RebuildIndex() {
  textui::ShowNoteBox("Updating User Index, One Moment!");
  const int err = base_.RebuildUserIndex();
  textui::HideNoteBox();
  textui::ShowMouseCursor();
  if (err != 0) TellFailure("User index not made anew", err);
}

int UserList::Init(int16_t x, int16_t y, int16_t width, int16_t rows) {
  Place(x, y, width, rows);
  IndexDirty = 0;

  if (const int err = base_.Init(kUserFolder)) return err;
  Count = UsersInList();
  EditorVars().Finder.clear();
  DrawList();
  if (base_.RecoveredFromWorkFile())
    NoteUntilKey("KIVOUSER.DAT was missing; the users were taken back from KIVOUSER.TMP.");
  TellPartialRecord(base_.DataFileName(), base_.PartialRecordBytes());
  if (!base_.UserIndexMatches()) RebuildIndex();
  return 0;
}

void UserList::Done() {
  if (IndexDirty == 1) RebuildIndex();
  base_.Done();
}

void UserList::DrawRow(int16_t x, int16_t y, int32_t row) {
  if (row < 1) return;
  // A number of six digits or more (a board past 99 999 users) starts in
  // the margin before the column, so that the bar after it stays in line.
  const std::string number = std::to_string(row);
  const int start = std::max<int>(X, x - std::max<int>(0, static_cast<int>(number.size()) - 5));
  BlankRowLine(start, y);
  WriteRowText(start, y, number + "      ");
  if (base_.ReadUser(row - 1) != 0) return;
  base_.CopyToCurrentUser();
  const UserRecord& user = UserRecords().CurrentUser;
  WriteRowText(x + 5, y, "\xB3 " + textui::PadRightTo(user.PString(kUserName, 36), kNameWidth));
  WriteRowText(x + kAccessColumn, y, "\xB3 " + textui::IntToTextWidth(user.Int16(kUserAccess), 3));
}

void UserList::EditRow(int32_t row) {
  if (row < 1 || row > Count) return;
  textui::SavedScreen saved;
  // A user that cannot be read is not edited: what the screen would show,
  // and write back, would be another user's.
  if (const int err = base_.ReadUser(row - 1)) {
    saved.Restore();
    TellFailure("User " + std::to_string(row) + " could not be read", err);
    return;
  }
  base_.CopyToCurrentUser();
  int written = 0;
  {
    textui::Form form;
    if (LoadScreen(form, "USERED.CRS")) {
      // Every key has reached CurrentUser; it is written back however the
      // screen ends.
      PollUntilAccepted(form);
      // Without a profile for its level (no profile file yet, a level of
      // -1) the user takes the limits applied last, -1 ("no limit") until
      // a profile applies: never 0, which the board reads as nothing a day.
      UserRecord& user = UserRecords().CurrentUser;
      ApplyAccessProfile(user.Int16(kUserAccess));
      user.SetInt16(kUserProfileDailyFiles, AppliedLimits().AppliedDailyFiles);
      user.SetInt16(kUserProfileDailyKilos, AppliedLimits().AppliedDailyKilos);
      user.SetInt16(kUserBankDaily, SystemRecords().SystemConfig.Int16(kTimeBankDaily));
      base_.CopyFromCurrentUser();
      written = base_.WriteUser(row - 1);
    }
  }
  saved.Restore();
  RedrawRows();
  if (written != 0) TellFailure("User " + std::to_string(row) + " was not saved", written);
  platform::GotoXY(80, textui::TextScreen().ScreenRows);
}

bool UserList::ChangeUsers(std::string_view note, const std::function<int()>& change, std::string_view refused) {
  textui::ShowNoteBox(note);
  const int err = change();
  // The index follows at once: until it does, the board would find every
  // user after the change under the name of another user.
  const int indexed = err == 0 ? base_.RebuildUserIndex() : 0;
  textui::HideNoteBox();
  textui::ShowMouseCursor();
  if (err != 0) {
    TellFailure(std::string(refused), err);
    return false;
  }
  if (indexed != 0) TellFailure("User index not made anew", indexed);
  return true;
}

void UserList::AddRow(int32_t row) {
  IndexDirty = 1;
  if (base_.UserCount() >= kMostUsers) {
    NoteUntilKey("The board numbers at most " + std::to_string(kMostUsers) + " users; none was added.");
    return;
  }
  if (!ChangeUsers("One Moment... Adding user.", [&] { return base_.InsertBlankUser(row - 1); }, "No user was added"))
    return;
  Count = UsersInList();
  DrawAddedRows();
  EditRow(row);
}

void UserList::RemoveRow(int32_t row) {
  IndexDirty = 1;
  if (Count <= 1 || row < 1 || row > Count) return;
  if (!ChangeUsers("One Moment... Removing user.", [&] { return base_.DeleteUser(row - 1); }, "No user was removed"))
    return;
  RedrawRecounted(UsersInList());
}

void UserList::Find() {
  textui::SavedScreen saved;
  int64_t found = kUserNotFound;
  {
    textui::Form form;
    if (!LoadScreen(form, "FINDER.CRS")) {
      saved.Restore();
      return;
    }
    PollUntilAccepted(form);
    const std::string text = form.FieldText("1");
    if (form.CurrentFieldName() != "2" || textui::Trim(text).empty()) {
      saved.Restore();
      platform::GotoXY(80, textui::TextScreen().ScreenRows);
      return;
    }
    // From the row after the current one: user Current is row Current + 1.
    textui::ShowNoteBox("One Moment... Searching for Text!");
    found = base_.FindUser(Current, text);
    textui::HideNoteBox();
    if (found == kUserNotFound || found + 1 > Count) {
      NoteFor("Search Text Not Found!", kNotFoundNoteMs);
      saved.Restore();
      textui::ShowMouseCursor();
      platform::GotoXY(80, textui::TextScreen().ScreenRows);
      return;
    }
  }
  Current = static_cast<int32_t>(found + 1);
  Top = Current;
  KeepCurrentInView();
  saved.Restore();
  DrawList();
  platform::GotoXY(80, textui::TextScreen().ScreenRows);
}

}  // namespace config
