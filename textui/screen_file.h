// Screen description files (".CRS" in "CFGRES\"): a preamble of choice
// groups and keyword bindings, a window header, and a body of help texts
// and text rows whose markers become the form's fields.  The screens are
// data shipped beside the editor, read at run time, so an operator can
// change them.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "textui/form.h"

namespace textui {

constexpr int kChoiceGroups = 10;
constexpr std::size_t kChoiceGroupCapacity = 200;

struct ScreenFileState {
  // The option lists of "*GRP" lines, shared by every form for the whole
  // run.
  std::array<std::string, kChoiceGroups + 1> ChoiceGroups;   // [1..10]
  // The 1-based column of the open menu title's first letter, which places
  // a "*PULLWIN" window; the editor installs it (nullptr: column 3).
  int (*MenuTitleColumn)() = nullptr;
};

// The module's state.  Tests put it back with ResetScreenFile.
ScreenFileState& ScreenFile() noexcept;
// No option lists, no title column.
void ResetScreenFile() noexcept;

// Reads "CFGRES\" + name into an empty form, draws its window and fields
// and selects field "1".  A file that cannot be read leaves the form empty
// and the screen as it was.  True in every case.
bool LoadForm(Form& form, std::string_view name);

// The folder the screens are read from.
inline constexpr std::string_view kScreenFolder = "CFGRES\\";

}  // namespace textui
