/*
 * Runs three lists: the menu files of a folder, the items of one menu file, and the commands for a
 * new item. The item list holds its file open from Init to Done and reads an item from disk each
 * time it draws or edits one. All of that passes through the shared EditedMenuItem, so drawing a
 * row replaces what the buffer held. The file pick list answers through two shared values, NewFile
 * and MenuFilePicked, which its caller has to read in the right order.
 */
#include "config/lists/menu_lists.h"

#include <algorithm>

#include "config/editor_vars.h"
#include "config/item_screens.h"
#include "config/lists/languages.h"
#include "config/lists/partial_record.h"
#include "platform/console/console.h"
#include "platform/dos/path.h"
#include "textui/form.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace config {

// The position is the command number stored in the menu files, so moving or inserting an entry
// would change what existing items do. The number in a screen's name follows no such rule: command
// 5 uses RM_3.CRS, and commands 2 to 4 share RM_2.CRS.
const std::array<MenuCommand, kMenuCommandCount> MenuCommandTable{{
    {"Not Defined", ""},
    {"Goto Menu", "RM_1.CRS"},
    {"Goto To Main Menu", "RM_2.CRS"},
    {"Log-Off & Show GOODBYE", "RM_2.CRS"},
    {"Log-Off FAST", "RM_2.CRS"},
    {"Read Messages (Any Area)", "RM_3.CRS"},
    {"Read Messages (Fixed Area)", "RM_4.CRS"},
    {"Write Message (Any Area)", "RM_31.CRS"},
    {"Write Message (Fixed Area)", "RM_32.CRS"},
    {"List Files (Any Area)", "RM_5.CRS"},
    {"List Files (Fixed Area)", "RM_6.CRS"},
    {"File Query (Search)", "RM_7.CRS"},
    {"New Files", "RM_8.CRS"},
    {"File Queue Edit", "RM_9.CRS"},
    {"Download Files", "RM_10.CRS"},
    {"Download a File", "RM_11.CRS"},
    {"Upload a File", "RM_12.CRS"},
    {"User Settings (USERSET.PLT)", "RM_13.CRS"},
    {"Page SysOp", "RM_14.CRS"},
    {"Leave Comment", "RM_15.CRS"},
    {"Time Bank", "RM_16.CRS"},
    {"List Bulletins", "RM_17.CRS"},
    {"Global Message Delete", "RM_18.CRS"},
    {"External DOS program (Door)", "RM_19.CRS"},
    {"Call Back Verifier (CBV)", "RM_20.CRS"},
    {"Multi-Node Chat", "RM_21.CRS"},
    {"User Self Delete (ZAP)", "RM_22.CRS"},
    {"Display ASCII File", "RM_23.CRS"},
    {"Display Graphic", "RM_24.CRS"},
    {"Display Template", "RM_25.CRS"},
    {"List Calls Today", "RM_26.CRS"},
    {"List/Search Users", "RM_27.CRS"},
    {"Whos Online", "RM_28.CRS"},
    {"System Info", "RM_29.CRS"},
    {"(Window) Close Window on Exit", "RM_30.CRS"},
    {"(Window) Close All Windows on Open", "RM_33.CRS"},
}};

MenuListingState& MenuListing() noexcept {
  static MenuListingState state;
  return state;
}

void ResetMenuListing() noexcept { MenuListing() = MenuListingState{}; }

namespace {

constexpr int kNoFunctionNoteMs = 1500;
constexpr int kRemovingNoteMs = 200;
constexpr int16_t kFirstWindowCommand = 34;      // the window commands run without a key
constexpr uint8_t kWindowCommandKey = 1;
constexpr int kItemTextWidth = 43;               // key, bar and name: up to the access column
constexpr int kCommandNameWidth = 42;
constexpr int kFileNameWidth = 12;

// The number comes from a file and can be any 16-bit value, negative ones included, so it is
// checked before it indexes MenuCommandTable.
bool KnownCommand(int16_t command) noexcept { return command >= 0 && command < kMenuCommandCount; }

std::string CommandName(int16_t command) {
  if (!KnownCommand(command)) return "Unknown command " + textui::IntToText(command);
  return std::string(MenuCommandTable[static_cast<std::size_t>(command)].name);
}

// A NOTE for a moment, then gone.
void TimedNote(std::string_view message, int ms) {
  textui::HideMouseCursor();
  NoteFor(message, ms);
  textui::ShowMouseCursor();
}

}  // namespace

// Joined without a separator, so the language's folder has to end in a backslash. With no current
// language the result is the relative "MENUS\".
std::string MenuFolder() { return BoardLanguages().CurrentLanguageFolder + "MENUS\\"; }

// ------------------------------------------------------------ item list

int32_t MenuItemList::ItemsInList() { return ListCount(file_.MenuItemCount()); }

int MenuItemList::Init(std::string_view name, int16_t x, int16_t y, int16_t width, int16_t rows) {
  Place(x, y, width, rows);
  if (const int err = file_.Init(MenuFolder(), std::string(name)); err != 0) return err;
  Count = ItemsInList();
  DrawList();
  // Told after the list is drawn, and just when there are such bytes; the whole items can be
  // worked on all the same.
  TellPartialRecord(file_.Path(), file_.PartialItemBytes());
  return 0;
}

void MenuItemList::Done() { file_.Done(); }

// Leaves the row's item in EditedMenuItem, so after a redraw the buffer holds the last row read
// and not the current one. The line is blanked before the read, so that a failed read cannot leave
// an older row standing.
void MenuItemList::DrawRow(int16_t x, int16_t y, int32_t row) {
  if (row < 1 || row > Count) return;
  BlankRowLine(x, y);
  // An item that cannot be read shows as an empty row, not as the item
  // read before it.
  if (file_.ReadMenuItem(row - 1) != 0) return;
  const MenuItemRecord& item = MenuItems().EditedMenuItem;
  const uint8_t key = item.bytes[0];
  std::string text(1, key == 0 ? ' ' : static_cast<char>(key));
  text += " \xB3 " + CommandName(item.Int16(kMenuItemCommand));
  WriteRowText(x, y, textui::PadRightTo(text, kItemTextWidth));
  WriteRowText(x + kItemTextWidth, y, "\xB3 " + textui::IntToTextWidth(item.Int16(3), 3));   // M_ACCESS
}

void MenuItemList::Redraw() {
  KeepCurrentInView();
  DrawListRows();
}

void MenuItemList::EditRow(int32_t row) {
  // A row past the items (an empty file) has nothing to edit.
  if (row < 1 || row > Count) return;
  // Read again here because drawing the rows has reused the buffer; the parameter screen must
  // start from this row's item.
  if (const int err = file_.ReadMenuItem(row - 1); err != 0) {
    NoteUntilKey("Could not read item " + std::to_string(row) + " of " + file_.Name() + " (" +
                 platform::DosErrorText(err) + ").");
    return;
  }
  const int16_t command = MenuItems().EditedMenuItem.Int16(kMenuItemCommand);
  if (command == 0) {
    TimedNote("This Command has NO FUNCTION, Delete It.", kNoFunctionNoteMs);
    return;
  }
  if (!KnownCommand(command)) {
    TimedNote("This Item's Command is UNKNOWN, Delete It.", kNoFunctionNoteMs);
    return;
  }
  {
    // Lives in this block so that the form and the saved screen are gone before Redraw paints the
    // rows.
    textui::SavedScreen saved;
    textui::Form form;
    // The keywords change the buffer with every key; it goes back to the
    // file whether the screen ends by a button or by Esc.
    if (LoadScreen(form, MenuCommandTable[static_cast<std::size_t>(command)].screen)) {
      PollUntilAccepted(form);
      if (const int err = file_.WriteMenuItem(row - 1); err != 0) {
        saved.Restore();
        NoteUntilKey("Could not save item " + std::to_string(row) + " of " + file_.Name() + " (" +
                     platform::DosErrorText(err) + "); it is as it was.");
      }
    }
  }
  Redraw();
  platform::GotoXY(80, textui::TextScreen().ScreenRows);
}

void MenuItemList::AddRow(int32_t row) {
  int button = 0;
  int16_t picked = 0;
  {
    textui::SavedScreen saved;
    textui::Form form;
    if (!LoadScreen(form, "MENUCOM.CRS")) return;
    // The command list has the focus; the buttons wait for Tab.
    if (form.Current) form.Current->Hide();
    CommandPickList commands;
    commands.Init(11, 9, 47, 8);
    // The form's current field is named by a number, which becomes the button. Esc counts as
    // button 2, and the loop goes on while nothing was pressed or the field gives 0. Button 1
    // alone leads to an insertion.
    for (;;) {
      const int16_t code = textui::ListFormPoll(commands, form);
      button = code == textui::kListPollEscape ? 2 : textui::TextToInt(form.CurrentFieldName());
      if (code != textui::kListPollNone && button != 0) break;
    }
    picked = commands.Current;
    commands.Done();
  }
  // Command 0 is kept out, as EditRow would refuse such an item at once.
  if (button == 1 && picked >= 1 && picked < kMenuCommandCount) {
    MenuItemRecord& item = MenuItems().EditedMenuItem;
    item.Clear();
    item.SetInt16(kMenuItemCommand, picked);
    // Commands 34 and 35 get key 1 here; another one, such as 5, starts with key 0, which DrawRow
    // shows as a blank.
    item.bytes[0] = picked >= kFirstWindowCommand ? kWindowCommandKey : 0;
    // Rows count from 1 and items from 0: adding at row 3 makes the new item number 2, and the old
    // row 3 becomes row 4.
    if (const int err = file_.InsertItem(row - 1, item); err != 0) {
      NoteUntilKey("Could not add to " + file_.Name() + " (" + platform::DosErrorText(err) +
                   "); nothing was added.");
    }
  }
  // Counted from the file and not by adding 1, so it also holds when nothing was inserted.
  Count = ItemsInList();
  Redraw();
  EditRow(row);
}

void MenuItemList::RemoveRow(int32_t row) {
  // Refuses the last item, so a menu file is never emptied from this list.
  if (Count <= 1 || row < 1 || row > Count) return;
  NoteFor("One Moment... Removing Menu Item.", kRemovingNoteMs, [&] { file_.RemoveItem(row - 1); });
  // The highlight moves to the row above the one removed (row 1 stays).
  RedrawRecounted(ItemsInList());
}

// --------------------------------------------------------- command list

void CommandPickList::Init(int16_t x, int16_t y, int16_t width, int16_t rows) {
  Place(x, y, width, rows);
  // One less than the table, because command 0 is not offered. Row r is therefore command r, and
  // AddRow can store Current as it is.
  Count = kMenuCommandCount - 1;
  DrawList();
}

void CommandPickList::Done() {}

void CommandPickList::DrawRow(int16_t x, int16_t y, int32_t row) {
  if (row < 1 || row >= kMenuCommandCount) return;
  WriteRowText(x, y, textui::PadRightTo(CommandName(row), kCommandNameWidth));
}

// ------------------------------------------------------ menu file picks

void MenuFilePickList::Init(std::string_view pattern, int16_t x, int16_t y, int16_t width, int16_t rows) {
  Place(x, y, width, rows);
  Names.clear();
  platform::SearchRec rec;
  // FindNext stands in the loop header so that a skipped folder still moves the search on.
  for (int err = platform::FindFirst(pattern, platform::kAttrAnyFile, rec); err == 0; err = platform::FindNext(rec)) {
    // A folder that happens to match is no menu file.
    if ((rec.attr & (platform::kAttrDirectory | platform::kAttrVolume)) != 0) continue;
    Names.push_back(rec.name);
  }
  Count = static_cast<int32_t>(Names.size());
  if (Count > 0) Sort(1, Count);
  DrawList();
}

// Rows count from 1 with both ends included: lo 2 and hi 4 sort Names[1] to Names[3]. An empty,
// reversed or outlying range is left alone.
void MenuFilePickList::Sort(int lo, int hi) {
  if (hi == 0 || lo < 1 || hi > static_cast<int>(Names.size()) || lo >= hi) return;
  // By character code: std::string compares its characters unsigned, and a
  // name sorts before a longer one it begins.
  std::sort(Names.begin() + (lo - 1), Names.begin() + hi);
}

void MenuFilePickList::DrawRow(int16_t x, int16_t y, int32_t row) {
  // Checked against Names as well as Count, since Done empties Names and leaves Count as it was.
  if (Count == 0 || row < 1 || row > static_cast<int>(Names.size())) return;
  WriteRowText(x, y, textui::PadRightTo(Names[static_cast<std::size_t>(row - 1)], kFileNameWidth));
}

// Leaves the trimmed name in NewFile, possibly empty, and sets the flag either way. Done puts the
// current row's name over it, so a caller that wants the typed name has to take it before calling
// Done.
void MenuFilePickList::AddRow(int32_t) {
  {
    textui::SavedScreen saved;
    EditorVars().NewFile.clear();
    textui::Form form;
    if (LoadScreen(form, "NEWFILE.CRS")) PollUntilAccepted(form);
  }
  std::string& name = EditorVars().NewFile;
  name = textui::Trim(name);
  textui::HideMouseCursor();
  DrawRows();
  HighlightRow();
  textui::ShowMouseCursor();
  MenuListing().MenuFilePicked = 1;
}

// Empties NewFile, so that with the flag set an empty name means no new one was typed; the row's
// own name arrives with Done.
void MenuFilePickList::OKeyAction(int32_t) {
  EditorVars().NewFile.clear();
  MenuListing().MenuFilePicked = 1;
}

// An empty list, or a Current outside the names, gives an empty NewFile. The name is copied out
// before Names is cleared.
void MenuFilePickList::Done() {
  EditorVars().NewFile = Count > 0 && Current >= 1 && Current <= static_cast<int>(Names.size())
                ? Names[static_cast<std::size_t>(Current - 1)]
                : std::string();
  Names.clear();
}

}  // namespace config
