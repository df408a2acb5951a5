// The ANSI text output: the exact sequences of colours and positions,
// colour codes in texts, where the bytes go, and the text-screen template
// field as a remote terminal shows it.
#include "gfxui/ansi_output.h"

#include <memory>

#include "gfxui/window.h"
#include "gfxui/window_manager.h"
#include "platform/console/bios_keys.h"
#include "tests/gfxui/ansi_fixture.h"

namespace gfxui {
namespace {

using AnsiOutput = AnsiTest;

// The body carries its own final letter or gets it from the caller: Csi("1;37m") is complete,
// while the table below stores only the parameters and appends "m".
std::string Csi(std::string_view body) { return "\x1b[" + std::string(body); }

TEST_F(AnsiOutput, ColourSequencesFollowTheTableAndTheMonochromeMode) {
  struct Case {
    int16_t mode;
    bool foreground;
    int16_t colour;
    const char* params;
  };
  // The sequences number colours differently from the PC, with red and blue swapped, so 9 (bright
  // blue) goes out as "1;34": bit 8 becomes the leading 1 and blue 1 becomes 4. Mode 3 keeps only
  // brightness, so any foreground is 37 and any background 40. Outside 0..15 for a foreground, or
  // for a bright background such as 9, the colour modes send a plain "0".
  const Case cases[] = {
      {2, true, 9, "1;34"},  {2, false, 9, "0"},    {2, true, 0, "0;30"},  {2, true, 6, "0;33"},
      {2, true, 8, "1;30"},  {2, true, 15, "1;37"}, {2, false, 0, "40"},   {2, false, 1, "44"},
      {2, false, 6, "43"},   {2, false, 7, "47"},   {2, true, 16, "0"},    {2, true, -1, "0"},
      {2, false, 99, "0"},   {3, true, 4, "0;37"},  {3, false, 4, "40"},   {3, true, 12, "1;37"},
      {3, false, 12, "40"},  {3, true, 99, "0;37"}, {0, true, 12, "1;31"}, {4, false, 3, "46"},
  };
  for (const Case& c : cases) {
    UiLayer().outputMode = c.mode;
    const std::string sent = Sent([&] { c.foreground ? AnsiForeground(c.colour) : AnsiBackground(c.colour); });
    EXPECT_EQ(sent, Csi(c.params) + "m") << "mode " << c.mode << (c.foreground ? " foreground " : " background ")
                                         << c.colour;
  }
}

// Each PC colour, written as a foreground over each dark background, is the
// colour a terminal shows and the one the local ANSI screen keeps.
TEST_F(AnsiOutput, EveryColourShowsAsItselfOnATerminal) {
  for (int16_t fg = 0; fg < 16; ++fg) {
    // The background mirrors the low three bits, fg 12 giving 7 - 4 = 3. Since 7 is odd the two
    // can never be equal, so a glyph never vanishes into its background.
    const auto bg = static_cast<int16_t>(7 - fg % 8);
    AnsiGotoXY(static_cast<int16_t>(fg + 1), 3);
    // The foreground has to go first. A dark one starts with "0;", which resets the terminal's
    // attributes and would wipe out a background sent before it.
    AnsiForeground(fg);
    AnsiBackground(bg);
    EXPECT_EQ(AnsiRenderer().AnsiFg, fg);
    EXPECT_EQ(AnsiRenderer().AnsiBg, bg);
    AnsiOutString("X");
  }
  const TerminalScreen t = Terminal();
  for (int fg = 0; fg < 16; ++fg) {
    EXPECT_EQ(t.At(fg + 1, 3).fg, fg) << fg;
    EXPECT_EQ(t.At(fg + 1, 3).bg, 7 - fg % 8) << fg;
    // The local cell packs the same pair into a PC attribute byte, background in the high four
    // bits: fg 12 on 3 is 0x3C.
    EXPECT_EQ(LocalCell(fg + 1, 3), std::make_pair(uint8_t{'X'}, static_cast<uint8_t>((7 - fg % 8) << 4 | fg))) << fg;
  }
}

TEST_F(AnsiOutput, GotoSendsTheRowFirst) {
  EXPECT_EQ(Sent([] { AnsiGotoXY(5, 12); }), "\x1b[12;5H");
  EXPECT_EQ(Terminal().Cursor(), std::make_pair(5, 12));
  EXPECT_EQ(platform::WhereX(), 5);
  EXPECT_EQ(platform::WhereY(), 12);
}

TEST_F(AnsiOutput, ColourCodesInTexts) {
  struct Case {
    const char* text;
    int16_t fg, bg;  // the ANSI screen's colours before the text
    std::string sent;
  };
  // A dark foreground resets the background, so with background 3 the code {4} is followed by
  // "46m", while the bright {12} needs no such repeat. {*} returns to the colours held before the
  // text and sends both. {0} gives bright white, and so does {7x}, which is not a number. An
  // unclosed, empty or non-numeric brace loses its markup without a colour change when no digit
  // leads it, and a lone "}" is ordinary text.
  const Case cases[] = {
      {"A{0}B", 7, 0, "A" + Csi("1;37m") + "B"},
      {"A{4}B", 7, 3, "A" + Csi("0;31m") + Csi("46m") + "B"},
      {"{00}", 7, 0, Csi("1;37m")},
      {"{12}", 7, 2, Csi("1;31m")},
      {"{*}", 12, 2, Csi("1;31m") + Csi("42m")},
      {"x{4}y{*}z", 14, 1, "x" + Csi("0;31m") + Csi("44m") + "y" + Csi("1;33m") + Csi("44m") + "z"},
      {"{7x}", 7, 0, Csi("1;37m")},
      {"{300}", 7, 0, Csi("0m")},
      {"A{B", 7, 0, "AB"},
      {"A{x}B", 7, 0, "AB"},
      {"A{}B", 7, 0, "AB"},
      {"a}b", 7, 0, "a}b"},
  };
  for (const Case& c : cases) {
    // The colours are set directly in the state, which sends nothing, so the captured bytes come
    // from the text alone.
    AnsiRenderer().AnsiFg = c.fg;
    AnsiRenderer().AnsiBg = c.bg;
    EXPECT_EQ(Sent([&] { AnsiWrite(c.text); }), c.sent) << c.text;
  }
}

TEST_F(AnsiOutput, ACodesColourStaysAfterTheText) {
  AnsiBackground(1);
  // There is no {*} at the end, so colour 12 carries over into the next write. Its sequence "1;31"
  // has no reset in it, which is why background 1 survives as well.
  AnsiWrite("{12}red");
  EXPECT_EQ(AnsiRenderer().AnsiFg, 12);
  AnsiWrite(" more");
  const TerminalScreen t = Terminal();
  EXPECT_EQ(t.Text(1, 1, 8), "red more");
  for (int col = 1; col <= 8; ++col) {
    EXPECT_EQ(t.At(col, 1).fg, 12) << col;
    EXPECT_EQ(t.At(col, 1).bg, 1) << col;
  }
}

TEST_F(AnsiOutput, MacrosAreExpandedBeforeTheCodes) {
  UiLayer().macroNames[0] = "%NAME%";
  // The colour code sits inside the macro's value. Were codes read before macros were expanded,
  // "{12}" would reach the terminal as text.
  UiLayer().macroValues[0] = "{12}Bob";
  AnsiRenderer().AnsiFg = 7;
  AnsiRenderer().AnsiBg = 0;
  EXPECT_EQ(Sent([] { AnsiWrite("Hi %NAME%!"); }), "Hi " + Csi("1;31m") + "Bob!");
}

TEST_F(AnsiOutput, WhereTheBytesGo) {
  struct Case {
    int16_t mode;
    uint8_t remoteFlag, localOnly;
    bool charMirrored, stringShown, stringMirrored;
  };
  const Case cases[] = {
      {2, 1, 0, true, true, true},     // mirroring on
      {2, 0, 0, false, true, false},   // remote flag off
      {2, 1, 1, false, true, false},   // local only
      {1, 1, 0, true, false, false},   // graphics: the string goes nowhere, a character still does
      {3, 1, 0, true, true, true},
  };
  for (const Case& c : cases) {
    UiLayerState& ui = UiLayer();
    ui.outputMode = c.mode;
    ui.remoteFlag = c.remoteFlag;
    ui.localOnly = c.localOnly;
    // Starting at column 1 makes the columns below countable: the character leads to 2, and the
    // two letters of the string lead to 4 if it is shown.
    platform::GotoXY(1, 2);
    EXPECT_EQ(Sent([] { AnsiOutChar('c'); }), c.charMirrored ? "c" : "") << c.mode << c.remoteFlag << c.localOnly;
    EXPECT_EQ(platform::WhereX(), 2) << "the local screen takes every character";
    EXPECT_EQ(Sent([] { AnsiOutString("st"); }), c.stringMirrored ? "st" : "") << c.mode << c.remoteFlag << c.localOnly;
    EXPECT_EQ(platform::WhereX(), c.stringShown ? 4 : 2);
    // When strings are not mirrored the colour sequence must stay back too, so nothing at all may
    // be sent.
    EXPECT_EQ(Sent([] { AnsiWrite("{4}w"); }).empty(), !c.stringMirrored);
  }
  // With no remote attached, output still has to reach the local screen. The "x" takes column 5,
  // the code takes no cell, and the "y" lands in column 6.
  UiLayer().remote = nullptr;
  UiLayer().outputMode = 2;
  platform::GotoXY(5, 2);
  AnsiOutChar('x');
  AnsiWrite("{4}y");
  EXPECT_EQ(platform::ScreenCharAt(6, 2), 'y');
}

// ------------------------------------------------------------ the field

class AnsiField : public AnsiTest {
 protected:
  // A field in the active window at cell (10, 5).
  static AnsiTemplateField* Add(const std::string& name, const std::string& tmpl, int16_t width,
                                int16_t column = 10, int16_t row = 5) {
    AddTextTemplateField(name, tmpl, column, row, width);
    Window* w = UiLayer().desktop->Active;
    // The cast gives null when the field is of another type, so a test that checks the pointer
    // also checks which kind of field was created.
    return dynamic_cast<AnsiTemplateField*>(w->FieldAt(w->FindFieldIndex(name)));
  }
  static void Type(std::string_view keys) {
    // Keys go to whichever field has the focus, so FocusField has to be called before this.
    for (char c : keys) FieldKey(static_cast<uint8_t>(c), kKeyOrdinary);
  }
};

TEST_F(AnsiField, ALineBracketsTypingAndBackspace) {
  ASSERT_NE(Add("NAME", "", 6), nullptr);
  {
    const TerminalScreen t = Terminal();
    // Six positions from column 10 fill cells 10..15, and the brackets belong to cells 9 and 16.
    // Without focus those two are blanks in 7 on 7.
    EXPECT_EQ(t.Text(5, 9, 16), " ______ ");
    ExpectColours(t, 10, 15, 5, 8, 0);
    ExpectColours(t, 9, 9, 5, 7, 7);
    ExpectColours(t, 16, 16, 5, 7, 7);
  }
  FocusField("NAME");
  {
    const TerminalScreen t = Terminal();
    EXPECT_EQ(t.Text(5, 9, 16), "[______]");
    ExpectColours(t, 9, 9, 5, 11, 7);
    ExpectColours(t, 16, 16, 5, 11, 7);
    EXPECT_EQ(t.Cursor(), std::make_pair(10, 5));
  }
  Type("ab");
  {
    const TerminalScreen t = Terminal();
    EXPECT_EQ(t.Text(5, 9, 16), "[ab____]");
    ExpectColours(t, 10, 11, 5, 14, 0);
    EXPECT_EQ(t.Cursor(), std::make_pair(12, 5));
  }
  // The cursor stands at 12 after "ab". Backspace goes to 11, draws the line in dark grey, returns
  // to yellow for the next typed character, and uses "\b" to step back onto the emptied cell. Both
  // foregrounds are bright, so the background need not be sent again.
  EXPECT_EQ(Sent([] { FieldKey(platform::kKeyBackspace, kKeyOrdinary); }), "\x1b[5;11H" + Csi("1;30m") + "_" + Csi("1;33m") + "\b");
  {
    const TerminalScreen t = Terminal();
    EXPECT_EQ(t.Text(5, 9, 16), "[a_____]");
    ExpectColours(t, 11, 11, 5, 8, 0);
    EXPECT_EQ(t.Cursor(), std::make_pair(11, 5));
  }
  // A typed brace is data. Passed through the colour-code reading it would disappear, as it does
  // from "A{B".
  Type("{c");
  EXPECT_EQ(GetFieldText("NAME"), "a{c");
  // Focus elsewhere: the text goes grey, the brackets go.
  Add("OTHER", "", 3, 10, 7);
  FocusField("OTHER");
  const TerminalScreen t = Terminal();
  EXPECT_EQ(t.Text(5, 9, 16), " a{c___ ");
  ExpectColours(t, 10, 12, 5, 7, 0);
  ExpectColours(t, 9, 9, 5, 7, 7);
}

TEST_F(AnsiField, ACaretNameDrawsNoBracketsAndNoLine) {
  AnsiTemplateField* f = Add("^NAME", "", 6);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->NoBrackets, 1);
  FocusField("^NAME");
  Type("ab");
  // With no line to restore, the cell is overwritten with a space and no colours are sent. The
  // "\b" is still needed, as the space moved the cursor on to 12.
  EXPECT_EQ(Sent([] { FieldKey(platform::kKeyBackspace, kKeyOrdinary); }), "\x1b[5;11H \b");
  const TerminalScreen t = Terminal();
  EXPECT_EQ(t.Text(5, 9, 16), " a      ");
  ExpectColours(t, 9, 9, 5, 7, 0);  // nothing written before the field
  EXPECT_EQ(t.Cursor(), std::make_pair(11, 5));
}

TEST_F(AnsiField, LiteralsStandAtTheirColumnsAndTypingPassesThem) {
  Add("PHONE", "(###)###", 8);
  FocusField("PHONE");
  // The leading "!" is not part of the text. What follows is laid over the template with its
  // literals included, so the five digits leave one open position, at column 17.
  SetFieldText("PHONE", "!(123)45");
  {
    const TerminalScreen t = Terminal();
    EXPECT_EQ(t.Text(5, 9, 18), "[(123)45_]");
    // Literals are drawn in 11 and typed characters in 14, so the colours show which cells the
    // user can fill.
    ExpectColours(t, 10, 10, 5, 11, 0);
    ExpectColours(t, 11, 13, 5, 14, 0);
    ExpectColours(t, 14, 14, 5, 11, 0);
    EXPECT_EQ(t.Cursor(), std::make_pair(17, 5));
  }
  // A "#" position takes no letter, and nothing is sent for it.
  EXPECT_EQ(Sent([] { FieldKey('x', kKeyOrdinary); }), "");
  Type("6");
  EXPECT_EQ(GetFieldText("PHONE"), "(123)456");
  EXPECT_EQ(Terminal().Text(5, 10, 17), "(123)456");
}

TEST_F(AnsiField, ARunOfLiteralsIsPassedWhole) {
  Add("CODE", "(-XX", 4);
  FocusField("CODE");
  // Two literals stand side by side before the first open position, so the text must line up after
  // both, with "a" in column 12.
  SetFieldText("CODE", "!(-ab");
  const TerminalScreen t = Terminal();
  EXPECT_EQ(t.Text(5, 10, 13), "(-ab");
  ExpectColours(t, 10, 11, 5, 11, 0);
  ExpectColours(t, 12, 13, 5, 14, 0);
}

TEST_F(AnsiField, HiddenPositionsShowABlock) {
  Add("PASS", "HHHH", 4);
  FocusField("PASS");
  Type("pw");
  EXPECT_EQ(GetFieldText("PASS"), "pw");
  // The block replaces the character on the screen only; the field's text keeps what was typed.
  EXPECT_EQ(Terminal().Text(5, 10, 12), "\xFE\xFE_");
}

TEST_F(AnsiField, FullFieldTakesNoMore) {
  Add("SHORT", "", 3);
  FocusField("SHORT");
  Type("abcd");
  EXPECT_EQ(GetFieldText("SHORT"), "abc");
  // If the fourth letter were drawn it would land in column 13, on the closing bracket.
  EXPECT_EQ(Terminal().Text(5, 9, 14), "[abc] ");
}

TEST_F(AnsiField, ButtonsShowTheirLabelAndAnswerEnter) {
  // Padded to the width the template is still a button.
  AnsiTemplateField* done = Add("OK", "DONE", 8);
  AnsiTemplateField* exit = Add("QUIT", "EXIT", 4, 30);
  ASSERT_NE(done, nullptr);
  ASSERT_NE(exit, nullptr);
  EXPECT_TRUE(done->IsButton());
  {
    const TerminalScreen t = Terminal();
    EXPECT_EQ(t.Text(5, 10, 13), "DONE");
    ExpectColours(t, 10, 13, 5, 7, 1);
  }
  FocusField("OK");
  {
    const TerminalScreen t = Terminal();
    EXPECT_EQ(t.Text(5, 9, 18), "[DONE    ]");
    ExpectColours(t, 10, 17, 5, 15, 1);
  }
  // The label decides the answer to Enter, DONE or EXIT. HandleKey is called on the field itself,
  // so the second button answers without having the focus.
  EXPECT_EQ(done->HandleKey(platform::kKeyEnter, kKeyOrdinary), kNavDone);
  EXPECT_EQ(exit->HandleKey(platform::kKeyEnter, kKeyOrdinary), kNavExit);
  // The inner check lets one key press prove two things: no navigation, and no bytes sent.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(done->HandleKey('a', kKeyOrdinary), kNavNone); }), "");
  EXPECT_EQ(done->HandleKey(platform::kKeyBackspace, kKeyOrdinary), kNavNone);
  EXPECT_EQ(done->Text, "");
  EXPECT_EQ(done->HandleKey(platform::kKeyTab, kKeyOrdinary), kNavNext);
}

TEST_F(AnsiField, NavigationKeys) {
  AnsiTemplateField* f = Add("F", "", 5);
  AnsiTemplateField* b = Add("B", "DONE", 4, 30);
  struct Case {
    uint8_t key;
    int16_t kind, nav;
  };
  // The kind matters as much as the byte, because PC scan codes overlap the characters: Left is
  // 75, which is also "K".
  const Case cases[] = {
      {platform::kScanShiftTab, kKeyExtended, kNavPrevious}, {platform::kScanLeft, kKeyExtended, kNavPrevious},
      {platform::kScanUp, kKeyExtended, kNavUp},             {platform::kScanDown, kKeyExtended, kNavDown},
      {platform::kScanRight, kKeyExtended, kNavNext},        {platform::kScanHome, kKeyExtended, kNavNone},
      {platform::kScanDel, kKeyExtended, kNavNone},          {platform::kKeyTab, kKeyOrdinary, kNavNext},
      {platform::kKeyEnter, kKeyOrdinary, kNavNext},         {platform::kKeyEsc, kKeyOrdinary, kNavNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f->HandleKey(c.key, c.kind), c.nav) << int{c.key} << " kind " << c.kind;
    // Enter is left out for the button, which answers it with kNavDone instead of moving to the
    // next field.
    if (c.key != platform::kKeyEnter) {
      EXPECT_EQ(b->HandleKey(c.key, c.kind), c.nav) << "button " << int{c.key};
    }
  }
  // The click is on the field's own first cell, and it still goes unhandled.
  EXPECT_EQ(f->HandleMouse(1, 10, 5), 0);
}

TEST_F(AnsiField, WidthIsHeldToOneToEighty) {
  AnsiTemplateField none(nullptr, "A", "", "", 1, 1, 0);
  EXPECT_EQ(none.DisplayWidth, 1);
  EXPECT_EQ(none.MaxChars, 1);
  AnsiTemplateField wide(nullptr, "B", "", "", 1, 2, 200);
  EXPECT_EQ(wide.DisplayWidth, 80);
  // An empty template is filled out to the width after the limit is applied, so it has 80
  // characters and not 200.
  EXPECT_EQ(wide.Template.size(), 80u);
}

TEST_F(AnsiField, CursorFromColumnCountsTypedPositionsOnly) {
  AnsiTemplateField* f = Add("DATE", "##/##", 5);
  SetFieldText("DATE", "!12/34");
  f->BarColumn = 2;
  // Columns count from 0 and the "/" at 2 is skipped. Two typed positions lie before column 3,
  // three before column 4, and a column past the end gives all four.
  f->CursorFromColumn(3, 0);
  EXPECT_EQ(f->CursorIndex, 2);
  f->CursorFromColumn(4, 0);
  EXPECT_EQ(f->CursorIndex, 3);
  f->CursorFromColumn(40, 0);
  EXPECT_EQ(f->CursorIndex, 4);
  EXPECT_EQ(f->BarColumn, 2);
}

// Its drawing reaches the remote terminal as ANSI text, so even in
// graphics mode it is no mirrored field.
TEST_F(AnsiField, ATextFieldIsNotMirroredAsAGraphicalOne) {
  UiLayer().outputMode = 1;
  EXPECT_NE(Add("NAME", "", 4), nullptr);
  // Adding a field in graphics mode must neither register it with the remote nor send its drawing.
  EXPECT_EQ(remote.mirrored, 0);
  EXPECT_EQ(remote.bytes, "");
}

}  // namespace
}  // namespace gfxui
