// What the items of each pull-down do.  The number of the pull-down form's
// current field is the item chosen.
#pragma once

namespace config {

void SystemMenu();
void UserMenu();
void MessagesMenu();
void FilesMenu();
void DisplayMenu();
void LanguagesMenu();
void NodesMenu();

}  // namespace config
