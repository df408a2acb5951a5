/*
 * Puts the text interface back to its start state by calling one reset after another, screen
 * first, program runner last.
 */
#include "textui/module_state.h"

#include "textui/form.h"
#include "textui/form_field.h"
#include "textui/mouse_cursor.h"
#include "textui/program_runner.h"
#include "textui/screen.h"
#include "textui/screen_file.h"

namespace textui {

void ResetTextUiState() {
  ResetTextScreen();
  ResetMouseCursor();
  ResetScreenFile();
  ResetFormEngine();
  ResetFieldEditing();
  ResetProgramRunner();
}

}  // namespace textui
