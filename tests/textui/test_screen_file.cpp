/*
 * Each test stores a small screen description as text, has LoadForm read it, then compares the
 * cells on the console and the fields of the form with fixed values. Field values come from a map
 * that stands in for record fields, reached through the variable binding. The map, the binding and
 * the settings in ScreenFile() are global, so the fixture resets them around each test. Values and
 * column settings must be in place before LoadForm, because loading already draws the fields with
 * them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/screen_test.h"
#include "tests/support/temp_board.h"
#include "textui/form.h"
#include "textui/screen.h"
#include "textui/screen_file.h"

namespace {

using namespace textui;

// Record fields for the bindings: keyword -> text.
std::map<std::string, std::string, std::less<>> g_vars;
// An unknown keyword gives an empty text and adds no entry; the transparent comparator lets find
// take the string_view without building a string.
std::string GetVar(std::string_view k) {
  auto it = g_vars.find(k);
  return it == g_vars.end() ? std::string() : it->second;
}
void SetVar(std::string_view k, std::string_view t) { g_vars[std::string(k)] = std::string(t); }

// SetUp leaves this value alone, so a test that depends on the column has to assign it first.
int g_titleColumn = 60;
int TitleColumn() { return g_titleColumn; }

class ScreenFiles : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    g_vars.clear();
    SetVarBinding({GetVar, SetVar});
    ScreenFile().MenuTitleColumn = TitleColumn;
    for (auto& g : ScreenFile().ChoiceGroups) g.clear();
  }
  // The hooks point to functions in this file, so they are removed before other fixtures load a
  // form.
  void TearDown() override {
    SetVarBinding({});
    ScreenFile().MenuTitleColumn = nullptr;
    ScreenTest::TearDown();
  }
  void Screen(const std::string& name, const std::string& text) { board.Write("CFGRES/" + name, text); }

  testsupport::TempBoard board;
  Form form;
};

// Loading returns true even for a missing file. In LASTHEAD.CRS the header is the last line, and a
// window with no line after it is not drawn: cell (11, 4), where its corner would be, keeps
// attribute 0x07.
TEST_F(ScreenFiles, MissingOrHeaderlessFilesGiveAnEmptyFormAndDrawNothing) {
  Screen("EMPTY.CRS", "");
  Screen("NOHEAD.CRS", "*VAR,1,X\r\n+[   ]\r\n");
  Screen("LASTHEAD.CRS", "*VAR,1,X\r\n*WIN,T,10,4,40,5\r\n");
  for (const char* name : {"MISSING.CRS", "EMPTY.CRS", "NOHEAD.CRS", "LASTHEAD.CRS"}) {
    Form f;
    EXPECT_TRUE(LoadForm(f, name));
    EXPECT_EQ(f.FieldCount(), 0) << name;
    EXPECT_EQ(f.Current, nullptr);
    EXPECT_EQ(At(11, 4), 0x07) << name << ": nothing drawn";
  }
}

TEST_F(ScreenFiles, FileNamesAreFoundInAnyCase) {
  Screen("mixed.crs", "*WIN,T,10,4,40,5\r\n+|Ok|\r\n");
  LoadForm(form, "MIXED.CRS");
  EXPECT_EQ(form.FieldCount(), 1);
}

// Left column 0 selects the full screen, so the 9s and the title have no effect. The bottom border
// is on row 49 of 50 or row 24 of 25, which leaves the last row free.
TEST_F(ScreenFiles, FullScreenWindowIgnoresItsOtherItems) {
  for (int rows : {50, 25}) {
    UseRows(rows);
    Screen("FULL.CRS", "*WIN,Title,0,9,9,9\r\n+Hello\r\n");
    Form f;
    LoadForm(f, "FULL.CRS");
    EXPECT_EQ(Ch(1, 2), 0xC9);
    EXPECT_EQ(Ch(80, 2), 0xBB);
    EXPECT_EQ(Ch(1, rows - 1), 0xC8);
    EXPECT_EQ(Ch(5, 2), 0xCD) << "no title bar";
    EXPECT_EQ(At(1, rows), 0x07) << "no shadow";
    EXPECT_EQ(Text(2, 3, 5), "Hello");
    EXPECT_EQ(At(2, 3), 0x1E);
  }
}

// With X as the height the bottom border lies three rows above the last one: 50 gives 47, 25 gives
// 22. Width 40 is the inside, columns 12 to 51, between borders at 11 and 52.
TEST_F(ScreenFiles, WindowOfXRowsDependsOnTheScreen) {
  struct Case {
    int rows, bottom;
  };
  for (const Case& c : {Case{50, 47}, Case{25, 22}}) {
    UseRows(c.rows);
    Screen("WIN.CRS", "*WIN,,10,4,40,X\r\n+A\r\n");
    Form f;
    LoadForm(f, "WIN.CRS");
    EXPECT_EQ(Ch(11, 4), 0xC9);
    EXPECT_EQ(Ch(52, 4), 0xBB);
    EXPECT_EQ(Ch(11, c.bottom), 0xC8) << c.rows;
    EXPECT_EQ(Ch(52, c.bottom), 0xBC);
    EXPECT_EQ(Ch(12, 5), 'A') << "text from the row below the top border";
  }
}

// With title column 60 the borders fall on 59 and 80, which just fits. Column 70 would put the
// right border at 90, so the window moves back to the same place. The carets take no cell: the
// label starts at column 60, right beside the border.
TEST_F(ScreenFiles, PullDownWindowSitsUnderTheTitleAndMovesLeftAtTheEdge) {
  for (int column : {60, 70}) {
    g_titleColumn = column;
    std::string label = " Item one";
    label.resize(20, ' ');
    Screen("PULL.CRS", "*PULLWIN,20,4\r\n+^" + label + "^\r\n");
    DrawDesktop();
    Form f;
    LoadForm(f, "PULL.CRS");
    EXPECT_EQ(Ch(59, 2), 0xC9) << column;  // column 58 counted from 0
    EXPECT_EQ(Ch(80, 2), 0xBB);
    EXPECT_EQ(Ch(59, 7), 0xC8);
    EXPECT_EQ(At(61, 3), 0x70) << "menu entry 1 selected";
    EXPECT_EQ(Text(60, 3, 20), label);
  }
}

// The first character after the plus sign goes to column left + 2, here 12. The bracket is the
// sixth character, at 17, so input starts at 18, and the width is the ten blanks between the
// brackets. The lower-case keyword is stored in capitals, which is how the map finds it.
TEST_F(ScreenFiles, TextFieldPlacementAndInitialValue) {
  g_vars["USERNAME"] = "Ann";
  Screen("ROW.CRS", "*VAR,1,username\r\n*WIN,T,10,4,40,5\r\n+Name [          ]\r\n");
  LoadForm(form, "ROW.CRS");
  EXPECT_EQ(Text(12, 5, 4), "Name");  // columns 11..14 counted from 0
  auto* f = dynamic_cast<TextField*>(form.Field(1));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->X, 18);
  EXPECT_EQ(f->Y, 5);
  EXPECT_EQ(f->Width, 10);
  EXPECT_EQ(f->Value, "Ann");
  EXPECT_EQ(form.VarNames[1], "USERNAME");
  EXPECT_EQ(form.Current, f);
  EXPECT_EQ(Ch(17, 5), '[') << "field 1 is selected after loading";
}

// Numbers run left to right, then down, whatever the kind, so *VAR,2 binds to the choice and not
// to the text field. The value "1" counts from 0 in the group "No,Yes" and shows "Yes".
TEST_F(ScreenFiles, FieldsAreNumberedAcrossKindsRowByRow) {
  ScreenFile().ChoiceGroups[1] = "";
  Screen("NUM.CRS",
         "*GRP,1,No,Yes\r\n*VAR,2,FLAG\r\n*WIN,T,5,4,60,6\r\n+[    ] @1\r\n+|Save| |Close|  ^Menu^\r\n");
  g_vars["FLAG"] = "1";
  LoadForm(form, "NUM.CRS");
  ASSERT_EQ(form.FieldCount(), 5);
  EXPECT_EQ(form.Field(1)->Kind, kTextField);
  EXPECT_EQ(form.Field(2)->Kind, kChoiceField);
  EXPECT_EQ(form.Field(3)->Kind, kButtonField);
  EXPECT_EQ(form.Field(4)->Kind, kButtonField);
  EXPECT_EQ(form.Field(5)->Kind, kMenuField);
  EXPECT_EQ(form.Field(4)->Value, "Close");
  auto* choice = dynamic_cast<ChoiceField*>(form.Field(2));
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->Value, "Yes");
  // The choice stands on the digit's cell: "@" is character 8 of the row.
  EXPECT_EQ(choice->X, 5 + 8 + 2);
  EXPECT_EQ(ScreenFile().ChoiceGroups[1], "No,Yes");
}

// Only the comma after the number separates; the blank behind it is dropped. Help number 0 and
// variable number 150 both end up in slot 100.
TEST_F(ScreenFiles, HelpTextsKeepTheirCommasAndNumbersOutsideBindSlot100) {
  Screen("HELP.CRS",
         "*VAR,0,ZERO\r\n*VAR,150,BIG\r\n*WIN,T,5,4,60,6\r\n?3, one, two, three\r\n?0,low\r\n+x\r\n");
  LoadForm(form, "HELP.CRS");
  EXPECT_EQ(form.HelpLines[3], "one, two, three");
  EXPECT_EQ(form.VarNames[100], "BIG");
  EXPECT_EQ(form.HelpLines[100], "low");
}

// The empty group proves something only because SetUp cleared the groups, which outlive a form.
TEST_F(ScreenFiles, PreambleLinesAfterTheHeaderAreIgnored) {
  Screen("LATE.CRS", "*WIN,T,5,4,60,6\r\n*GRP,1,A,B\r\n*VAR,1,X\r\n+x\r\n");
  LoadForm(form, "LATE.CRS");
  EXPECT_EQ(ScreenFile().ChoiceGroups[1], "");
  EXPECT_EQ(form.VarNames[1], "");
}

TEST_F(ScreenFiles, BoxDrawingCharactersAreLightCyan) {
  // A hex escape takes in every hex digit that follows, so the letter after \xB3 must not be one
  // of a to f.
  Screen("BOX.CRS", "*WIN,T,5,4,60,6\r\n+a\xC4\xB3z\r\n");
  LoadForm(form, "BOX.CRS");
  EXPECT_EQ(At(7, 5), 0x1E);
  EXPECT_EQ(At(8, 5), 0x1B);
  EXPECT_EQ(At(9, 5), 0x1B);
}

TEST_F(ScreenFiles, MalformedMarkersStayText) {
  Screen("BAD.CRS",
         "*GRP,11,A,B\r\n*WIN,T,5,4,70,8\r\n+open [ never closed\r\n+bar | alone\r\n+hat ^ alone\r\n"
         "+at @x and @0 and @\r\n+] before [ok]\r\n");
  LoadForm(form, "BAD.CRS");
  EXPECT_EQ(Text(7, 5, 19), "open [ never closed");
  EXPECT_EQ(Text(7, 6, 11), "bar | alone");
  EXPECT_EQ(Text(7, 7, 11), "hat ^ alone");
  EXPECT_EQ(Text(7, 8, 18), "at @x and @0 and @");
  ASSERT_EQ(form.FieldCount(), 1) << "only the well formed [ok] makes a field";
  EXPECT_EQ(form.Field(1)->Y, 9);
  EXPECT_EQ(Ch(7, 9), ']');
}

// Eleven rows of ten markers make 110. Text starts on row 3, so field 100 ends row 12 and marker
// 101 opens row 13.
TEST_F(ScreenFiles, NoFieldBeyondOneHundred) {
  std::string text = "*WIN,,0,0,0,0\r\n";
  for (int r = 0; r < 11; ++r) {
    text += "+";
    for (int i = 0; i < 10; ++i) text += "|b|";
    text += "\r\n";
  }
  Screen("MANY.CRS", text);
  LoadForm(form, "MANY.CRS");
  EXPECT_EQ(form.FieldCount(), 100);
  EXPECT_EQ(form.Field(100)->Y, 12);
  EXPECT_EQ(Text(2, 13, 3), "|b|") << "the 101st marker is text";
}

// The seven characters of the value become seven asterisks, and the underscore is the first
// unfilled cell.
TEST_F(ScreenFiles, PasswordFieldsAreMasked) {
  g_vars["PASSWORD"] = "hunter2";
  Screen("PW.CRS", "*VAR,1,PASSWORD\r\n*WIN,T,5,4,60,6\r\n+Password [            ]\r\n");
  LoadForm(form, "PW.CRS");
  const std::string row = Text(1, 5, 80);
  EXPECT_EQ(row.find("hunter2"), std::string::npos);
  EXPECT_NE(row.find("*******_"), std::string::npos);
}

TEST_F(ScreenFiles, LinesArePaddedTrimmedAndCutAsADosTextFile) {
  // LF-only line ends, leading tabs and trailing blanks, Ctrl-Z at the end.
  Screen("LF.CRS", "*WIN,T,5,4,60,6\n\t  +ab   \n+cd\n\x1A+ef\n");
  LoadForm(form, "LF.CRS");
  EXPECT_EQ(Text(7, 5, 3), "ab ");
  // Drawn text would have 0x1E here, as in the other windows; 0x1F is the fill of the frame.
  EXPECT_EQ(At(9, 5), 0x1F) << "trailing blanks are not drawn";
  EXPECT_EQ(Text(7, 6, 2), "cd");
  EXPECT_EQ(Text(7, 7, 2), "  ");
}

}  // namespace
