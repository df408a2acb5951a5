// The languages the board presents itself in (up to eight entries of the
// system record) and the one the editor works on now.
#pragma once
#include <array>
#include <string>

namespace config {

extern std::array<std::string, 9> LanguageNames;   // [1..8]
extern int LanguageCount;
extern std::string CurrentLanguageName;
extern std::string CurrentLanguageFolder;

// Rebuilds the list from the system record and makes the first defined
// language current (its folder also goes into NEWFILE).
void BuildLanguageList();

}  // namespace config
