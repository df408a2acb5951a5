// Loading the screen of an item or an editor, and the NOTE boxes that tell
// the operator why something could not be done.
#pragma once
#include <functional>
#include <string_view>

#include "textui/form.h"

namespace config {

// A message the operator must see: the NOTE box stays until a key or a
// mouse button.
void NoteUntilKey(std::string_view message);
// A message that goes by itself: the NOTE box shown, `whileShown` (if any)
// done under it, the box kept `ms` milliseconds more, then taken away.
void NoteFor(std::string_view message, int ms, const std::function<void()>& whileShown = {});

// Loads a screen into an empty form.  A screen that gives no field (its
// file missing or broken) could only be left by Esc and would edit
// nothing: the operator is told which file it is, and false comes back.
bool LoadScreen(textui::Form& form, std::string_view name);

// Polls a form alone until it is accepted (Enter on a button, or Esc).
void PollUntilAccepted(textui::Form& form);

}  // namespace config
