// The list editor of the board's users: user n of "KIVODATA\KIVOUSER.DAT"
// is row n + 1, showing its name and access level.  Enter edits a user on
// "USERED.CRS", Ins or N adds a blank user before the row, Del removes the
// row's user, C or F searches names and aliases from the row after the
// current one.  Every change reaches the user file at once; the name index
// is kept in step with it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "config/lists/user_base.h"
#include "config/lists/list_frame.h"

namespace config {

class UserList final : public ListEditorFrame {
 public:
  UserList() = default;
  ~UserList() override;

  // Opens the user base in "KIVODATA\", frames the list and draws it; an
  // index that does not match the users is made anew.  0, or the DOS error
  // that kept a file from being used (FileName() names it); then nothing is
  // drawn and the list must not be used.
  int Init(int16_t x, int16_t y, int16_t width, int16_t rows);
  // Makes the index anew after any add or remove, and closes both files.
  void Done() override;
  // The row's user on "USERED.CRS"; when the screen ends, by a button or by
  // Esc, the user takes the limits of its access profile and is written.
  void EditRow(int32_t row) override;
  // An all-zero user before the row, then edited.
  void AddRow(int32_t row) override;
  // The row's user taken out; the last user is never removed.
  void RemoveRow(int32_t row) override;
  // Asks for a text on "FINDER.CRS" and moves to the first user after the
  // current row whose name or alias holds it.
  void Find() override;
  void DrawRow(int16_t x, int16_t y, int32_t row) override;

  const std::string& FileName() const noexcept { return base_.FileName(); }
  UserBase& Base() noexcept { return base_; }
  uint8_t IndexDirty = 0;   // 1 after any add or remove

 private:
  // The index made anew under its NOTE box; a failure is told.
  void RebuildIndex();
  // The rows the user file gives.
  int32_t UsersInList();
  void TellFailure(const std::string& what, int error);
  // A change of the user file under its NOTE box, the index made anew
  // after it; a failure is told (`refused` says what did not happen), and
  // false comes back when the change itself failed.
  bool ChangeUsers(std::string_view note, const std::function<int()>& change, std::string_view refused);

  UserBase base_;
};

}  // namespace config
