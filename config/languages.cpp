#include "config/languages.h"

#include "config/editor_vars.h"
#include "config/system_records.h"

namespace config {

std::array<std::string, 9> LanguageNames;
int LanguageCount = 0;
std::string CurrentLanguageName;
std::string CurrentLanguageFolder;

void BuildLanguageList() {
  for (auto& n : LanguageNames) n.clear();
  LanguageCount = 0;
  CurrentLanguageName.clear();
  CurrentLanguageFolder.clear();
  for (std::size_t n = 0; n < kLanguageCount; ++n) {
    const std::size_t base = kLanguageEntries + n * kLanguageEntrySize;
    const std::string name = SystemConfig.PString(base, 16);
    if (name.empty()) continue;
    ++LanguageCount;
    if (LanguageCount == 1) {
      const std::string folder = SystemConfig.PString(base + 17, 42);
      NewFile = folder.substr(0, kNewFileCapacity);
      CurrentLanguageName = name;
      CurrentLanguageFolder = folder;
    }
    LanguageNames[static_cast<std::size_t>(LanguageCount)] = name;
  }
}

}  // namespace config
