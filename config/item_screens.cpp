#include "config/item_screens.h"

#include <string>

#include "platform/console/console.h"
#include "platform/dos/path.h"
#include "services/system/multitasker.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/screen_file.h"

namespace config {

void NoteUntilKey(std::string_view message) {
  textui::ShowNoteBox(message);
  for (;;) {
    services::GiveUpTimeSlice();
    if (platform::KeyPressed()) {
      // An extended key arrives as 0 followed by its scan code; the second read takes that code,
      // or it would count as the next key.
      if (platform::ReadKey() == 0) platform::ReadKey();
      break;
    }
    if (textui::TrackMouseCursor() != 0) {
      textui::WaitMouseRelease();
      break;
    }
  }
  textui::HideNoteBox();
  textui::ShowMouseCursor();
}

void NoteFor(std::string_view message, int ms, const std::function<void()>& whileShown) {
  textui::ShowNoteBox(message);
  if (whileShown) whileShown();
  platform::Delay(ms);
  textui::HideNoteBox();
}

bool LoadScreen(textui::Form& form, std::string_view name) {
  textui::LoadForm(form, name);
  if (form.FieldCount() > 0) return true;
  const std::string file = std::string(textui::kScreenFolder) + std::string(name);
  const bool exists = platform::ResolvePath(file, platform::Lookup::Existing).error == 0;
  NoteUntilKey("The screen file " + file + (exists ? " holds no fields." : " is missing."));
  return false;
}

void PollUntilAccepted(textui::Form& form) {
  while (textui::FormPoll(form) != textui::kNavAccept) {
  }
}

}  // namespace config
