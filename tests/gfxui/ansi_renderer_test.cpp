// The ANSI screen fed byte streams: plain text, control characters,
// cursor movement, colours, clearing and erasing, wrapping and scrolling,
// the cursor underline, malformed, overlong and split sequences, the
// status it leaves for its caller, and the text-screen route.
#include "gfxui/ansi_renderer.h"

#include <random>
#include <string>

#include "gfxui/screen_services.h"
#include "platform/console/console.h"
#include "platform/gx/rom_font.h"
#include "tests/gfxui/canvas_fixture.h"

namespace gfxui {
namespace {

// Fixture that draws on the graphics canvas and checks cells pixel by pixel against the ROM font.
// Cells count from 1 as in the sequences, while pixels count from 0. The renderer's state is
// shared, so it is reset before and after each test; otherwise a colour or a half-read sequence
// would leak into the next one.
class AnsiScreen : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    ResetAnsiRenderer();
  }
  void TearDown() override {
    ResetAnsiRenderer();
    CanvasTest::TearDown();
  }

  static void Feed(std::string_view s) { AnsiPutString(s); }

  // What a pixel of cell (c, r) shows when the cell holds `ch` in fg on bg,
  // with the cursor underline where the renderer says it is.
  static int CellPixel(int c, int r, int px, int py, uint8_t ch, int fg, int bg) {
    const int h = Screen().CharHeight;
    const uint8_t* font = h == 14 ? platform::kRomFont8x14 : platform::kRomFont8x16;
    // The font stores one byte for each pixel row of a glyph, with the leftmost pixel in the high
    // bit, so row py of `ch` is byte ch * h + py.
    const bool set = (font[ch * h + py] & (0x80 >> px)) != 0;
    int colour = set ? fg : bg;
    const AnsiRendererState& a = AnsiRenderer();
    // The underline is one pixel row, second from the bottom of the cell, and inverts what is
    // there: 7 becomes 8 and 0 becomes 15. Taking it from the renderer's state lets the cell
    // checks work with or without the cursor on the cell.
    if (a.AnsiCursorShown == 1 && a.AnsiCursorCol == c && a.AnsiCursorRow == r && py == h - 2) colour ^= 15;
    return colour;
  }

  static testing::AssertionResult Cell(int c, int r, uint8_t ch, int fg, int bg) {
    const int h = Screen().CharHeight;
    for (int py = 0; py < h; ++py) {
      for (int px = 0; px < 8; ++px) {
        const int want = CellPixel(c, r, px, py, ch, fg, bg);
        // Turns the cell into pixels: cell (9, 1) begins at x = 64, y = 0.
        const int got = Px(8 * (c - 1) + px, h * (r - 1) + py);
        if (got != want) {
          return testing::AssertionFailure() << "cell (" << c << ", " << r << ") pixel (" << px << ", " << py
                                             << ") is " << got << ", not " << want << " of '" << ch << "'";
        }
      }
    }
    return testing::AssertionSuccess();
  }

  // The cells of a row from column `from` show the text.
  static testing::AssertionResult Text(int from, int r, std::string_view text, int fg, int bg) {
    for (size_t i = 0; i < text.size(); ++i) {
      testing::AssertionResult ok = Cell(from + static_cast<int>(i), r, static_cast<uint8_t>(text[i]), fg, bg);
      if (!ok) return ok;
    }
    return testing::AssertionSuccess();
  }

  // A space has no set pixels, so the foreground passed here makes no difference.
  static testing::AssertionResult Blank(int c, int r, int bg) { return Cell(c, r, ' ', 0, bg); }

  // Every cell of row r from column a to b is blank in bg.
  static testing::AssertionResult BlankRow(int r, int bg, int a = 1, int b = kAnsiCols) {
    for (int c = a; c <= b; ++c) {
      testing::AssertionResult ok = Blank(c, r, bg);
      if (!ok) return ok;
    }
    return testing::AssertionSuccess();
  }

  // Fills the grid with a distinct character per row ("A" on row 1 ...) in
  // white on blue, and leaves the position at (1, 1).
  static void FillGrid() {
    Feed("\x1b[0m\x1b[44m");
    for (int r = 1; r <= kAnsiRows; ++r) {
      Feed("\x1b[" + std::to_string(r) + ";1H");
      // The last row gets 79 characters. An eightieth would wrap past the end of the grid and
      // scroll it, shifting each letter up a row.
      Feed(std::string(kAnsiCols - (r == kAnsiRows ? 1 : 0), static_cast<char>('A' + r - 1)));
    }
    Feed("\x1b[H");
  }

  static void ExpectPosition(int col, int row) {
    EXPECT_EQ(AnsiRenderer().AnsiCol, col);
    EXPECT_EQ(AnsiRenderer().AnsiRow, row);
  }
};

// ------------------------------------------------------------ plain text

TEST_F(AnsiScreen, PlainTextDrawsCellsInTheColoursWithTheCursorAfterIt) {
  Feed("\x1b[0mHi \x1b[1;31;44mthere");
  EXPECT_TRUE(Text(1, 1, "Hi ", 7, 0));
  EXPECT_TRUE(Text(4, 1, "there", 12, 1));
  ExpectPosition(9, 1);
  EXPECT_EQ(AnsiRenderer().AnsiCursorShown, 1);
  EXPECT_EQ(AnsiRenderer().AnsiCursorCol, 9);
  EXPECT_TRUE(Blank(9, 1, 0));  // the underline, XOR 15 over the blank cell
  // Cell 9 starts at x = 64, and the underline of a 16-pixel row lies at y = 14. The next cell,
  // from x = 72, must not have it.
  EXPECT_EQ(Px(64, 14), 15);
  EXPECT_EQ(Px(72, 14), 0);
}

TEST_F(AnsiScreen, ControlCharactersMoveThePositionAndTheUnderline) {
  struct Case {
    const char* stream;
    int col, row;
  };
  // A tab moves five columns, 1 to 6 to 11 to 16, and stops at 80: from 78 it would reach 83, and
  // from 91 it comes back. A line feed keeps the column, so "abc\n" ends at (4, 2), and a
  // backspace in column 1 stays there.
  const Case cases[] = {
      {"abc\r", 1, 1},          {"abc\n", 4, 2},       {"ab\b", 2, 1},        {"\b", 1, 1},
      {"\t", 6, 1},             {"\t\t\t", 16, 1},     {"\x1b[77C\t", 80, 1}, {"\x1b[90C\t", 80, 1},
      {"\n\n\r\nx", 2, 4},      {"ab\b\bc", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stream);
    ResetAnsiRenderer();
    platform::GxSetMode(1);
    Feed("\x1b[0m");
    Feed(c.stream);
    ExpectPosition(c.col, c.row);
    EXPECT_EQ(AnsiRenderer().AnsiCursorShown, 1);
    EXPECT_EQ(AnsiRenderer().AnsiCursorCol, std::min(c.col, 80));
    EXPECT_EQ(AnsiRenderer().AnsiCursorRow, c.row);
  }
  // A backspace erases nothing.
  ResetAnsiRenderer();
  Feed("\x1b[0mab\b");
  EXPECT_TRUE(Text(1, 1, "ab", 7, 0));
}

TEST_F(AnsiScreen, OnlyOneUnderlineIsEverOnTheScreen) {
  // The "z" is drawn at (71, 8), two backspaces lead to 70, and that position is saved, left and
  // restored. Each move has to take the old underline away before placing the new one.
  Feed("\x1b[0m\x1b[44mabc\r\n\tx\x1b[10;70Hy\x1b[2Az\b\b\x1b[s\x1b[H\x1b[u");
  EXPECT_EQ(AnsiRenderer().AnsiCursorCol, 70);
  EXPECT_EQ(AnsiRenderer().AnsiCursorRow, 8);
  EXPECT_TRUE(Cell(6, 2, 'x', 7, 1));
  EXPECT_TRUE(Cell(70, 10, 'y', 7, 1));
  EXPECT_TRUE(Cell(71, 8, 'z', 7, 1));
  EXPECT_TRUE(Blank(70, 8, 0));
  // Text and backgrounds are 7, 1 and 0: any other colour is an underline.
  int underline = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) underline += Px(x, y) != 0 && Px(x, y) != 1 && Px(x, y) != 7;
  // One underline is eight pixels wide. A forgotten one would show as 8, 14 or 15, the inverses of
  // 7, 1 and 0, and raise the count.
  EXPECT_EQ(underline, 8);
}

TEST_F(AnsiScreen, BellBeepsRisingAndDrawsNothing) {
  const std::vector<uint8_t> before = Snapshot();
  Feed("\a");
  const std::vector<platform::Tone> tones = Tones();
  ASSERT_EQ(tones.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    // The five tones run from 600 to 1000 Hz in steps of 100.
    EXPECT_EQ(tones[i].hz, 600 + 100 * static_cast<int>(i));
    EXPECT_EQ(tones[i].ms, 3);
  }
  // The bell does not move the position, so not even an underline appears.
  EXPECT_EQ(Changed(before), 0);
  ExpectPosition(1, 1);
}

// ------------------------------------------------------------ cursor movement

TEST_F(AnsiScreen, CursorSequencesMoveThePosition) {
  struct Case {
    const char* stream;
    int col, row;
  };
  // The row comes first, and a missing or zero value counts as 1, both for positions and for
  // distances. Moves up and left stop at 1, but moves down and right may leave the grid: 30 down
  // from row 5 is row 35. Restoring without an earlier save goes to (1, 1).
  const Case cases[] = {
      {"\x1b[5;10H", 10, 5},          {"\x1b[5;10f", 10, 5},        {"\x1b[H", 1, 1},
      {"\x1b[0;0H", 1, 1},            {"\x1b[;7H", 7, 1},           {"\x1b[7H", 1, 7},
      {"\x1b[40;100H", 100, 40},      {"\x1b[5;5H\x1b[2A", 5, 3},   {"\x1b[5;5H\x1b[9A", 5, 1},
      {"\x1b[5;5H\x1b[A", 5, 4},      {"\x1b[5;5H\x1b[0A", 5, 4},   {"\x1b[5;5H\x1b[3B", 5, 8},
      {"\x1b[5;5H\x1b[30B", 5, 35},   {"\x1b[5;5H\x1b[4C", 9, 5},   {"\x1b[5;5H\x1b[0C", 6, 5},
      {"\x1b[5;5H\x1b[2D", 3, 5},     {"\x1b[5;5H\x1b[9D", 1, 5},   {"\x1b[5;5H\x1b[D", 4, 5},
      {"\x1b[=3h\x1b[2;2H", 2, 2},  {"\x1b[3;4H\x1b[s\x1b[H\x1b[u", 4, 3},
      {"\x1b[u", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stream);
    ResetAnsiRenderer();
    Feed(c.stream);
    ExpectPosition(c.col, c.row);
    EXPECT_EQ(AnsiRenderer().AnsiState, kAnsiPlain);
    // Only the underline is held to the grid. Position (100, 40) stays as it is while the
    // underline shows in cell (80, 25).
    EXPECT_EQ(AnsiRenderer().AnsiCursorCol, std::min(c.col, 80));
    EXPECT_EQ(AnsiRenderer().AnsiCursorRow, std::min(c.row, 25));
  }
  // A mode change moves nothing, so no underline is placed.
  ResetAnsiRenderer();
  Feed("\x1b[?25h");
  EXPECT_EQ(AnsiRenderer().AnsiCursorShown, 0);
  EXPECT_EQ(AnsiRenderer().AnsiState, kAnsiPlain);
}

TEST_F(AnsiScreen, PositionPastColumnEightyDrawsInColumnEightyAndWraps) {
  Feed("\x1b[0m\x1b[3;78H\x1b[5C");
  ExpectPosition(83, 3);
  EXPECT_EQ(AnsiRenderer().AnsiCursorCol, 80);
  // The character is drawn in the last column although the position is 83, and the wrap then goes
  // to column 1 of the next row.
  Feed("x");
  EXPECT_TRUE(Cell(80, 3, 'x', 7, 0));
  ExpectPosition(1, 4);
  EXPECT_EQ(AnsiRenderer().AnsiCursorCol, 1);
  EXPECT_EQ(AnsiRenderer().AnsiCursorRow, 4);
}

TEST_F(AnsiScreen, LongMovesStopAtTheLargestPositionInsteadOfWrappingRound) {
  Feed("\x1b[0m\x1b[99999;99999H");
  // Positions stop at 32767, the largest 16-bit signed value. Adding to it without a limit would
  // overflow into negative positions.
  ExpectPosition(32767, 32767);
  Feed("\x1b[32767B\x1b[32767C");
  ExpectPosition(32767, 32767);
  Feed("\x1b[32767D\x1b[32767A");
  // 32767 less 32767 is 0, which is raised to 1.
  ExpectPosition(1, 1);
  Feed("\x1b[99999C\x1b[99999C");
  ExpectPosition(32767, 1);
  Feed("z");  // drawn at the end of the row, then on to the next
  EXPECT_TRUE(Cell(80, 1, 'z', 7, 0));
  ExpectPosition(1, 2);
}

TEST_F(AnsiScreen, SavedPositionIsKeptWhole) {
  Feed("\x1b[300;2H\x1b[s\x1b[H\x1b[u");
  // Row 300 does not fit in a byte; a saved position cut to eight bits would come back as row 44.
  ExpectPosition(2, 300);
}

// ------------------------------------------------------------ colours

TEST_F(AnsiScreen, ColourSequencesSetForegroundBackgroundAndBrightness) {
  struct Case {
    const char* stream;
    int fg, bg, bright;
  };
  // Brightness is kept apart from the colour and lasts until a 0, so "1;31" and "31;1" both give 4
  // + 8 = 12, and a later "32" gives 10. Here 4 brightens too, as does a sequence with no
  // parameters. Unknown values are passed over, and a 0 in the middle of a list resets what came
  // before it: "0;1;30;0;32" ends as plain 2.
  const Case cases[] = {
      {"\x1b[0m", 7, 0, 0},           {"\x1b[1;31m", 12, 0, 1},        {"\x1b[31;1m", 12, 0, 1},
      {"\x1b[1;31m\x1b[32m", 10, 0, 1}, {"\x1b[1;31m\x1b[0m", 7, 0, 0}, {"\x1b[0m\x1b[4m", 15, 0, 1},
      {"\x1b[0;34;43m", 1, 6, 0},     {"\x1b[0;35;46m", 5, 3, 0},      {"\x1b[0;36;47m", 3, 7, 0},
      {"\x1b[0;30;40m", 0, 0, 0},     {"\x1b[0;33;41m", 6, 4, 0},      {"\x1b[0;37;42m", 7, 2, 0},
      {"\x1b[0m\x1b[m", 15, 0, 1},    {"\x1b[0;38;48;99m", 7, 0, 0},  {"\x1b[0;1;30m", 8, 0, 1},
      {"\x1b[0;1;30;0;32m", 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stream);
    ResetAnsiRenderer();
    Feed(c.stream);
    EXPECT_EQ(AnsiRenderer().AnsiFg, c.fg);
    EXPECT_EQ(AnsiRenderer().AnsiBg, c.bg);
    EXPECT_EQ(AnsiRenderer().AnsiBright, c.bright);
  }
}

TEST_F(AnsiScreen, ColourSequencesLeaveThePositionAndTheScreen) {
  Feed("\x1b[0mab");
  const std::vector<uint8_t> before = Snapshot();
  Feed("\x1b[1;33;45m");
  // New colours apply only to characters drawn later; cells already on the screen keep theirs.
  EXPECT_EQ(Changed(before), 0);
  ExpectPosition(3, 1);
  Feed("c");
  EXPECT_TRUE(Cell(3, 1, 'c', 14, 5));
}

// ------------------------------------------------------------ clearing and erasing

TEST_F(AnsiScreen, ClearScreenFillsTheGridAndHomes) {
  // A J without a parameter clears the whole grid here, unlike "0J", which erases from the
  // position on.
  for (const char* clear : {"\x1b[2J", "\f", "\x1b[J"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(clear)));
    ResetAnsiRenderer();
    Pattern();
    const std::vector<uint8_t> before = Snapshot();
    Feed("\x1b[0;42m\x1b[10;10Hxyz");
    Feed(clear);
    ExpectPosition(1, 1);
    for (int r = 1; r <= kAnsiRows; ++r) ASSERT_TRUE(BlankRow(r, 2)) << r;
    // Below the grid nothing changed.
    int changedBelow = 0;
    const std::vector<uint8_t> now = Snapshot();
    // The grid is 25 rows of 16 pixels, 400 in all, so index 640 * 400 is the first pixel beneath
    // it.
    for (size_t i = 640u * 400u; i < now.size(); ++i) changedBelow += now[i] != before[i];
    EXPECT_EQ(changedBelow, 0);
  }
}

TEST_F(AnsiScreen, EraseInLineTakesItsPartOfTheRowOnly) {
  struct Case {
    const char* erase;
    int from, to;  // the blanked cells of row 5
  };
  // The cell at the position belongs to both halves: erasing to the end starts at column 10, and
  // erasing from the start also ends there.
  const Case cases[] = {{"\x1b[K", 10, 80}, {"\x1b[0K", 10, 80}, {"\x1b[1K", 1, 10}, {"\x1b[2K", 1, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.erase);
    ResetAnsiRenderer();
    FillGrid();
    // The erasing background 2 differs from the grid's 1, so an erased cell cannot be taken for an
    // untouched one.
    Feed("\x1b[0;42m\x1b[5;10H");
    Feed(c.erase);
    ExpectPosition(10, 5);
    EXPECT_TRUE(BlankRow(5, 2, c.from, c.to));
    // Everything else is as it was: the row's other cells, and the rows
    // above and below down to their last pixel row.
    for (int col = 1; col <= 80; ++col) {
      if (col < c.from || col > c.to) {
        EXPECT_TRUE(Cell(col, 5, 'E', 7, 1)) << col;
      }
    }
    EXPECT_TRUE(Text(1, 4, std::string(80, 'D'), 7, 1));
    EXPECT_TRUE(Text(1, 6, std::string(80, 'F'), 7, 1));
  }
}

TEST_F(AnsiScreen, EraseInLineWithOtherValuesDoesNothing) {
  FillGrid();
  const std::vector<uint8_t> before = Snapshot();
  Feed("\x1b[5;10H\x1b[3K\x1b[9J");
  // Only the underline moved.
  EXPECT_LE(Changed(before), 16);
  EXPECT_TRUE(Text(1, 5, std::string(9, 'E'), 7, 1));
}

TEST_F(AnsiScreen, EraseBelowStopsAtTheEndOfRowTwenty) {
  FillGrid();
  Feed("\x1b[0;42m\x1b[10;30H\x1b[0J");
  ExpectPosition(30, 10);
  EXPECT_TRUE(Text(1, 10, std::string(29, 'J'), 7, 1));
  EXPECT_TRUE(BlankRow(10, 2, 30, 80));
  // Erasing below ends with row 20, so rows 21 to 25 must keep their letters, the last of them
  // with the 79 that FillGrid wrote.
  for (int r = 11; r <= 20; ++r) EXPECT_TRUE(BlankRow(r, 2)) << r;
  for (int r = 21; r <= 25; ++r)
    EXPECT_TRUE(Text(1, r, std::string(r == 25 ? 79 : 80, static_cast<char>('A' + r - 1)), 7, 1)) << r;
  EXPECT_TRUE(Text(1, 9, std::string(80, 'I'), 7, 1));
}

TEST_F(AnsiScreen, EraseBelowFromPastRowTwentyErasesNothing) {
  FillGrid();
  const std::vector<uint8_t> before = Snapshot();
  Feed("\x1b[22;5H");
  // Taken after the move, so the underline's change of place does not count as erasing.
  const std::vector<uint8_t> moved = Snapshot();
  Feed("\x1b[0;42m\x1b[0J");
  EXPECT_EQ(Changed(moved), 0);
  EXPECT_TRUE(Text(1, 20, std::string(80, 'T'), 7, 1));
  EXPECT_TRUE(Text(1, 22, std::string(80, 'V'), 7, 1));
  EXPECT_GT(Changed(before), 0);  // (the underline moved there)
}

TEST_F(AnsiScreen, EraseAboveRunsFromTheTopToThePosition) {
  FillGrid();
  Feed("\x1b[0;43m\x1b[3;40H\x1b[1J");
  EXPECT_TRUE(BlankRow(1, 6));
  EXPECT_TRUE(BlankRow(2, 6));
  // The position's own cell, column 40, is erased too; the letters resume at 41.
  EXPECT_TRUE(BlankRow(3, 6, 1, 40));
  EXPECT_TRUE(Text(41, 3, std::string(40, 'C'), 7, 1));
  EXPECT_TRUE(Text(1, 4, std::string(80, 'D'), 7, 1));
}

// ------------------------------------------------------------ wrapping and scrolling

TEST_F(AnsiScreen, LineFeedOnTheLastRowScrollsTheGridUp) {
  FillGrid();
  Pattern();  // below the grid
  // Written again so that the letters cover the pattern inside the grid and the pattern remains
  // only beneath it.
  FillGrid();
  const std::vector<uint8_t> before = Snapshot();
  Feed("\x1b[0;41m\x1b[25;1H\n");
  ExpectPosition(1, 25);
  for (int r = 1; r <= 23; ++r) {
    // Row r now shows the letter of the row that was under it, so row 1 shows "B".
    ASSERT_TRUE(Text(1, r, std::string(80, static_cast<char>('A' + r)), 7, 1)) << r;
  }
  EXPECT_TRUE(Text(1, 24, std::string(79, 'Y'), 7, 1));
  // The row that scrolls in takes the current background, 4, and not that of the text above it.
  EXPECT_TRUE(BlankRow(25, 4));
  int changedBelow = 0;
  const std::vector<uint8_t> now = Snapshot();
  for (size_t i = 640u * 400u; i < now.size(); ++i) changedBelow += now[i] != before[i];
  EXPECT_EQ(changedBelow, 0);
}

TEST_F(AnsiScreen, TextRunningPastTheLastCellWrapsAndScrolls) {
  Feed("\x1b[0m\x1b[25;79Habc");
  ExpectPosition(2, 25);
  // The "b" fills the last cell and the wrap after it scrolls at once, so "ab" is found on row 24
  // and "c" starts row 25.
  EXPECT_TRUE(Text(79, 24, "ab", 7, 0));
  EXPECT_TRUE(Cell(1, 25, 'c', 7, 0));
  EXPECT_EQ(AnsiRenderer().AnsiCursorCol, 2);
  EXPECT_EQ(AnsiRenderer().AnsiCursorRow, 25);
}

TEST_F(AnsiScreen, LineFeedBelowTheGridScrollsOnceBackToTheLastRow) {
  FillGrid();
  Feed("\x1b[0;40m\x1b[40;3H\n");
  // From row 40 the grid scrolls by a single row, not by the distance to the grid. The position
  // returns to row 25 and keeps its column.
  ExpectPosition(3, 25);
  EXPECT_TRUE(Text(1, 1, std::string(80, 'B'), 7, 1));
  EXPECT_TRUE(BlankRow(25, 0));
}

TEST_F(AnsiScreen, RowsAreFourteenPixelsOnTheEightHundredScreen) {
  SetScreen(4);
  ASSERT_EQ(Screen().CharHeight, 14);
  ResetAnsiRenderer();
  Feed("\x1b[0m\x1b[2;3HQ\x1b[25;1H\n");
  EXPECT_TRUE(Cell(3, 1, 'Q', 7, 0));  // scrolled up one 14-pixel row
  // Eighty columns of 8 pixels end at x = 639, so scrolling must leave the wider screen's right
  // part alone.
  EXPECT_TRUE(AllOf(640, 0, 799, 599, 0));
}

// ------------------------------------------------------------ the status

TEST_F(AnsiScreen, StatusReportsRzPositionRequestsAndNumbers) {
  Feed("\x1b[6n");
  EXPECT_EQ(AnsiRenderer().AnsiStatus, kAnsiStatusPositionRequest);
  Feed("\x1b[5n");
  EXPECT_EQ(AnsiRenderer().AnsiStatus, kAnsiStatusPositionRequest);
  Feed("\x1b[12X");
  // An X hands its number to the caller through the status, and without a number the status is 1.
  EXPECT_EQ(AnsiRenderer().AnsiStatus, 12);
  Feed("\x1b[X");
  EXPECT_EQ(AnsiRenderer().AnsiStatus, 1);
  Feed("some text rz\r");
  EXPECT_EQ(AnsiRenderer().AnsiStatus, kAnsiStatusRz);
  // The window is emptied on a match, so the same letters cannot be reported a second time.
  EXPECT_TRUE(AnsiRenderer().RzWindow.empty());
}

TEST_F(AnsiScreen, RzIsSeenInPlainTextOnly) {
  Feed("r\x1b[0mz\r");  // a sequence between the letters
  EXPECT_EQ(AnsiRenderer().AnsiStatus, 0);
  Feed("\x1b[rz\r");  // "r" ends the sequence, "z" and CR alone are not it
  EXPECT_EQ(AnsiRenderer().AnsiStatus, 0);
  Feed("rz\n\r");
  EXPECT_EQ(AnsiRenderer().AnsiStatus, 0);
  // The match looks at the latest characters, whatever came before them, and survives a break
  // between two calls.
  Feed("xxxxrz");
  Feed("\r");
  EXPECT_EQ(AnsiRenderer().AnsiStatus, kAnsiStatusRz);
}

// ------------------------------------------------------------ malformed and overlong sequences

TEST_F(AnsiScreen, SequencesThatFailAreShownAsPlainText) {
  struct Case {
    const char* stream;
    const char* shown;  // the cells of row 1
  };
  // A failed sequence shows the characters queued so far, and ten is as many as are kept. In
  // "\x1b[1;2;3;4;5;6m" the queue is full at the ";" after 4, so the 5 and the ";" that fails are
  // dropped, and "6m" follows as ordinary text. A second escape fails the first without starting a
  // sequence of its own, so the "[5C" after it is text.
  const Case cases[] = {
      {"\x1b[0m\x1bxyz", "\x1bxyz"},
      {"\x1b[0m\x1b\x1b[5C", "\x1b\x1b[5C"},
      {"\x1b[0m\x1b[;;k", "\x1b[;;k"},
      {"\x1b[0m\x1b[1;;2H", "\x1b[1;;2H"},
      {"\x1b[0m\x1b[12Z", "\x1b[12Z"},
      {"\x1b[0m\x1b[1;2;3;4;5;6m", "\x1b[1;2;3;4;6m"},
      {"\x1b[0m\x1b[1234567890Zok", "\x1b[12345678ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.stream)));
    ResetAnsiRenderer();
    platform::GxSetMode(1);
    Feed(c.stream);
    const std::string shown = c.shown;
    EXPECT_TRUE(Text(1, 1, shown, 7, 0));
    ExpectPosition(static_cast<int>(shown.size()) + 1, 1);
    EXPECT_EQ(AnsiRenderer().AnsiState, kAnsiPlain);
    EXPECT_TRUE(AnsiRenderer().AnsiQueue.empty());
    EXPECT_EQ(AnsiRenderer().AnsiFg, 7);
  }
}

TEST_F(AnsiScreen, FailedSequenceLeavesTheColoursItMeantToSet) {
  Feed("\x1b[0m\x1b[1;2;3;4;5;31m");
  // Parameters take effect only at the final letter, so neither the 1 nor the 31 has touched the
  // colours. The parameters must also be emptied, or the next sequence would inherit them.
  EXPECT_EQ(AnsiRenderer().AnsiFg, 7);
  EXPECT_EQ(AnsiRenderer().AnsiBright, 0);
  EXPECT_EQ(AnsiRenderer().AnsiParamIndex, 1);
  for (const std::string& p : AnsiRenderer().AnsiParams) EXPECT_TRUE(p.empty());
}

TEST_F(AnsiScreen, UnknownFinalCharacterClearsOnFormFeedAndBeepsOnBell) {
  // Once the "[" has been read, an unknown final character is treated as in plain text: the form
  // feed clears the screen, and the bell below sounds after the queued "\x1b[" is shown.
  Feed("\x1b[0;44mtext\x1b[3\f");
  ExpectPosition(1, 1);
  EXPECT_TRUE(BlankRow(1, 1));
  EXPECT_TRUE(Tones().empty());
  ResetAnsiRenderer();
  Feed("\x1b[0m\x1b[\a");
  EXPECT_EQ(Tones().size(), 5u);
  EXPECT_TRUE(Text(1, 1, "\x1b[", 7, 0));
  ExpectPosition(3, 1);
}

TEST_F(AnsiScreen, FailureShowsFormFeedAndBellAsTheirGlyphs) {
  // A failed sequence goes out as plain characters: no clearing, no beep.
  Feed("\x1b[0m\x1b\f\x1b\a");
  EXPECT_TRUE(Text(1, 1, "\x1b\f\x1b\a", 7, 0));
  EXPECT_TRUE(Tones().empty());
}

TEST_F(AnsiScreen, OverlongParametersKeepTheirFirstFiveDigits) {
  // Digits past the fifth are dropped, so a thousand ones read as 11111.
  Feed("\x1b[0m\x1b[2;" + std::string(1000, '1') + "H");
  ExpectPosition(11111, 2);
  // Question marks are skipped and take no room from the digits, so the 3 and the 4 still count.
  Feed("\x1b[" + std::string(500, '?') + "3;4H");
  ExpectPosition(4, 3);
  Feed("\x1b[" + std::string(200, '0') + "7C");
  ExpectPosition(5, 3);  // 00000 is 0, which moves one column
  EXPECT_LE(AnsiRenderer().AnsiQueue.size(), kAnsiQueueMax);
  // The first five digits are zeros, so the 9 is lost and the move is one column, from 5 to 6.
  Feed("\x1b[000000009C");
  ExpectPosition(6, 3);
}

TEST_F(AnsiScreen, QueueAndParametersStayBoundedInsideALongSequence) {
  Feed("\x1b[");
  for (int i = 0; i < 5000; ++i) {
    // The sequence never ends inside the loop, so the limits are checked after each character,
    // where growth would first show.
    AnsiPutChar(static_cast<uint8_t>(i % 3 == 0 ? '?' : '7'));
    ASSERT_LE(AnsiRenderer().AnsiQueue.size(), kAnsiQueueMax);
    ASSERT_LE(AnsiRenderer().AnsiParams[0].size(), kAnsiParamDigits);
  }
  Feed("C");
  ExpectPosition(32767, 1);  // 77777 counts as the largest column
  EXPECT_EQ(AnsiRenderer().AnsiState, kAnsiPlain);
}

// ------------------------------------------------------------ split sequences

TEST_F(AnsiScreen, SequencesFedInPiecesDrawTheSameAsWhole) {
  const std::string stream =
      "\x1b[0m\x1b[2J\x1b[1;33;44mTitle\x1b[0m\r\n\x1b[3;5Hx\x1b[s\x1b[10;70Hlonger text that wraps past the edge"
      "\x1b[u\x1b[1Ky\x1b[12Zz\x1bq\x1b[;;\x1b[1;2;3;4;5;6m\t\x1b[K\x1b[25;1H\n\n\x1b[5n\x1b[7X"
      "\x1b[0J\x1b[2K\x1b[31mred\x1b[A\x1b[B\x1b[C\x1b[D\x1b[=1hrz\r";
  Feed(stream);
  const std::vector<uint8_t> whole = Snapshot();
  // This is a reference and follows the later runs, so the values of the whole run are copied out
  // on the next line before the reset.
  const AnsiRendererState& a = AnsiRenderer();
  const int col = a.AnsiCol, row = a.AnsiRow, fg = a.AnsiFg, bg = a.AnsiBg, status = a.AnsiStatus;
  // A fixed seed gives the same cuts on each run, so a failure can be repeated.
  std::mt19937 rng(42);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ResetAnsiRenderer();
    platform::GxSetMode(1);
    // Pieces of one to three bytes cut inside many sequences, and the longer ones of the later
    // rounds mix complete and cut sequences in one call.
    std::uniform_int_distribution<size_t> piece(1, round < 10 ? 3 : 12);
    for (size_t i = 0; i < stream.size();) {
      const size_t n = std::min(piece(rng), stream.size() - i);
      // Single bytes go through AnsiPutChar, so a sequence may begin in one entry point and end in
      // the other; both must share the same state.
      if (n == 1) {
        AnsiPutChar(static_cast<uint8_t>(stream[i]));
      } else {
        AnsiPutString(std::string_view(stream).substr(i, n));
      }
      i += n;
    }
    EXPECT_EQ(Changed(whole), 0);
    EXPECT_EQ(a.AnsiCol, col);
    EXPECT_EQ(a.AnsiRow, row);
    EXPECT_EQ(a.AnsiFg, fg);
    EXPECT_EQ(a.AnsiBg, bg);
    EXPECT_EQ(a.AnsiStatus, status);
  }
  // The stream sets other statuses on the way, with "5n" and "7X", and its closing "rz\r" has to
  // replace them.
  EXPECT_EQ(status, kAnsiStatusRz);
}

TEST_F(AnsiScreen, RandomBytesNeverLeaveTheGridOrTheState) {
  std::mt19937 rng(1996);
  const std::string alphabet = "\x1b[;0123456789?=HfABCDJKmsuXnhZ\r\n\b\t\f\a rzx\xff\x80";
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> any(0, 255);
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  for (int i = 0; i < 40000; ++i) {
    // Most bytes come from characters that build sequences, since uniform bytes would seldom get
    // past the escape. Every fifth may be any value.
    AnsiPutChar(static_cast<uint8_t>(i % 5 == 0 ? any(rng) : static_cast<uint8_t>(alphabet[pick(rng)])));
    ASSERT_LE(AnsiRenderer().AnsiQueue.size(), kAnsiQueueMax);
    ASSERT_LE(AnsiRenderer().AnsiState, kAnsiDigit);
    ASSERT_GE(AnsiRenderer().AnsiParamIndex, 1);
    ASSERT_LE(AnsiRenderer().AnsiParamIndex, kAnsiParamCount);
    // Only the lower bounds are checked, because positions beyond the grid are allowed.
    ASSERT_GE(AnsiRenderer().AnsiCol, 1);
    ASSERT_GE(AnsiRenderer().AnsiRow, 1);
    ASSERT_LE(AnsiRenderer().RzWindow.size(), kRzWindowMax);
  }
  // Nothing below the grid was touched.
  const std::vector<uint8_t> now = Snapshot();
  int changedBelow = 0;
  for (size_t i = 640u * 400u; i < now.size(); ++i) changedBelow += now[i] != before[i];
  EXPECT_EQ(changedBelow, 0);
}

// ------------------------------------------------------------ the pointer

TEST_F(AnsiScreen, PointerOverTheTextIsKeptOutOfTheDrawing) {
  PointerAt(4, 20);  // over cells 1..3 of row 2
  ASSERT_EQ(MousePointer().PointerVisible, 1);
  Feed("\x1b[0;44m\x1b[2;1Habc");
  EXPECT_EQ(MousePointer().PointerVisible, 1);
  Feed("\x1b[2K");  // erased under the pointer
  EXPECT_EQ(MousePointer().PointerVisible, 1);
  Feed("\x1b[2;1H\x1b[1;32mOK");
  // If text were drawn without lifting the pointer first, this move would put back the old pixels
  // it had covered and damage the new cells.
  MoveMouse(600, 440);  // the pointer goes, what lay under it comes back
  EXPECT_TRUE(Text(1, 2, "OK", 10, 1));
  EXPECT_TRUE(BlankRow(2, 1, 4, 80));
  // The underline is on this cell now, after "OK", and Cell allows for it.
  EXPECT_TRUE(Cell(3, 2, ' ', 10, 1));
}

TEST_F(AnsiScreen, HiddenPointerStaysHidden) {
  PointerAt(4, 20);
  HidePointer();
  Feed("\x1b[0m\x1b[2;1Habc\x1b[2J");
  // Drawing has to restore the pointer's earlier state, not simply show it afterwards.
  EXPECT_EQ(MousePointer().PointerVisible, 0);
}

// ------------------------------------------------------------ the text screen

class AnsiTextScreen : public AnsiScreen {
 protected:
  void SetUp() override {
    AnsiScreen::SetUp();
    platform::SetTextMode(25);
    // Set after the base class has reset the renderer, so the reset cannot undo it.
    AnsiRenderer().AnsiTextOutput = 1;
  }
  static std::string Row(int r) { return platform::ScreenRowText(r); }
};

TEST_F(AnsiTextScreen, TextGoesToTheTextScreenWithItsColours) {
  const std::vector<uint8_t> before = Snapshot();
  Feed("\x1b[0;1;33;44mHello\r\nworld\x1b[3;10Hthere");
  EXPECT_EQ(Row(1).substr(0, 5), "Hello");
  EXPECT_EQ(Row(2).substr(0, 5), "world");
  EXPECT_EQ(Row(3).substr(9, 5), "there");
  // 0x1E is background 1 in the high four bits and bright yellow, 6 + 8 = 14, in the low four.
  EXPECT_EQ(platform::ScreenAttrAt(1, 1), 0x1E);
  EXPECT_EQ(platform::WhereX(), 15);
  EXPECT_EQ(platform::WhereY(), 3);
  EXPECT_EQ(Changed(before), 0);  // nothing on the graphics screen
}

TEST_F(AnsiTextScreen, MovesAndErasesStartFromTheTextCursor) {
  // Ten digits leave the cursor at 11, three back is 8, and the erase takes columns 8 to 10.
  Feed("\x1b[0m0123456789\x1b[3D\x1b[K");
  EXPECT_EQ(Row(1).substr(0, 10), "0123456   ");
  EXPECT_EQ(platform::WhereX(), 8);
  Feed("\r\nabcdefgh\x1b[s\x1b[H\x1b[u!");
  EXPECT_EQ(Row(2).substr(0, 9), "abcdefgh!");
  Feed("\x1b[2;3H\x1b[1K");
  // Column 3 is the cursor's own cell and is erased with the two before it.
  EXPECT_EQ(Row(2).substr(0, 9), "   defgh!");
  Feed("\x1b[2J");
  EXPECT_EQ(Row(1).substr(0, 10), std::string(10, ' '));
  EXPECT_EQ(platform::WhereX(), 1);
  EXPECT_EQ(platform::WhereY(), 1);
}

}  // namespace
}  // namespace gfxui
