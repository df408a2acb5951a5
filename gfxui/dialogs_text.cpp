// The text forms of the dialogs: until they are drawn as ANSI text they
// answer as a dialog that is left at once would.
#include "gfxui/dialogs.h"

namespace gfxui {

bool AskYesNoAnsi(std::string_view, std::string_view, std::string_view, std::string_view) { return false; }
std::string InputTextAnsi(std::string_view, std::string_view, std::string_view, int16_t) { return {}; }
void ShowNoteAnsi(std::string_view, std::string_view) {}
void CloseNoteAnsi() {}

}  // namespace gfxui
