/*
 * Keeps a menu file as a plain run of fixed-size items and changes it in place. Reading and
 * writing one item goes through the shared EditedMenuItem and reports errors to the caller, while
 * moving items goes through scratch_ and ends the program on an error. Init has to succeed before
 * the item calls are used. Growing and shortening the file is left to AppendRecord and
 * CutToRecords, which carry a partial record at the end along.
 */
#include "config/lists/menu_files.h"

#include <string>

#include "config/lists/partial_record.h"

#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"

namespace config {

namespace {

constexpr uint8_t kNewFileKey = 'Q';
constexpr int16_t kNewFileCommand = 2;   // Goto To Main Menu

}  // namespace

MenuItemRecord NewMenuFileItem() noexcept {
  MenuItemRecord item;
  item.bytes[0] = kNewFileKey;
  item.SetInt16(kMenuItemCommand, kNewFileCommand);
  return item;
}

bool IsPlainMenuFileName(std::string_view name) noexcept {
  if (name.find_first_of("\\/:") != std::string_view::npos) return false;
  return platform::IsValid83(name);
}

void MenuFile::Fail(int error) { platform::RunError(error, Path() + ": " + platform::DosErrorText(error)); }

int MenuFile::Init(std::string folder, std::string name) {
  // Kept whole: a folder or name cut short would be another file.
  folder_ = std::move(folder);
  name_ = std::move(name);
  const std::string path = Path();
  int err = file_.Open(path);
  // Just this one error leads to Create; with another one, such as access denied, the file may
  // exist and hold items.
  if (err == platform::kDosFileNotFound) {
    err = file_.Create(path);
    if (err == 0) {
      scratch_ = NewMenuFileItem();
      err = file_.Write(scratch_.bytes.data());
      // A menu without its way back is no menu: nothing is left behind.
      if (err != 0) {
        file_.Close();
        platform::EraseFile(path);
        return err;
      }
    }
  }
  if (err != 0) file_.Close();
  return err;
}

int64_t MenuFile::PartialItemBytes() { return PartialRecordBytes(file_); }

void MenuFile::Done() noexcept { file_.Close(); }

int MenuFile::ReadMenuItem(int64_t n) {
  if (n < 0) return platform::kDosReadPastEnd;
  int err = file_.Seek(n);
  if (err == 0) err = file_.Read(MenuItems().EditedMenuItem.bytes.data());
  return err;
}

int MenuFile::WriteMenuItem(int64_t n) {
  if (n < 0) return platform::kDosAccessDenied;
  int err = file_.Seek(n);
  if (err == 0) err = file_.Write(MenuItems().EditedMenuItem.bytes.data());
  return err;
}

int64_t MenuFile::MenuItemCount() {
  int64_t n = 0;
  if (const int err = file_.Records(n); err != 0) Fail(err);
  return n;
}

void MenuFile::ReadOrFail(int64_t n, MenuItemRecord& into) {
  int err = file_.Seek(n);
  if (err == 0) err = file_.Read(into.bytes.data());
  if (err != 0) Fail(err);
}

void MenuFile::WriteOrFail(int64_t n, const MenuItemRecord& from) {
  int err = file_.Seek(n);
  if (err == 0) err = file_.Write(from.bytes.data());
  if (err != 0) Fail(err);
}

// An `at` outside the file is brought to its nearest end. `item` may be EditedMenuItem itself,
// since the moves touch scratch_ alone. Inserting X at 1 into A B C D first gives A B C D D, then
// A B B C D, then A X B C D.
int MenuFile::InsertItem(int64_t at, const MenuItemRecord& item) {
  const int64_t n = MenuItemCount();
  if (at < 0) at = 0;
  if (at > n) at = n;
  // The file grows first, by its last item (or by the new one at the end):
  // when the disk is full nothing has moved yet.
  if (at < n) {
    ReadOrFail(n - 1, scratch_);
  } else {
    scratch_ = item;
  }
  if (const int err = AppendRecord(file_, scratch_.bytes.data()); err != 0) return err;
  if (at == n) return 0;
  // Runs from the end down so that no item is overwritten before it is copied; it starts at n - 2
  // because the append has already copied the last one.
  for (int64_t i = n - 2; i >= at; --i) {
    ReadOrFail(i, scratch_);
    WriteOrFail(i + 1, scratch_);
  }
  WriteOrFail(at, item);
  return 0;
}

// Moves upwards from the gap, the reverse of InsertItem: taking item 1 out of A B C D gives A C D
// D, and the cut to 3 drops the second D. An index outside the file changes nothing.
void MenuFile::RemoveItem(int64_t at) {
  const int64_t n = MenuItemCount();
  if (at < 0 || at >= n) return;
  for (int64_t i = at + 1; i < n; ++i) {
    ReadOrFail(i, scratch_);
    WriteOrFail(i - 1, scratch_);
  }
  if (const int err = CutToRecords(file_, n - 1); err != 0) Fail(err);
}

}  // namespace config
