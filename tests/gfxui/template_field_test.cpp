// Template input fields: key sequences and the texts they give, the
// navigation codes, setting the text, and what the field draws, on a
// Canvas whose viewport is a window's client area at (100, 80).
#include "gfxui/template_field.h"

#include <memory>

#include "platform/console/bios_keys.h"
#include "tests/gfxui/canvas_fixture.h"
#include "tests/support/temp_board.h"

namespace gfxui {
namespace {

// Origin of the viewport, which Cell adds back: a field at client (20, 30) has its text area at
// screen (120, 110).
constexpr int kClientX = 100, kClientY = 80;

class Fields : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    board = std::make_unique<testsupport::TempBoard>();
    board->Write("ZQDRAW/SYS_8X16.BIT", Shipped("SYS_8X16.BIT"));
    UiLayer().DataDir = "ZQDRAW\\";
    canvas->SetViewport(kClientX, kClientY, 600, 400);
  }
  void TearDown() override {
    board.reset();
    CanvasTest::TearDown();
  }

  // The caller owns the field, but the field draws on the fixture's canvas through a raw pointer,
  // so it must be gone before TearDown. Fields held in a test body's locals meet this.
  std::unique_ptr<InputField> Make(const std::string& tmpl, int16_t width, const std::string& text = "",
                                   int16_t x = 20, int16_t y = 30) {
    return std::make_unique<InputField>(canvas.get(), "F", tmpl, text, x, y, width);
  }

  // Keys written as text: ordinary characters as themselves, and [L] Left,
  // [R] Right, [H] Home, [E] End, [I] Ins, [D] Del, [B] Backspace.
  static void Type(InputField& f, const std::string& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      // A "[" counts as a code only if "]" stands two places on; the bounds test comes first so
      // that the look-ahead stays inside the string. Otherwise the "[" is typed as itself.
      if (keys[i] == '[' && i + 2 < keys.size() && keys[i + 2] == ']') {
        const char k = keys[i + 1];
        // Steps to the "]", and the loop's own ++i passes it: in "[L]x" i goes from 0 to 2 and
        // then to 3, the x.
        i += 2;
        switch (k) {
          case 'L': f.HandleKey(platform::kScanLeft, 1); break;
          case 'R': f.HandleKey(platform::kScanRight, 1); break;
          case 'H': f.HandleKey(platform::kScanHome, 1); break;
          case 'E': f.HandleKey(platform::kScanEnd, 1); break;
          case 'I': f.HandleKey(platform::kScanIns, 1); break;
          case 'D': f.HandleKey(platform::kScanDel, 1); break;
          // Backspace goes in as kind 2, like an ordinary character, while the other codes here
          // are scan codes of kind 1.
          case 'B': f.HandleKey(platform::kKeyBackspace, 2); break;
          default: ADD_FAILURE() << "key " << k;
        }
      } else {
        f.HandleKey(static_cast<uint8_t>(keys[i]), 2);
      }
    }
  }

  // Screen pixels of display cell `col` of a field at client (x, y).
  static std::vector<int> Cell(const InputField& f, int col) {
    std::vector<int> out;
    // A cell is 8 by 16 pixels and starts one row below the field's Y. Column 2 of a field at (20,
    // 30) covers x 136 to 143 and y 111 to 126.
    const int sx = kClientX + f.X + 8 * col, sy = kClientY + f.Y + 1;
    for (int y = sy; y < sy + 16; ++y)
      for (int x = sx; x < sx + 8; ++x) out.push_back(Px(x, y));
    return out;
  }
  static int CountIn(const std::vector<int>& pixels, int colour) {
    int n = 0;
    for (int p : pixels) n += p == colour;
    return n;
  }

  std::unique_ptr<testsupport::TempBoard> board;
};

TEST_F(Fields, KeySequencesGiveTheirTexts) {
  // The cursor counts stored characters and not columns, so "12-34" with the cursor at its end
  // gives 4.
  struct Case {
    const char* tmpl;
    int16_t width;
    const char* keys;
    const char* text;   // what the field stores
    const char* shown;  // GetText
    int16_t cursor;
  };
  // In "abc[I][H]xy" Ins turns overwriting on and Home goes to 0, so x and y replace a and b:
  // "xyc", cursor 2. GetText stops at the last typed character, which is why "(###)" filled with
  // 123 shows "(123" without its closing bracket.
  const Case cases[] = {
      {"", 10, "abc", "abc", "abc", 3},
      {"", 10, "abc[L][L]x", "axbc", "axbc", 2},
      {"", 10, "abc[H]x", "xabc", "xabc", 1},
      {"", 10, "abc[H][D]", "bc", "bc", 0},
      {"", 10, "abc[E][D]", "abc", "abc", 3},
      {"", 10, "abc[B]", "ab", "ab", 2},
      {"", 10, "abc[L][B]", "ac", "ac", 1},
      {"", 10, "[B][D][L]", "", "", 0},
      {"", 10, "abc[I][H]xy", "xyc", "xyc", 2},
      {"", 10, "abc[I][H]xy[I]z", "xyzc", "xyzc", 3},
      // full: insert refuses, overwrite at the end drops the character again
      {"", 3, "abcd", "abc", "abc", 3},
      {"", 3, "abc[I]d", "abc", "abc", 3},
      {"", 3, "abc[I][H]d", "dbc", "dbc", 1},
      {"", 3, "abc[H][R][R][R][R]", "abc", "abc", 3},
      // literals are shown, never typed
      {"##-##", 5, "1234", "1234", "12-34", 4},
      {"##-##", 5, "12345", "1234", "12-34", 4},
      {"(###)", 5, "123", "123", "(123", 3},
      {"(###)", 5, "12[H]9", "912", "(912", 1},
      {"(###)", 5, "12[H]x", "12", "(12", 0},  // the first "#" refuses a letter
      // "#" takes % and * to 9 only
      {"#####", 5, "a)%+,.9", "%+,.9", "%+,.9", 5},
      {"###", 6, "1x2", "12", "12", 2},
      {"#  ", 3, "1ab", "1ab", "1ab", 3},
      // hidden positions keep the real characters
      {"HHHH", 4, "abcd", "abcd", "abcd", 4},
      // proper case
      {"F", 12, "jOHN smITH", "John Smith", "John Smith", 10},
      {"FXX-XX", 6, "abcd", "AbcD", "Abc-D", 4},
      {"F", 10, "ab cd[H][D][D][D]", "Cd", "Cd", 0},
      // two literals side by side: no typed character is lost
      {"F(-XX", 5, "ab", "AB", "A(B", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tmpl) + " / " + c.keys);
    // A fresh field for each row also switches overwriting off again, so an [I] left on by one row
    // cannot change the next.
    auto f = Make(c.tmpl, c.width);
    Type(*f, c.keys);
    EXPECT_EQ(f->Text, c.text);
    EXPECT_EQ(f->GetText(), c.shown);
    EXPECT_EQ(f->CursorIndex, c.cursor);
  }
}

TEST_F(Fields, BlankTemplateOfFortyTakesFortyCharacters) {
  auto f = Make("", 40);
  EXPECT_EQ(f->MaxChars, 40);
  Type(*f, std::string(40, 'a'));
  EXPECT_EQ(f->Text, std::string(40, 'a'));
  // The field is full, so the insert is refused; it does not push the last character out.
  Type(*f, "b");
  EXPECT_EQ(f->Text, std::string(40, 'a'));
  Type(*f, "[I]b");  // overwrite at the end replaces nothing
  EXPECT_EQ(f->Text, std::string(40, 'a'));
  EXPECT_EQ(f->CursorIndex, 40);
}

TEST_F(Fields, CapacityAndCursorColumnFollowTheLiterals) {
  struct Case {
    const char* tmpl;
    int16_t width;
    const char* keys;
    int16_t maxChars, column;
  };
  // A literal within the width takes one place from the capacity: "##-##" gives 5 - 1 = 4 and
  // "(###)" gives 5 - 2 = 3. The letters in "ab" take none away, so that row keeps all 4. The
  // column skips literals after the last typed character, so 123 in "(###)" ends at 5.
  const Case cases[] = {
      {"##-##", 5, "", 4, 0},  {"##-##", 5, "12", 4, 3},  // after the "-" that follows
      {"##-##", 5, "123", 4, 4}, {"##-##", 5, "1234", 4, 5}, {"(###)", 5, "", 3, 1},
      {"(###)", 5, "123", 3, 5}, {"", 7, "abc", 7, 3},       {"ab", 4, "x", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tmpl) + " / " + c.keys);
    auto f = Make(c.tmpl, c.width);
    Type(*f, c.keys);
    EXPECT_EQ(f->MaxChars, c.maxChars);
    EXPECT_EQ(f->CursorColumn(), c.column);
    // A row without keys compares BarColumn with itself, so the bar is checked only where
    // something was typed.
    EXPECT_EQ(f->BarColumn, c.keys[0] != '\0' ? c.column : f->BarColumn);
  }
}

TEST_F(Fields, NavigationCodes) {
  struct Case {
    const char* what;
    const char* before;
    uint8_t key;
    int16_t kind;
    int16_t nav;
    int16_t cursor;
  };
  // The codes are 1 for down, 2 for up, 3 for onward, 4 for back and 0 for staying in the field.
  // Left and Right give 4 and 3 only when the cursor cannot move further. Ctrl-A arrives as an
  // ordinary key and still must not end up in the text.
  const Case cases[] = {
      {"Left at the start", "", platform::kScanLeft, 1, 4, 0},
      {"Left inside", "ab", platform::kScanLeft, 1, 0, 1},
      {"Right at the end", "ab", platform::kScanRight, 1, 3, 2},
      {"Right inside", "ab[H]", platform::kScanRight, 1, 0, 1},
      {"Right at the capacity", "abcde", platform::kScanRight, 1, 3, 5},
      {"Tab", "ab", platform::kKeyTab, 2, 3, 2},
      {"Enter", "ab", platform::kKeyEnter, 2, 3, 2},
      {"Shift-Tab", "ab", platform::kScanShiftTab, 1, 4, 2},
      {"Up", "ab", platform::kScanUp, 1, 2, 2},
      {"Down", "ab", platform::kScanDown, 1, 1, 2},
      {"F1", "ab", platform::ScanF(1), 1, 0, 2},
      {"Ctrl-A", "ab", platform::CtrlChar('a'), 2, 0, 2},
      {"no key", "ab", 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = Make("", 5);
    Type(*f, c.before);
    // Taken after the preparing keys, so the comparison below shows that the key under test edited
    // nothing.
    const std::string text = f->Text;
    EXPECT_EQ(f->HandleKey(c.key, c.kind), c.nav);
    EXPECT_EQ(f->CursorIndex, c.cursor);
    EXPECT_EQ(f->Text, text);
  }
}

TEST_F(Fields, TextGivenAtCreationAndBySetText) {
  // The initial text is given in its displayed form, literals in place; only the characters at the
  // input positions are stored.
  auto aligned = Make("(#)#-#", 6, "(1)2-3");
  EXPECT_EQ(aligned->Text, "123");
  EXPECT_EQ(aligned->GetText(), "(1)2-3");
  EXPECT_EQ(aligned->CursorIndex, 3);
  EXPECT_EQ(aligned->MaxChars, 3);
  EXPECT_EQ(aligned->Template, "(#)#-#");

  struct Case {
    const char* tmpl;
    const char* initial;
    const char* set;
    const char* text;
  };
  // SetText acts only on a text that begins with "!", so "xyz" and an empty text change nothing
  // and a lone "!" clears the field. Only the first "!" is removed, hence "!!x" stores "!x", and
  // what exceeds the capacity of 5 is cut.
  const Case cases[] = {
      {"", "abc", "xyz", "abc"},       {"", "abc", "", "abc"},        {"", "abc", "!", ""},
      {"", "abc", "!123456789", "12345"}, {"(#)#-#", "", "!(1)2-3", "123"}, {"", "", "!!x", "!x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " <- " + c.set);
    auto f = Make(c.tmpl, c.tmpl[0] ? 6 : 5, c.initial);
    f->SetText(c.set);
    EXPECT_EQ(f->Text, c.text);
    // The cursor stands at the end of the stored text, also where SetText was ignored.
    EXPECT_EQ(f->CursorIndex, static_cast<int16_t>(std::string(c.text).size()));
  }
}

TEST_F(Fields, WidthIsHeldToTheTemplatesCapacity) {
  // Both limits act here: the width of 100 becomes 80, and the 90 characters are cut to the 80
  // that fit.
  auto wide = Make("", 100, std::string(90, 'x'));
  EXPECT_EQ(wide->DisplayWidth, 80);
  EXPECT_EQ(wide->MaxChars, 80);
  EXPECT_EQ(wide->Template.size(), 80u);
  EXPECT_EQ(wide->Text.size(), 80u);
  // A negative width becomes 0, which leaves a field that accepts keys but stores none of them.
  auto negative = Make("", -3);
  EXPECT_EQ(negative->DisplayWidth, 0);
  EXPECT_EQ(negative->MaxChars, 0);
  Type(*negative, "ab");
  EXPECT_EQ(negative->Text, "");
  auto crowded = Make("()", 1);  // more literals than width
  EXPECT_EQ(crowded->MaxChars, 0);
}

TEST_F(Fields, InsToggleIsSharedAndANewFieldTurnsItOff) {
  auto f = Make("", 5);
  Type(*f, "[I]");
  EXPECT_EQ(TemplateFields().TemplateOverwrite, 1);
  // Made only for its side effect: creating g resets the toggle that f has just switched on,
  // because the two share it.
  auto g = Make("", 5);
  EXPECT_EQ(TemplateFields().TemplateOverwrite, 0);
}

// ------------------------------------------------------------------ look

TEST_F(Fields, BoxRingAndCursorBar) {
  auto f = Make("", 5);  // at client (20, 30): screen (120, 110), 5 cells
  // The box: black edges, cyan inside.
  for (int x = 112; x <= 168; ++x) {
    // The five cells cover x 120 to 159. The box runs from 112 to 168, which leaves room at the
    // left for the bar at 119.
    EXPECT_EQ(Px(x, 110), 0);
    EXPECT_EQ(Px(x, 127), 0);
  }
  // The whole inside is plain cyan, which also shows that an empty, unfocused field has no bar.
  EXPECT_TRUE(AllOf(113, 111, 167, 126, 3));
  // Unfocused: a flat ring in 7.
  ExpectBevel(111, 109, 169, 128, 7, 7);

  f->DrawFocused();
  ExpectBevel(111, 109, 169, 128, 8, 15);
  EXPECT_TRUE(AllOf(119, 112, 119, 124, 15));  // the bar before the first cell

  Type(*f, "ab");
  // The bar's old place must be painted over when it moves. Its column is 120 + 8 * column - 1, so
  // two characters take it from 119 to 135.
  EXPECT_TRUE(AllOf(119, 112, 119, 124, 3));
  EXPECT_TRUE(AllOf(135, 112, 135, 124, 15));  // after the b
  // Focused text is in colour 0 and unfocused text in 8; checking that the other colour is absent
  // shows that the text was redrawn and not mixed.
  EXPECT_GT(CountIn(Cell(*f, 0), 0), 0);
  EXPECT_GT(CountIn(Cell(*f, 1), 0), 0);
  EXPECT_EQ(CountIn(Cell(*f, 0), 8), 0);

  f->DrawUnfocused();
  ExpectBevel(111, 109, 169, 128, 7, 7);
  // Column 135 is also the last pixel column of the b's cell, so the check asks only that the
  // bar's 15 is gone and not that the column is cyan.
  for (int y = 112; y <= 124; ++y) EXPECT_NE(Px(135, y), 15) << y;
  EXPECT_GT(CountIn(Cell(*f, 0), 8), 0);
  EXPECT_EQ(CountIn(Cell(*f, 0), 0), 0);
}

TEST_F(Fields, DeletingClearsTheCellThatWasLast) {
  auto f = Make("", 5);
  f->DrawFocused();
  Type(*f, "abc");
  // Proves that the c was drawn there, so that the zero count further down means it was erased.
  EXPECT_GT(CountIn(Cell(*f, 2), 0), 0);
  Type(*f, "[H][D]");
  EXPECT_EQ(f->Text, "bc");
  EXPECT_EQ(CountIn(Cell(*f, 2), 0), 0);  // the c moved left, its old cell is cyan again
  EXPECT_EQ(CountIn(Cell(*f, 2), 3), 8 * 16);
}

TEST_F(Fields, LiteralsShowInTheirColours) {
  auto f = Make("##-##", 5);
  f->DrawFocused();
  // With two characters the bar stands at column 3, the last pixel column of the "-" cell. It is
  // drawn in 15, so it does not disturb the counts of 11, 0 and 8.
  Type(*f, "12");
  EXPECT_GT(CountIn(Cell(*f, 2), 11), 0);  // the "-" in cyan-white while focused
  EXPECT_EQ(CountIn(Cell(*f, 2), 0), 0);
  f->DrawUnfocused();
  EXPECT_GT(CountIn(Cell(*f, 2), 8), 0);
  EXPECT_EQ(CountIn(Cell(*f, 2), 11), 0);
}

TEST_F(Fields, HiddenPositionsShowBlocks) {
  // The three fields share their x and lie 40 pixels apart, so they do not overlap and their cells
  // can be compared pixel by pixel.
  auto hidden = Make("HHH", 3, "", 20, 30);
  auto blocks = Make("", 3, "", 20, 70);
  auto plain = Make("", 3, "", 20, 110);
  // All three get the focus, so text colours and the bar, which falls into cell 2 after three
  // characters, agree and only the glyphs can differ.
  for (InputField* f : {hidden.get(), blocks.get(), plain.get()}) f->DrawFocused();
  Type(*hidden, "abc");
  Type(*blocks, std::string(3, kHiddenChar));
  Type(*plain, "abc");
  EXPECT_EQ(hidden->GetText(), "abc");
  for (int col = 0; col < 3; ++col) {
    EXPECT_EQ(Cell(*hidden, col), Cell(*blocks, col)) << col;
    // Without this, a hidden field that drew its real characters could pass if the block character
    // looked like them.
    EXPECT_NE(Cell(*hidden, col), Cell(*plain, col)) << col;
  }
  hidden->DrawUnfocused();
  blocks->DrawUnfocused();
  for (int col = 0; col < 3; ++col) EXPECT_EQ(Cell(*hidden, col), Cell(*blocks, col)) << col;
}

TEST_F(Fields, UnfocusedTextMadeShorterLeavesNoTrace) {
  auto f = Make("", 8, "abcdef");
  f->SetText("!ab");
  f->DrawUnfocused();
  // Six characters became two, so the cells of c to f must hold no text colour any more; the two
  // cells that were empty before are checked as well.
  for (int col = 2; col < 8; ++col) EXPECT_EQ(CountIn(Cell(*f, col), 8), 0) << col;
}

TEST_F(Fields, MouseOnTheRowPlacesTheCursor) {
  auto f = Make("", 5, "abc");
  // The mouse x counts one unit a character here: 22 on a field at X 20 gives index 1. The last x
  // taken is 20 + 5 + 1 = 26, and y must equal the field's Y exactly.
  EXPECT_EQ(f->HandleMouse(1, 22, 30), 1);
  EXPECT_EQ(f->CursorIndex, 1);
  EXPECT_EQ(f->HandleMouse(1, 26, 30), 1);  // past the text: at its end
  EXPECT_EQ(f->CursorIndex, 3);
  EXPECT_EQ(f->HandleMouse(1, 22, 31), 0);
  EXPECT_EQ(f->HandleMouse(1, 27, 30), 0);  // past X + MaxChars + 1
  f->CursorFromColumn(2, 0);
  EXPECT_EQ(f->CursorIndex, 2);
  EXPECT_EQ(f->BarColumn, 2);
  auto lit = Make("(###)", 5, "(123");
  // Column 3 has "(", 1 and 2 before it; without the literal that leaves index 2, while the bar
  // stays at column 3.
  lit->CursorFromColumn(3, 0);  // "(" is not counted
  EXPECT_EQ(lit->CursorIndex, 2);
  EXPECT_EQ(lit->BarColumn, 3);
  // All three input positions are filled, so nothing is left over.
  EXPECT_EQ(lit->Spare(), 0);
}

}  // namespace
}  // namespace gfxui
