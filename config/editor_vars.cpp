/*
 * Holds one set of values for the whole run and a keyword table whose rows point straight into it,
 * so writing through a row changes what the program reads from EditorVars. The resets write into
 * that same object.
 */
#include "config/editor_vars.h"

#include <array>

namespace config {

EditorVarsState& EditorVars() noexcept {
  static EditorVarsState state;
  return state;
}

void ResetEditorVars() noexcept { EditorVars() = EditorVarsState{}; }

// Leaves NewFile, CurrentNode and Finder as they are. The limits take -1 because their
// IntegerOrNone kind shows a negative number as empty, while a level of 0 is an ordinary value.
void ResetUserGroupVariables() noexcept {
  EditorVarsState& v = EditorVars();
  v.WithAcc = v.ToAcc = 0;
  v.WithTags.clear();
  v.ToTags.clear();
  v.ToFuRatio = v.ToFdRatio = v.ToKuRatio = v.ToKdRatio = -1;
  v.ToDailyFiles = v.ToDailyKilos = v.ToDailyTime = -1;
}

namespace {

using K = FieldKind;

constexpr EditorVariable Text(std::string_view kw, std::size_t cap, std::string& s) { return {kw, K::Text, cap, &s, nullptr}; }
constexpr EditorVariable Number(std::string_view kw, K kind, int16_t& n) { return {kw, kind, 0, nullptr, &n}; }

}  // namespace

std::span<const EditorVariable> EditorVariables() noexcept {
  // The state lives as long as the program and a reset assigns it in
  // place, so the table's pointers always reach it.
  EditorVarsState& v = EditorVars();
  // The count must match the rows: a larger one would add rows with an empty keyword and two null
  // pointers.
  static const std::array<EditorVariable, 14> variables = {
      Text("NEWFILE", kNewFileCapacity, v.NewFile),
      Number("CURRENT_NODE", K::Integer, v.CurrentNode),
      Text("FINDER", kFinderCapacity, v.Finder),
      Number("WITH_ACC", K::Integer, v.WithAcc),
      Text("WITH_TAGS", kGroupTagsCapacity, v.WithTags),
      Number("TO_ACC", K::Integer, v.ToAcc),
      Text("TO_TAGS", kGroupTagsCapacity, v.ToTags),
      Number("TO_FU_RATIO", K::IntegerOrNone, v.ToFuRatio),
      Number("TO_FD_RATIO", K::IntegerOrNone, v.ToFdRatio),
      Number("TO_KU_RATIO", K::IntegerOrNone, v.ToKuRatio),
      Number("TO_KD_RATIO", K::IntegerOrNone, v.ToKdRatio),
      Number("TO_DAILYFILES", K::IntegerOrNone, v.ToDailyFiles),
      Number("TO_DAILYKILOS", K::IntegerOrNone, v.ToDailyKilos),
      Number("TO_DAILYTIME", K::IntegerOrNone, v.ToDailyTime),
  };
  return variables;
}

}  // namespace config
