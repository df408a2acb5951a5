// The forums the board groups its areas, bulletins and menu items into,
// known by number: the table "KIVODATA\FORUM.DAT" of 1000 entries, and the
// list editor of the named ones.  The forum names are typed through the
// editor variable NEWFILE on two small screens.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "textui/list_browser.h"

namespace config {

inline constexpr std::string_view kForumFileName = "KIVODATA\\FORUM.DAT";
constexpr int kForumEntries = 1000;
constexpr std::size_t kForumEntrySize = 33;     // name (1 + 16), then 16 bytes kept as they are
constexpr std::size_t kForumNameCapacity = 16;
constexpr std::size_t kForumTableSize = kForumEntries * kForumEntrySize;

// The whole table; entry k (0 to 999) is forum number k + 1.
struct ForumTable {
  std::array<uint8_t, kForumTableSize> bytes{};

  std::string Name(int entry) const;
  void SetName(int entry, std::string_view name) noexcept;
  // All zero but entry 0, "Main Forum".
  void MakeNew() noexcept;
};

class ForumList final : public textui::ListBrowser {
 public:
  ForumList() = default;
  ~ForumList() override;

  // Reads the table (a missing, empty or short file is made anew with a
  // new table, a short one's bytes kept beside it first), frames the list
  // and draws it.  0, or the error that kept the table from being read (8: no
  // memory for it); then nothing is drawn and the list must not be used.
  int Init(int16_t x, int16_t y, int16_t width, int16_t rows);
  // Writes the whole table back; a failed write is told and the file is
  // left as it was.
  void Done() override;
  void EditRow(int32_t row) override;
  // Asks for a forum number and edits that forum's name.
  void AddRow(int32_t row) override;
  // Empties the row's forum name.
  void RemoveRow(int32_t row) override;
  void DrawRow(int16_t x, int16_t y, int32_t row) override;

  // The named forums in ascending order into the row entries; the count.
  int16_t RebuildForumIndex();

  const std::string& FileName() const noexcept { return fileName_; }
  const ForumTable* Table() const noexcept { return table_.get(); }
  // Row r (from 1) shows entry RowEntries[r - 1]; -1 past Count.
  std::array<int16_t, kForumEntries> RowEntries{};

 private:
  // The forum name of an entry on GETFORUM.CRS, through NEWFILE.
  void EditEntry(int entry);
  // Count again from the table, the current row one back, and the list
  // drawn again from its frame.
  void Redraw();

  std::string fileName_{kForumFileName};
  std::unique_ptr<ForumTable> table_;
  std::string tail_;   // bytes after the table in a longer file, kept
};

}  // namespace config
