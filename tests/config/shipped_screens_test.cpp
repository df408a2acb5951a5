// Every screen file the editor ships must load into a working screen: the
// rules here are the ones that decide whether an operator can use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config/editor_vars.h"
#include "config/keywords.h"
#include "config/lists/menu_lists.h"
#include "config/module_state.h"
#include "config/records/area_records.h"
#include "config/records/file_entry.h"
#include "config/records/profile_record.h"
#include "config/records/system_records.h"
#include "config/records/user_record.h"
#include "platform/console/cp437.h"
#include "tests/support/screen_test.h"
#include "tests/support/temp_board.h"
#include "textui/form.h"
#include "textui/form_field.h"
#include "textui/screen.h"
#include "textui/screen_file.h"
#include "textui/strings.h"

namespace {

namespace fs = std::filesystem;
using namespace textui;

// The keywords a screen may bind: those that reach a record field or an
// editor variable (the table's unbound rows would drop what is typed).
bool BindsSomething(const std::string& kw) {
  // FindKeyword gives 0 for an unknown word, which is refused here. A known row passes if it
  // reaches a record field, or if an editor variable has exactly this spelling, so the caller
  // hands the keyword in trimmed and in upper case.
  const int16_t row = config::FindKeyword(kw);
  if (row == 0) return false;
  if (config::KeywordField(row)) return true;
  for (const config::EditorVariable& v : config::EditorVariables())
    if (v.keyword == kw) return true;
  return false;
}

// Date fields show MM/DD/YY; their pictures may carry the slashes.
bool IsDateKeyword(const std::string& kw) {
  // Keywords that reach no record field, such as editor variables, have a null spec here and count
  // as not being dates.
  const config::FieldSpec* f = config::KeywordField(config::FindKeyword(kw));
  return f && f->kind == config::FieldKind::Date;
}

// The four borders are inclusive. A default Window has x1 equal to x2, which the rules test takes
// as a screen without a window header.
struct Window {
  bool pull = false;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // borders; columns from 0
  bool shadow = true;
};

// Both HeaderWindow and the loader's MenuTitleColumn hook read this one value, so the expected
// frame and the loaded fields of a pull-down are placed from the same column. Set it before
// calling either.
int g_titleColumn = 3;
int TitleColumn() { return g_titleColumn; }

// The window a screen's header gives on a screen of `rows` rows.
Window HeaderWindow(const std::vector<std::string>& lines, int rows) {
  // The first header line found decides, and later ones are not looked at. NextToken and
  // NextTokenInt take their word off the front of rest, so the order of the calls is the order of
  // the words on the line.
  for (const std::string& line : lines) {
    std::string rest = line;
    const std::string kw = NextToken(rest);
    Window w;
    if (kw == "*WIN") {
      NextToken(rest);
      // The declarators of one declaration are evaluated from left to right, so x, y and width are
      // read in file order. As arguments of a single call they could be read in any order.
      const int x = NextTokenInt(rest), y = NextTokenInt(rest), wd = NextTokenInt(rest);
      const std::string h = NextToken(rest);
      // A height of X depends on the rows: 17 inner rows on a 25-row screen and 42 on a 50-row
      // one. With y = 4 the bottom border falls on row 22 or row 47.
      const int ht = h == "X" ? (rows == 50 ? 42 : 17) : TextToInt(h);
      // An x of 0 stands for the whole width without a shadow, whatever the other numbers say:
      // rows 2 to 24 on a 25-row screen.
      if (x == 0) return Window{false, 0, 2, 79, rows - 1, false};
      // Width and height in the file are inner sizes, and the borders add one cell on each side: x
      // = 5 with width 60 puts the right border in column 66.
      return Window{false, x, y, x + wd + 1, y + ht + 1, true};
    }
    if (kw == "*PULLWIN") {
      const int wd = NextTokenInt(rest), ht = NextTokenInt(rest);
      // The left border stands two columns left of the title. A window that would pass column 79
      // is moved left at its full width: title column 60 and width 24 give 58 to 83, which becomes
      // 54 to 79.
      int x1 = g_titleColumn - 2, x2 = x1 + wd + 1;
      if (x2 > 79) {
        x1 -= x2 - 79;
        x2 = 79;
      }
      return Window{true, x1, 2, x2, 2 + ht + 1, true};
    }
  }
  return {};
}

// Splits at line feeds and drops one carriage return before each. Blank lines stay as empty
// strings, and a last line without a line feed is kept, while a closing line feed adds no extra
// line.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : bytes) {
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// SetUp clears the configuration state, fills the board and installs the title hook, all of which
// LoadForm may draw on in a test. The hook is process-wide, so TearDown takes it out again.
class ShippedScreens : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    config::ResetConfigState();
    board.InstallShippedScreens();
    ScreenFile().MenuTitleColumn = TitleColumn;
  }
  void TearDown() override {
    ScreenFile().MenuTitleColumn = nullptr;
    ScreenTest::TearDown();
  }
  testsupport::TempBoard board;
};

TEST_F(ShippedScreens, EveryScreenFollowsTheRules) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(board.Path("CFGRES"))) files.push_back(e.path());
  // The loop below passes trivially on an empty directory, so a minimum number of files is
  // required first.
  ASSERT_GE(files.size(), 8u);
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    const std::vector<std::string> lines = Lines(board.Read("CFGRES/" + name));
    for (const std::string& line : lines) {
      ASSERT_LE(line.size(), 255u);
      std::string rest = line;
      if (NextToken(rest) == "*VAR") {
        // The word after *VAR is skipped and the remainder is the keyword. It is put in upper case
        // first, so a screen file may write it in either case.
        NextToken(rest);
        EXPECT_TRUE(BindsSomething(UpperCase(Trim(rest)))) << "keyword that binds nothing in: " << line;
      }
    }
    // Pull-downs are checked under their own title's column.
    for (int i = 0; i < 8; ++i) {
      static const char* titles[] = {"EXIT", "SYSTEM", "USER", "MESSAGES", "FILES", "DISPLAY", "LANGUAGES", "NODES"};
      static const int columns[] = {3, 9, 17, 23, 33, 40, 49, 60};
      // Directory order is unspecified, and a file that is no pull-down leaves the column of the
      // last one seen. That does not disturb *WIN screens, because HeaderWindow uses the column
      // only for *PULLWIN.
      if (UpperCase(name) == std::string(titles[i]) + ".CRS") g_titleColumn = columns[i];
    }
    for (int rows : {50, 25}) {
      SCOPED_TRACE(rows);
      // The row count has to be set before LoadForm, and the same count goes to HeaderWindow, so
      // that a height of X means the same size in the form and in the expected frame.
      UseRows(rows);
      const Window w = HeaderWindow(lines, rows);
      ASSERT_GT(w.x2, w.x1) << "no window header";
      // Row rows - 1 is the lowest one a frame may use, 24 on a 25-row screen. A shadow takes one
      // more row, so a shadowed window must end by row 23.
      EXPECT_LE(w.y2, rows - 1) << "window runs into the help row";
      if (w.shadow) {
        EXPECT_LE(w.y2 + 1, rows - 1) << "shadow runs into the help row";
        // The shadow is two columns wide, so an ordinary window must end by column 77. Pull-downs
        // are exempt, since HeaderWindow lets them reach column 79.
        if (!w.pull) {
          EXPECT_LE(w.x2 + 2, 79) << "shadow runs off the screen";
        }
      }
      // Text rows are drawn without clipping: all of them inside the frame.
      int textRows = 0;
      // Lines that start with + count as text rows only after the window header has been met.
      bool body = false;
      for (const std::string& line : lines) {
        const std::string t = Trim(line);
        if (body && !t.empty() && t[0] == '+') ++textRows;
        std::string rest = t;
        const std::string kw = NextToken(rest);
        if (kw == "*WIN" || kw == "*PULLWIN") body = true;
      }
      // The inner height is the distance between the borders less one: borders on rows 4 and 22
      // leave room for 17 text rows.
      EXPECT_LE(textRows, w.y2 - w.y1 - 1) << "text rows run over the window's bottom";
      Form form;
      LoadForm(form, name);
      EXPECT_LE(form.FieldCount(), 99);
      // A freshly loaded form stands on its first field, and a form without fields has an empty
      // current name.
      EXPECT_EQ(form.CurrentFieldName(), form.FieldCount() ? "1" : "");
      // Inner cells in console columns (from 1): x1 + 2 .. x2.
      const int left = w.x1 + 2, right = w.x2, top = w.y1 + 1, bottom = w.y2 - 1;
      // Every slot is visited rather than only the first FieldCount ones, so a field sitting
      // beyond a gap in the numbering is still checked. Empty slots are null.
      for (int n = 1; n <= Form::kSlots; ++n) {
        const FormField* f = form.Field(n);
        if (!f) continue;
        SCOPED_TRACE("field " + f->Name);
        EXPECT_GE(f->Y, top);
        EXPECT_LE(f->Y, bottom);
        if (f->Kind == kMenuField) {
          EXPECT_TRUE(w.pull) << "menu entries belong to pull-downs";
          EXPECT_EQ(f->X - 1, left);
          EXPECT_EQ(static_cast<int>(f->Value.size()), right - left + 1) << "the highlight spans the window";
          continue;
        }
        // The cell before X and the one at X + Width must lie inside the frame too. With inner
        // cells 7 to 66, a field at X = 8 may be at most 58 wide.
        EXPECT_GE(f->X - 1, left);
        EXPECT_LE(f->X + f->Width, right);
        if (f->Kind == kChoiceField) {
          // A choice draws over the rest of its row; nothing may follow it.
          for (int m = 1; m <= Form::kSlots; ++m) {
            const FormField* g = form.Field(m);
            // Only fields on the choice's own row matter, and those to its left are allowed.
            if (g && g != f && g->Y == f->Y) {
              EXPECT_LT(g->X, f->X) << "field " << g->Name << " after a choice";
            }
          }
        }
        // Buttons and menu entries are left out, as they need no variable behind them.
        if (f->Kind == kTextField || f->Kind == kChoiceField) {
          EXPECT_FALSE(form.VarNames[n].empty()) << "a field bound to nothing";
        }
        if (f->Kind == kTextField && !IsDateKeyword(form.VarNames[n])) {
          for (char c : f->Picture) EXPECT_FALSE(IsPictureLiteral(c)) << "literal in the picture: " << f->Picture;
        }
      }
      for (int n = 1; n <= form.FieldCount(); ++n)
        EXPECT_FALSE(form.HelpLines[n].empty()) << "field " << n << " has no help line";
    }
  }
}

TEST_F(ShippedScreens, PullDownsListTheirItemsInOrder) {
  struct Menu {
    const char* file;
    int items;
  };
  for (const Menu& m : {Menu{"Exit.CRS", 2}, Menu{"System.CRS", 3}, Menu{"User.CRS", 4}, Menu{"Messages.CRS", 2},
                        Menu{"Files.CRS", 4}, Menu{"Display.CRS", 4}, Menu{"Languages.CRS", 2},
                        Menu{"Nodes.CRS", 4}}) {
    Form form;
    LoadForm(form, m.file);
    EXPECT_EQ(form.FieldCount(), m.items) << m.file;
    for (int n = 1; n <= m.items; ++n) {
      // The count above is only an EXPECT, so the test goes on when entries are missing. This
      // assertion stops it before a null field is used.
      ASSERT_NE(form.Field(n), nullptr);
      EXPECT_EQ(form.Field(n)->Kind, kMenuField) << m.file;
      if (n > 1) {
        EXPECT_EQ(form.Field(n)->Y, form.Field(n - 1)->Y + 1) << m.file;
      }
    }
  }
}

// The screens of the items that edit the in-memory records, by the names
// the handlers load them under.
constexpr const char* kItemScreens[] = {"SYS1.CRS",  "SYS2.CRS",  "SYS3.CRS",  "USER1.CRS", "USER4.CRS", "Upload.CRS",
                                        "ARCHIVE.CRS", "Lang1.CRS", "Node1.CRS", "Node2.CRS", "Node3.CRS"};

// Collects the variables bound on all item screens together, then looks up each keyword of the two
// records. The check runs one way: a screen may also bind names that are in neither table.
TEST_F(ShippedScreens, EverySettingOfTheSystemAndNodeRecordsIsOnAScreen) {
  std::set<std::string> bound;
  for (const char* name : kItemScreens) {
    ASSERT_TRUE(board.Exists(std::string("CFGRES/") + name)) << name << " (named as the editor loads it)";
    Form form;
    LoadForm(form, name);
    for (int n = 1; n <= Form::kSlots; ++n)
      if (form.Field(n)) bound.insert(form.VarNames[n]);
  }
  for (config::FieldTable table : {config::SystemConfigFields(), config::NodeConfigFields()}) {
    for (const config::FieldSpec& f : table) {
      if (!f.keyword.empty()) {
        EXPECT_TRUE(bound.count(std::string(f.keyword))) << f.keyword << " is on no screen";
      }
    }
  }
}

TEST_F(ShippedScreens, EveryItemScreenEndsByAButtonAndEditsThroughItsKeywords) {
  config::DefaultSystemConfig();
  config::DefaultNodeConfig();
  // The defaults are filled in and the binding is set before any LoadForm, because the fields take
  // their text through it while loading.
  SetVarBinding({config::GetVarText, config::SetVarText});
  for (const char* name : kItemScreens) {
    SCOPED_TRACE(name);
    Form form;
    LoadForm(form, name);
    int buttons = 0;
    for (int n = 1; n <= form.FieldCount(); ++n) {
      const FormField* f = form.Field(n);
      if (f->Kind == kButtonField) ++buttons;
      // A field comes up with its record's text: the screen shows what is stored.
      if (f->Kind == kTextField) {
        // A field carries at most 80 characters of its variable, so a stored text of 100 is
        // compared by its first 80.
        EXPECT_EQ(f->Value, config::GetVarText(form.VarNames[n]).substr(0, 80));
      }
    }
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(form.Field(form.FieldCount())->Kind, kButtonField) << "the button is the last field";
  }
  // The binding is process-wide and is cleared for the tests that follow. The last check calls
  // GetVarText directly and does not need it.
  SetVarBinding({});
  EXPECT_EQ(config::GetVarText("CURRENT_NODE"), "1");
}

// The list screens: their buttons are the fields the handlers number, and
// each lies right of the list's scroll bar, where a click goes to the form.
TEST_F(ShippedScreens, ListScreensCarryTheirButtonsInTheirNumbers) {
  struct ListScreen {
    const char* file;
    int listRight;   // the scroll bar's column: X + width + 2
    std::vector<std::string> buttons;
  };
  const std::vector<std::string> common = {"Edit", "Add", "Remove", "Close"};
  const ListScreen screens[] = {
      {"MSG2.CRS", 62, common},
      {"BULL.CRS", 62, common},
      {"Node4.CRS", 62, common},
      {"FORUMLST.CRS", 36, common},
      {"PROF.CRS", 36, common},
      {"USER3.CRS", 62, {"Edit", "Find", "Add", "Remove", "Close"}},
      {"FILE2.CRS", 62, {"Edit", "Manage", "Add", "Remove", "Close"}},
      {"LANG.CRS", 41, {"Choose"}},
      {"DIRMAN.CRS", 47, {"Open", "New", "Close"}},
      {"MENULIST.CRS", 62, common},
      {"MENUCOM.CRS", 60, {"Insert", "Cancel"}},
      {"MANAGE.CRS", 70, {"Edit", "Mark", "Copy", "Orphan", "Delete", "Import", "Close"}},
      {"COPYMAN.CRS", 62, {"Copy", "Cancel"}},
  };
  for (int rows : {50, 25}) {
    UseRows(rows);
    for (const ListScreen& s : screens) {
      SCOPED_TRACE(std::string(s.file) + " on " + std::to_string(rows) + " rows");
      Form form;
      LoadForm(form, s.file);
      // Stops on a wrong count, since the loop uses the field number less one as an index into the
      // expected names.
      ASSERT_EQ(form.FieldCount(), static_cast<int>(s.buttons.size()));
      for (int n = 1; n <= form.FieldCount(); ++n) {
        const FormField* f = form.Field(n);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Kind, kButtonField);
        EXPECT_EQ(Trim(f->Value), s.buttons[static_cast<std::size_t>(n - 1)]);
        // With the scroll bar in column 62, X must be at least 65.
        EXPECT_GT(f->X - 1, s.listRight + 1) << "button " << n << " within the list's columns";
        EXPECT_LE(f->Y, rows - 2);
      }
    }
  }
}

// The editing screens of the list rows show every field of their record,
// and the forum screens their one input.
TEST_F(ShippedScreens, RecordScreensShowEveryFieldOfTheirRecord) {
  struct RecordScreen {
    const char* file;
    config::FieldTable fields;
  };
  const RecordScreen screens[] = {
      {"MSGED.CRS", config::MessageAreaRecordFields()},
      {"FILEED.CRS", config::FileAreaRecordFields()},
      {"BULLED.CRS", config::BulletinRecordFields()},
      {"EVENTED.CRS", config::EventRecordFields()},
      {"USERED.CRS", config::UserRecordFields()},
      {"USER2.CRS", config::AccessProfileFields()},
      {"MANED.CRS", config::FileEntryFields()},
  };
  for (const RecordScreen& s : screens) {
    SCOPED_TRACE(s.file);
    Form form;
    LoadForm(form, s.file);
    std::set<std::string> bound, wanted;
    for (int n = 1; n <= Form::kSlots; ++n)
      if (form.Field(n) && form.Field(n)->Kind != kButtonField) bound.insert(form.VarNames[n]);
    for (const config::FieldSpec& f : s.fields)
      if (!f.keyword.empty()) wanted.insert(std::string(f.keyword));
    // Equality of the sets checks both ways: a field of the record missing from the screen fails,
    // and so does a variable the record does not have. Buttons were left out of the bound set
    // above.
    EXPECT_EQ(bound, wanted);
    ASSERT_GT(form.FieldCount(), 0);
    EXPECT_EQ(form.Field(form.FieldCount())->Kind, kButtonField) << "the last field is the button";
  }
  for (const char* file : {"SETFORUM.CRS", "GETFORUM.CRS", "SETPROF.CRS", "IMPNAME.CRS"}) {
    SCOPED_TRACE(file);
    Form form;
    LoadForm(form, file);
    ASSERT_EQ(form.FieldCount(), 2);
    EXPECT_EQ(form.Field(1)->Kind, kTextField);
    EXPECT_EQ(form.VarNames[1], "NEWFILE");
    EXPECT_EQ(form.Field(2)->Kind, kButtonField);
  }
  Form name;
  LoadForm(name, "GETFORUM.CRS");
  EXPECT_GE(name.Field(1)->Width, 16) << "room for a whole forum name";
  Form path;
  LoadForm(path, "IMPNAME.CRS");
  // The width must equal the capacity exactly here, while the forum name above only has a minimum.
  EXPECT_EQ(path.Field(1)->Width, static_cast<int>(config::kNewFileCapacity)) << "room for a whole path";
}

// Every command a menu item can run has its parameter screen: the item's
// fields and nothing else, ended by its button, with a help line that fits
// the help row.  The name screen of a new menu file types into NEWFILE.
TEST_F(ShippedScreens, EveryMenuCommandHasItsParameterScreen) {
  const std::set<std::string> itemKeywords = {"M_KEY",   "M_ACCESS",  "M_TAGS",   "M_FORUMS",
                                              "M_MODES", "M_STRING1", "M_STRING2"};
  // Entry 0 of the table is passed over, and the commands start at 1.
  for (int command = 1; command < config::kMenuCommandCount; ++command) {
    const std::string file(config::MenuCommandTable[static_cast<std::size_t>(command)].screen);
    SCOPED_TRACE(file);
    ASSERT_TRUE(board.Exists("CFGRES/" + file)) << "named as the editor loads it";
    for (int rows : {25, 50}) {
      UseRows(rows);
      Form form;
      LoadForm(form, file);
      ASSERT_GT(form.FieldCount(), 1);
      std::set<std::string> bound;
      // The loop stops before the last field, which is the button, so the bound set holds input
      // fields only.
      for (int n = 1; n < form.FieldCount(); ++n) {
        EXPECT_EQ(form.Field(n)->Kind, kTextField);
        bound.insert(form.VarNames[n]);
      }
      for (const std::string& kw : bound) EXPECT_TRUE(itemKeywords.count(kw)) << kw;
      EXPECT_TRUE(bound.count("M_ACCESS"));
      // The window commands run without a key: it stays as the list made it.
      EXPECT_EQ(bound.count("M_KEY"), command >= 34 ? 0u : 1u);
      EXPECT_EQ(form.Field(form.FieldCount())->Kind, kButtonField) << "the button is the last field";
    }
  }
  for (const char* file : {"NEWFILE.CRS", "DIRMAN.CRS", "MENULIST.CRS", "MENUCOM.CRS", "RM_1.CRS", "RM_2.CRS",
                           "RM_19.CRS", "RM_33.CRS"}) {
    Form form;
    LoadForm(form, file);
    for (int n = 1; n <= form.FieldCount(); ++n)
      EXPECT_LE(form.HelpLines[n].size(), 73u) << file << " field " << n << ": past the help row";
  }
  Form name;
  LoadForm(name, "NEWFILE.CRS");
  ASSERT_EQ(name.FieldCount(), 2);
  EXPECT_EQ(name.Field(1)->Kind, kTextField);
  EXPECT_EQ(name.VarNames[1], "NEWFILE");
  EXPECT_GE(name.Field(1)->Width, 12) << "room for a whole 8.3 name";
  EXPECT_EQ(name.Field(2)->Kind, kButtonField);
}

// The user's screens: every text field wide enough for what its record
// holds, the password masked, and the search screen's text and buttons
// where the user list looks for them.
TEST_F(ShippedScreens, UserScreensHoldWholeValuesAndMaskThePassword) {
  for (const char* file : {"USERED.CRS", "USER2.CRS"}) {
    SCOPED_TRACE(file);
    Form form;
    LoadForm(form, file);
    for (int n = 1; n <= form.FieldCount(); ++n) {
      const FormField* f = form.Field(n);
      // Passing over all other kinds is also what makes the cast to TextField below valid.
      if (f->Kind != kTextField) continue;
      const config::FieldSpec* spec = config::KeywordField(config::FindKeyword(form.VarNames[n]));
      ASSERT_NE(spec, nullptr);
      // EditWidth counts the characters that can be typed, without the literals of the picture: a
      // date shown as MM/DD/YY has 6. A capacity of 0 is handled as a number, and -32768 also
      // takes 6.
      const int room = f->EditWidth;
      if (spec->kind == config::FieldKind::Date) {
        EXPECT_EQ(room, 6) << form.VarNames[n] << ": MMDDYY between the slashes";
      } else if (spec->capacity > 0) {
        EXPECT_GE(room, static_cast<int>(spec->capacity)) << form.VarNames[n];
      } else {
        EXPECT_GE(room, 6) << form.VarNames[n] << ": room for -32768";
      }
      // The comparison works both ways, so masking any field other than PASSWORD fails as well.
      EXPECT_EQ(static_cast<const TextField*>(f)->Masked, form.VarNames[n] == "PASSWORD") << form.VarNames[n];
    }
  }
  Form finder;
  LoadForm(finder, "FINDER.CRS");
  // Field 1 takes the text, field 2 is the Find button and field 3 is another button. The numbers
  // matter, so a new field must not be put between them.
  ASSERT_EQ(finder.FieldCount(), 3);
  EXPECT_EQ(finder.Field(1)->Kind, kTextField);
  EXPECT_EQ(finder.VarNames[1], "FINDER");
  EXPECT_GE(finder.Field(1)->Width, 36);
  EXPECT_EQ(Trim(finder.Field(2)->Value), "Find");
  EXPECT_EQ(finder.Field(3)->Kind, kButtonField);
}

}  // namespace
