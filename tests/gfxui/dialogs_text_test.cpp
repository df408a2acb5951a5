// The dialogs' text forms as a remote terminal shows them: the boxes and
// choices where the operator sees them, the answers to keys from the
// keyboard, and the rows under each dialog put back afterwards, on the
// terminal and on the local text screen; with no memory for the kept rows
// the dialog still answers.
#include <array>
#include <functional>
#include <vector>

#include "gfxui/ansi_output.h"
#include "gfxui/dialogs.h"
#include "gfxui/window.h"
#include "platform/console/bios_keys.h"
#include "platform/runtime/heap.h"
#include "tests/gfxui/ansi_fixture.h"

namespace gfxui {
namespace {

// The first three are ordinary key bytes and go through Ordinary; the two arrows are scan codes
// and go through Scan. A number passed through the wrong one is a different key.
constexpr uint8_t kEnter = platform::kKeyEnter, kEsc = platform::kKeyEsc, kTab = platform::kKeyTab,
                  kRight = platform::kScanRight, kLeft = platform::kScanLeft;

// PlayKeys sets the script, and sentBefore[k] holds what the terminal had been sent when key k was
// about to be read. Tests replay such an entry to see the dialog while it is open, because by the
// time the call returns the rows have been put back.
class TextDialogs : public AnsiTest {
 protected:
  // Every cell of the text screen a different-looking character and
  // attribute: control bytes, "{", box characters and blinking cells among
  // them.
  static std::array<uint8_t, platform::kTextMemoryBytes> FillTextScreen() {
    uint8_t* memory = platform::TextMemory();
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        // A cell is two bytes, the character and then its attribute, and rows and columns count
        // from 1. Row 9, column 5 is at (8 * 80 + 4) * 2 = 1288.
        uint8_t* cell = memory + ((row - 1) * 80 + (col - 1)) * 2;
        // The sums wrap at 256. As 7 and 5 are odd, no character or attribute repeats within a row
        // of 80, so a row put back one column off is noticed.
        cell[0] = static_cast<uint8_t>(col * 7 + row * 13);
        cell[1] = static_cast<uint8_t>(col * 5 + row * 11 + 3);
      }
    }
    // Three awkward characters in row 9, which lies under all the dialogs: the brace that opens a
    // colour code, the Esc that opens a terminal sequence, and 127. A restore that writes them out
    // as they are would garble the row.
    memory[((9 - 1) * 80 + 4) * 2] = '{';
    memory[((9 - 1) * 80 + 5) * 2] = 27;
    memory[((9 - 1) * 80 + 6) * 2] = 127;
    std::array<uint8_t, platform::kTextMemoryBytes> copy{};
    std::copy(memory, memory + copy.size(), copy.begin());
    return copy;
  }

  // Rows first..last show the kept cells, as the text screen can hold them
  // in ANSI: a control byte as a blank, no blinking; every other row is as
  // it was.  The terminal shows the same cells on those rows.
  void ExpectRowsRestored(const std::array<uint8_t, platform::kTextMemoryBytes>& before, int first, int last) {
    const TerminalScreen t = Terminal();
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const size_t at = static_cast<size_t>(((row - 1) * 80 + (col - 1)) * 2);
        const uint8_t ch = before[at], attr = before[at + 1];
        // Rows outside the range are compared with the local screen alone. FillTextScreen writes
        // straight to text memory, so the terminal was never sent them.
        if (row < first || row > last) {
          ASSERT_EQ(LocalCell(col, row), std::make_pair(ch, attr)) << col << "," << row;
          continue;
        }
        const uint8_t shown = ch < 32 || ch == 127 ? ' ' : ch;
        // The top attribute bit is blinking and does not survive: 9Ch comes back as 1Ch, which the
        // terminal shows as colour 12 on 1.
        ASSERT_EQ(LocalCell(col, row), std::make_pair(shown, static_cast<uint8_t>(attr & 0x7F))) << col << "," << row;
        ASSERT_EQ(t.At(col, row).ch, shown) << col << "," << row;
        ASSERT_EQ(t.At(col, row).fg, attr & 0x0F) << col << "," << row;
        ASSERT_EQ(t.At(col, row).bg, (attr >> 4) & 7) << col << "," << row;
      }
    }
  }

  // The double-line frame from (x1, y1) to (x2, y2) in red on grey.
  static void ExpectBox(const TerminalScreen& t, int x1, int y1, int x2, int y2) {
    // Needs x1 of at least 2 and x2 of at most 79, because the cells beside the top corners are
    // read too. The codes are the double-line characters of code page 437.
    EXPECT_EQ(t.At(x1, y1).ch, 0xC9);
    EXPECT_EQ(t.At(x2, y1).ch, 0xBB);
    EXPECT_EQ(t.At(x1, y2).ch, 0xC8);
    EXPECT_EQ(t.At(x2, y2).ch, 0xBC);
    // The bottom edge is compared whole; the top edge may be broken by a title, so there just the
    // corners are checked.
    EXPECT_EQ(t.Text(y2, x1 + 1, x2 - 1), std::string(static_cast<size_t>(x2 - x1 - 1), '\xCD'));
    for (int y = y1 + 1; y < y2; ++y) {
      EXPECT_EQ(t.At(x1, y).ch, 0xBA) << y;
      EXPECT_EQ(t.At(x2, y).ch, 0xBA) << y;
    }
    ExpectColours(t, x1, x2, y2, 4, 7);
    EXPECT_NE(t.At(x1 - 1, y1).ch, 0xCD);
    EXPECT_NE(t.At(x2 + 1, y1).ch, 0xCD);
  }

  // Turns each character into an ordinary key, so Enter, Esc, Tab and Backspace can be written as
  // escapes in a string. Arrow keys cannot be given this way.
  static std::vector<platform::BiosKey> Keys(std::string_view ordinary) {
    std::vector<platform::BiosKey> keys;
    for (char c : ordinary) keys.push_back(Ordinary(c));
    return keys;
  }
};

TEST_F(TextDialogs, AskYesNoBoxChoicesAndPrompt) {
  PlayKeys({Ordinary(kEnter)});
  EXPECT_TRUE(AskYesNoAnsi("Save file?", "Title", "Yes", "No"));
  ASSERT_EQ(sentBefore.size(), 1u);
  const TerminalScreen t = Terminal(sentBefore[0]);
  ExpectBox(t, 26, 8, 54, 11);
  EXPECT_EQ(t.Text(8, 27, 37), "\xCD\xCD Title \xCD\xCD");
  ExpectColours(t, 29, 35, 8, 1, 7);
  // The 27 cells inside hold the 10 characters of the prompt with 8 blanks before and 9 after: the
  // odd blank goes to the right.
  EXPECT_EQ(t.Text(9, 27, 53), "        Save file?         ");
  ExpectColours(t, 35, 44, 9, 8, 7);
  EXPECT_EQ(t.Text(10, 33, 48), "[ Yes ]    No   ");
  // The chosen caption is 15 on 1 between brackets in 11 on 7, and the other one is 7 on 0. Column
  // 42 is blank, yet already has the colours of the bracket that appears there when No is chosen.
  ExpectColours(t, 33, 33, 10, 11, 7);
  ExpectColours(t, 34, 38, 10, 15, 1);
  ExpectColours(t, 39, 39, 10, 11, 7);
  ExpectColours(t, 42, 42, 10, 11, 7);
  ExpectColours(t, 43, 46, 10, 7, 0);
}

TEST_F(TextDialogs, ALongPromptWidensTheBox) {
  const std::string prompt(40, 'p');
  PlayKeys({Ordinary(kEsc)});
  EXPECT_FALSE(AskYesNoAnsi(prompt, "", "Yes", "No"));
  const TerminalScreen t = Terminal(sentBefore[0]);
  // The 40 characters and a blank on each side make 42 cells inside, columns 19 to 60.
  ExpectBox(t, 18, 8, 61, 11);
  EXPECT_EQ(t.Text(9, 20, 59), prompt);
  EXPECT_EQ(t.Text(8, 19, 60), std::string(42, '\xCD')) << "no title";
}

TEST_F(TextDialogs, AskYesNoAnswers) {
  struct Case {
    const char* name;
    std::vector<platform::BiosKey> keys;
    bool answer;
  };
  // Unlike in the graphical form, a letter just moves the choice: Enter accepts it and Esc refuses
  // whatever is chosen, as "y Esc" shows. The choice starts at Yes, so one Tab gives No and two
  // give Yes again. "M" has the number of the Right arrow's scan code, 4Dh, and moves the choice
  // to No as that key does.
  const Case cases[] = {
      {"y Enter", Keys("y\r"), true},
      {"Y Enter", Keys("Y\r"), true},
      {"n Enter", Keys("n\r"), false},
      {"N Enter", Keys("N\r"), false},
      {"Enter", Keys("\r"), true},
      {"Esc", Keys("\x1b"), false},
      {"y Esc", Keys("y\x1b"), false},
      {"Tab Enter", Keys("\t\r"), false},
      {"Tab Tab Enter", Keys("\t\t\r"), true},
      {"n y Enter", Keys("ny\r"), true},
      {"other keys", Keys("q \b\r"), true},
      {"Right Enter", {Scan(kRight), Ordinary(kEnter)}, false},
      {"Right Left Enter", {Scan(kRight), Scan(kLeft), Ordinary(kEnter)}, true},
      {"M Enter", Keys("M\r"), false},
  };
  for (const Case& c : cases) {
    PlayKeys(c.keys);
    EXPECT_EQ(AskYesNoAnsi("Sure?", "Ask", "Yes", "No"), c.answer) << c.name;
    EXPECT_TRUE(AllKeysTaken()) << c.name;
  }
}

TEST_F(TextDialogs, ChoosingMovesTheHighlight) {
  // Three keys give three pictures: entry 1 is the screen after "n", entry 2 the screen after Tab
  // went back to Yes. Esc then answers no although Yes is highlighted.
  PlayKeys({Ordinary('n'), Ordinary(kTab), Ordinary(kEsc)});
  EXPECT_FALSE(AskYesNoAnsi("Sure?", "Ask", "Yes", "No"));
  ASSERT_EQ(sentBefore.size(), 3u);
  {
    const TerminalScreen t = Terminal(sentBefore[1]);
    EXPECT_EQ(t.Text(10, 33, 48), "  Yes    [ No ] ");
    ExpectColours(t, 34, 38, 10, 7, 0);
    ExpectColours(t, 43, 46, 10, 15, 1);
    ExpectColours(t, 47, 47, 10, 11, 7);
  }
  const TerminalScreen t = Terminal(sentBefore[2]);
  EXPECT_EQ(t.Text(10, 33, 48), "[ Yes ]    No   ");
}

TEST_F(TextDialogs, InputTextBoxAndTyping) {
  PlayKeys({Ordinary('H'), Ordinary('i'), Ordinary(kEsc), Ordinary('!'), Ordinary(kEnter)});
  EXPECT_EQ(InputTextAnsi("Gif File Name : ", "", "ZQphoto", 42), "Hi!") << "Esc is a key of the field";
  ASSERT_EQ(sentBefore.size(), 5u);
  {
    const TerminalScreen t = Terminal(sentBefore[0]);
    ExpectBox(t, 8, 8, 70, 10);
    EXPECT_EQ(t.Text(8, 11, 19), " ZQphoto ");
    EXPECT_EQ(t.Text(9, 10, 24), "Gif File Name :");
    ExpectColours(t, 10, 24, 9, 8, 7);
    // The prompt has 16 characters from column 10, and the opening bracket takes the place of its
    // last blank at column 25. The 42 cells of the field run from 26 to 67, with the closing
    // bracket at 68.
    EXPECT_EQ(t.Text(9, 25, 68), "[" + std::string(42, '_') + "]");
    ExpectColours(t, 25, 25, 9, 11, 7);
    ExpectColours(t, 26, 67, 9, 8, 0);
    EXPECT_EQ(t.Cursor(), std::make_pair(26, 9));
  }
  // The picture before the fifth key, Enter: three characters are in and the cursor has moved from
  // column 26 to 29, so Esc neither added a character nor moved it.
  const TerminalScreen t = Terminal(sentBefore[4]);
  EXPECT_EQ(t.Text(9, 25, 30), "[Hi!__");
  ExpectColours(t, 26, 28, 9, 14, 0);
  EXPECT_EQ(t.Cursor(), std::make_pair(29, 9));
  // Index 0 means that the window has no field of this name.
  EXPECT_EQ(UiLayer().desktop->Active->FindFieldIndex("TEMPED"), 0) << "the field goes with the dialog";
  EXPECT_EQ(remote.mirrored, 0);
}

TEST_F(TextDialogs, InputTextDefaultsAndTemplates) {
  struct Case {
    const char* defaultText;
    const char* keys;
    int16_t maxLength;
    const char* answer;
  };
  // A leading "*" makes the default a template instead of text. With "*##/##" the "x" is refused,
  // the slash is filled in without being typed, and 1, 2, 3, 4 give "12/34". A lone "*" leaves an
  // empty field, and the star is not part of the answer. Without a template the length cuts the
  // input: "abcd" at 3 gives "abc".
  const Case cases[] = {
      {"abc", "\r", 10, "abc"},
      {"abc", "\bd\r", 10, "abd"},
      {"", "\r", 10, ""},
      {"*##/##", "1x234\r", 5, "12/34"},
      {"", "abcd\r", 3, "abc"},
      {"*", "\r", 4, ""},
  };
  for (const Case& c : cases) {
    PlayKeys(Keys(c.keys));
    EXPECT_EQ(InputTextAnsi("Name: ", c.defaultText, "T", c.maxLength), c.answer) << c.defaultText << " " << c.keys;
    EXPECT_TRUE(AllKeysTaken());
  }
}

TEST_F(TextDialogs, AFieldLeftFromBeforeIsDropped) {
  // Leaves a field with the dialog's own field name in the window, with other text and a shorter
  // length. The answer "new" shows that neither its text nor its contents leak into the dialog.
  AddTextTemplateField("TEMPED", "", 1, 1, 5);
  SetFieldText("TEMPED", "!old");
  PlayKeys(Keys("new\r"));
  EXPECT_EQ(InputTextAnsi("Name: ", "*", "T", 8), "new");
  EXPECT_EQ(UiLayer().desktop->Active->FindFieldIndex("TEMPED"), 0);
}

TEST_F(TextDialogs, NoteBoxAndItsColourCodes) {
  ShowNoteAnsi("Note", "{12}Saved{*} ok");
  const TerminalScreen t = Terminal();
  ExpectBox(t, 34, 8, 46, 10);
  // The codes take up no room: "Saved ok" counts as 8 characters, from column 36 to 43. {12} sets
  // the text colour and {*} goes back to 8.
  EXPECT_EQ(t.Text(9, 35, 45), " Saved ok  ");
  ExpectColours(t, 36, 40, 9, 12, 7);
  ExpectColours(t, 41, 43, 9, 8, 7);
  CloseNoteAnsi();
}

TEST_F(TextDialogs, TheDialogsTakeTheirTextFormOutsideGraphicsMode) {
  // One script for two dialogs. The text form of AskYesNo takes both "n" and Enter; if it ended at
  // the "n", the Enter left over would close InputText with an empty answer.
  PlayKeys(Keys("n\rok\r"));
  EXPECT_FALSE(AskYesNo("Save file?", "Title", "Yes", "No"));
  EXPECT_EQ(InputText("Name: ", "", "T", "DONE", 8), "ok");
  ShowNoteWindow("Note", "Saved");
  EXPECT_EQ(Terminal().At(36, 8).ch, 0xC9);
  CloseNoteWindow();
  EXPECT_EQ(UiLayer().desktop->Active->Name, "BAR");
  EXPECT_EQ(remote.mirrored, 0);
}

// Each dialog puts back the rows it kept, on the terminal and on the local
// text screen, and the cursor where it stood.
TEST_F(TextDialogs, EachDialogPutsTheScreenBack) {
  struct Case {
    const char* name;
    std::function<void()> run;
    int first, last;
  };
  // The kept rows can go beyond the box: the question's box ends at row 11 but row 12 is kept, and
  // the note's ends at 10 with row 11 kept. Such an extra row is also sent again, so its control
  // bytes and blinking change like those under the box.
  const Case cases[] = {
      {"AskYesNo", [] { AskYesNoAnsi("Save file?", "Title", "Yes", "No"); }, 8, 12},
      {"InputText", [] { InputTextAnsi("Gif File Name : ", "x", "ZQphoto", 42); }, 8, 10},
      {"Note",
       [] {
         ShowNoteAnsi("Note", "{12}A note");
         CloseNoteAnsi();
       },
       8, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = FillTextScreen();
    // Cleared before the cursor is placed, so that the replayed terminal starts with the move to
    // (3, 20) and shows nothing from the case before.
    remote.bytes.clear();
    AnsiGotoXY(3, 20);
    PlayKeys(Keys("n\r"));
    c.run();
    ExpectRowsRestored(before, c.first, c.last);
    EXPECT_EQ(Terminal().Cursor(), std::make_pair(3, 20));
    EXPECT_EQ(platform::WhereX(), 3);
    EXPECT_EQ(platform::WhereY(), 20);
  }
}

TEST_F(TextDialogs, WithoutMemoryForTheRowsTheDialogStillAnswers) {
  const auto before = FillTextScreen();
  // Makes the next heap request fail, which is the one for the kept rows. It is set again before
  // each dialog below.
  platform::FailNthAllocation(1);
  PlayKeys(Keys("n\r"));
  EXPECT_FALSE(AskYesNoAnsi("Save file?", "Title", "Yes", "No"));
  // These are the terminal's save and restore cursor sequences; with no rows kept, neither may be
  // sent.
  EXPECT_EQ(remote.bytes.find("\x1b[s"), std::string::npos);
  EXPECT_EQ(remote.bytes.find("\x1b[u"), std::string::npos);
  // The box stays: there is nothing to put back.
  EXPECT_EQ(platform::ScreenCharAt(26, 8), 0xC9);
  EXPECT_EQ(Terminal().At(26, 8).ch, 0xC9);
  // Row 7 lies just above the box and must still hold its original cell.
  EXPECT_EQ(LocalCell(1, 7), std::make_pair(before[(6 * 80) * 2], before[(6 * 80) * 2 + 1]));

  platform::FailNthAllocation(1);
  PlayKeys(Keys("ok\r"));
  EXPECT_EQ(InputTextAnsi("Name: ", "", "T", 8), "ok");
  platform::FailNthAllocation(1);
  ShowNoteAnsi("Note", "text");
  const size_t sent = remote.bytes.size();
  CloseNoteAnsi();
  EXPECT_EQ(remote.bytes.size(), sent) << "nothing to close";

  // With memory again the next dialog keeps and restores as usual.
  std::array<uint8_t, platform::kTextMemoryBytes> now{};
  std::copy(platform::TextMemory(), platform::TextMemory() + now.size(), now.begin());
  // Steps through the attribute bytes and clears the blink bit, which a restore would drop anyway.
  // The screen, with the boxes left on it, then becomes the new starting picture.
  for (size_t i = 0; i < now.size(); i += 2) now[i + 1] &= 0x7F;
  std::copy(now.begin(), now.end(), platform::TextMemory());
  remote.bytes.clear();
  PlayKeys(Keys("\r"));
  EXPECT_TRUE(AskYesNoAnsi("Save file?", "Title", "Yes", "No"));
  for (int col = 1; col <= 80; ++col) {
    for (int row = 8; row <= 12; ++row) {
      const size_t at = static_cast<size_t>(((row - 1) * 80 + (col - 1)) * 2);
      const uint8_t ch = now[at] < 32 || now[at] == 127 ? ' ' : now[at];
      ASSERT_EQ(LocalCell(col, row), std::make_pair(ch, now[at + 1])) << col << "," << row;
    }
  }
}

}  // namespace
}  // namespace gfxui
