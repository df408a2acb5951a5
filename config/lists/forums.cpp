#include "config/lists/forums.h"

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

bool ValidEntry(int entry) noexcept { return entry >= 0 && entry < kForumEntries; }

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

ForumList::~ForumList() = default;

int16_t ForumList::RebuildForumIndex() {
  RowEntries.fill(-1);
  int16_t n = 0;
  if (!table_) return 0;
  for (int entry = 0; entry < kForumEntries; ++entry)
    if (!table_->Name(entry).empty()) RowEntries[static_cast<std::size_t>(n++)] = static_cast<int16_t>(entry);
  return n;
}

int ForumList::Init(int16_t x, int16_t y, int16_t width, int16_t rows) {
  Place(x, y, width, rows);
  RowEntries.fill(-1);

  table_.reset(platform::NewChecked<ForumTable>());
  if (!table_) return platform::kDosNotEnoughMemory;
  TableFile loaded;
  if (const int err = LoadTableFile(fileName_, table_->bytes, [this] { table_->MakeNew(); }, loaded); err != 0) {
    table_.reset();
    return err;
  }
  tail_ = std::move(loaded.tail);

  Count = RebuildForumIndex();
  textui::HideMouseCursor();
  DrawPlainFrame();
  DrawScrollBar();
  DrawRows();
  HighlightRow();
  textui::ShowMouseCursor();
  TellShortTable(fileName_, loaded);
  return 0;
}

void ForumList::Done() {
  if (!table_) return;
  std::string image(reinterpret_cast<const char*>(table_->bytes.data()), kForumTableSize);
  image += tail_;
  table_.reset();
  // Through a work file: a failed write leaves the old table whole.
  if (const int err = platform::WriteWholeFile(fileName_, image); err != 0) {
    NoteUntilKey("Could not save " + fileName_ + " (" + platform::DosErrorText(err) +
                 "); the forums are as they were.");
  }
}

void ForumList::DrawRow(int16_t x, int16_t y, int32_t row) {
  if (!table_ || row < 1 || row > kForumEntries) return;
  const int entry = RowEntries[static_cast<std::size_t>(row - 1)];
  if (!ValidEntry(entry)) return;
  platform::GotoXY(x, y);
  textui::WriteAtCursor(textui::IntToText(static_cast<int16_t>(entry + 1)) + "      ", kRowFg, kRowBg);
  platform::GotoXY(x + 5, y);
  textui::WriteAtCursor("\xB3 " + PadRightTo(table_->Name(entry), 18), kRowFg, kRowBg);
}

void ForumList::EditEntry(int entry) {
  if (!table_ || !ValidEntry(entry)) return;
  SavedScreen saved;
  EditorVars().NewFile = table_->Name(entry);
  textui::Form form;
  if (!LoadScreen(form, "GETFORUM.CRS")) return;
  PollUntilAccepted(form);
  table_->SetName(entry, EditorVars().NewFile.substr(0, kForumNameCapacity));
}

void ForumList::EditRow(int32_t row) {
  // A list that shows no forum has no entry on its row: nothing to edit.
  if (row < 1 || row > Count || row > kForumEntries) return;
  EditEntry(RowEntries[static_cast<std::size_t>(row - 1)]);
  textui::HideMouseCursor();
  DrawRows();
  HighlightRow();
  textui::ShowMouseCursor();
}

void ForumList::AddRow(int32_t) {
  if (!table_) return;
  int n = 0;
  {
    SavedScreen saved;
    EditorVars().NewFile.clear();
    textui::Form form;
    if (!LoadScreen(form, "SETFORUM.CRS")) return;
    PollUntilAccepted(form);
    n = textui::TextToInt(EditorVars().NewFile);
  }
  // Forum number n is entry n - 1; 0 is taken as 1.
  if (n != 0) --n;
  if (!ValidEntry(n)) return;
  EditEntry(n);
  Redraw();
}

void ForumList::RemoveRow(int32_t row) {
  if (!table_ || Count <= 1 || row < 1 || row > Count) return;
  const int entry = RowEntries[static_cast<std::size_t>(row - 1)];
  textui::ShowNoteBox("One Moment... Removing.");
  // Only the name goes: the entry's other bytes stay.
  table_->SetName(entry, "");
  platform::Delay(kRemovingNoteMs);
  textui::HideNoteBox();
  Redraw();
}

void ForumList::Redraw() {
  if (Current > 1) --Current;
  Count = RebuildForumIndex();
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
