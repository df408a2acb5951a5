// The menu editor as the operator meets it: the menu files of the current
// language picked or named anew, the items of one file listed, edited on
// their command's screen, added from the command list and removed, and
// every change in the file at once with every other byte as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/editor.h"
#include "config/editor_vars.h"
#include "config/lists/languages.h"
#include "config/lists/menu_files.h"
#include "config/lists/menu_lists.h"
#include "config/records/menu_item_record.h"
#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"
#include "tests/support/editor_test.h"
#include "textui/form.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace {

using namespace config;

constexpr std::size_t N = kMenuItemSize;
constexpr uint8_t kEsc = platform::kKeyEsc;
constexpr uint8_t kIns = platform::kScanIns, kDel = platform::kScanDel, kDown = platform::kScanDown,
                  kEnd = platform::kScanEnd;
constexpr int kDisplay = 6;
const std::string kMenus = "KIVOZQ/ENGLISH/MENUS/";

// A menu item built from its offsets, independently of the editor; the
// bytes no field reaches are not zero, so anything written over them shows.
std::string MenuItem(char key, int command, int access = 0, const std::string& s1 = "") {
  std::string b(N, '\0');
  for (std::size_t i = 34; i < 59; ++i) b[i] = static_cast<char>(0xA5);
  for (std::size_t i = 147; i < N; ++i) b[i] = static_cast<char>(0x5A);
  b[0] = key;
  b[1] = static_cast<char>(command & 0xFF);
  b[2] = static_cast<char>((command >> 8) & 0xFF);
  b[3] = static_cast<char>(access & 0xFF);
  b[4] = static_cast<char>((access >> 8) & 0xFF);
  b[61] = static_cast<char>(s1.size());
  for (std::size_t i = 0; i < s1.size(); ++i) b[62 + i] = s1[i];
  return b;
}

// An item as the editor makes it for a command chosen from the list.
std::string AddedItem(int command) {
  std::string b(N, '\0');
  b[0] = command >= 34 ? 1 : 0;
  b[1] = static_cast<char>(command);
  return b;
}

std::string NewFileItem() {
  std::string b(N, '\0');
  b[0] = 'Q';
  b[1] = 2;
  return b;
}

class MenuLists : public testsupport::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    UseRows(25);
    std::filesystem::create_directories(board.Path("KIVOZQ"));
    // NOTE boxes that wait for the operator are read and answered; the
    // timed ones only noted.  When the script runs dry, whenIdle (once).
    console->onIdle = [this](platform::MemoryConsole& c) {
      if (textui::NoteBoxShown()) {
        AnswerNote(c, notes, {"One Moment", "NO FUNCTION", "UNKNOWN"});
        return;
      }
      if (whenIdle && whenIdle()) whenIdle = nullptr;
    };
    StartDesktop();
    MenuListing().MenuFilePicked = 0;
  }

  void Key(uint8_t scan) { console->Extended(scan); }
  void Esc() { console->Key(kEsc, platform::kScanEsc); }
  void Enter() { console->Key(platform::kKeyEnter, platform::kScanEnter); }
  void Tab() { console->Key(platform::kKeyTab, platform::kScanTab); }
  void Backspace() { console->Key(platform::kKeyBackspace, platform::kScanBackspace); }
  void Type(const std::string& s) { console->Text(s); }

  bool NoteSeen(const std::string& text) const {
    for (const std::string& n : notes)
      if (n.find(text) != std::string::npos) return true;
    return false;
  }
  void WriteMenu(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(board.Path(kMenus));
    board.Write(kMenus + name, bytes);
  }
  std::string Menu(const std::string& name) const { return board.Read(kMenus + name); }

  // Runs Display item 1 with the keys scripted so far: every key is taken
  // and the screen underneath comes back as it was.
  void MenuFilesItem() {
    OpenItem(kDisplay, 1);
    const std::vector<uint8_t> before = Snapshot();
    RunOpenHandler();
    EXPECT_TRUE(console->ScriptDone()) << "keys left over";
    EXPECT_EQ(ScreenDifference(before), "");
    EXPECT_EQ(platform::WhereX(), 80);
    EXPECT_EQ(platform::WhereY(), textui::TextScreen().ScreenRows);
  }

  // The text of a row of the item list from the key's column.
  std::string ItemRow(int line) { return Text(10, line, 50); }
  static std::string ExpectedItemRow(const std::string& keyAndName, const std::string& access) {
    std::string s = keyAndName;
    s.resize(43, ' ');
    s += "\xB3 " + access;
    s.resize(50, ' ');
    return s;
  }

  // Called whenever the script runs dry (no NOTE shown) until it returns
  // true, so a test can look at a screen once it is up and go on typing.
  std::function<bool()> whenIdle;
};

// ----------------------------------------------------------- item list

TEST_F(MenuLists, ItemRowsShowKeyCommandAndAccess) {
  WriteMenu("MAIN.MNU", MenuItem('A', 5, 10) + MenuItem('\0', 0) + MenuItem('Z', 99, 1000) + MenuItem('\1', 35, -5));
  MenuItemList list;
  ASSERT_EQ(list.Init("MAIN.MNU", 8, 7, 52, 11), 0);
  EXPECT_EQ(list.Count, 4);
  EXPECT_EQ(ItemRow(7), ExpectedItemRow("A \xB3 Read Messages (Any Area)", " 10"));
  EXPECT_EQ(ItemRow(8), ExpectedItemRow("  \xB3 Not Defined", "  0"));
  EXPECT_EQ(ItemRow(9), ExpectedItemRow("Z \xB3 Unknown command 99", "1000"));
  EXPECT_EQ(ItemRow(10), ExpectedItemRow("\1 \xB3 (Window) Close All Windows on Open", " -5"));
  EXPECT_EQ(At(10, 8), textui::Attr(11, 3)) << "light cyan on cyan";
  // A short row drawn where a long one was leaves nothing of it.
  list.DrawRow(10, 10, 1);
  EXPECT_EQ(ItemRow(10), ExpectedItemRow("A \xB3 Read Messages (Any Area)", " 10"));
  list.Done();
}

TEST_F(MenuLists, AnItemIsEditedOnItsCommandsScreenAndOnlyWhatIsTypedChanges) {
  const std::string before = MenuItem('G', 1, 5, "MAIN") + MenuItem('X', 4);
  WriteMenu("MAIN.MNU", before);
  MenuItemList list;
  ASSERT_EQ(list.Init("MAIN.MNU", 8, 7, 52, 11), 0);

  // Through every field without a change, out by Esc: the file as it was.
  for (int i = 0; i < 7; ++i) Tab();
  Esc();
  list.EditRow(1);
  EXPECT_TRUE(console->ScriptDone());
  EXPECT_EQ(Menu("MAIN.MNU"), before);

  // The key and the menu to go to.
  Key(kEnd);
  Backspace();
  Type("m");
  for (int i = 0; i < 5; ++i) Tab();
  Key(kEnd);
  for (int i = 0; i < 4; ++i) Backspace();
  Type("FILES");
  Esc();
  list.EditRow(1);
  EXPECT_TRUE(console->ScriptDone());
  std::string want = MenuItem('M', 1, 5, "FILES") + MenuItem('X', 4);
  EXPECT_EQ(Menu("MAIN.MNU"), want);
  EXPECT_EQ(ItemRow(7), ExpectedItemRow("M \xB3 Goto Menu", "  5"));
  list.Done();
}

TEST_F(MenuLists, AnItemWithoutACommandIsNotEdited) {
  const std::string before = MenuItem('A', 0) + MenuItem('B', -1) + MenuItem('C', 36);
  WriteMenu("MAIN.MNU", before);
  MenuItemList list;
  ASSERT_EQ(list.Init("MAIN.MNU", 8, 7, 52, 11), 0);
  const std::vector<uint8_t> screen = Snapshot();
  struct Case {
    int16_t row;
    const char* note;
  };
  for (const Case& c : {Case{1, "This Command has NO FUNCTION, Delete It."},
                        Case{2, "This Item's Command is UNKNOWN, Delete It."},
                        Case{3, "This Item's Command is UNKNOWN, Delete It."}}) {
    SCOPED_TRACE(c.row);
    notes.clear();
    list.EditRow(c.row);
    EXPECT_TRUE(NoteSeen(c.note));
    EXPECT_FALSE(textui::NoteBoxShown());
    EXPECT_EQ(ScreenDifference(screen), "");
  }
  // A row past the items edits nothing.
  list.EditRow(4);
  EXPECT_EQ(Menu("MAIN.MNU"), before);
  list.Done();
}

TEST_F(MenuLists, AddingInsertsThePickedCommandBeforeTheRowAndEditsIt) {
  struct Case {
    int command;   // picked by moving down from command 1
    const char* name;
  };
  for (const Case& c : {Case{1, "Goto Menu"}, Case{23, "External DOS program (Door)"},
                        Case{34, "(Window) Close Window on Exit"}, Case{35, "(Window) Close All Windows on Open"}}) {
    SCOPED_TRACE(c.command);
    WriteMenu("MAIN.MNU", MenuItem('A', 5) + MenuItem('B', 6));
    MenuItemList list;
    ASSERT_EQ(list.Init("MAIN.MNU", 8, 7, 52, 11), 0);
    list.Current = 2;
    for (int i = 1; i < c.command; ++i) Key(kDown);
    Tab();
    Enter();   // Insert
    Esc();     // the new item's screen
    list.AddRow(2);
    EXPECT_TRUE(console->ScriptDone());
    EXPECT_EQ(Menu("MAIN.MNU"), MenuItem('A', 5) + AddedItem(c.command) + MenuItem('B', 6));
    EXPECT_EQ(list.Count, 3);
    const std::string key = c.command >= 34 ? "\1 \xB3 " : "  \xB3 ";
    EXPECT_EQ(ItemRow(8), ExpectedItemRow(key + c.name, "  0"));
    list.Done();
  }
}

TEST_F(MenuLists, CancellingTheCommandInsertsNothingButOpensTheItemAtTheRow) {
  WriteMenu("MAIN.MNU", MenuItem('A', 5) + MenuItem('B', 6));
  MenuItemList list;
  ASSERT_EQ(list.Init("MAIN.MNU", 8, 7, 52, 11), 0);
  Key(kDown);
  Esc();   // the command list: cancel
  Key(kEnd);
  Backspace();
  Type("r");
  Esc();   // the screen of item 2
  list.AddRow(2);
  EXPECT_TRUE(console->ScriptDone());
  EXPECT_EQ(Menu("MAIN.MNU"), MenuItem('A', 5) + MenuItem('R', 6));
  EXPECT_EQ(list.Count, 2);

  // The Cancel button does the same.
  Tab();
  Key(kDown);
  Enter();
  Esc();
  list.AddRow(1);
  EXPECT_TRUE(console->ScriptDone());
  EXPECT_EQ(Menu("MAIN.MNU"), MenuItem('A', 5) + MenuItem('R', 6));
  list.Done();
}

TEST_F(MenuLists, AnItemIsAddedToAnEmptyMenu) {
  WriteMenu("EMPTY.MNU", "");
  MenuItemList list;
  ASSERT_EQ(list.Init("EMPTY.MNU", 8, 7, 52, 11), 0);
  EXPECT_EQ(list.Count, 0);
  list.EditRow(1);   // nothing to edit
  Key(kDown);
  Tab();
  Enter();
  Type("x");
  Esc();
  list.AddRow(1);
  EXPECT_TRUE(console->ScriptDone());
  std::string want = AddedItem(2);
  want[0] = 'X';
  EXPECT_EQ(Menu("EMPTY.MNU"), want);
  list.Done();
}

TEST_F(MenuLists, AddingToAFullDiskIsToldAndMovesNothing) {
  WriteMenu("MAIN.MNU", MenuItem('A', 5) + MenuItem('B', 6));
  MenuItemList list;
  ASSERT_EQ(list.Init("MAIN.MNU", 8, 7, 52, 11), 0);
  Tab();
  Enter();   // Insert command 1
  // Once the NOTE is answered, the screen of item 1 opens as it was.
  whenIdle = [this] {
    if (notes.empty()) return false;
    Esc();
    return true;
  };
  // The write that grows the file is the first once the command is picked.
  platform::fault::FailNth(platform::fault::Op::Write, 1, platform::kDosDiskFull);
  list.AddRow(1);
  EXPECT_TRUE(console->ScriptDone());
  EXPECT_TRUE(NoteSeen("Could not add to MAIN.MNU (disk write error); nothing was added."))
      << (notes.empty() ? "" : notes.back());
  platform::fault::Reset();
  EXPECT_EQ(Menu("MAIN.MNU"), MenuItem('A', 5) + MenuItem('B', 6));
  EXPECT_EQ(list.Count, 2);
  list.Done();
}

TEST_F(MenuLists, RemovingTakesTheRowOutButNeverTheLastItem) {
  WriteMenu("MAIN.MNU", MenuItem('A', 5) + MenuItem('B', 6) + MenuItem('C', 7));
  MenuItemList list;
  ASSERT_EQ(list.Init("MAIN.MNU", 8, 7, 52, 11), 0);
  list.Current = 2;
  list.RemoveRow(2);
  EXPECT_TRUE(NoteSeen("One Moment... Removing Menu Item."));
  EXPECT_FALSE(textui::NoteBoxShown());
  EXPECT_EQ(Menu("MAIN.MNU"), MenuItem('A', 5) + MenuItem('C', 7));
  EXPECT_EQ(list.Count, 2);
  EXPECT_EQ(list.Current, 1);
  EXPECT_EQ(ItemRow(8), ExpectedItemRow("C \xB3 Write Message (Any Area)", "  0"));
  EXPECT_EQ(ItemRow(9), std::string(50, ' ')) << "the row that went is gone from the screen";

  list.RemoveRow(1);
  EXPECT_EQ(Menu("MAIN.MNU"), MenuItem('C', 7));
  notes.clear();
  const std::vector<uint8_t> screen = Snapshot();
  list.RemoveRow(1);
  EXPECT_EQ(Menu("MAIN.MNU"), MenuItem('C', 7)) << "the only item stays";
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(ScreenDifference(screen), "");
  list.Done();
}

// ------------------------------------------------------ menu file picks

TEST_F(MenuLists, ThePickListShowsTheMenuFilesInNameOrder) {
  WriteMenu("B.MNU", NewFileItem());
  WriteMenu("ab.mnu", NewFileItem());
  WriteMenu("A.MNU", NewFileItem());
  WriteMenu("NOTES.TXT", "");
  std::filesystem::create_directories(board.Path(kMenus + "SUB.MNU"));
  MenuFilePickList picks;
  picks.Init(MenuFolder() + "*.MNU", 29, 10, 16, 6);
  EXPECT_EQ(picks.Names, (std::vector<std::string>{"A.MNU", "AB.MNU", "B.MNU"}));
  EXPECT_EQ(picks.Count, 3);
  EXPECT_EQ(Text(31, 10, 12), "A.MNU       ");
  EXPECT_EQ(Text(31, 11, 12), "AB.MNU      ");
  EXPECT_EQ(Text(31, 12, 12), "B.MNU       ");
  picks.Current = 2;
  picks.Done();
  EXPECT_EQ(EditorVars().NewFile, "AB.MNU");
}

TEST_F(MenuLists, TheSortGoesByCharacterCode) {
  MenuFilePickList picks;
  picks.Names = {"B.MNU", "_A.MNU", "AB.MNU", "A.MNU", "1.MNU", "ZZ.MNU", "A", "A.MNU"};
  picks.Sort(1, static_cast<int>(picks.Names.size()));
  EXPECT_EQ(picks.Names,
            (std::vector<std::string>{"1.MNU", "A", "A.MNU", "A.MNU", "AB.MNU", "B.MNU", "ZZ.MNU", "_A.MNU"}));
  // Part of the rows, and nothing for hi 0.
  picks.Names = {"C", "B", "A", "D"};
  picks.Sort(2, 3);
  EXPECT_EQ(picks.Names, (std::vector<std::string>{"C", "A", "B", "D"}));
  picks.Sort(1, 0);
  EXPECT_EQ(picks.Names, (std::vector<std::string>{"C", "A", "B", "D"}));
}

TEST_F(MenuLists, AFolderWithoutMenuFilesGivesAnEmptyList) {
  for (bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "empty folder" : "no folder");
    if (folder) std::filesystem::create_directories(board.Path(kMenus));
    EditorVars().NewFile = "LEFT OVER";
    MenuFilePickList picks;
    picks.Init(MenuFolder() + "*.MNU", 29, 10, 16, 6);
    EXPECT_EQ(picks.Count, 0);
    EXPECT_EQ(Text(31, 10, 12), std::string(12, ' '));
    picks.Done();
    EXPECT_EQ(EditorVars().NewFile, "");
  }
}

TEST_F(MenuLists, TheOKeyAndANewNameEndThePick) {
  WriteMenu("A.MNU", NewFileItem());
  MenuFilePickList picks;
  picks.Init(MenuFolder() + "*.MNU", 29, 10, 16, 6);
  EditorVars().NewFile = "X";
  picks.HandleKey('o', 0);
  EXPECT_EQ(MenuListing().MenuFilePicked, 1);
  EXPECT_EQ(EditorVars().NewFile, "");

  MenuListing().MenuFilePicked = 0;
  const std::vector<uint8_t> screen = Snapshot();
  Type("  logon ");
  Enter();
  Enter();
  picks.HandleKey('n', 0);
  EXPECT_TRUE(console->ScriptDone());
  EXPECT_EQ(MenuListing().MenuFilePicked, 1);
  EXPECT_EQ(EditorVars().NewFile, "logon") << "the name without its blanks";
  EXPECT_EQ(ScreenDifference(screen), "");
  picks.Done();
  EXPECT_EQ(EditorVars().NewFile, "A.MNU");
}

// ------------------------------------------------------ Display, item 1

TEST_F(MenuLists, ANewMenuFileIsNamedByTheNewButtonAndMadeWithItsOneItem) {
  // No language folder yet on a new board: it is made with its MENUS.
  Tab();
  Key(kDown);
  Enter();   // New
  Type("logon");
  Enter();
  Enter();   // Open
  Esc();     // the item list
  MenuFilesItem();
  EXPECT_EQ(Menu("LOGON.MNU"), NewFileItem());
}

TEST_F(MenuLists, TheItemListShowsTheFileNameAndAddsThroughItsButtons) {
  WriteMenu("MAIN.MNU", NewFileItem());
  std::string header;
  uint8_t headerAttr = 0;
  Type("o");
  whenIdle = [&] {
    if (Text(35, 3, 1) != "[") return false;
    header = Text(35, 3, 10);
    headerAttr = At(35, 3);
    // The Add button: command 2, then its key on its screen.
    Tab();
    Key(kDown);
    Enter();
    Key(kDown);
    Tab();
    Enter();
    Type("x");
    Esc();
    Esc();   // closes the list
    return true;
  };
  MenuFilesItem();
  EXPECT_EQ(header, "[MAIN.MNU]");
  EXPECT_EQ(headerAttr, textui::Attr(0, 7)) << "black on light grey";
  std::string added = AddedItem(2);
  added[0] = 'X';
  EXPECT_EQ(Menu("MAIN.MNU"), added + NewFileItem());
}

TEST_F(MenuLists, ANameWithOrWithoutADotOpensThatFile) {
  struct Case {
    const char* typed;
    const char* file;
  };
  for (const Case& c : {Case{"logon", "LOGON.MNU"}, Case{"LOGON.TXT", "LOGON.TXT"}, Case{"Main.Mnu", "MAIN.MNU"}}) {
    SCOPED_TRACE(c.typed);
    Type("n");
    Type(c.typed);
    Enter();
    Enter();
    Esc();
    MenuFilesItem();
    EXPECT_EQ(Menu(c.file), NewFileItem());
  }
  // The new names are in the list the next time.
  MenuFilePickList picks;
  picks.Init(MenuFolder() + "*.MNU", 29, 10, 16, 6);
  EXPECT_EQ(picks.Names, (std::vector<std::string>{"LOGON.MNU", "MAIN.MNU"}));
  picks.Done();
}

TEST_F(MenuLists, AnEmptyNewNameOpensTheHighlightedFileOrNothing) {
  // No file in the folder: nothing opens, nothing is made.
  Tab();
  Key(kDown);
  Enter();
  Enter();
  Enter();
  MenuFilesItem();
  EXPECT_TRUE(std::filesystem::is_empty(board.Path(kMenus)));

  // With files, the highlighted row's: removing its first item shows it.
  WriteMenu("A.MNU", MenuItem('A', 5) + MenuItem('B', 6));
  WriteMenu("B.MNU", MenuItem('A', 5) + MenuItem('B', 6));
  Key(kDown);
  Type("n");
  Enter();
  Enter();
  Key(kDel);
  Esc();
  MenuFilesItem();
  EXPECT_EQ(Menu("A.MNU"), MenuItem('A', 5) + MenuItem('B', 6));
  EXPECT_EQ(Menu("B.MNU"), MenuItem('B', 6));
}

TEST_F(MenuLists, TheOKeyOpensTheRowWhicheverButtonWasCurrent) {
  WriteMenu("A.MNU", MenuItem('A', 5) + MenuItem('B', 6));
  WriteMenu("B.MNU", MenuItem('A', 5) + MenuItem('B', 6));
  // To the Close button and back to the list, then O on row 2.
  Tab();
  Key(kDown);
  Key(kDown);
  Tab();
  Key(kDown);
  Type("o");
  Key(kDel);
  Esc();
  MenuFilesItem();
  EXPECT_EQ(Menu("A.MNU"), MenuItem('A', 5) + MenuItem('B', 6));
  EXPECT_EQ(Menu("B.MNU"), MenuItem('B', 6));
}

TEST_F(MenuLists, EscAndTheCloseButtonOpenNothing) {
  WriteMenu("A.MNU", MenuItem('A', 5) + MenuItem('B', 6));
  Esc();
  MenuFilesItem();
  Tab();
  Key(kDown);
  Key(kDown);
  Enter();
  MenuFilesItem();
  EXPECT_EQ(Menu("A.MNU"), MenuItem('A', 5) + MenuItem('B', 6));
}

TEST_F(MenuLists, ATypedNameStaysAPlainFileOfTheMenusFolder) {
  for (const char* bad : {"..\\EVIL", "../EVIL", "C:EVIL", "\\EVIL", "SUB\\EVIL", "TOOLONGNAME", "A.B.C", "LOGON."}) {
    SCOPED_TRACE(bad);
    notes.clear();
    Type("n");
    Type(bad);
    Enter();
    Enter();
    MenuFilesItem();
    EXPECT_TRUE(NoteSeen("is no menu file name (up to 8 letters, no folder).")) << (notes.empty() ? "no note" : notes.back());
  }
  // Nothing made anywhere: not in MENUS, not above it.
  EXPECT_TRUE(std::filesystem::is_empty(board.Path(kMenus)));
  for (const auto& e : std::filesystem::recursive_directory_iterator(board.Root())) {
    const std::string name = textui::UpperCase(e.path().filename().string());
    EXPECT_EQ(name.find("EVIL"), std::string::npos) << e.path();
  }
}

TEST_F(MenuLists, WithoutALanguageTheMenusAreBelowTheCurrentFolder) {
  BoardLanguages().CurrentLanguageFolder.clear();
  Type("n");
  Type("logon");
  Enter();
  Enter();
  Esc();
  MenuFilesItem();
  EXPECT_EQ(board.Read("MENUS/LOGON.MNU"), NewFileItem());
}

TEST_F(MenuLists, AMenuFileThatCannotBeUsedIsTold) {
  std::filesystem::create_directories(board.Path(kMenus + "DIR.MNU"));
  Type("n");
  Type("dir");
  Enter();
  Enter();
  MenuFilesItem();
  EXPECT_TRUE(NoteSeen("Cannot use the menu file DIR.MNU (file access denied).")) << notes.back();
  EXPECT_TRUE(std::filesystem::is_directory(board.Path(kMenus + "DIR.MNU")));
}

TEST_F(MenuLists, TheScreensWorkOnFiftyRows) {
  UseRows(50);
  StartDesktop();
  WriteMenu("MAIN.MNU", NewFileItem());
  Type("o");
  whenIdle = [&] {
    if (Text(35, 3, 1) != "[") return false;
    EXPECT_EQ(Text(35, 3, 10), "[MAIN.MNU]");
    // 37 rows of the list on 50 rows: the frame's bottom on row 44.
    EXPECT_EQ(Ch(7, 44), 0xC8);
    Esc();
    return true;
  };
  MenuFilesItem();
}

}  // namespace
