// The list editor of a table file (table_files.h), read whole when the list
// opens and written whole when it closes: the access profiles and the
// forums.  Only the named entries are rows; row r shows the entry
// RowEntries[r - 1], its number and its name.  Enter edits the row's
// entry, Ins asks for a number and edits that entry, named or not, Del
// empties the row's name (the entry's other bytes stay); the last row is
// never removed.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "config/lists/list_frame.h"
#include "config/lists/table_files.h"
#include "platform/dos/path.h"
#include "platform/runtime/heap.h"

namespace config {

// What sets one table's list apart from the other's.
struct TableListKind {
  std::string_view fileName;
  bool highestFirst;           // the rows from the last named entry down
  int firstNumber;             // the number entry 0's row shows
  std::string_view askScreen;  // where Ins asks for the number, into NEWFILE
  std::string_view notSaved;   // how the NOTE of a failed save ends
};

// What the list does whatever the table's type.
class TableListFrame : public ListEditorFrame {
 public:
  const std::string& FileName() const noexcept { return fileName_; }

 protected:
  explicit TableListFrame(const TableListKind& kind) : kind_(kind), fileName_(kind.fileName) {}

  // Reads the file into the table (a missing, empty or short file is made
  // anew from `makeNew`, a short one's bytes kept beside it first).  0 or
  // the DOS error that kept the table from being read.
  int LoadTable(std::span<uint8_t> table, const std::function<void()>& makeNew);
  // Once the loaded list is drawn: the NOTE of a short file replaced.
  void TellLoaded();
  // Writes the table's image back with the bytes that followed it; a
  // failed write is told and the file is left as it was.
  void SaveTable(std::string image);
  // The number the operator typed on the ask screen (the screen under it
  // put back); false when the screen could not be used.
  bool AskNumber(std::string& typed);
  // One row: the entry's number and its name.
  void DrawEntry(int16_t x, int16_t y, int entry, const std::string& name);
  // `remove` under the NOTE of a removal.
  void NoteWhileRemoving(const std::function<void()>& remove);

  const TableListKind& kind_;

 private:
  std::string fileName_;
  TableFile loaded_;   // its tail is written back after the table
};

// TableType: bytes (the whole file's table), Name(entry), SetName(entry,
// name) and MakeNew() for entries 0 to kEntries - 1.
template <class TableType, int kEntries>
class TableListEditor : public TableListFrame {
 public:
  ~TableListEditor() override = default;

  // Reads the table, frames the list and draws it.  0, or the error that
  // kept the table from being read (8: no memory for it); then nothing is
  // drawn and the list must not be used.
  int Init(int16_t x, int16_t y, int16_t width, int16_t rows);
  // Writes the whole table back.
  void Done() override;
  void EditRow(int32_t row) override;
  void AddRow(int32_t row) override;
  void RemoveRow(int32_t row) override;
  void DrawRow(int16_t x, int16_t y, int32_t row) override;

  const TableType* Table() const noexcept { return table_.get(); }
  // Row r (from 1) shows entry RowEntries[r - 1]; -1 past Count.
  std::array<int16_t, kEntries> RowEntries{};

 protected:
  using TableListFrame::TableListFrame;

  static bool ValidEntry(int entry) noexcept { return entry >= 0 && entry < kEntries; }
  // The named entries in the kind's order into the row entries; the count.
  int16_t RebuildIndex();
  // The table while the list is open.
  TableType& TableInUse() noexcept { return *table_; }

  // Edits a valid entry of the table in use on its screen.
  virtual void EditEntry(int entry) = 0;
  // The entry the number typed on the ask screen names; -1 for none.
  virtual int EntryOfNumber(std::string_view typed) const = 0;

 private:
  // Count again from the table, and the list drawn again.
  void Redraw() { RedrawRecounted(RebuildIndex()); }

  std::unique_ptr<TableType> table_;
};

template <class TableType, int kEntries>
int16_t TableListEditor<TableType, kEntries>::RebuildIndex() {
  RowEntries.fill(-1);
  int16_t n = 0;
  if (!table_) return 0;
  for (int i = 0; i < kEntries; ++i) {
    const int entry = kind_.highestFirst ? kEntries - 1 - i : i;
    if (!table_->Name(entry).empty()) RowEntries[static_cast<std::size_t>(n++)] = static_cast<int16_t>(entry);
  }
  return n;
}

template <class TableType, int kEntries>
int TableListEditor<TableType, kEntries>::Init(int16_t x, int16_t y, int16_t width, int16_t rows) {
  Place(x, y, width, rows);
  RowEntries.fill(-1);
  table_.reset(platform::NewChecked<TableType>());
  if (!table_) return platform::kDosNotEnoughMemory;
  if (const int err = LoadTable(table_->bytes, [this] { table_->MakeNew(); }); err != 0) {
    table_.reset();
    return err;
  }
  Count = RebuildIndex();
  DrawList();
  TellLoaded();
  return 0;
}

template <class TableType, int kEntries>
void TableListEditor<TableType, kEntries>::Done() {
  if (!table_) return;
  std::string image(reinterpret_cast<const char*>(table_->bytes.data()), table_->bytes.size());
  table_.reset();
  SaveTable(std::move(image));
}

template <class TableType, int kEntries>
void TableListEditor<TableType, kEntries>::DrawRow(int16_t x, int16_t y, int32_t row) {
  if (!table_ || row < 1 || row > kEntries) return;
  const int entry = RowEntries[static_cast<std::size_t>(row - 1)];
  if (ValidEntry(entry)) DrawEntry(x, y, entry, table_->Name(entry));
}

template <class TableType, int kEntries>
void TableListEditor<TableType, kEntries>::EditRow(int32_t row) {
  // A list that shows no entry has none on its row: nothing to edit.
  if (row < 1 || row > Count || row > kEntries) return;
  const int entry = RowEntries[static_cast<std::size_t>(row - 1)];
  if (table_ && ValidEntry(entry)) EditEntry(entry);
  RedrawRows();
}

template <class TableType, int kEntries>
void TableListEditor<TableType, kEntries>::AddRow(int32_t) {
  if (!table_) return;
  std::string typed;
  if (!AskNumber(typed)) return;
  const int entry = EntryOfNumber(typed);
  if (!ValidEntry(entry)) return;
  EditEntry(entry);
  Redraw();
}

template <class TableType, int kEntries>
void TableListEditor<TableType, kEntries>::RemoveRow(int32_t row) {
  if (!table_ || Count <= 1 || row < 1 || row > Count) return;
  const int entry = RowEntries[static_cast<std::size_t>(row - 1)];
  NoteWhileRemoving([&] { table_->SetName(entry, ""); });
  Redraw();
}

}  // namespace config
