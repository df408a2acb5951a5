/*
 * Builds text, button, menu and choice fields directly at a screen position, with no form around
 * them, and checks the code each key returns, the value kept and the cells drawn. A code of 0
 * means the key was used up or ignored inside the field; other codes ask the caller to move or
 * accept, for instance 1 for down, 2 for up, 3 for next and 4 for previous. The insert or
 * overwrite mode is shared by the fields through FieldEditing(), so a test that switches it has to
 * put it back or start by resetting it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/console/bios_keys.h"
#include "tests/support/screen_test.h"
#include "textui/form_field.h"

namespace {

using testsupport::ScreenTest;
using namespace textui;

class FormFields : public ScreenTest {};

// With ext 1 the ch holds a scan code, with ext 0 a character, so the same number can mean two
// different keys.
struct Key {
  uint8_t ch;
  int16_t ext;
};
constexpr Key kUp{platform::kScanUp, 1}, kDown{platform::kScanDown, 1}, kLeft{platform::kScanLeft, 1},
    kRight{platform::kScanRight, 1}, kHome{platform::kScanHome, 1}, kEnd{platform::kScanEnd, 1},
    kIns{platform::kScanIns, 1}, kDel{platform::kScanDel, 1}, kShiftTab{platform::kScanShiftTab, 1},
    kTab{platform::kKeyTab, 0}, kEnter{platform::kKeyEnter, 0}, kBack{platform::kKeyBackspace, 0},
    kEsc{platform::kKeyEsc, 0};
Key Typed(char c) { return Key{static_cast<uint8_t>(c), 0}; }

// A key sequence for a field: the codes each key gives and what the field
// then holds.
struct TextCase {
  // Becomes part of the test's name, so it may hold just letters, digits and underscores and must
  // not repeat.
  const char* name;
  // Blanks take typed characters, anything else is a literal; the length is also the field's
  // width.
  const char* picture;
  const char* value;
  std::vector<Key> keys;
  std::vector<int16_t> codes;
  const char* valueText;
  // Counts characters of the value, not screen columns: 6 after the digits of 12/31/94.
  int cursorPos;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextFieldKeys : public FormFields, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextFieldKeys, GiveCodesAndText) {
  const TextCase& c = GetParam();
  // A case that pressed Ins may have left overwrite on; the mode outlives the field.
  FieldEditing().OverwriteMode = 0;
  TextField f("1", c.picture, c.value, 10, 5, static_cast<int>(std::string(c.picture).size()));
  std::vector<int16_t> codes;
  for (const Key& k : c.keys) codes.push_back(f.HandleKey(k.ch, k.ext));
  EXPECT_EQ(codes, c.codes);
  EXPECT_EQ(f.ValueText(), c.valueText);
  EXPECT_EQ(f.CursorPos, c.cursorPos);
}

// The cursor starts behind the value. In overwrite_last_char Left goes to position 2, X replaces c
// and Y finds no place, leaving abX with the cursor at 3. In long_value_overwrite_cuts the x gives
// xbcdef, which is then cut to the width of 3, xbc. In insert mode a full field refuses the key
// instead.
INSTANTIATE_TEST_SUITE_P(
    Table, TextFieldKeys,
    ::testing::Values(
        TextCase{"insert_at_end", "     ", "ab", {Typed('c')}, {0}, "abc", 3},
        TextCase{"insert_in_middle", "     ", "ac", {kLeft, Typed('b')}, {0, 0}, "abc", 2},
        TextCase{"insert_refused_when_full", "   ", "abc", {Typed('d')}, {0}, "abc", 3},
        TextCase{"overwrite_replaces", "   ", "abc", {kHome, kIns, Typed('X')}, {0, 0, 0}, "Xbc", 1},
        TextCase{"overwrite_at_last_position_drops_extra", "   ", "abc", {kIns, Typed('X')}, {0, 0}, "abc", 3},
        TextCase{"overwrite_last_char", "   ", "abc", {kLeft, kIns, Typed('X'), Typed('Y')}, {0, 0, 0, 0}, "abX", 3},
        TextCase{"backspace_and_delete", "     ", "abcd", {kBack, kHome, kDel}, {0, 0, 0}, "bc", 0},
        TextCase{"backspace_at_start", "   ", "ab", {kHome, kBack}, {0, 0}, "ab", 0},
        TextCase{"right_at_end_is_next", "     ", "ab", {kRight}, {3}, "ab", 2},
        TextCase{"left_at_start_is_previous", "     ", "ab", {kHome, kLeft}, {0, 4}, "ab", 0},
        TextCase{"navigation", "     ", "", {kUp, kDown, kTab, kEnter, kShiftTab}, {2, 1, 3, 3, 4}, "", 0},
        TextCase{"controls_ignored", "     ", "a", {kEsc, Key{platform::CtrlChar('a'), 0}, Key{platform::ScanF(1), 1}}, {0, 0, 0}, "a", 1},
        TextCase{"end_moves_to_end", "     ", "abc", {kHome, kEnd}, {0, 0}, "abc", 3},
        // A date under a picture with "/" in its third and sixth places.
        TextCase{"date_keeps_literals", "  /  /  ", "12/31/94", {}, {}, "12/31/94", 6},
        TextCase{"date_refuses_seventh_digit", "  /  /  ", "12/31/94", {Typed('5')}, {0}, "12/31/94", 6},
        TextCase{"date_typed", "  /  /  ", "", {Typed('0'), Typed('1'), Typed('0'), Typed('2'), Typed('9'), Typed('5')},
                 {0, 0, 0, 0, 0, 0}, "01/02/95", 6},
        // A value longer than the field stays whole until overwrite cuts it.
        TextCase{"long_value_insert_refused", "   ", "abcdef", {Typed('x')}, {0}, "abcdef", 6},
        TextCase{"long_value_overwrite_cuts", "   ", "abcdef", {kHome, kIns, Typed('x')}, {0, 0, 0}, "xbc", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormFields, DateCursorSkipsLiterals) {
  TextField f("1", "  /  /  ", "12/31/94", 10, 5, 8);
  EXPECT_EQ(f.Value, "123194");
  EXPECT_EQ(f.EditWidth, 6);
  // Position 2 is the third digit; the slash fills column 2, so the cursor stands on column 3.
  f.CursorPos = 2;
  EXPECT_EQ(f.CursorColumn(), 3);
  f.CursorPos = 3;
  EXPECT_EQ(f.CursorColumn(), 4);
  f.CursorPos = 0;
  EXPECT_EQ(f.CursorColumn(), 0);
}

TEST_F(FormFields, TextFieldLooks) {
  TextField f("1", "     ", "ab", 10, 5, 5);
  // Normal look: blanks for brackets, grey text, dark grey underscores.
  EXPECT_EQ(Text(9, 5, 7), " ab___ ");
  EXPECT_EQ(At(9, 5), 0x17);
  EXPECT_EQ(At(10, 5), 0x07);
  EXPECT_EQ(At(12, 5), 0x08);
  f.Show();
  EXPECT_EQ(Text(9, 5, 7), "[ab___]");
  EXPECT_EQ(At(9, 5), 0x1F);
  EXPECT_EQ(At(10, 5), 0x0B);
  EXPECT_EQ(At(12, 5), 0x0E);
  // X 10 plus the two characters of the value.
  EXPECT_EQ(platform::WhereX(), 12);
  EXPECT_EQ(platform::WhereY(), 5);
}

TEST_F(FormFields, LongValueIsShownWholeWithTheBracketAfterIt) {
  TextField f("1", "   ", "abcdef", 10, 5, 3);
  f.Show();
  // The closing bracket stands at 10 + 6 = 16, not at 13 where the width of 3 would put it.
  EXPECT_EQ(Text(9, 5, 8), "[abcdef]");
}

TEST_F(FormFields, MaskedFieldNeverShowsItsValue) {
  TextField f("1", "        ", "secret", 10, 5, 8);
  f.Masked = true;
  f.Show();
  // Six stars for the six letters of the value, then underscores up to the width of 8.
  EXPECT_EQ(Text(10, 5, 8), "******__");
  f.HandleKey('x', 0);
  EXPECT_EQ(Text(10, 5, 8), "*******_");
  EXPECT_EQ(f.ValueText(), "secretx") << "the record still gets what was typed";
}

TEST_F(FormFields, TypingStopsAtTheValueCapacity) {
  const std::string wide(100, ' ');
  TextField f("1", wide, "", 1, 5, 100);
  // 90 keys are fewer than the 100 columns, so it is the capacity and not the width that stops the
  // typing.
  for (int i = 0; i < 90; ++i) f.HandleKey('a', 0);
  EXPECT_EQ(f.Value.size(), kValueCapacity);
  // At the end of the value overwrite has nothing to replace and would append, so the limit has to
  // hold here too.
  FieldEditing().OverwriteMode = 1;
  for (int i = 0; i < 5; ++i) f.HandleKey('b', 0);
  EXPECT_EQ(f.Value.size(), kValueCapacity);
  FieldEditing().OverwriteMode = 0;
}

TEST_F(FormFields, TextFieldClickPlacesTheCursor) {
  TextField f("1", "          ", "abcd", 18, 5, 10);
  EXPECT_TRUE(f.HitTest(1, 17, 5)) << "the opening bracket hits";
  EXPECT_EQ(f.CursorPos, 0);
  EXPECT_TRUE(f.HitTest(1, 20, 5));
  EXPECT_EQ(f.CursorPos, 2);
  EXPECT_TRUE(f.HitTest(1, 27, 5));
  EXPECT_EQ(f.CursorPos, 4) << "past a shorter value: at its end";
  // The text columns run from 18 to 27 and the closing bracket takes 28; 29 is outside.
  EXPECT_FALSE(f.HitTest(1, 29, 5));
  EXPECT_FALSE(f.HitTest(1, 20, 6));
}

TEST_F(FormFields, InsertKeyTogglesModeAndCursorShape) {
  TextField f("1", "     ", "", 10, 5, 5);
  f.HandleKey(platform::kScanIns, 1);
  EXPECT_EQ(FieldEditing().OverwriteMode, 1);
  EXPECT_EQ(platform::CursorStart(), 0);
  EXPECT_EQ(platform::CursorEnd(), 7);
  f.HandleKey(platform::kScanIns, 1);
  EXPECT_EQ(FieldEditing().OverwriteMode, 0);
  EXPECT_EQ(platform::CursorStart(), 6);
  f.HandleKey(platform::kScanIns, 1);
  f.Hide();
  EXPECT_EQ(FieldEditing().OverwriteMode, 0) << "leaving a field goes back to insert";
}

struct NavCase {
  Key key;
  int16_t button, menu;
};

// In this table the two kinds differ only sideways: Left and Shift-Tab give 4 on a button and 6 on
// a menu entry, Right and Tab give 3 and 7.
TEST_F(FormFields, ButtonAndMenuKeys) {
  ButtonField b("1", "<Save>", "<Save>", 10, 5, 6);
  MenuField m("2", " Exit ", " Exit ", 10, 6, 6);
  const NavCase cases[] = {{kShiftTab, 4, 6}, {kUp, 2, 2},    {kDown, 1, 1}, {kLeft, 4, 6},
                           {kRight, 3, 7},    {kEnter, 5, 5}, {kTab, 3, 7},  {Typed('x'), 0, 0},
                           {Key{platform::ScanF(1), 1}, 0, 0}};
  for (const NavCase& c : cases) {
    EXPECT_EQ(b.HandleKey(c.key.ch, c.key.ext), c.button) << int(c.key.ch);
    EXPECT_EQ(m.HandleKey(c.key.ch, c.key.ext), c.menu) << int(c.key.ch);
  }
}

TEST_F(FormFields, ButtonShowsItsLabelWithoutLiterals) {
  ButtonField b("1", "<Save>", "<Save>", 10, 5, 6);
  EXPECT_EQ(b.Value, "Save");
  b.Show();
  EXPECT_EQ(Ch(9, 5), 0x10);
  EXPECT_EQ(Text(10, 5, 4), "Save");
  // The right marker follows the four letters of the label, 10 + 4 = 14, not the width of 6 passed
  // in.
  EXPECT_EQ(Ch(14, 5), 0x11);
  EXPECT_EQ(At(10, 5), 0x3E);
  b.Hide();
  EXPECT_EQ(Ch(9, 5), ' ');
  EXPECT_EQ(At(10, 5), 0x31);
  EXPECT_EQ(platform::WhereX(), 80);
}

TEST_F(FormFields, MenuEntryHighlightStartsOnItsMarker) {
  MenuField m("1", " Exit ", " Exit ", 10, 5, 6);
  m.Show();
  EXPECT_EQ(Text(9, 5, 6), " Exit ");
  EXPECT_EQ(At(9, 5), 0x70);
  m.Hide();
  EXPECT_EQ(At(9, 5), 0x31);
}

TEST_F(FormFields, ChoiceStepsAndWraps) {
  // The value is an option's index counted from 0, so 2 selects Auto; Enter then wraps to index 0.
  ChoiceField c("1", "Off, On, Auto", "2", 10, 5);
  EXPECT_EQ(c.OptionCount, 3);
  EXPECT_EQ(c.Value, "Auto");
  EXPECT_EQ(c.Width, 4);
  EXPECT_EQ(c.HandleKey(platform::kKeyEnter, 0), 0);
  EXPECT_EQ(c.Value, "Off");
  EXPECT_EQ(c.ValueText(), "0");
  EXPECT_EQ(c.HandleKey(ChoiceField::kStepBackKey, 0), 0);
  EXPECT_EQ(c.Value, "Auto");
  EXPECT_EQ(c.ValueText(), "2");
  EXPECT_EQ(c.HandleKey(platform::kKeyTab, 0), 3);
  EXPECT_EQ(c.HandleKey(platform::kScanLeft, 1), 4);
  EXPECT_EQ(c.HandleKey(platform::kScanShiftTab, 1), 4);
  EXPECT_EQ(c.HandleKey(platform::kScanUp, 1), 2);
  EXPECT_EQ(c.HandleKey(platform::kScanRight, 1), 3);
  EXPECT_EQ(c.HandleKey(platform::kScanDown, 1), 1);
  c.Show();
  EXPECT_EQ(Text(9, 5, 6), "[Auto]");
}

TEST_F(FormFields, ChoiceOutOfRangeValuesSelectTheFirstOption) {
  for (const char* v : {"7", "-1", "abc"}) {
    ChoiceField c("1", "Off,On,Auto", v, 10, 5);
    EXPECT_EQ(c.Value, "Off") << v;
  }
}

TEST_F(FormFields, ChoiceKeepsFifteenOptionsAndSurvivesAnEmptyGroup) {
  std::string group;
  for (int i = 1; i <= 20; ++i) group += (i > 1 ? "," : "") + std::to_string(i);
  // Index 16 exists among the 20 names but not among the 15 that are kept, so the first option is
  // selected.
  ChoiceField many("1", group, "16", 10, 5);
  EXPECT_EQ(many.OptionCount, 15);
  EXPECT_EQ(many.Value, "1");
  ChoiceField none("2", "", "3", 10, 6);
  EXPECT_EQ(none.OptionCount, 0);
  EXPECT_EQ(none.HandleKey(platform::kKeyEnter, 0), 0);
  EXPECT_EQ(none.HandleKey(ChoiceField::kStepBackKey, 0), 0);
  EXPECT_EQ(none.ValueText(), "3") << "passing through keeps the stored value";
}

TEST_F(FormFields, OptionsAreTrimmedAndCut) {
  ChoiceField c("1", "  A very long option name here ,B", "0", 10, 5);
  // The blanks go before the cut to 15 characters; otherwise the two leading ones would use up
  // places.
  EXPECT_EQ(c.Options[0], "A very long opt");
  EXPECT_EQ(c.Options[1], "B");
}

}  // namespace
