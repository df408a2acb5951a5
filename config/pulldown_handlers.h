// What the items of each pull-down do.  The number of the pull-down form's
// current field is the item chosen.
#pragma once
#include <string_view>

namespace config {

void SystemMenu();
void UserMenu();
void MessagesMenu();
void FilesMenu();
void DisplayMenu();
void LanguagesMenu();
void NodesMenu();

// A message the operator must see: the NOTE box stays until a key or a
// mouse button.
void NoteUntilKey(std::string_view message);

}  // namespace config
