// The lists of the Display menu's menu files: the pick list of a
// language's menu files, where a new one is named; the list of one menu
// file's items, each edited on the parameter screen of its command; and
// the list a new item's command is chosen from.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/lists/menu_files.h"
#include "config/lists/list_frame.h"

namespace config {

// The board commands a menu item can run: its command number is the row.
struct MenuCommand {
  std::string_view name;     // at most 36 characters
  std::string_view screen;   // its parameter screen; empty for none
};
constexpr int kMenuCommandCount = 36;   // 0 .. 35
extern const std::array<MenuCommand, kMenuCommandCount> MenuCommandTable;

struct MenuListingState {
  // Set to 1 by the menu file pick list when a name has been chosen by the
  // O key or asked for (N, Ins), so that the Display menu stops polling.
  uint8_t MenuFilePicked = 0;
};

// The module's state.  Tests put it back with ResetMenuListing.
MenuListingState& MenuListing() noexcept;
// No name picked.
void ResetMenuListing() noexcept;

// The folder of the current language's menu files.
std::string MenuFolder();

// The items of one menu file, worked on in place.
class MenuItemList final : public ListEditorFrame {
 public:
  MenuItemList() = default;
  ~MenuItemList() override = default;

  // Opens the file `name` in the current language's MENUS folder (a
  // missing one is made with its one item), frames the list and draws it.
  // 0, or the DOS error that kept the file from being used; then nothing is
  // drawn and the list must not be used.
  int Init(std::string_view name, int16_t x, int16_t y, int16_t width, int16_t rows);
  // Closes the file; every change is on disk already.
  void Done() override;
  // The row's item on its command's parameter screen; the item is written
  // back however the screen ends.  An item without a command is refused.
  void EditRow(int32_t row) override;
  // A command chosen from the command list is inserted as a new item
  // before the row; then the item at the row is edited.
  void AddRow(int32_t row) override;
  // The row's item taken out; the last item of a menu is never removed.
  void RemoveRow(int32_t row) override;
  // Key, command name and access level of one item.
  void DrawRow(int16_t x, int16_t y, int32_t row) override;

  const MenuFile& File() const noexcept { return file_; }

 private:
  // The items in the file, as many as a list can number.
  int32_t ItemsInList();
  // The rows drawn again inside the frame, Current kept in view.
  void Redraw();

  MenuFile file_;
};

// The commands 1 to 35, one a row, to choose a new item's command from.
class CommandPickList final : public ListEditorFrame {
 public:
  CommandPickList() = default;
  void Init(int16_t x, int16_t y, int16_t width, int16_t rows);
  void Done() override;
  void DrawRow(int16_t x, int16_t y, int32_t row) override;
};

// The menu files of a folder in name order.  N or Ins asks for a new name
// (into NEWFILE), O takes the current row; leaving the list puts the
// current row's name into NEWFILE.
class MenuFilePickList final : public ListEditorFrame {
 public:
  MenuFilePickList() = default;
  // Finds the files of the pattern (folders are not menu files), sorts
  // them, frames the list and draws it.
  void Init(std::string_view pattern, int16_t x, int16_t y, int16_t width, int16_t rows);
  void Done() override;
  void AddRow(int32_t row) override;
  void OKeyAction(int32_t row) override;
  void DrawRow(int16_t x, int16_t y, int32_t row) override;
  // Sorts rows lo to hi (from 1) by character code, a name before a longer
  // one it begins.
  void Sort(int lo, int hi);

  // Row r (from 1) shows Names[r - 1].
  std::vector<std::string> Names;
};

}  // namespace config
