/*
 * Checks a scrolling list by reading back the cells it draws, first alone and then beside a form.
 * StringList supplies numbered rows and records the rows drawn and the actions called, so a test
 * can see what a key or click led to. ExpectConsistent is the common check: it compares position,
 * text, highlight and thumb with what Count, Rows, Top and Current imply. Rows is one less than
 * the number of lines, which the arithmetic here builds on. In the later tests ListFormPoll sends
 * queued events to the list or the form and returns a code telling which side answered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "tests/support/screen_test.h"
#include "tests/support/temp_board.h"
#include "textui/form.h"
#include "textui/list_browser.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/screen_file.h"

namespace {

using namespace textui;

constexpr uint8_t kUp = platform::kScanUp, kDown = platform::kScanDown, kPgUp = platform::kScanPgUp,
                  kPgDn = platform::kScanPgDn, kHome = platform::kScanHome, kEnd = platform::kScanEnd;

// A list over strings, set up as the editor's lists are: framed, its rows
// drawn light cyan on cyan.  It records which rows it drew and which
// actions it was asked for.
class StringList : public ListBrowser {
 public:
  // Count must be set before anything is drawn, since rows, thumb and highlight depend on it. The
  // frame comes first because the scroll bar is drawn over its right border. DrawRow can be
  // reached from here because the object is already a StringList in this constructor's body;
  // during the base constructor it would not be. Clearing drawn last leaves just the rows drawn
  // after set-up.
  StringList(int x, int y, int width, int rows, int count) : ListBrowser(x, y, width, rows) {
    for (int i = 1; i <= count; ++i) items.push_back("Row " + std::to_string(i));
    Count = count;
    DrawFrame(X - 2, Y - 1, X + Width + 1, Y + Rows + 1, 15, 3, 0, "");
    DrawScrollBar();
    DrawRows();
    HighlightRow();
    drawn.clear();
  }

  void Done() override { log.push_back("Done"); }
  void DrawRow(int16_t x, int16_t y, int32_t row) override {
    drawn.push_back(row);
    // Row numbers start at 1. A row outside the items draws BAD, which then fails the text
    // comparison, instead of reading past the vector.
    std::string s = row >= 1 && row <= static_cast<int>(items.size()) ? items[static_cast<size_t>(row - 1)] : "BAD";
    // Padding to the full width wipes what a longer row left on the line.
    s.resize(static_cast<size_t>(Width - 2), ' ');
    platform::GotoXY(x, y);
    WriteAtCursor(s, 11, 3);
  }
  int16_t HandleKey(uint8_t ch, int16_t extended) override {
    // Gives the poll tests a key to which the list returns a code of its own; with the switch off,
    // 9 goes to the base class.
    if (answerNine && ch == '9' && extended == 0) return 1;
    return ListBrowser::HandleKey(ch, extended);
  }
  void EditRow(int32_t r) override { Note("Edit", r); }
  void AddRow(int32_t r) override { Note("Add", r); }
  void RemoveRow(int32_t r) override { Note("Remove", r); }
  void MarkRow(int32_t r) override { Note("Mark", r); }
  void OKeyAction(int32_t r) override { Note("O", r); }
  void Manage() override { log.push_back("Manage"); }
  void Find() override { log.push_back("Find"); }
  void GKeyAction() override { log.push_back("G"); }
  void Import() override { log.push_back("Import"); }

  std::vector<std::string> items;
  std::vector<int> drawn;
  std::vector<std::string> log;
  bool answerNine = false;

 private:
  void Note(const char* what, int row) { log.push_back(std::string(what) + " " + std::to_string(row)); }
};

// With these numbers the scroll bar stands in column 27 and the highlight spans columns 6 to 24.
constexpr int kX = 5, kY = 4, kW = 20;
constexpr int kBar = kX + kW + 2;   // the scroll bar's column

class Lists : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // No pointer on the screen: the checks read cells.
    ResetMouseDriver();
  }

  static std::string LineText(const ListBrowser& l, int offset) {
    std::string s = Text(l.X + 2, l.Y + offset, l.Width - 2);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The line offsets whose highlight columns all carry the highlight.
  static std::vector<int> HighlightedLines(const ListBrowser& l) {
    std::vector<int> lines;
    // Scans the whole screen of 50 lines, so a highlight painted outside the list shows up as an
    // offset below 0 or past Rows.
    for (int line = 1; line <= 50; ++line) {
      bool all = true;
      for (int c = l.HiliteCol; c <= l.HiliteCol + l.HiliteWidth; ++c) all = all && At(c, line) == 0x70;
      if (all) lines.push_back(line - l.Y);
    }
    return lines;
  }
  // The line offsets of the scroll bar's thumb.
  static std::vector<int> ThumbLines(const ListBrowser& l) {
    std::vector<int> lines;
    for (int line = l.Y - 1; line <= l.Y + l.Rows + 1; ++line)
      if (Ch(l.X + l.Width + 2, line) == 0xFE) lines.push_back(line - l.Y);
    return lines;
  }
  static int ExpectedThumb(const ListBrowser& l) {
    if (l.Count <= 1) return 0;
    return static_cast<int>(std::nearbyint(double(l.Current - 1) * l.Rows / double(l.Count - 1)));
  }

  // Everything a list promises after each operation: the position in its
  // bounds, the rows Top.. on the lines, one highlighted line where the
  // current row is, and the thumb where the current row puts it.
  static void ExpectConsistent(const StringList& l, const std::string& what) {
    SCOPED_TRACE(what);
    // Fatal checks come first because the line numbers below are worked out from Top and Current.
    // An empty list still has Current 1, hence the max with 1 on the next line.
    ASSERT_GE(l.Current, 1);
    ASSERT_LE(l.Current, std::max<int>(l.Count, 1));
    ASSERT_GE(l.Top, 1);
    ASSERT_LE(l.Top, l.Current);
    // Rows + 1 lines are visible, so the last one shows row Top + Rows.
    ASSERT_LE(l.Current, l.Top + l.Rows);
    for (int i = 0; i <= l.Rows; ++i) {
      const int row = l.Top + i;
      EXPECT_EQ(LineText(l, i), row <= l.Count ? "Row " + std::to_string(row) : "") << "line " << i;
    }
    EXPECT_EQ(HighlightedLines(l), std::vector<int>{l.Current - l.Top});
    // The bar appears as soon as Count passes Rows, one row before anything is hidden: with Rows 5
    // it is there for 6 rows on 6 lines.
    if (l.Count > l.Rows) {
      EXPECT_EQ(ThumbLines(l), std::vector<int>{ExpectedThumb(l)});
      EXPECT_EQ(Ch(kBar, l.Y - 1), 0x1E);
      EXPECT_EQ(Ch(kBar, l.Y + l.Rows + 1), 0x1F);
    } else {
      EXPECT_TRUE(ThumbLines(l).empty());
      EXPECT_EQ(Ch(kBar, l.Y), 0xBA) << "the frame's border stays";
    }
    // Covers the rows drawn since drawn was last cleared; a line without a row must not go through
    // DrawRow.
    for (int row : l.drawn) {
      EXPECT_GE(row, 1);
      EXPECT_LE(row, l.Count);
    }
  }

  void Key(StringList& l, uint8_t scan, int times = 1) {
    for (int i = 0; i < times; ++i) l.HandleKey(scan, 1);
  }
};

TEST_F(Lists, SetUpDrawsRowsHighlightAndScrollBar) {
  StringList l(kX, kY, kW, 5, 12);
  EXPECT_EQ(l.HiliteCol, kX + 1);
  EXPECT_EQ(l.HiliteWidth, kW - 2);
  EXPECT_EQ(l.FocusOnList, 1);
  EXPECT_EQ(LineText(l, 0), "Row 1");
  EXPECT_EQ(LineText(l, 5), "Row 6");
  EXPECT_EQ(At(l.HiliteCol, kY), 0x70);
  EXPECT_EQ(At(l.HiliteCol - 1, kY), 0x3F) << "the highlight stops inside the frame";
  EXPECT_EQ(At(l.HiliteCol + l.HiliteWidth + 1, kY), 0x3F);
  EXPECT_EQ(At(kX + 2, kY + 1), 0x3B);
  EXPECT_EQ(At(l.HiliteCol, kY + 1), 0x3F);
  EXPECT_EQ(Ch(kBar, kY - 1), 0x1E);
  EXPECT_EQ(At(kBar, kY - 1), 0x7F);
  EXPECT_EQ(Ch(kBar, kY + 1), 0xB1);
  EXPECT_EQ(Ch(kBar, kY + 6), 0x1F);
  EXPECT_EQ(Ch(kBar, kY), 0xFE);
  EXPECT_EQ(At(kBar, kY), 0x1F);
  ExpectConsistent(l, "set up");
  // -1 matches no thumb line, so the bar is drawn again and the cursor parked anew.
  l.ThumbRow = -1;
  l.DrawScrollBar();
  EXPECT_EQ(platform::WhereX(), 80) << "the cursor is parked";
  EXPECT_EQ(platform::WhereY(), 50);
}

TEST_F(Lists, ScrollBarOnlyWhenSomeRowIsHidden) {
  StringList fits(kX, kY, kW, 5, 6);   // Rows + 1 rows: all visible, still a bar
  EXPECT_EQ(Ch(kBar, kY), 0xFE);
  StringList shorter(kX, 20, kW, 5, 5);
  EXPECT_EQ(Ch(kBar, 20), 0xBA);
  EXPECT_EQ(Ch(kBar, 19), 0xBB);
}

struct ThumbCase {
  int count, rows, current, line;
};

TEST_F(Lists, ThumbStandsWhereTheCurrentRowIsRoundedToEven) {
  const ThumbCase cases[] = {
      {101, 36, 51, 18},  // 50/100 x 36
      {101, 36, 1, 0},
      {101, 36, 101, 36},
      {5, 2, 2, 0},       // 0.5 goes to 0
      {5, 2, 4, 2},       // 1.5 goes to 2
      {5, 3, 2, 1},       // 0.75
  };
  for (const ThumbCase& c : cases) {
    // The lists differ in height, so cells of a taller one would remain below a shorter one.
    platform::ClrScr();
    StringList l(kX, 2, kW, c.rows, c.count);
    l.Current = static_cast<int16_t>(c.current);
    l.Top = static_cast<int16_t>(std::max(1, c.current - c.rows));
    l.DrawScrollBar();
    EXPECT_EQ(ThumbLines(l), std::vector<int>{c.line}) << c.count << " rows, current " << c.current;
    EXPECT_EQ(l.ThumbRow, c.line);
  }
}

TEST_F(Lists, ScrollBarDrawsOnlyWhenTheThumbMoves) {
  StringList l(kX, kY, kW, 5, 12);
  // A foreign mark in the track survives as long as the bar is not redrawn. Row 2 gives 1 x 5 / 11
  // = 0.45, which rounds to the line the thumb is on.
  CellChar(kBar, kY + 3) = 'x';
  l.Current = 2;  // still line 0
  l.DrawScrollBar();
  EXPECT_EQ(Ch(kBar, kY + 3), 'x');
  l.ThumbRow = -1;
  l.DrawScrollBar();
  EXPECT_EQ(Ch(kBar, kY + 3), 0xB1);
}

TEST_F(Lists, DownOnTheLastLineScrollsTheScreenAndDrawsOneRow) {
  StringList l(kX, kY, kW, 5, 8);
  Key(l, kDown, 5);
  EXPECT_EQ(l.Current, 6);
  EXPECT_TRUE(l.drawn.empty()) << "moving within the page draws no row";
  // A mark in column X, which only the scroll moves.
  CellChar(kX, kY + 5) = '*';
  // Top becomes 2 and row 7 enters at the bottom; the other lines move up as they are, and the
  // mark goes with them from offset 5 to 4.
  Key(l, kDown);
  EXPECT_EQ(l.Top, 2);
  EXPECT_EQ(l.drawn, std::vector<int>{7});
  EXPECT_EQ(Ch(kX, kY + 4), '*') << "the lines were scrolled, not redrawn";
  ExpectConsistent(l, "scrolled");
  // Only row 8 is left below; the remaining presses do nothing, and Top ends at 8 - 5 = 3.
  Key(l, kDown, 5);
  EXPECT_EQ(l.Current, 8);
  EXPECT_EQ(l.Top, 3);
  ExpectConsistent(l, "on the last row");
  l.drawn.clear();
  Key(l, kDown);
  EXPECT_EQ(l.Current, 8);
  EXPECT_TRUE(l.drawn.empty());
  ExpectConsistent(l, "down on the last row");
}

TEST_F(Lists, UpOnTheFirstLineScrollsBack) {
  StringList l(kX, kY, kW, 5, 8);
  Key(l, kDown, 7);
  // From row 8 with Top 3, five steps up reach row 3 on the first line, so the next Up has to
  // scroll.
  Key(l, kUp, 5);
  EXPECT_EQ(l.Current, 3);
  EXPECT_EQ(l.Top, 3);
  l.drawn.clear();
  CellChar(kX, kY) = '*';
  Key(l, kUp);
  EXPECT_EQ(l.Top, 2);
  EXPECT_EQ(l.drawn, std::vector<int>{2});
  EXPECT_EQ(Ch(kX, kY + 1), '*');
  ExpectConsistent(l, "scrolled back");
  Key(l, kUp, 3);
  EXPECT_EQ(l.Current, 1);
  ExpectConsistent(l, "up on the first row");
}

struct PageCase {
  const char* what;
  int count, rows;
  std::vector<uint8_t> keys;
  int top, current;
};

TEST_F(Lists, PagingMovesByRows) {
  // With Rows 11, PgDn takes Top and Current from 1 to 12 to 23, so the old last line becomes the
  // first. A third press would put Top at 34, past the last page at 40 - 11 = 29, so Top stops
  // there and Current goes to row 40. PgUp mirrors this: 29 and 40 become 18 and 29, and where Top
  // would fall below 1 both become 1.
  const PageCase cases[] = {
      {"40 rows, first page down", 40, 11, {kPgDn}, 12, 12},
      {"40 rows, second page down", 40, 11, {kPgDn, kPgDn}, 23, 23},
      {"40 rows, third page down ends on the last page", 40, 11, {kPgDn, kPgDn, kPgDn}, 29, 40},
      {"20 rows, one page down", 20, 11, {kPgDn}, 9, 20},
      {"exactly Rows rows", 11, 11, {kPgDn}, 1, 11},
      {"fewer rows", 5, 11, {kPgDn}, 1, 5},
      {"page up from Top 3", 40, 11, {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown,
                                      kDown, kDown, kDown, kPgUp}, 1, 1},
      {"page up from the end", 40, 11, {kPgDn, kPgDn, kPgDn, kPgUp}, 18, 29},
      {"no Home", 40, 11, {kPgDn, kHome}, 12, 12},
      {"no End", 40, 11, {kEnd}, 1, 1},
  };
  for (const PageCase& c : cases) {
    StringList l(kX, 2, kW, c.rows, c.count);
    for (uint8_t k : c.keys) Key(l, k);
    EXPECT_EQ(l.Top, c.top) << c.what;
    EXPECT_EQ(l.Current, c.current) << c.what;
    ExpectConsistent(l, c.what);
  }
}

TEST_F(Lists, ActionKeysCallTheRowOperations) {
  struct Action {
    uint8_t ch;
    int16_t ext;
    const char* call;
  };
  const Action actions[] = {
      {platform::kKeyEnter, 0, "Edit 3"}, {platform::kScanIns, 1, "Add 3"}, {'N', 0, "Add 3"}, {'n', 0, "Add 3"},
      {platform::kScanDel, 1, "Remove 3"}, {' ', 0, "Mark 3"}, {'O', 0, "O 3"},  {'o', 0, "O 3"},
      {'M', 0, "Manage"}, {'m', 0, "Manage"},
      {'C', 0, "Find"},  {'c', 0, "Find"}, {'F', 0, "Find"},  {'f', 0, "Find"},   {'G', 0, "G"},
      {'g', 0, "G"},     {'I', 0, "Import"}, {'i', 0, "Import"},
  };
  StringList l(kX, kY, kW, 5, 12);
  // Row 3 is made current so that the logged number shows the action gets Current and not a fixed
  // first row.
  Key(l, kDown, 2);
  for (const Action& a : actions) {
    l.log.clear();
    EXPECT_EQ(l.HandleKey(a.ch, a.ext), 0);
    EXPECT_EQ(l.log, std::vector<std::string>{a.call}) << "key " << int(a.ch);
  }
  l.log.clear();
  for (uint8_t ch : {uint8_t{'x'}, uint8_t{'K'}, uint8_t{'E'}, platform::kKeyTab}) l.HandleKey(ch, 0);
  for (uint8_t scan : {platform::ScanF(1), kHome, kEnd, platform::kScanLeft, platform::kScanRight})
    l.HandleKey(scan, 1);
  EXPECT_TRUE(l.log.empty());
  EXPECT_EQ(l.Current, 3);
}

TEST_F(Lists, BaseRowActionsDoNothing) {
  // Overrides just Done and DrawRow; the row actions are the base class's own, which have to
  // accept the call and do nothing.
  struct Bare : ListBrowser {
    Bare() : ListBrowser(kX, kY, kW, 5) { Count = 3; }
    void Done() override {}
    void DrawRow(int16_t, int16_t, int32_t) override {}
  } b;
  for (uint8_t ch : {platform::kKeyEnter, uint8_t{' '}, uint8_t{'N'}, uint8_t{'O'}, uint8_t{'M'}, uint8_t{'C'}, uint8_t{'G'}, uint8_t{'I'}}) EXPECT_EQ(b.HandleKey(ch, 0), 0);
  b.CopyMarked();
  EXPECT_EQ(b.Current, 1);
}

TEST_F(Lists, ClickOnARowMakesItCurrent) {
  StringList l(kX, kY, kW, 5, 12);
  Key(l, kPgDn);  // rows 6 to 11 shown
  l.HandleClick(1, l.HiliteCol, kY + 2);
  EXPECT_EQ(l.Current, 8);
  ExpectConsistent(l, "left click");
  l.HandleClick(2, l.HiliteCol + l.HiliteWidth, kY + 5);
  EXPECT_EQ(l.Current, 11);
  l.HandleClick(0, l.HiliteCol, kY);
  EXPECT_EQ(l.Current, 11) << "no button, no click";
  l.HandleClick(1, l.HiliteCol - 1, kY);
  l.HandleClick(1, l.HiliteCol, kY - 1);
  EXPECT_EQ(l.Current, 11) << "outside the highlight columns and lines";
  ExpectConsistent(l, "after misses");
}

TEST_F(Lists, ClickBelowTheLastRowOfAShortListChangesNothing) {
  StringList l(kX, kY, kW, 5, 3);
  l.HandleClick(1, l.HiliteCol, kY + 4);
  EXPECT_EQ(l.Current, 1);
  l.HandleClick(1, kBar, kY + 6);
  l.HandleClick(1, kBar, kY + 2);
  EXPECT_EQ(l.Current, 1) << "no scroll bar, so its column does not answer";
  EXPECT_EQ(l.Top, 1);
  ExpectConsistent(l, "short list");
}

TEST_F(Lists, ScrollBarArrowsPageAndTheTrackJumps) {
  StringList l(kX, kY, kW, 5, 12);
  const int down = kY + 6, up = kY - 1;
  l.HandleClick(1, kBar, down);
  EXPECT_EQ(l.Top, 6);
  EXPECT_EQ(l.Current, 6);
  ExpectConsistent(l, "down arrow");
  // The arrows count from Top, not from Current. Here 6 + 5 = 11 becomes current while Top is held
  // at 12 - 5 = 7; the up arrow then gives 7 - 5 = 2 for both.
  l.HandleClick(1, kBar + 1, down);  // one column either side counts
  EXPECT_EQ(l.Top, 7) << "not past the last page";
  EXPECT_EQ(l.Current, 11);
  ExpectConsistent(l, "down arrow at the end");
  l.HandleClick(2, kBar - 1, up);
  EXPECT_EQ(l.Top, 2);
  EXPECT_EQ(l.Current, 2);
  l.HandleClick(1, kBar, up);
  EXPECT_EQ(l.Top, 1);
  EXPECT_EQ(l.Current, 1);
  ExpectConsistent(l, "up arrow");
  l.HandleClick(1, kBar, kY + 5);
  EXPECT_EQ(l.Current, 12);
  EXPECT_EQ(l.Top, 7);
  ExpectConsistent(l, "bottom of the track");
  l.HandleClick(1, kBar, kY + 2);  // 2/5 x 11 + 1 = 5.4
  EXPECT_EQ(l.Current, 5);
  EXPECT_EQ(l.Top, 5);
  ExpectConsistent(l, "middle of the track");
  l.HandleClick(1, kBar + 2, kY + 2);
  EXPECT_EQ(l.Current, 5) << "two columns right of the bar is outside it";
}

// Rows are numbered in 32 bits: a list of 100 000 rows reaches its last
// row by the track, by paging and by the arrow keys, and draws it by its
// own number.
TEST_F(Lists, AListPastRow32767ReachesEveryRow) {
  StringList l(kX, kY, kW, 5, 100000);
  l.HandleClick(1, kBar, kY + 5);
  EXPECT_EQ(l.Current, 100000);
  EXPECT_EQ(l.Top, 99995);
  ExpectConsistent(l, "bottom of the track");
  EXPECT_EQ(LineText(l, 5), "Row 100000");
  l.HandleClick(1, kBar, kY + 3);   // 3/5 x 99 999 + 1 = 60 000.4
  EXPECT_EQ(l.Current, 60000);
  ExpectConsistent(l, "the track at three fifths");
  // Far more pages than needed: 40 000 rows at 5 a page take 8 000, and the rest must leave the
  // last row current.
  Key(l, kPgDn, 20000);
  EXPECT_EQ(l.Current, 100000);
  Key(l, kUp, 3);
  Key(l, kDown);
  EXPECT_EQ(l.Current, 99998);
  ExpectConsistent(l, "arrows near the end");
}

// Random keys and clicks on lists of many shapes, the empty one and one
// line high among them; after every step the list must be whole.
TEST_F(Lists, AnyKeysAndClicksKeepTheListConsistent) {
  // The fixed seed gives the same steps in each run, so a failing step number can be reached
  // again.
  std::mt19937 rng(7);
  const uint8_t keys[] = {kUp, kDown, kPgUp, kPgDn, kHome, kEnd};
  // Heights must not shrink from pass to pass: HighlightedLines scans the whole screen and would
  // count a highlight left below a shorter list.
  for (int rows : {0, 1, 5}) {
    for (int count : {0, 1, 2, 5, 6, 7, 40}) {
      StringList l(kX, kY, kW, rows, count);
      ExpectConsistent(l, "set up");
      for (int step = 0; step < 200; ++step) {
        std::string what;
        if (rng() % 3 != 0) {
          const uint8_t k = keys[rng() % 6];
          what = "key " + std::to_string(k);
          l.HandleKey(k, 1);
        } else {
          // Columns 4 to 29, and lines from one above the up arrow to one below the down arrow, so
          // near misses are tried as well.
          const int c = kX - 1 + static_cast<int>(rng() % (kW + 6));
          const int r = kY - 2 + static_cast<int>(rng() % (rows + 5));
          what = "click " + std::to_string(c) + "," + std::to_string(r);
          l.HandleClick(1 + static_cast<int>(rng() % 2), c, r);
        }
        ExpectConsistent(l, std::to_string(count) + " rows of " + std::to_string(rows + 1) + " lines, step " +
                                std::to_string(step) + ": " + what);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
      }
    }
  }
}

TEST_F(Lists, EmptyListShowsNothingAndStaysOnItsFirstLine) {
  StringList l(kX, kY, kW, 5, 0);
  EXPECT_TRUE(ThumbLines(l).empty());
  for (uint8_t k : {kDown, kPgDn, kPgUp, kUp}) {
    l.HandleKey(k, 1);
    EXPECT_EQ(l.Current, 1) << int(k);
    EXPECT_EQ(l.Top, 1) << int(k);
  }
  EXPECT_TRUE(l.drawn.empty());
  EXPECT_EQ(HighlightedLines(l), std::vector<int>{0}) << "the highlight stays inside the list";
  // Enter still calls EditRow with row 1 although Count is 0, so an override cannot take the row
  // to exist.
  l.HandleKey(platform::kKeyEnter, 0);
  EXPECT_EQ(l.log, std::vector<std::string>{"Edit 1"});
}

TEST_F(Lists, OneLineListsScrollAndPageByOne) {
  StringList l(kX, kY, kW, 0, 3);
  ExpectConsistent(l, "set up");
  // Rows is 0, so a page of Rows would not move at all; paging goes by at least one row.
  Key(l, kPgDn);
  EXPECT_EQ(l.Current, 2);
  EXPECT_EQ(l.Top, 2);
  l.HandleClick(1, kBar, kY + 1);  // down arrow
  EXPECT_EQ(l.Current, 3);
  l.HandleClick(1, kBar, kY);      // the one track line: row 1
  EXPECT_EQ(l.Current, 1);
  ExpectConsistent(l, "track");
  StringList one(kX, 20, kW, 0, 1);  // a thumb over a single row
  EXPECT_EQ(ThumbLines(one), std::vector<int>{0});
  // Count - 1 is 0 here, so a click on the track has no range to scale and must stay on row 1.
  one.HandleClick(1, kBar, 20);
  EXPECT_EQ(one.Current, 1);
}

TEST_F(Lists, ACurrentRowOffThePageIsNotPaintedOverTheFrame) {
  StringList l(kX, kY, kW, 5, 12);
  // The highlight has to go before Top changes, or its old cells would stay painted and be counted
  // below.
  l.UnhighlightRow();
  l.Top = 5;
  l.Current = 4;  // as a list that removed its top row might leave it
  // Row 4 with Top 5 has offset -1, which is the frame's top border, so nothing may be painted.
  l.HighlightRow();
  EXPECT_EQ(At(l.HiliteCol, kY - 1), 0x3F) << "the frame keeps its colours";
  EXPECT_TRUE(HighlightedLines(l).empty());
  l.KeepCurrentInView();
  EXPECT_EQ(l.Top, 4);
  EXPECT_EQ(l.Current, 4);
  l.Count = 2;
  // Current is cut to the new Count, 4 to 2, and Top must follow it, since Top may not exceed
  // Current.
  l.KeepCurrentInView();
  EXPECT_EQ(l.Current, 2);
  EXPECT_EQ(l.Top, 2);
  l.Count = 0;
  l.KeepCurrentInView();
  EXPECT_EQ(l.Current, 1);
  EXPECT_EQ(l.Top, 1);
}

TEST_F(Lists, ScrollingWithNoRowToBringInDoesNothing) {
  StringList l(kX, kY, kW, 5, 8);
  l.ScrollBack();  // already at the top
  Key(l, kPgDn);   // the last page
  l.drawn.clear();
  // Top 3 + 5 = 8 is already the last row, so there is no row to bring in.
  l.ScrollForward();
  EXPECT_EQ(l.Top, 3);
  EXPECT_TRUE(l.drawn.empty());
  ExpectConsistent(l, "nothing scrolled");
}

// A list beside a form, as the editor's list screens are: the list at the
// left, the form's window right of the scroll bar with a text field (1) and
// two buttons (2, 3), the focus starting on the list.
class ListBesideForm : public Lists {
 protected:
  void SetUp() override {
    Lists::SetUp();
    // Lists::SetUp has reset the mouse driver and these tests need the mouse, so this has to come
    // after it.
    InitMouseCursor();
    board.Write("CFGRES/LF.CRS", "*WIN,T,30,3,40,8\r\n+[text    ]\r\n+|Save| |Close|\r\n");
    LoadForm(form, "LF.CRS");
    ASSERT_EQ(form.FieldCount(), 3);
    // The focus starts on the list, so the form's current field must not look selected.
    form.Current->Hide();
    // The pointer is taken off while the list draws and put back after, so that it does not mix
    // with the cells drawn under it.
    HideMouseCursor();
    list = std::make_unique<StringList>(kX, kY, kW, 5, 12);
    ShowMouseCursor();
  }
  void TearDown() override {
    ResetMouseDriver();
    Lists::TearDown();
  }
  // A click whose press and release arrive together, and the poll steps
  // that see them: the first the press, the next the release.
  int16_t Click(int col, int row, uint8_t button = 1) {
    platform::MouseDeviceCell(col - 1, row - 1, button);
    platform::MouseDeviceCell(col - 1, row - 1, 0);
    const int16_t code = Poll();
    EXPECT_EQ(Poll(), 0) << "the release is no second click";
    return code;
  }
  int16_t Poll() { return ListFormPoll(*list, form); }
  int16_t Press(uint8_t ascii, uint8_t scan = 0) {
    platform::PushKey({ascii, scan});
    return Poll();
  }
  // The opening bracket of field 1; an unselected field has a blank there.
  bool FieldLooksSelected() const { return Ch(32, 4) == '['; }

  testsupport::TempBoard board;
  Form form;
  std::unique_ptr<StringList> list;
};

TEST_F(ListBesideForm, TabShiftTabLeftAndRightMoveTheFocus) {
  EXPECT_FALSE(FieldLooksSelected());
  EXPECT_EQ(Press(platform::kKeyTab), 0);
  EXPECT_EQ(list->FocusOnList, 0);
  EXPECT_TRUE(FieldLooksSelected());
  EXPECT_EQ(HighlightedLines(*list), std::vector<int>{0}) << "the list's row stays highlighted";
  EXPECT_EQ(Press(0, platform::kScanShiftTab), 0);
  EXPECT_EQ(list->FocusOnList, 1);
  EXPECT_FALSE(FieldLooksSelected());
  EXPECT_EQ(Press(0, platform::kScanRight), 0);
  EXPECT_EQ(list->FocusOnList, 0);
  // Field 1 is empty with the cursor at its start, so Left would be a move to the previous field;
  // from the first field it goes to the list instead.
  EXPECT_EQ(Press(0, platform::kScanLeft), 0);
  EXPECT_EQ(list->FocusOnList, 1);
  EXPECT_EQ(Press(0, platform::kScanLeft), 0);  // on the list it stays there
  EXPECT_EQ(list->FocusOnList, 1);
  EXPECT_EQ(Press(platform::kKeyTab), 0);
  // At the end of the empty text Right means next field, so the form moves to button 2 and keeps
  // the focus.
  EXPECT_EQ(Press(0, platform::kScanRight), 0);  // inside the form it reaches the field
  EXPECT_EQ(list->FocusOnList, 0);
  EXPECT_EQ(form.CurrentFieldName(), "2");
  EXPECT_TRUE(list->log.empty());
}

TEST_F(ListBesideForm, EscapeEndsEvenInATextField) {
  EXPECT_EQ(Press(platform::kKeyEsc, platform::kScanEsc), kListPollEscape);
  EXPECT_EQ(FormEngine().LastKey, platform::kKeyEsc);
  Press(platform::kKeyTab);
  ASSERT_EQ(form.Current->Kind, kTextField);
  EXPECT_EQ(Press(platform::kKeyEsc, platform::kScanEsc), kListPollEscape);
  EXPECT_EQ(Press(0, platform::kKeyEsc), kListPollEscape) << "an extended code of Esc's number counts the same";
  EXPECT_EQ(form.FieldText("1"), "");
}

TEST_F(ListBesideForm, KeysGoToTheFocusedSide) {
  EXPECT_EQ(Press(0, platform::kScanDown), 0);
  EXPECT_EQ(list->Current, 2);
  EXPECT_EQ(FormEngine().LastKey, platform::kScanDown);
  EXPECT_EQ(Press('M'), 0);
  EXPECT_EQ(list->log, std::vector<std::string>{"Manage"});
  Press(platform::kKeyTab);
  // M is Manage on the list but a plain letter in the text field, so the log must not grow.
  Press('K');
  Press('M');
  EXPECT_EQ(form.FieldText("1"), "KM");
  EXPECT_EQ(list->log, std::vector<std::string>{"Manage"}) << "the list heard nothing of the typing";
  EXPECT_EQ(list->Current, 2);
}

TEST_F(ListBesideForm, CodesTellWhichSideAnswered) {
  // Selecting a field does not move the focus, so Tab is still needed before Enter reaches the
  // button.
  form.SelectField("2");
  Press(platform::kKeyTab);
  EXPECT_EQ(Press(platform::kKeyEnter), kListPollForm) << "Enter on a button";
  EXPECT_EQ(form.CurrentFieldName(), "2");
  EXPECT_EQ(Press(0, platform::kScanDown), 0) << "a move between fields is no code";
  // Tab returns the focus to the list, so the 9 below reaches StringList.
  Press(platform::kKeyTab);
  list->answerNine = true;
  EXPECT_EQ(Press('9'), kListPollList);
  EXPECT_EQ(Poll(), 0) << "no key, no click";
}

TEST_F(ListBesideForm, AClickOnTheFormTakesTheFocusAndTheFieldInOneStep) {
  EXPECT_EQ(Click(34, 5), kListPollForm);  // the Save button
  EXPECT_EQ(list->FocusOnList, 0);
  EXPECT_EQ(form.CurrentFieldName(), "2");
}

TEST_F(ListBesideForm, AClickOnTheListTakesTheFocusAndTheRowInOneStep) {
  Press(platform::kKeyTab);
  // The form has the focus, yet one poll both moves it to the list and selects row 1 + 3 = 4.
  EXPECT_EQ(Click(list->HiliteCol + 3, kY + 3), 0);
  EXPECT_EQ(list->FocusOnList, 1);
  EXPECT_EQ(list->Current, 4);
  EXPECT_FALSE(FieldLooksSelected());
  EXPECT_EQ(Click(kBar, kY + 6), 0);  // the down arrow
  EXPECT_EQ(list->Top, 6);
  EXPECT_EQ(list->Current, 6);
}

TEST_F(ListBesideForm, TheColumnJustRightOfTheScrollBarBelongsToNeither) {
  Click(kBar + 1, 12);
  EXPECT_EQ(list->FocusOnList, 1);
  Press(platform::kKeyTab);
  Click(kBar + 1, 12);
  EXPECT_EQ(list->FocusOnList, 0);
  Click(kBar, 12);
  EXPECT_EQ(list->FocusOnList, 1);
  Click(kBar + 2, 12);
  EXPECT_EQ(list->FocusOnList, 0);
}

TEST_F(ListBesideForm, AnEmptyListBesideAFormTakesKeysAndClicks) {
  // The new list draws in its constructor, over the old one, so the pointer has to be off again.
  HideMouseCursor();
  list = std::make_unique<StringList>(kX, kY, kW, 5, 0);
  ShowMouseCursor();
  for (uint8_t scan : {kDown, kPgDn, kPgUp, kUp}) EXPECT_EQ(Press(0, scan), 0);
  EXPECT_EQ(Click(list->HiliteCol, kY + 2), 0);
  EXPECT_EQ(Click(kBar, kY + 3), 0);
  EXPECT_EQ(list->Current, 1);
  EXPECT_EQ(list->Top, 1);
  EXPECT_TRUE(list->drawn.empty());
  EXPECT_EQ(Press('n'), 0);
  EXPECT_EQ(list->log, std::vector<std::string>{"Add 1"});
}

}  // namespace
