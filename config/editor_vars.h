// Values that live only in the editor's memory for the run and are bound
// to screen fields like record fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/records/field_table.h"

namespace config {

struct EditorVarsState {
  std::string NewFile;       // NEWFILE: the one-line input of small screens
  int16_t CurrentNode = 1;   // CURRENT_NODE: the node being edited
  std::string Finder;        // FINDER: the search text of the user list

  // The user-group values a screen can note down; nothing applies them to
  // users or saves them.
  int16_t WithAcc = 0, ToAcc = 0;         // WITH_ACC, TO_ACC
  std::string WithTags, ToTags;           // WITH_TAGS, TO_TAGS
  int16_t ToFuRatio = -1, ToFdRatio = -1, ToKuRatio = -1, ToKdRatio = -1;   // TO_FU_RATIO .. TO_KD_RATIO, -1 none
  int16_t ToDailyFiles = -1, ToDailyKilos = -1, ToDailyTime = -1;           // TO_DAILYFILES .. TO_DAILYTIME, -1 none
};

// The module's state.  Tests put it back with ResetEditorVars.
EditorVarsState& EditorVars() noexcept;
// Every variable as a new run has it: node 1, the texts empty, the
// user-group values as ResetUserGroupVariables leaves them.
void ResetEditorVars() noexcept;

constexpr std::size_t kNewFileCapacity = 42;
constexpr std::size_t kFinderCapacity = 36;
constexpr std::size_t kGroupTagsCapacity = 26;

// The user-group values as the user base sets them when it opens: the two
// levels 0, the tags empty, the seven limits none.
void ResetUserGroupVariables() noexcept;

// How a keyword reaches a variable: a text of at most `capacity`
// characters, or a 16-bit number, converted by `kind` as record fields are.
struct EditorVariable {
  std::string_view keyword;
  FieldKind kind;
  std::size_t capacity;
  std::string* text;     // for text kinds, in EditorVars()
  int16_t* number;       // for number kinds, in EditorVars()
};
std::span<const EditorVariable> EditorVariables() noexcept;

}  // namespace config
