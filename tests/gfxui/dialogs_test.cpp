// The graphical dialogs as an operator meets them: where they open on the
// 640 x 480 screen, what keys and clicks answer them, and what they leave
// behind when they close.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gfxui/dialogs.h"
#include "gfxui/template_field.h"
#include "platform/console/bios_keys.h"
#include "tests/gfxui/ui_fixture.h"

using namespace gfxui;

namespace {

struct Rect {
  int x1, y1, x2, y2;
  bool operator==(const Rect&) const = default;
};

// Kept in the same namespace as Rect, so googletest finds it by argument lookup and a failed
// comparison prints the two corners instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}

}  // namespace

// Each test starts with MAIN open and active. A dialog that closes properly must therefore leave
// MAIN active again, and most tests end by checking that.
class DialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Start();
    OpenWindow("MAIN", "Main", 20, 20, 600, 300, 0);
  }

  // Runs `look` once, the first time the dialog waits for input, and then
  // the script that answers it.
  void WhenOpen(std::function<void()> look, std::function<void(platform::MemoryConsole&)> answer) {
    // AskYesNo and InputText do not return until they are answered, so the checks have to run from
    // inside their wait. The flag done is set before look and answer run: a further idle call
    // while they work returns at once instead of answering twice. Clearing the hook comes last
    // because it lets go of the closure that holds look and answer.
    console->onIdle = [this, look, answer, done = false](platform::MemoryConsole& c) mutable {
      if (done) return;
      done = true;
      look();
      answer(c);
      console->onIdle = nullptr;
    };
  }

  static Rect WindowRect(const Window& w) { return {w.X1, w.Y1, w.X2, w.Y2}; }
  // A button's rectangle in screen pixels.
  static Rect ButtonRect(const std::string& name) {
    // Works on the active window, so it must be called while the dialog is open. Button corners
    // are relative to the client area and are moved by the client origin to give screen pixels. An
    // unknown name gives an all-zero rectangle.
    const Window* w = Active();
    const Button* b = w->ButtonAt(w->FindButtonIndex(name));
    if (b == nullptr) return {};
    return {w->ClientX + b->X1, w->ClientY + b->Y1, w->ClientX + b->X2, w->ClientY + b->Y2};
  }
};

// ------------------------------------------------------------ AskYesNo

TEST_F(DialogTest, AskYesNoOpensCentredWithItsTwoButtons) {
  const std::string prompt(40, 'p');
  // Filled in while the dialog is open and compared after AskYesNo returns, when the window no
  // longer exists.
  Rect window{}, yes{}, no{};
  int clientX = 0;
  WhenOpen(
      [&] {
        window = WindowRect(*Active());
        clientX = Active()->ClientX;
        yes = ButtonRect("YES");
        no = ButtonRect("NO");
        EXPECT_EQ(ActiveWindowName(), "NOTEWIN");
        EXPECT_EQ(Active()->Modal, 1);
      },
      [](platform::MemoryConsole& c) { c.Key('y'); });
  EXPECT_TRUE(AskYesNo(prompt, "Question", "Yes", "No"));
  EXPECT_EQ(window, (Rect{150, 100, 498, 190}));
  // 124 is the top of the client area, 24 below the window's top at 100. Both buttons are 100 wide
  // and 21 high, with 20 pixels between them: 60 to 160 and 180 to 280.
  EXPECT_EQ(yes, (Rect{clientX + 60, 124 + 32, clientX + 160, 124 + 53}));
  EXPECT_EQ(no, (Rect{clientX + 180, 124 + 32, clientX + 280, 124 + 53}));
  EXPECT_EQ(Named("NOTEWIN"), nullptr);
  EXPECT_EQ(ActiveWindowName(), "MAIN");
}

TEST_F(DialogTest, AskYesNoPromptIsCentredInColour8) {
  const std::string prompt(40, 'W');
  // Stays -1 if no pixel of colour 8 turns up, which then fails the lower bound below.
  int firstInk = -1;
  WhenOpen(
      [&] {
        // Goes column by column from the left over the 16 rows of the prompt's line, so the first
        // hit is the leftmost ink.
        const Window* w = Active();
        for (int x = w->ClientX; x < w->ClientX + 40 && firstInk < 0; ++x)
          for (int y = w->ClientY + 10; y < w->ClientY + 26; ++y)
            if (Px(x, y) == 8) {
              firstInk = x - w->ClientX;
              break;
            }
      },
      [](platform::MemoryConsole& c) { c.Key(platform::kKeyEsc); });
  AskYesNo(prompt, "Question", "Yes", "No");
  // "W" in the ROM font has ink in its first column: the prompt starts at 10.
  EXPECT_GE(firstInk, 10);
  EXPECT_LE(firstInk, 11);
}

// One scripted run of the dialog. The flag tells an ordinary key byte from an extended scan code
// of the same number, and what just labels a failure.
struct KeyAnswer {
  const char* what;
  std::vector<std::pair<uint8_t, bool>> keys;  // (byte, extended)
  bool yes;
};

// In the four cases with a scan code, the ordinary key that follows gives the opposite answer. If
// 59h were taken as "Y", the result would be yes and the "n" would stay in the script, so both the
// answer and ScriptDone would show it.
TEST_F(DialogTest, AskYesNoAnswersOrdinaryKeysOnly) {
  const std::vector<KeyAnswer> cases = {
      {"y", {{'y', false}}, true},
      {"Y", {{'Y', false}}, true},
      {"n", {{'n', false}}, false},
      {"N", {{'N', false}}, false},
      {"Esc", {{platform::kKeyEsc, false}}, false},
      {"Enter", {{platform::kKeyEnter, false}}, true},
      {"other keys first", {{'x', false}, {'1', false}, {'n', false}}, false},
      // Shift-F6 (59h = "Y"), keypad + (4Eh = "N"), scan codes 0Dh and 1Bh:
      // none of them is an answer.
      {"Shift-F6 then n", {{platform::ScanShiftF(6), true}, {'n', false}}, false},
      {"scan 4Eh then y", {{0x4E, true}, {'y', false}}, true},
      {"scan 0Dh then n", {{platform::kKeyEnter, true}, {'n', false}}, false},
      {"scan 1Bh then y", {{platform::kKeyEsc, true}, {'y', false}}, true},
  };
  for (const KeyAnswer& c : cases) {
    // The whole script is queued before the call, as AskYesNo does not return until it is
    // answered.
    for (auto [key, extended] : c.keys) {
      if (extended) {
        console->Extended(key);
      } else {
        console->Key(key);
      }
    }
    EXPECT_EQ(AskYesNo("Grey the picture?", "ZQphoto", "Yes", "No"), c.yes) << c.what;
    EXPECT_TRUE(console->ScriptDone()) << c.what;
    EXPECT_EQ(ActiveWindowName(), "MAIN") << c.what;
  }
}

TEST_F(DialogTest, AskYesNoAnswersAClickOnEitherButton) {
  for (const char* button : {"YES", "NO"}) {
    WhenOpen([] {},
             [&, button](platform::MemoryConsole&) {
               // The rectangle can be looked up only now, with the dialog open; the click goes to
               // its middle.
               const Rect r = ButtonRect(button);
               Click((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
             });
    EXPECT_EQ(AskYesNo("Grey the picture?", "ZQphoto", "Yes", "No"), std::string(button) == "YES") << button;
  }
}

TEST_F(DialogTest, AskYesNoIgnoresAPressMovedOffAButtonAndClicksOutsideIt) {
  // Opening OTHER makes it the active window, so MAIN is activated again to be the one the dialog
  // must return to. OTHER covers (400, 330) to about (600, 430), which holds the later click at
  // (500, 400) and is clear of the dialog.
  OpenWindow("OTHER", "Other", 400, 330, 200, 100, 0);
  ActivateWindow("MAIN");
  WhenOpen([] {},
           [&](platform::MemoryConsole& c) {
             // The button is 21 pixels high, so a point 150 further down is well outside it.
             const Rect yes = ButtonRect("YES");
             // Pressed on yes, moved off, released: no click.
             c.Mouse(yes.x1 + 5, yes.y1 + 5, 1);
             c.Mouse(yes.x1 + 5, yes.y1 + 150, 1);
             c.Mouse(yes.x1 + 5, yes.y1 + 150, 0);
             // A click on another window: refused by the modal dialog.
             Click(500, 400);
             // Answers no on purpose: had the press on YES counted, the result would be true.
             c.Key('n');
           });
  EXPECT_FALSE(AskYesNo("Grey the picture?", "ZQphoto", "Yes", "No"));
  EXPECT_EQ(ActiveWindowName(), "MAIN");
  EXPECT_NE(Named("OTHER"), nullptr);
}

// ------------------------------------------------------------ InputText

TEST_F(DialogTest, InputTextOpensWhereThePhotoProgramsNameDialogIs) {
  Rect window{}, box{};
  int16_t fieldX = 0, fieldY = 0;
  bool focused = false;
  WhenOpen(
      [&] {
        const Window* w = Active();
        window = WindowRect(*w);
        // A missing field ends just this lambda. WhenOpen still sends the Enter, so the dialog
        // closes and the test fails instead of waiting for ever.
        const InputField* f = w->FieldAt(w->FindFieldIndex("TEMPED"));
        ASSERT_NE(f, nullptr);
        fieldX = f->X;
        fieldY = f->Y;
        focused = w->Focused == f;
        // The box reaches 8 pixels beyond the 42 characters of 8 pixels on both sides. With the
        // client area at x = 69 and the field at 152 that gives 69 + 152 - 8 = 213 and 69 + 152 +
        // 336 + 8 = 565.
        box = {w->ClientX + f->X - 8, w->ClientY + f->Y, w->ClientX + f->X + 8 * 42 + 8, w->ClientY + f->Y + 17};
        // The box is the field's cyan.
        EXPECT_EQ(Px(box.x1 + 40, box.y1 + 8), 3);
        EXPECT_EQ(Px(box.x2 - 4, box.y2 - 4), 3);
      },
      [](platform::MemoryConsole& c) { c.Key(platform::kKeyEnter); });
  EXPECT_EQ(InputText("Gif File Name : ", "", "ZQphoto", "DONE", 42), "");
  EXPECT_EQ(window, (Rect{64, 100, 578, 190}));
  EXPECT_EQ(fieldX, 152);
  EXPECT_EQ(fieldY, 10);
  EXPECT_TRUE(focused);
  EXPECT_EQ(box, (Rect{213, 134, 565, 151}));
  EXPECT_EQ(ActiveWindowName(), "MAIN");
}

TEST_F(DialogTest, InputTextReturnsWhatWasTypedAtEnterOrAtTheButton) {
  console->Text("sample");
  console->Key(platform::kKeyEnter);
  EXPECT_EQ(InputText("Gif File Name : ", "", "ZQphoto", "DONE", 42), "sample");

  // Backspace takes the "y", Esc changes nothing, and "z" follows the "x", which gives "xz".
  console->Text("xy");
  console->Key(platform::kKeyBackspace);
  console->Key(platform::kKeyEsc);  // no cancel: Esc goes to the field, which ignores it
  console->Text("z");
  console->Key(platform::kKeyEnter);
  EXPECT_EQ(InputText("Gif File Name : ", "", "ZQphoto", "DONE", 42), "xz");

  WhenOpen([] {},
           [&](platform::MemoryConsole&) {
             Type("pic");
             // The dialog's one button shows DONE but is found under the name NO.
             const Rect r = ButtonRect("NO");
             Click((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
           });
  EXPECT_EQ(InputText("Gif File Name : ", "", "ZQphoto", "DONE", 42), "pic");
}

TEST_F(DialogTest, InputTextStartsWithTheDefaultText) {
  // The typed character lands behind the default text, so the cursor starts at its end.
  console->Text("2");
  console->Key(platform::kKeyEnter);
  EXPECT_EQ(InputText("Name : ", "photo", "ZQphoto", "DONE", 20), "photo2");
}

TEST_F(DialogTest, InputTextEndsOnlyOnAnOrdinaryEnter) {
  // Taken as Enter, this would end the dialog with an empty answer before the "a" is read.
  console->Extended(platform::kKeyEnter);  // a scan code of Enter's number
  console->Text("a");
  console->Key(platform::kKeyEnter);
  EXPECT_EQ(InputText("Name : ", "", "ZQphoto", "DONE", 20), "a");
}

// ------------------------------------------------------------ the note

TEST_F(DialogTest, NoteWindowStaysOpenUntilClosedAndPutsTheScreenBack) {
  // Taken with MAIN already drawn, so the comparison at the end covers the window under the note
  // as well.
  const std::vector<uint8_t> before = Snapshot();
  // Returns with the note still open and waits for no key, so the checks can follow directly
  // without WhenOpen.
  ShowNoteWindow("ZQphoto", std::string(20, 'n'));
  ASSERT_NE(Named("NOTEWIN"), nullptr);
  EXPECT_EQ(WindowRect(*Named("NOTEWIN")), (Rect{224, 100, 416, 165}));
  EXPECT_EQ(ActiveWindowName(), "NOTEWIN");
  // The text in red from (11, 10) of the client area.
  bool red = false;
  const Window* w = Active();
  // Looks through one character cell, 8 by 16 pixels; a single pixel of colour 4 is enough.
  for (int x = w->ClientX + 11; x < w->ClientX + 19; ++x)
    for (int y = w->ClientY + 10; y < w->ClientY + 26; ++y) red = red || Px(x, y) == 4;
  EXPECT_TRUE(red);
  CloseNoteWindow();
  EXPECT_EQ(Named("NOTEWIN"), nullptr);
  EXPECT_EQ(ActiveWindowName(), "MAIN");
  EXPECT_EQ(Snapshot(), before);
}
