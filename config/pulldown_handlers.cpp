#include "config/pulldown_handlers.h"

#include <memory>
#include <string>
#include <string_view>

#include "config/editor.h"
#include "config/editor_vars.h"
#include "config/languages.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/heap.h"
#include "services/multitasker.h"
#include "textui/form.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/screen_file.h"
#include "textui/strings.h"

namespace config {

namespace {

int ChosenItem() { return PullDownForm ? textui::TextToInt(PullDownForm->CurrentFieldName()) : 0; }

}  // namespace

void NoteUntilKey(std::string_view message) {
  textui::ShowNoteBox(message);
  for (;;) {
    services::GiveUpTimeSlice();
    if (platform::KeyPressed()) {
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

namespace {

// Loads an item's screen.  A screen that gives no field (its file missing
// or broken) could only be left by Esc and would edit nothing: the
// operator is told which file it is and the item ends.
bool LoadScreen(textui::Form& form, std::string_view name) {
  textui::LoadForm(form, name);
  if (form.FieldCount() > 0) return true;
  const std::string file = std::string(textui::kScreenFolder) + std::string(name);
  const bool exists = platform::ResolvePath(file, platform::Lookup::Existing).error == 0;
  NoteUntilKey("The screen file " + file + (exists ? " holds no fields." : " is missing."));
  return false;
}

// A form over the in-memory records: every key typed reaches them at once,
// so the screen ends on Enter of a button, or on Esc, with all changes kept.
void FormItem(textui::Form& form, std::string_view screen) {
  if (!LoadScreen(form, screen)) return;
  while (textui::FormPoll(form) != textui::kNavAccept) {
  }
}

// What every handler does around its item: the screen saved and restored,
// a form for the item's screen.
template <class Item>
void RunItem(Item&& item) {
  const int n = ChosenItem();
  std::unique_ptr<textui::ScreenSaveBuffer> saved(platform::NewChecked<textui::ScreenSaveBuffer>());
  if (saved) textui::SaveScreen(*saved);
  auto form = std::make_unique<textui::Form>();
  item(n, *form);
  form.reset();
  if (saved) textui::RestoreScreen(*saved);
  platform::GotoXY(80, textui::ScreenRows);
}

// Nodes item 1.  The number typed is taken when the screen ends; the node
// edited so far is saved first, and any file that cannot be used is told
// and leaves that node in place, so no change is lost.
void SwitchNode(textui::Form& form) {
  const int16_t old = CurrentNode;
  const bool loaded = LoadScreen(form, "Node1.CRS");
  if (loaded) {
    while (textui::FormPoll(form) != textui::kNavAccept) {
    }
  }
  // The field may be bound to CURRENT_NODE; the node changes only below.
  CurrentNode = old;
  if (!loaded || !form.FindField("1")) return;
  const int16_t next = textui::TextToInt(form.FieldText("1"));
  int err = WriteNodeRecord();
  if (err != 0) {
    NoteUntilKey("Could not save " + NodeFileName(old) + " (" + platform::DosErrorText(err) + "); still node " +
                 textui::IntToText(old) + ".");
    return;
  }
  err = SwitchNodeFile(next);
  if (err != 0) {
    NoteUntilKey("Cannot use " + NodeFileName(next) + " (" + platform::DosErrorText(err) + "); still node " +
                 textui::IntToText(old) + ".");
  }
}

}  // namespace

void SystemMenu() {
  RunItem([](int item, textui::Form& form) {
    switch (item) {
      case 1: FormItem(form, "SYS1.CRS"); break;
      case 2: FormItem(form, "SYS2.CRS"); break;
      case 3: FormItem(form, "SYS3.CRS"); break;
      default: break;
    }
  });
}

// Items 1 (users) and 3 (access profiles) are list editors of their own.
void UserMenu() {
  RunItem([](int item, textui::Form& form) {
    switch (item) {
      case 2: FormItem(form, "USER1.CRS"); break;
      case 4: FormItem(form, "USER4.CRS"); break;
      default: break;
    }
  });
}

// Both items (forums, message areas) are list editors of their own.
void MessagesMenu() {
  RunItem([](int, textui::Form&) {});
}

// Items 1 (forums) and 2 (file areas) are list editors of their own.
void FilesMenu() {
  RunItem([](int item, textui::Form& form) {
    switch (item) {
      case 3: FormItem(form, "Upload.CRS"); break;
      case 4: FormItem(form, "ARCHIVE.CRS"); break;
      default: break;
    }
  });
}

namespace {

// Display items 3 and 4: the drawing program and ZQPHOTO, started in the
// folder ZQDRAW below the editor's.  A missing ZQDRAW is told and the item
// ends (the editor stays where it is); the folder to come back to is kept
// whole, and a failed return is told.
void RunDrawingProgram(int item) {
  const std::string home = platform::CurrentDir();
  if (const int err = platform::ChangeDir("ZQDRAW")) {
    NoteUntilKey("There is no folder ZQDRAW in " + home + " (" + platform::DosErrorText(err) + ").");
    return;
  }
  textui::HideMouseCursor();
  textui::ResetMouseDriver();
  std::unique_ptr<textui::ScreenSaveBuffer> saved(platform::NewChecked<textui::ScreenSaveBuffer>());
  if (saved) textui::SaveScreen(*saved);
  platform::SetTextMode(25);
  const std::string tail =
      item == 3 ? " /c ZQDraw.EXE -DIR=" + CurrentLanguageFolder + "GRAPHICS\\" : std::string(" /c ZQPHOTO.EXE");
  const uint16_t result = RunViaComspec(tail);
  const int back = platform::ChangeDir(home);
  platform::SetTextMode(textui::ScreenRows);
  if (saved) textui::RestoreScreen(*saved);
  platform::GotoXY(80, textui::ScreenRows);
  textui::InitMouseCursor();
  textui::ShowMouseCursor();
  ReportChildProgram(tail, result);
  if (back != 0) NoteUntilKey("Could not return to " + home + " (" + platform::DosErrorText(back) + ").");
}

}  // namespace

// Items 1 (menu files) and 2 (bulletins) are list editors of their own.
void DisplayMenu() {
  const int item = ChosenItem();
  if (item == 3 || item == 4) {
    RunDrawingProgram(item);
    return;
  }
  RunItem([](int, textui::Form&) {});
}

// Item 2 (choosing the language) is a list of its own.
void LanguagesMenu() {
  RunItem([](int item, textui::Form& form) {
    if (item == 1) FormItem(form, "Lang1.CRS");
  });
  ShowCurrentLanguage();
}

// Item 4 (events) is a list editor of its own.
void NodesMenu() {
  RunItem([](int item, textui::Form& form) {
    switch (item) {
      case 1: SwitchNode(form); break;
      case 2: FormItem(form, "Node2.CRS"); break;
      case 3: FormItem(form, "Node3.CRS"); break;
      default: break;
    }
  });
  ShowEditingNode(CurrentNode);
}

}  // namespace config
