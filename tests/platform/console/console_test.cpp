#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "platform/console/bios_keys.h"
#include "platform/console/memory_console.h"
#include "platform/console/mouse.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"

namespace platform {
namespace {

class Console : public testing::Test {
 protected:
  void SetUp() override {
    SetConsoleBackend(nullptr);
    SetTextMode(25);
    ClearKeys();
    ResetRuntime();
    mc = &MemoryConsole::Install();
  }
  void TearDown() override {
    SetConsoleBackend(nullptr);
    UseRealClock();
  }
  // Row r holds 'A' + r - 1 in every cell, attribute r.
  static void FillRows(int rows) {
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= kTextCols; ++c) {
        uint8_t* cell = TextMemory() + ((r - 1) * kTextCols + (c - 1)) * 2;
        cell[0] = static_cast<uint8_t>('A' + r - 1);
        cell[1] = static_cast<uint8_t>(r);
      }
    }
  }
  MemoryConsole* mc = nullptr;
};

int HaltCode(void (*fn)()) {
  try {
    fn();
  } catch (const ProgramHalt& h) {
    return h.code;
  }
  return -1;
}

TEST_F(Console, SetTextModeClearsAndResets) {
  SetTextAttr(0x1E);
  GotoXY(10, 10);
  SetCursorShape(0, 7);
  WriteText("junk");
  SetTextMode(50);
  EXPECT_EQ(TextRows(), 50);
  EXPECT_EQ(TextAttr(), 0x07);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(CursorStart(), 6);
  EXPECT_EQ(CursorEnd(), 7);
  for (int i = 0; i < kTextMemoryBytes; i += 2) {
    ASSERT_EQ(TextMemory()[i], ' ');
    ASSERT_EQ(TextMemory()[i + 1], 0x07);
  }
  SetTextMode(25);
  EXPECT_EQ(TextRows(), 25);
}

TEST_F(Console, TextColorKeepsLowBitsAndSetsBlinkAbove15) {
  struct Case {
    uint8_t before;
    int colour;
    uint8_t after;
  } cases[] = {
      {0x17, 14, 0x1E}, {0x17, 30, 0x9E}, {0x17, 31, 0x9F}, {0x17, 16, 0x90},
      {0x9E, 3, 0x13},  // a colour up to 15 clears the blink bit
      {0x4F, 0, 0x40},
  };
  for (const Case& c : cases) {
    SetTextAttr(c.before);
    TextColor(c.colour);
    EXPECT_EQ(TextAttr(), c.after) << "colour " << c.colour;
  }
}

TEST_F(Console, TextBackgroundTakesThreeBits) {
  struct Case {
    uint8_t before;
    int colour;
    uint8_t after;
  } cases[] = {{0x07, 1, 0x17}, {0x07, 9, 0x17}, {0x07, 15, 0x77}, {0x9E, 4, 0xCE}};
  for (const Case& c : cases) {
    SetTextAttr(c.before);
    TextBackground(c.colour);
    EXPECT_EQ(TextAttr(), c.after) << "colour " << c.colour;
  }
}

TEST_F(Console, GotoXYOutsideTheScreenIsIgnored) {
  GotoXY(10, 5);
  const std::pair<int, int> outside[] = {{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-1, -1}};
  for (auto [c, r] : outside) {
    GotoXY(c, r);
    EXPECT_EQ(WhereX(), 10);
    EXPECT_EQ(WhereY(), 5);
  }
  GotoXY(80, 25);
  EXPECT_EQ(WhereX(), 80);
  EXPECT_EQ(WhereY(), 25);
  SetTextMode(50);
  GotoXY(1, 50);
  EXPECT_EQ(WhereY(), 50);
}

TEST_F(Console, WritePastTheLastRowScrollsTheShownRows) {
  FillRows(26);  // row 26 lies beyond the 25 shown ones
  GotoXY(80, 25);
  SetTextAttr(0x1E);
  WriteChar('X');
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(ScreenCharAt(1, 1), 'B');
  EXPECT_EQ(ScreenAttrAt(1, 1), 2);
  EXPECT_EQ(ScreenCharAt(1, 24), 'Y');
  EXPECT_EQ(ScreenCharAt(80, 24), 'X');
  EXPECT_EQ(ScreenAttrAt(80, 24), 0x1E);
  EXPECT_EQ(ScreenRowText(25), std::string(80, ' '));
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(ScreenAttrAt(c, 25), 0x1E);
  // Memory past the shown rows is not part of the screen.
  EXPECT_EQ(TextMemory()[25 * kTextCols * 2], 'Z');

  WriteLine("next");
  EXPECT_EQ(ScreenRowText(24).substr(0, 4), "next");
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(WhereX(), 1);
}

TEST_F(Console, ControlCharactersMoveTheCursor) {
  GotoXY(5, 3);
  WriteText("ab\bc");
  EXPECT_EQ(ScreenRowText(3).substr(4, 3), "ac ");
  EXPECT_EQ(WhereX(), 7);
  WriteChar('\n');  // line feed keeps the column
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 4);
  WriteChar('\r');
  EXPECT_EQ(WhereX(), 1);
  WriteChar('\b');  // not before column 1
  EXPECT_EQ(WhereX(), 1);
  WriteChar('\a');
  EXPECT_EQ(mc->bells, 1);
  EXPECT_EQ(ScreenRowText(4), std::string(80, ' '));
  WriteChar('\0');  // any other byte is a character
  EXPECT_EQ(ScreenCharAt(1, 4), 0);
}

TEST_F(Console, ClearingUsesTheCurrentColours) {
  FillRows(25);
  SetTextAttr(0x4F);
  GotoXY(75, 3);
  ClrEol();
  EXPECT_EQ(ScreenRowText(3), std::string(74, 'C') + std::string(6, ' '));
  EXPECT_EQ(ScreenAttrAt(74, 3), 3);
  EXPECT_EQ(ScreenAttrAt(75, 3), 0x4F);
  EXPECT_EQ(ScreenAttrAt(80, 3), 0x4F);
  EXPECT_EQ(WhereX(), 75);
  EXPECT_EQ(ScreenCharAt(1, 4), 'D');

  SetTextAttr(0x1E);
  ClrScr();
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(ScreenRowText(r), std::string(80, ' '));
    EXPECT_EQ(ScreenAttrAt(40, r), 0x1E);
  }
}

TEST_F(Console, ScreenReadersOutsideTheScreen) {
  EXPECT_EQ(ScreenRowText(0), "");
  EXPECT_EQ(ScreenRowText(26), "");
  EXPECT_EQ(ScreenCharAt(81, 1), 0);
  EXPECT_EQ(ScreenAttrAt(1, 26), 0);
}

TEST_F(Console, ReadKeySplitsExtendedKeys) {
  mc->Key('a', ScanOf('a'));
  mc->Extended(kScanUp);
  mc->Key(kKeyEnter, kScanEnter);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());  // the scan code is still to come
  EXPECT_EQ(ReadKey(), kScanUp);
  EXPECT_EQ(ReadBiosKey(), (BiosKey{kKeyEnter, kScanEnter}));
  EXPECT_FALSE(KeyPressed());
}

TEST_F(Console, ReadBiosKeyWaitsThroughScriptedPauses) {
  const uint64_t start = NowMicros();
  mc->Pause(2000000);
  mc->Text("x");
  EXPECT_EQ(ReadBiosKey(), (BiosKey{'x', 0}));
  EXPECT_GE(NowMicros() - start, 2000000u);
  EXPECT_GT(mc->presents, 0);
  EXPECT_TRUE(mc->ScriptDone());
}

TEST_F(Console, AnEmptyScriptEndsTheProgramInsteadOfHanging) {
  EXPECT_EQ(HaltCode([] { ReadBiosKey(); }), 99);
}

TEST_F(Console, OnIdleMayFeedTheScript) {
  int calls = 0;
  mc->onIdle = [&calls](MemoryConsole& m) {
    if (++calls == 3) m.Key(kKeyEsc, kScanEsc);
  };
  EXPECT_EQ(ReadBiosKey(), (BiosKey{kKeyEsc, kScanEsc}));
  EXPECT_EQ(calls, 3);
}

TEST_F(Console, DelayRunsOnTheVirtualClockAndTakesInput) {
  mc->Text("ab");
  mc->Pause(30000);
  mc->Text("c");
  const uint64_t start = NowMicros();
  Delay(100);
  EXPECT_EQ(NowMicros() - start, 100000u);
  EXPECT_EQ(ReadBiosKey(), (BiosKey{'a', 0}));
  EXPECT_EQ(ReadBiosKey(), (BiosKey{'b', 0}));
  EXPECT_EQ(ReadBiosKey(), (BiosKey{'c', 0}));
}

TEST_F(Console, ScriptedMouseReachesTheDriver) {
  MouseReset();
  MouseSetCellSize(8, 8);
  EXPECT_EQ(MouseReset(), 2);
  mc->Mouse(10, 5, 1);
  mc->Mouse(10, 5, 0);
  mc->Key('q');
  EXPECT_EQ(ReadBiosKey(), (BiosKey{'q', 0}));
  int x, y;
  MouseGetPosition(x, y);
  EXPECT_EQ(x / 8, 10);
  EXPECT_EQ(y / 8, 5);
  EXPECT_EQ(MouseButtons(), 1);
  EXPECT_EQ(MouseButtons(), 0);
}

TEST_F(Console, PendingSignalEndsTheWaitWithHalt255) {
  InstallSignalHandling();
  mc->Text("k");
  raise(SIGTERM);
  EXPECT_EQ(HaltCode([] { WaitForInput(10); }), 255);
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

TEST_F(Console, WaitPresentsTheScreenWithTheCursor) {
  GotoXY(7, 3);
  SetCursorShape(0, 7);
  mc->Key('a');
  ReadBiosKey();
  EXPECT_EQ(mc->lastCursor.col, 7);
  EXPECT_EQ(mc->lastCursor.row, 3);
  EXPECT_EQ(mc->lastCursor.start, 0);
  EXPECT_EQ(mc->lastCursor.end, 7);
}

TEST_F(Console, ShutdownLeavesTheShownRowsOnceAndDropsTheBackend) {
  WriteLine("Hello  ");
  WriteLine();
  WriteText("\xC9\xCD\xBB Bye");
  GotoXY(1, 25);
  WriteText(" ");
  ShutdownConsole();
  EXPECT_EQ(CurrentConsoleBackend(), nullptr);
  ASSERT_TRUE(mc->shutDown);
  EXPECT_EQ(mc->shutdownRows, (std::vector<std::string>{"Hello", "", "╔═╗ Bye"}));
  mc->shutdownRows.clear();
  ShutdownConsole();  // a second time does nothing
  EXPECT_TRUE(mc->shutdownRows.empty());
}

TEST_F(Console, ScreenTextLinesOfABlankScreenIsEmpty) {
  EXPECT_TRUE(ScreenTextLines(TextMemory(), 25).empty());
  TextMemory()[(2 * kTextCols + 79) * 2] = 0xDB;  // row 3, column 80
  std::vector<std::string> lines = ScreenTextLines(TextMemory(), 25);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], std::string(79, ' ') + "█");
}

TEST_F(Console, KeyQueueHasABound) {
  for (int i = 0; i < 10000; ++i) PushKey(BiosKey{'a', ScanOf('a')});
  int n = 0;
  SetConsoleBackend(nullptr);
  while (KeyPressed()) {
    ReadBiosKey();
    ++n;
  }
  EXPECT_GE(n, 15);
  EXPECT_LT(n, 10000);
}

}  // namespace
}  // namespace platform
