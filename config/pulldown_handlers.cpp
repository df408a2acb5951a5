#include "config/pulldown_handlers.h"

namespace config {

// The items' screens and editors arrive title by title; an item without
// one returns to its pull-down.
void SystemMenu() {}
void UserMenu() {}
void MessagesMenu() {}
void FilesMenu() {}
void DisplayMenu() {}
void LanguagesMenu() {}
void NodesMenu() {}

}  // namespace config
