/*
 * Loads small screen files from a temporary board into a Form and checks how keys, clicks and
 * screen positions move between its fields. The fixture installs Fetch and Store as the variable
 * binding before a form is loaded, so fields start from known text and stores land in g_stores in
 * call order. Plain tests call HandleKey on the form itself, while the polling tests queue mouse
 * and keyboard events and let FormPoll take them step by step.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "tests/support/screen_test.h"
#include "tests/support/temp_board.h"
#include "textui/form.h"
#include "textui/mouse_cursor.h"
#include "textui/screen_file.h"

namespace {

using namespace textui;

// Outlives each test, so SetUp must empty it or one test would count another's stores.
std::vector<std::pair<std::string, std::string>> g_stores;
void Store(std::string_view k, std::string_view t) { g_stores.emplace_back(k, t); }
std::string Fetch(std::string_view k) { return k == "ONE" ? "a" : k == "FOUR" ? "d" : ""; }

// Three rows of fields in a window at column 5; the fields' X are 8, 13
// and 18.
//   1 2 3
//   4   5
//     6
constexpr const char* kGrid =
    "*VAR,1,ONE\r\n*VAR,4,FOUR\r\n*WIN,T,5,4,60,8\r\n"
    "?1,help of one\r\n?4,help of four\r\n"
    "+[a ] [b ] [c ]\r\n+[d ]      [e ]\r\n+     [f ]\r\n";

class Forms : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    g_stores.clear();
    SetVarBinding({Fetch, Store});
    board.Write("CFGRES/GRID.CRS", kGrid);
    board.Write("CFGRES/BTN.CRS", "*WIN,T,5,4,60,8\r\n+[text    ]\r\n+|Save| |Close|\r\n");
  }
  void TearDown() override {
    SetVarBinding({});
    ScreenTest::TearDown();
  }
  void Select(const char* name) {
    form.SelectField(name);
    ASSERT_EQ(form.CurrentFieldName(), name);
  }

  testsupport::TempBoard board;
  Form form;
};

struct Move {
  const char* from;
  std::string (Form::*op)() const;
  const char* to;
  const char* what;
};

TEST_F(Forms, NeighboursFollowScreenPositions) {
  LoadForm(form, "GRID.CRS");
  ASSERT_EQ(form.FieldCount(), 6);
  // The columns decide the ties: field 6 at X 13 lies 5 away from both 4 (X 8) and 5 (X 18), and
  // the lower slot wins. Field 2 has the same tie looking down.
  const Move moves[] = {
      {"2", &Form::FieldAbove, "2", "up on the top row stays"},
      {"6", &Form::FieldBelow, "6", "down on the bottom row stays"},
      {"6", &Form::FieldAbove, "4", "a tie on the row above goes to the lower slot"},
      {"2", &Form::FieldBelow, "4", "a tie on the row below goes to the lower slot"},
      {"5", &Form::FieldAbove, "3", "nearest column above"},
      {"1", &Form::FieldBefore, "6", "previous of the first field is the last"},
      {"6", &Form::FieldAfter, "1", "next of the last field is the first"},
      {"4", &Form::FieldBefore, "3", "previous wraps to the end of the row above"},
      {"3", &Form::FieldAfter, "4", "next wraps to the start of the row below"},
      {"2", &Form::FieldAfter, "3", "next on the same row"},
      {"5", &Form::FieldBefore, "4", "previous on the same row"},
  };
  for (const Move& m : moves) {
    Select(m.from);
    EXPECT_EQ((form.*m.op)(), m.to) << m.what;
  }
}

// No screen file is loaded here, so the form has no fields and the queries must answer with an
// empty name or 0.
TEST_F(Forms, NoCurrentFieldIsHarmless) {
  EXPECT_EQ(form.FieldAbove(), "");
  EXPECT_EQ(form.FieldBefore(), "");
  EXPECT_EQ(form.FieldAfter(), "");
  EXPECT_EQ(form.HandleKey('x', 0), 0);
  EXPECT_EQ(form.CurrentFieldName(), "");
  form.ShowHelpLine();
  EXPECT_EQ(form.FieldText("1"), "");
}

TEST_F(Forms, EveryKeyStoresTheFieldsTextAndMovesGoByPosition) {
  LoadForm(form, "GRID.CRS");
  EXPECT_EQ(Text(8, 50, 12), "help of one ");
  // The cursor starts behind the fetched a, so z makes az; Esc changes nothing and the same text
  // is stored again.
  form.HandleKey('z', 0);
  form.HandleKey(platform::kKeyEsc, 0);  // a key the field ignores still stores
  ASSERT_EQ(g_stores.size(), 2u);
  EXPECT_EQ(g_stores[0], (std::pair<std::string, std::string>{"ONE", "az"}));
  EXPECT_EQ(g_stores[1], (std::pair<std::string, std::string>{"ONE", "az"}));
  // HandleKey gives 0 because the form carries out the move itself: from field 1 at X 8 straight
  // down to field 4, also at X 8.
  EXPECT_EQ(form.HandleKey(platform::kScanDown, 1), 0);
  EXPECT_EQ(form.CurrentFieldName(), "4");
  EXPECT_EQ(Text(8, 50, 13), "help of four ");
  EXPECT_EQ(g_stores.back().first, "ONE") << "stored before the move";
  form.HandleKey(platform::kKeyEnter, 0);  // Enter in a text field goes to the next field
  EXPECT_EQ(form.CurrentFieldName(), "5");
  EXPECT_EQ(g_stores.back().first, "FOUR");
  EXPECT_EQ(form.FieldText("4"), "d");
  EXPECT_EQ(form.FieldText("99"), "");
}

TEST_F(Forms, ButtonsAcceptAndPendingKeysComeFirst) {
  LoadForm(form, "BTN.CRS");
  form.SelectField("2");
  EXPECT_EQ(form.HandleKey(platform::kKeyEnter, 0), kNavAccept);
  // Enter waits here and is used once: the button gets it, the x is dropped and PendingKey returns
  // to 0.
  form.PendingKey = platform::kKeyEnter;
  EXPECT_EQ(form.HandleKey('x', 0), kNavAccept) << "the pending key replaces the key given";
  EXPECT_EQ(form.PendingKey, 0);
}

class FormPolling : public Forms {
 protected:
  void SetUp() override {
    Forms::SetUp();
    InitMouseCursor();
  }
  // A click (press and release arriving together) on a 1-based cell.
  void Click(int col, int row, uint8_t button = 1) {
    // The device counts cells from 0, hence the minus 1. Both reports are in before any poll, so
    // the press must be remembered though the button is already up.
    platform::MouseDeviceCell(col - 1, row - 1, button);
    platform::MouseDeviceCell(col - 1, row - 1, 0);
  }
};

TEST_F(FormPolling, ClickOnAButtonAcceptsInTheSameStepAndTheKeyWaits) {
  LoadForm(form, "BTN.CRS");
  // "+|Save| |Close|": Close's marker is character 8, its label from X = 15.
  Click(17, 6);
  platform::PushKey({'x', platform::ScanOf('x')});
  EXPECT_EQ(FormPoll(form), kNavAccept);
  EXPECT_EQ(form.CurrentFieldName(), "3");
  EXPECT_TRUE(platform::KeyPressed()) << "the typed key waits for the next step";
  // The second step takes the x, which a button ignores, so the code is 0 while LastKey still
  // records it.
  EXPECT_EQ(FormPoll(form), 0);
  EXPECT_EQ(FormEngine().LastKey, 'x');
}

TEST_F(FormPolling, EscapeAcceptsAndLastKeyHoldsScanCodes) {
  LoadForm(form, "GRID.CRS");
  platform::PushKey({platform::kKeyEsc, platform::kScanEsc});
  // Esc gives the same code as a pressed button; LastKey is what tells the two apart.
  EXPECT_EQ(FormPoll(form), kNavAccept);
  EXPECT_EQ(FormEngine().LastKey, platform::kKeyEsc);
  platform::PushKey({0, platform::kScanDown});
  EXPECT_EQ(FormPoll(form), 0);
  EXPECT_EQ(FormEngine().LastKey, platform::kScanDown);
  EXPECT_EQ(form.CurrentFieldName(), "4");
}

TEST_F(FormPolling, ClickSelectsAFieldAndRightClickStepsTheCurrentChoiceBack) {
  // The @2 refers to group 2, so field 2 gets three options, and it starts on Off.
  board.Write("CFGRES/CH.CRS", "*GRP,2,Off,On,Auto\r\n*WIN,T,5,4,60,8\r\n+[a ] @2\r\n");
  LoadForm(form, "CH.CRS");
  auto* choice = dynamic_cast<ChoiceField*>(form.Field(2));
  ASSERT_NE(choice, nullptr);
  Click(choice->X, choice->Y, 2);
  FormPoll(form);
  EXPECT_EQ(form.CurrentFieldName(), "2");
  EXPECT_EQ(choice->Value, "Off") << "a click on another field only selects it";
  // Now the field is current, so the right button steps back from Off and wraps to Auto; the left
  // button then steps forward to Off.
  Click(choice->X, choice->Y, 2);
  FormPoll(form);
  EXPECT_EQ(choice->Value, "Auto");
  Click(choice->X, choice->Y, 1);
  FormPoll(form);
  EXPECT_EQ(choice->Value, "Off");
}

}  // namespace
