#include "config/pulldown_handlers.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "config/editor.h"
#include "config/editor_vars.h"
#include "config/item_screens.h"
#include "config/lists/forums.h"
#include "config/lists/languages.h"
#include "config/lists/menu_lists.h"
#include "config/lists/profile_list.h"
#include "config/lists/record_lists.h"
#include "config/lists/user_list.h"
#include "platform/console/console.h"
#include "platform/dos/path.h"
#include "textui/form.h"
#include "textui/list_browser.h"
#include "textui/mouse_cursor.h"
#include "textui/program_runner.h"
#include "textui/screen.h"
#include "textui/screen_file.h"
#include "textui/strings.h"

namespace config {

namespace {

int ChosenItem() {
  const std::unique_ptr<textui::Form>& pullDown = MainEditor().PullDownForm;
  return pullDown ? textui::TextToInt(pullDown->CurrentFieldName()) : 0;
}

// A form over the in-memory records: every key typed reaches them at once,
// so the screen ends on Enter of a button, or on Esc, with all changes kept.
void FormItem(textui::Form& form, std::string_view screen) {
  if (LoadScreen(form, screen)) PollUntilAccepted(form);
}

// What every handler does around its item: the screen saved and restored,
// a form for the item's screen.
template <class Item>
void RunItem(Item&& item) {
  const int n = ChosenItem();
  textui::SavedScreen saved;
  auto form = std::make_unique<textui::Form>();
  item(n, *form);
  form.reset();
  saved.Restore();
  platform::GotoXY(80, textui::TextScreen().ScreenRows);
}

// Nodes item 1.  The number typed is taken when the screen ends; the node
// edited so far is saved first, and any file that cannot be used is told
// and leaves that node in place, so no change is lost.
void SwitchNode(textui::Form& form) {
  const int16_t old = EditorVars().CurrentNode;
  const bool loaded = LoadScreen(form, "Node1.CRS");
  if (loaded) PollUntilAccepted(form);
  // The field may be bound to CURRENT_NODE; the node changes only below.
  EditorVars().CurrentNode = old;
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

// What a list screen's button does.
enum class Op { None, Edit, Add, Remove, Manage, Find, Close };

// How the buttons other than Edit run: at once, or after a short wait
// with the focus back on the list, the mouse cursor shown or hidden, or
// with the same waits as Edit.
enum class Style { AtOnce, Focused, FocusedHidden, LikeEdit };

struct ListScreen {
  std::string_view file;
  int16_t width;               // of the list, at 8, 7 with ListRows rows
  std::array<Op, 6> buttons;   // [1..5] by field number
  Style style;
  bool createdHidden;          // the list is drawn with the mouse cursor hidden
};

using enum Op;
constexpr ListScreen kForumsOfMessages{"FORUMLST.CRS", 26, {None, Edit, Add, Remove, Close, None}, Style::AtOnce, false};
constexpr ListScreen kForumsOfFiles{"FORUMLST.CRS", 26, {None, Edit, Add, Remove, Close, None}, Style::AtOnce, true};
constexpr ListScreen kMessageAreas{"MSG2.CRS", 52, {None, Edit, Add, Remove, Close, None}, Style::Focused, false};
constexpr ListScreen kFileAreas{"FILE2.CRS", 52, {None, Edit, Manage, Add, Remove, Close}, Style::FocusedHidden, true};
constexpr ListScreen kBulletins{"BULL.CRS", 52, {None, Edit, Add, Remove, Close, None}, Style::FocusedHidden, true};
constexpr ListScreen kEvents{"Node4.CRS", 52, {None, Edit, Add, Remove, Close, None}, Style::FocusedHidden, true};
constexpr ListScreen kMenuItems{"MENULIST.CRS", 52, {None, Edit, Add, Remove, Close, None}, Style::LikeEdit, true};
constexpr ListScreen kUsers{"USER3.CRS", 52, {None, Edit, Find, Add, Remove, Close}, Style::FocusedHidden, false};
constexpr ListScreen kProfiles{"PROF.CRS", 26, {None, Edit, Add, Remove, Close, None}, Style::AtOnce, true};

// The button Esc acts as: the screen's close button.
int CloseButton(const ListScreen& s) {
  for (int b = 1; b < static_cast<int>(s.buttons.size()); ++b)
    if (s.buttons[static_cast<std::size_t>(b)] == Close) return b;
  return 0;
}

void RunAction(textui::ListBrowser& list, textui::Form& form, Op op, Style style) {
  if (op == None || op == Close) return;
  if (op == Edit || style == Style::LikeEdit) {
    platform::Delay(100);
    textui::FocusList(list, form);
    platform::Delay(350);
    switch (op) {
      case Edit: list.EditRow(list.Current); break;
      case Add: list.AddRow(list.Current); break;
      case Remove: list.RemoveRow(list.Current); break;
      default: break;
    }
    return;
  }
  if (style != Style::AtOnce) {
    platform::Delay(80);
    textui::FocusList(list, form);
  }
  // The search asks for its text with the mouse cursor in view.
  const bool hidden = style == Style::FocusedHidden && op != Find;
  if (hidden) textui::HideMouseCursor();
  switch (op) {
    case Add: list.AddRow(list.Current); break;
    case Remove: list.RemoveRow(list.Current); break;
    case Manage: list.Manage(); break;
    case Find: list.Find(); break;
    default: break;
  }
  if (hidden) textui::ShowMouseCursor();
}

// The loop of a list beside its screen: the form's current field is the
// button when the form reports, Esc acts as the close button.
void RunListLoop(textui::ListBrowser& list, textui::Form& form, const ListScreen& s) {
  const int close = CloseButton(s);
  for (;;) {
    const int16_t code = textui::ListFormPoll(list, form);
    if (code == textui::kListPollNone) continue;
    int b = textui::TextToInt(form.CurrentFieldName());
    if (code == textui::kListPollEscape) b = close;
    const Op op = b >= 1 && b < static_cast<int>(s.buttons.size()) ? s.buttons[static_cast<std::size_t>(b)] : None;
    RunAction(list, form, op, s.style);
    if (b == close) break;
  }
}

// A list item: its screen, then the list beside it with the focus on the
// list.  A list whose file cannot be used is told and the item ends.
template <class List>
void ListItem(textui::Form& form, const ListScreen& s) {
  if (!LoadScreen(form, s.file)) return;
  if (form.Current) form.Current->Hide();
  List list;
  if (s.createdHidden) textui::HideMouseCursor();
  const int err = list.Init(8, 7, s.width, static_cast<int16_t>(textui::TextScreen().ListRows));
  if (s.createdHidden) textui::ShowMouseCursor();
  if (err != 0) {
    NoteUntilKey("Cannot use " + list.FileName() + " (" + platform::DosErrorText(err) + ").");
    return;
  }
  RunListLoop(list, form, s);
  list.Done();
}

// Languages item 2: the chooser beside "LANG.CRS"; any button, or Esc,
// ends the choice, and the language on the current row becomes current.
constexpr int kLanguageEscButton = 2;  // the button Esc stands for

void ChooseLanguage(textui::Form& form) {
  BuildLanguageList();
  if (!LoadScreen(form, "LANG.CRS")) return;
  if (form.Current) form.Current->Hide();
  LanguagePickList list;
  textui::HideMouseCursor();
  list.Init(19, 8, 20, 6);
  textui::ShowMouseCursor();
  for (;;) {
    const int16_t code = textui::ListFormPoll(list, form);
    if (code == textui::kListPollNone) continue;
    const int b = code == textui::kListPollEscape ? kLanguageEscButton : textui::TextToInt(form.CurrentFieldName());
    if (b != 0) break;
  }
  platform::GotoXY(80, textui::TextScreen().ScreenRows);
  list.Done();
}

}  // namespace

void SystemMenu() {
  RunItem([](int item, textui::Form& form) {
    switch (item) {
      case kSystemGeneral: FormItem(form, "SYS1.CRS"); break;
      case kSystemCallback: FormItem(form, "SYS2.CRS"); break;
      case kSystemPaths: FormItem(form, "SYS3.CRS"); break;
      default: break;
    }
  });
}

void UserMenu() {
  RunItem([](int item, textui::Form& form) {
    switch (item) {
      case kUserList: ListItem<UserList>(form, kUsers); break;
      case kUserGroups: FormItem(form, "USER1.CRS"); break;
      case kUserProfiles: ListItem<ProfileList>(form, kProfiles); break;
      case kUserNewUsers: FormItem(form, "USER4.CRS"); break;
      default: break;
    }
  });
}

void MessagesMenu() {
  RunItem([](int item, textui::Form& form) {
    switch (item) {
      case kMessagesForums: ListItem<ForumList>(form, kForumsOfMessages); break;
      case kMessagesAreas: ListItem<MessageAreaList>(form, kMessageAreas); break;
      default: break;
    }
  });
}

void FilesMenu() {
  RunItem([](int item, textui::Form& form) {
    switch (item) {
      case kFilesForums: ListItem<ForumList>(form, kForumsOfFiles); break;
      case kFilesAreas: ListItem<FileAreaList>(form, kFileAreas); break;
      case kFilesUpload: FormItem(form, "Upload.CRS"); break;
      case kFilesArchivers: FormItem(form, "ARCHIVE.CRS"); break;
      default: break;
    }
  });
}

namespace {

// ZQPHOTO's exit code when it found no graphical display to open.
constexpr int kPhotoNoDisplay = 2;

// What a Display program that ended with a failure code is told with: the
// operator saw none of its own words, which went by on the plain screen.
std::string ChildFailureText(int item, int code) {
  const std::string name = item == kDisplayZqDraw ? "ZQDraw.EXE" : "ZQPHOTO.EXE";
  if (item == kDisplayZqPhoto && code == kPhotoNoDisplay)
    return name + " found no graphical display to open its window on.";
  return name + " ended with exit code " + std::to_string(code) + ".";
}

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
  textui::SavedScreen saved;
  platform::SetTextMode(25);
  const std::string tail = item == kDisplayZqDraw
                               ? " /c ZQDraw.EXE -DIR=" + BoardLanguages().CurrentLanguageFolder + "GRAPHICS\\"
                               : std::string(" /c ZQPHOTO.EXE");
  const uint16_t result = RunViaComspec(tail);
  const int back = platform::ChangeDir(home);
  platform::SetTextMode(textui::TextScreen().ScreenRows);
  saved.Restore();
  platform::GotoXY(80, textui::TextScreen().ScreenRows);
  textui::InitMouseCursor();
  textui::ShowMouseCursor();
  ReportChildProgram(tail, result);
  if (result > 0 && result < textui::kRunSwapFileFailed) NoteUntilKey(ChildFailureText(item, result & 0xFF));
  if (back != 0) NoteUntilKey("Could not return to " + home + " (" + platform::DosErrorText(back) + ").");
}

// Display item 1: a menu file of the current language chosen from its
// MENUS folder (or named anew), then its items beside "MENULIST.CRS".
// The buttons of "DIRMAN.CRS":
constexpr int kPickOpen = 1, kPickNewFile = 2, kPickClose = 3;

void MenuFiles(textui::Form& form) {
  if (!LoadScreen(form, "DIRMAN.CRS")) return;
  if (form.Current) form.Current->Hide();
  MenuFilePickList picks;
  textui::HideMouseCursor();
  // The folders are there for a new menu file (a new board has not even
  // the language's folder yet); one that exists already, or cannot be
  // made, is left as it is.
  if (std::string lang = BoardLanguages().CurrentLanguageFolder; !lang.empty()) {
    while (lang.size() > 1 && (lang.back() == '\\' || lang.back() == '/')) lang.pop_back();
    if (lang.back() != ':') platform::MakeDir(lang);
  }
  platform::MakeDir(BoardLanguages().CurrentLanguageFolder + "MENUS");
  picks.Init(MenuFolder() + "*.MNU", 29, 10, 16, 6);
  textui::ShowMouseCursor();

  std::string chosen;
  // The pick list answers through NEWFILE and the picked flag.
  std::string& newFile = EditorVars().NewFile;
  uint8_t& picked = MenuListing().MenuFilePicked;
  picked = 0;
  int b = 0;
  for (;;) {
    const int16_t code = textui::ListFormPoll(picks, form);
    b = code == textui::kListPollEscape ? kPickClose : textui::TextToInt(form.CurrentFieldName());
    if (code != textui::kListPollNone && b == kPickNewFile) {
      newFile.clear();
      platform::Delay(100);
      textui::FocusList(picks, form);
      platform::Delay(350);
      picks.AddRow(picks.Current);
      if (newFile.empty()) b = 0;
      else chosen = newFile;
    }
    if (picked == 1 && !newFile.empty()) chosen = newFile;
    if ((code != textui::kListPollNone && b != 0) || picked == 1) break;
  }
  // A name taken by the O key or asked for opens, whichever button the
  // form last had current.
  if (picked == 1) b = kPickOpen;
  picks.Done();
  if (chosen.empty()) chosen = newFile;
  if (chosen.empty() || b == kPickClose) return;
  if (chosen.find('.') == std::string::npos) chosen += ".MNU";
  // A typed name stays a file of the language's MENUS folder.
  if (!IsPlainMenuFileName(chosen)) {
    NoteUntilKey("\"" + chosen + "\" is no menu file name (up to 8 letters, no folder).");
    return;
  }
  chosen = textui::UpperCase(chosen);

  textui::Form items;
  if (!LoadScreen(items, kMenuItems.file)) return;
  if (items.Current) items.Current->Hide();
  MenuItemList list;
  textui::HideMouseCursor();
  const int err = list.Init(chosen, 8, 7, kMenuItems.width, static_cast<int16_t>(textui::TextScreen().ListRows));
  if (err == 0) {
    platform::GotoXY(35, 3);
    textui::WriteAtCursor("[" + chosen + "]", 0, 7);
  }
  textui::ShowMouseCursor();
  if (err != 0) {
    NoteUntilKey("Cannot use the menu file " + chosen + " (" + platform::DosErrorText(err) + ").");
    return;
  }
  RunListLoop(list, items, kMenuItems);
  list.Done();
}

}  // namespace

void DisplayMenu() {
  const int item = ChosenItem();
  if (item == kDisplayZqDraw || item == kDisplayZqPhoto) {
    RunDrawingProgram(item);
    return;
  }
  RunItem([](int item, textui::Form& form) {
    switch (item) {
      case kDisplayMenus: MenuFiles(form); break;
      case kDisplayBulletins: ListItem<BulletinList>(form, kBulletins); break;
      default: break;
    }
  });
}

void LanguagesMenu() {
  RunItem([](int item, textui::Form& form) {
    switch (item) {
      case kLanguagesEdit: FormItem(form, "Lang1.CRS"); break;
      case kLanguagesChoose: ChooseLanguage(form); break;
      default: break;
    }
  });
  ShowCurrentLanguage();
}

void NodesMenu() {
  RunItem([](int item, textui::Form& form) {
    switch (item) {
      case kNodesSwitch: SwitchNode(form); break;
      case kNodesModem: FormItem(form, "Node2.CRS"); break;
      case kNodesSettings: FormItem(form, "Node3.CRS"); break;
      case kNodesEvents: ListItem<EventList>(form, kEvents); break;
      default: break;
    }
  });
  ShowEditingNode(EditorVars().CurrentNode);
}

}  // namespace config
