/*
 * Holds the editor's unsaved values and a table that ties each keyword to its variable. The table
 * points at the variables themselves, so a change made through a keyword is seen at once by code
 * using the variable, and the other way round.
 */
#include "config/editor_vars.h"

#include <array>

namespace config {

std::string NewFile;
int16_t CurrentNode = 1;
std::string Finder;
int16_t WithAcc = 0, ToAcc = 0;
std::string WithTags, ToTags;
int16_t ToFuRatio = -1, ToFdRatio = -1, ToKuRatio = -1, ToKdRatio = -1;
int16_t ToDailyFiles = -1, ToDailyKilos = -1, ToDailyTime = -1;

// Leaves NewFile, CurrentNode and Finder as they are.
void ResetUserGroupVariables() noexcept {
  WithAcc = ToAcc = 0;
  WithTags.clear();
  ToTags.clear();
  ToFuRatio = ToFdRatio = ToKuRatio = ToKdRatio = -1;
  ToDailyFiles = ToDailyKilos = ToDailyTime = -1;
}

namespace {

using K = FieldKind;

// Text sets only the string pointer and Number only the number pointer, so check the kind before
// following either.
constexpr EditorVariable Text(std::string_view kw, std::size_t cap, std::string& s) { return {kw, K::Text, cap, &s, nullptr}; }
constexpr EditorVariable Number(std::string_view kw, K kind, int16_t& n) { return {kw, kind, 0, nullptr, &n}; }

// Keep the count in step with the rows: a larger count would compile and leave blank entries at
// the end.
constexpr std::array<EditorVariable, 14> kVariables = {
    Text("NEWFILE", kNewFileCapacity, NewFile),
    Number("CURRENT_NODE", K::Integer, CurrentNode),
    Text("FINDER", kFinderCapacity, Finder),
    Number("WITH_ACC", K::Integer, WithAcc),
    Text("WITH_TAGS", kGroupTagsCapacity, WithTags),
    Number("TO_ACC", K::Integer, ToAcc),
    Text("TO_TAGS", kGroupTagsCapacity, ToTags),
    Number("TO_FU_RATIO", K::IntegerOrNone, ToFuRatio),
    Number("TO_FD_RATIO", K::IntegerOrNone, ToFdRatio),
    Number("TO_KU_RATIO", K::IntegerOrNone, ToKuRatio),
    Number("TO_KD_RATIO", K::IntegerOrNone, ToKdRatio),
    Number("TO_DAILYFILES", K::IntegerOrNone, ToDailyFiles),
    Number("TO_DAILYKILOS", K::IntegerOrNone, ToDailyKilos),
    Number("TO_DAILYTIME", K::IntegerOrNone, ToDailyTime),
};

}  // namespace

std::span<const EditorVariable> EditorVariables() noexcept { return kVariables; }

}  // namespace config
