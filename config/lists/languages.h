// The languages the board presents itself in (up to eight entries of the
// system record), the one the editor works on now, and the small list the
// Languages pull-down chooses it from.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "config/lists/list_frame.h"

namespace config {

struct BoardLanguagesState {
  std::array<std::string, 9> LanguageNames;   // [1..8]
  int LanguageCount = 0;
  std::string CurrentLanguageName;
  std::string CurrentLanguageFolder;
};

// The module's state.  Tests put it back with ResetBoardLanguages.
BoardLanguagesState& BoardLanguages() noexcept;
// No languages and none current.
void ResetBoardLanguages() noexcept;

// Rebuilds the list from the system record and makes the first defined
// language current (its folder also goes into NEWFILE).
void BuildLanguageList();

// The defined languages in table order on eight rows, the rows after the
// last one empty.  Leaving it makes the language of the current row the
// current one; an empty row leaves none.
class LanguagePickList final : public ListEditorFrame {
 public:
  LanguagePickList() = default;
  // Frames the list and draws it, the first row current.
  void Init(int16_t x, int16_t y, int16_t width, int16_t rows);
  void Done() override;
  void DrawRow(int16_t x, int16_t y, int32_t row) override;
};

}  // namespace config
