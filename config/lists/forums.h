// The forums the board groups its areas, bulletins and menu items into,
// known by number: the table "KIVODATA\FORUM.DAT" of 1000 entries, and the
// list editor of the named ones (table_list.h).  The forum names are typed
// through the editor variable NEWFILE on two small screens.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/lists/table_list.h"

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

// The named forums in ascending order, each row with the forum's number;
// Ins asks for a forum number on "SETFORUM.CRS".
class ForumList final : public TableListEditor<ForumTable, kForumEntries> {
 public:
  ForumList();
  ~ForumList() override;

 private:
  // The forum name of an entry on GETFORUM.CRS, through NEWFILE.
  void EditEntry(int entry) override;
  // Forum number n is entry n - 1; 0 is taken as 1.
  int EntryOfNumber(std::string_view typed) const override;
};

}  // namespace config
