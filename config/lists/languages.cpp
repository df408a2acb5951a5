/*
 * Squeezes the named entries of the system record's language table into rows counted from 1 and
 * keeps one of them current in a single shared state. BuildLanguageList has to run before the pick
 * list is drawn, as the rows show the names it stored. Leaving the list reads the table again,
 * since the state holds no folder but the current one.
 */
#include "config/lists/languages.h"

#include "config/editor_vars.h"
#include "config/records/system_records.h"
#include "textui/strings.h"

namespace config {

BoardLanguagesState& BoardLanguages() noexcept {
  static BoardLanguagesState state;
  return state;
}

// Assigns over the one state, so references already taken from BoardLanguages stay valid.
void ResetBoardLanguages() noexcept { BoardLanguages() = BoardLanguagesState{}; }

namespace {

constexpr std::size_t kNameCapacity = 16;
constexpr std::size_t kFolderCapacity = 42;   // as the system record holds it
constexpr std::size_t kCurrentFolderCapacity = 45;
constexpr int kPickRows = 8;

std::size_t EntryOffset(std::size_t n) noexcept { return kLanguageEntries + n * kLanguageEntrySize; }
std::string EntryName(std::size_t n) {
  return SystemRecords().SystemConfig.PString(EntryOffset(n), kNameCapacity);
}
// The name takes a length byte and 16 characters, so the folder starts 17 bytes into the entry.
std::string EntryFolder(std::size_t n) {
  return SystemRecords().SystemConfig.PString(EntryOffset(n) + kNameCapacity + 1, kFolderCapacity);
}

}  // namespace

void BuildLanguageList() {
  BoardLanguagesState& s = BoardLanguages();
  for (auto& n : s.LanguageNames) n.clear();
  s.LanguageCount = 0;
  s.CurrentLanguageName.clear();
  s.CurrentLanguageFolder.clear();
  for (std::size_t n = 0; n < kLanguageCount; ++n) {
    const std::string name = EntryName(n);
    // An entry without a name takes no row: with entries 0 and 3 named, entry 3 becomes row 2.
    if (name.empty()) continue;
    ++s.LanguageCount;
    if (s.LanguageCount == 1) {
      const std::string folder = EntryFolder(n);
      EditorVars().NewFile = folder.substr(0, kNewFileCapacity);
      s.CurrentLanguageName = name;
      s.CurrentLanguageFolder = folder;
    }
    s.LanguageNames[static_cast<std::size_t>(s.LanguageCount)] = name;
  }
}

void LanguagePickList::Init(int16_t x, int16_t y, int16_t width, int16_t rows) {
  Place(x, y, width, rows);
  // Always the eight rows, whatever number of languages is defined.
  Count = kPickRows;
  DrawList();
}

void LanguagePickList::DrawRow(int16_t x, int16_t y, int32_t row) {
  if (Count == 0 || row < 1 || row > kPickRows) return;
  WriteRowText(x, y, textui::PadRightTo(BoardLanguages().LanguageNames[static_cast<std::size_t>(row)], kNameCapacity));
}

void LanguagePickList::Done() {
  // The Current-th defined entry of the table; a row past the last one
  // shows no name and leaves no current language.
  BoardLanguagesState& s = BoardLanguages();
  s.CurrentLanguageName.clear();
  s.CurrentLanguageFolder.clear();
  int seen = 0;
  for (std::size_t n = 0; n < kLanguageCount; ++n) {
    const std::string name = EntryName(n);
    // Counts as BuildLanguageList does, an unnamed entry leaving seen as it is: with entries 0 and
    // 3 named and Current 2, entry 3 is taken.
    if (name.empty() || ++seen != Current) continue;
    s.CurrentLanguageName = name;
    s.CurrentLanguageFolder = EntryFolder(n).substr(0, kCurrentFolderCapacity);
    break;
  }
}

}  // namespace config
