#include "config/lists/languages.h"

#include "config/editor_vars.h"
#include "config/records/system_records.h"
#include "platform/console/console.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"

namespace config {

std::array<std::string, 9> LanguageNames;
int LanguageCount = 0;
std::string CurrentLanguageName;
std::string CurrentLanguageFolder;

namespace {

constexpr std::size_t kNameCapacity = 16;
constexpr std::size_t kFolderCapacity = 42;   // as the system record holds it
constexpr std::size_t kCurrentFolderCapacity = 45;
constexpr int kPickRows = 8;

std::string EntryName(std::size_t n) {
  return SystemConfig.PString(kLanguageEntries + n * kLanguageEntrySize, kNameCapacity);
}
std::string EntryFolder(std::size_t n) {
  return SystemConfig.PString(kLanguageEntries + n * kLanguageEntrySize + kNameCapacity + 1, kFolderCapacity);
}

}  // namespace

void BuildLanguageList() {
  for (auto& n : LanguageNames) n.clear();
  LanguageCount = 0;
  CurrentLanguageName.clear();
  CurrentLanguageFolder.clear();
  for (std::size_t n = 0; n < kLanguageCount; ++n) {
    const std::string name = EntryName(n);
    if (name.empty()) continue;
    ++LanguageCount;
    if (LanguageCount == 1) {
      const std::string folder = EntryFolder(n);
      NewFile = folder.substr(0, kNewFileCapacity);
      CurrentLanguageName = name;
      CurrentLanguageFolder = folder;
    }
    LanguageNames[static_cast<std::size_t>(LanguageCount)] = name;
  }
}

void LanguagePickList::Init(int16_t x, int16_t y, int16_t width, int16_t rows) {
  Place(x, y, width, rows);
  // Always the eight rows, whatever number of languages is defined.
  Count = kPickRows;
  textui::HideMouseCursor();
  DrawPlainFrame();
  DrawScrollBar();
  DrawRows();
  HighlightRow();
  textui::ShowMouseCursor();
}

void LanguagePickList::DrawRow(int16_t x, int16_t y, int32_t row) {
  if (Count == 0 || row < 1 || row > kPickRows) return;
  std::string name = LanguageNames[static_cast<std::size_t>(row)];
  if (name.size() < kNameCapacity) name.append(kNameCapacity - name.size(), ' ');
  platform::GotoXY(x, y);
  textui::WriteAtCursor(name, 11, 3);
}

void LanguagePickList::Done() {
  // The Current-th defined entry of the table; a row past the last one
  // shows no name and leaves no current language.
  CurrentLanguageName.clear();
  CurrentLanguageFolder.clear();
  int seen = 0;
  for (std::size_t n = 0; n < kLanguageCount; ++n) {
    const std::string name = EntryName(n);
    if (name.empty() || ++seen != Current) continue;
    CurrentLanguageName = name;
    CurrentLanguageFolder = EntryFolder(n).substr(0, kCurrentFolderCapacity);
    break;
  }
}

}  // namespace config
