#include "config/lists/forums.h"

#include <algorithm>
#include <cstring>

#include "config/editor_vars.h"
#include "config/item_screens.h"
#include "textui/form.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace config {

namespace {

constexpr TableListKind kForums{kForumFileName, false, 1, "SETFORUM.CRS", "the forums are as they were."};

bool ValidEntry(int entry) noexcept { return entry >= 0 && entry < kForumEntries; }

}  // namespace

std::string ForumTable::Name(int entry) const {
  if (!ValidEntry(entry)) return {};
  const std::size_t off = static_cast<std::size_t>(entry) * kForumEntrySize;
  const std::size_t n = std::min<std::size_t>(bytes[off], kForumNameCapacity);
  return std::string(reinterpret_cast<const char*>(bytes.data() + off + 1), n);
}

void ForumTable::SetName(int entry, std::string_view name) noexcept {
  if (!ValidEntry(entry)) return;
  const std::size_t off = static_cast<std::size_t>(entry) * kForumEntrySize;
  const std::size_t n = std::min(name.size(), kForumNameCapacity);
  bytes[off] = static_cast<uint8_t>(n);
  std::memcpy(bytes.data() + off + 1, name.data(), n);
}

void ForumTable::MakeNew() noexcept {
  bytes.fill(0);
  SetName(0, "Main Forum");
}

ForumList::ForumList() : TableListEditor(kForums) {}
ForumList::~ForumList() = default;

void ForumList::EditEntry(int entry) {
  textui::SavedScreen saved;
  std::string& name = EditorVars().NewFile;
  name = TableInUse().Name(entry);
  textui::Form form;
  if (!LoadScreen(form, "GETFORUM.CRS")) return;
  PollUntilAccepted(form);
  TableInUse().SetName(entry, name.substr(0, kForumNameCapacity));
}

int ForumList::EntryOfNumber(std::string_view typed) const {
  const int n = textui::TextToInt(typed);
  return n != 0 ? n - 1 : 0;
}

}  // namespace config
