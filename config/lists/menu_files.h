// The board's menu files: one ".MNU" file per menu in the "MENUS\" folder
// of each language, its items one after the other with no header.  A menu
// file is worked on in place, item by item through the item buffer the M_
// keywords reach; what is not edited is written back as it was read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "config/records/menu_item_record.h"
#include "platform/dos/file.h"

namespace config {

// The item a new menu file starts with: key Q, command 2 (back to the main
// menu), all else zero.  A menu the caller could not leave is never made.
MenuItemRecord NewMenuFileItem() noexcept;

// Whether a name typed for a menu file is a plain file name that stays in
// the MENUS folder: a DOS 8.3 name, with no drive, folder, "." or "..".
bool IsPlainMenuFileName(std::string_view name) noexcept;

class MenuFile {
 public:
  MenuFile() = default;
  ~MenuFile() = default;
  MenuFile(const MenuFile&) = delete;
  MenuFile& operator=(const MenuFile&) = delete;

  // Opens folder + name; a file that is not there is created with its one
  // item (NewMenuFileItem).  0, or the DOS
  // error that kept the file from being opened or created: a file that is
  // there but cannot be opened is never made anew over its items.
  int Init(std::string folder, std::string name);
  // Closes the file; every change is on disk already.
  void Done() noexcept;

  // Item n (from 0) into EditedMenuItem.  0, or the DOS error; on failure
  // the buffer is left as it was.
  int ReadMenuItem(int64_t n);
  // EditedMenuItem as item n.  0, or the DOS error.
  int WriteMenuItem(int64_t n);
  // The number of whole items; an I/O error ends the program.
  int64_t MenuItemCount();
  // The bytes after the last whole item of a file cut short inside one:
  // they are no item and stay as they are at the end of the file.
  int64_t PartialItemBytes();

  // Makes room at item `at` (0 .. count) by moving the items from there on
  // one place towards the end, and writes `item` there.  The file grows by
  // its last item first: when it cannot grow, it is cut back to what it
  // held, nothing has moved, and the DOS error comes back.  An error while
  // the items move ends the program, as a half-moved file would lose one.
  int InsertItem(int64_t at, const MenuItemRecord& item);
  // Takes item `at` out: the later items move one place towards the start
  // and the file is one item shorter.  An I/O error ends the program.
  void RemoveItem(int64_t at);

  const std::string& Folder() const noexcept { return folder_; }
  const std::string& Name() const noexcept { return name_; }
  // The DOS path of the file.
  std::string Path() const { return folder_ + name_; }
  bool IsOpen() const noexcept { return file_.IsOpen(); }

 private:
  void ReadOrFail(int64_t n, MenuItemRecord& into);
  void WriteOrFail(int64_t n, const MenuItemRecord& from);
  [[noreturn]] void Fail(int error);

  std::string folder_;
  std::string name_;
  platform::RecordFile file_{kMenuItemSize};
  // Where items are moved through and the first item of a new file is
  // built, so the item being edited is not disturbed.
  MenuItemRecord scratch_;
};

}  // namespace config
