/*
 * Moves a current row through a list on the text screen and repaints what each key or click
 * changes. Handlers follow one order: hide the mouse pointer, take the highlight off, change
 * Current and Top, repaint, highlight again, show the pointer. The highlight's line is worked out
 * as Current - Top at the moment of the call, so changing either value first would leave the old
 * line lit. ListFormPoll runs one step for a list beside a form and sends each key and click to
 * the side that FocusOnList names.
 */
#include "textui/list_browser.h"

#include <algorithm>

#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "services/system/multitasker.h"
#include "textui/form.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"

namespace textui {

namespace {

constexpr uint8_t kHighlightAttr = 0x70;   // black on light grey
constexpr uint8_t kNormalRowAttr = 0x3B;   // light cyan on cyan
constexpr uint8_t kBarAttr = 0x7F;         // white on light grey
constexpr uint8_t kThumbAttr = 0x1F;       // white on blue

// A held button on a scroll arrow pages at a steady pace.
constexpr int kArrowPauseMs = 50;

// num / den to the nearest integer, an exact half to the even neighbour;
// num >= 0, den > 0.
int RoundRatio(long long num, long long den) noexcept {
  // 5 / 2 leaves q = 2 with an exact half and stays 2, since 2 is even; 7 / 2 leaves q = 3 with an
  // exact half and becomes 4.
  long long q = num / den;
  const long long twice = 2 * (num % den);
  if (twice > den || (twice == den && (q & 1) != 0)) ++q;
  return static_cast<int>(q);
}

// Out-of-range values stick at the limit instead of wrapping: 40000 becomes 32767, not a negative
// column.
int16_t Narrow(int v) noexcept {
  return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

}  // namespace

ListBrowser::ListBrowser(int x, int y, int width, int rows) noexcept { Place(x, y, width, rows); }

void ListBrowser::Place(int x, int y, int width, int rows) noexcept {
  X = Narrow(x);
  Y = Narrow(y);
  Width = Narrow(width);
  Rows = Narrow(std::max(rows, 0));
  HiliteCol = Narrow(x + 1);
  // The painting loop includes both ends, so HiliteWidth + 1 columns are lit: X = 5 and Width = 20
  // give columns 6 to 24.
  HiliteWidth = Narrow(width - 2);
  Top = 1;
  Current = 1;
  Count = 0;
  ThumbRow = -1;
  FocusOnList = 1;
}

void ListBrowser::DrawPlainFrame() const { DrawFrame(X - 2, Y - 1, X + Width + 1, Y + Rows + 1, 15, 3, 0, ""); }

// Rows + 1 lines are visible, so a page of Rows keeps one row in sight across the jump. With Rows
// = 0 the minimum of 1 keeps the paging keys moving.
int ListBrowser::PageStep() const noexcept { return std::max<int>(Rows, 1); }

// Current is settled first because Top is derived from it. With Rows = 9, Top = 1, Count = 12 and
// Current = 15, Current becomes 12 and Top 3, which puts row 12 on the last visible line.
void ListBrowser::KeepCurrentInView() noexcept {
  Current = std::clamp<int32_t>(Current, 1, std::max<int32_t>(Count, 1));
  if (Top > Current) Top = Current;
  if (Current > Top + Rows) Top = Current - Rows;
  if (Top < 1) Top = 1;
}

void ListBrowser::DrawScrollBar() {
  if (Count <= Rows) return;
  // A list of one row on a single line has a thumb with nowhere to go.
  const int den = Count - 1;
  // Scales row 1 to Count onto line offsets 0 to Rows: row 51 of 101 with Rows = 20 gives 50 * 20
  // / 100 = 10. The product is taken in 64 bits, as a long list could overflow 32.
  int t = den > 0 && Current > 1 ? RoundRatio(static_cast<long long>(Current - 1) * Rows, den) : 0;
  t = std::clamp<int>(t, 0, Rows);
  if (t == ThumbRow) return;
  ThumbRow = Narrow(t);
  const int col = X + Width + 2;
  CellChar(col, Y - 1) = 0x1E;
  CellAttr(col, Y - 1) = kBarAttr;
  for (int line = Y; line <= Y + Rows; ++line) {
    CellChar(col, line) = 0xB1;
    CellAttr(col, line) = kBarAttr;
  }
  CellChar(col, Y + Rows + 1) = 0x1F;
  CellAttr(col, Y + Rows + 1) = kBarAttr;
  CellChar(col, Y + t) = 0xFE;
  CellAttr(col, Y + t) = kThumbAttr;
  platform::GotoXY(80, TextScreen().ScreenRows);
}

// Only the attributes change, so the row's text stays.  A current row off
// the visible lines paints nothing: it would land on the frame or on
// whatever lies beside the list.
void ListBrowser::SetRowAttributes(uint8_t attr) {
  // The text attribute is set even when the current row is out of view; only the painting of cells
  // is skipped then.
  platform::SetTextAttr(attr);
  const int offset = Current - Top;
  if (offset < 0 || offset > Rows) return;
  for (int col = HiliteCol; col <= HiliteCol + HiliteWidth; ++col) CellAttr(col, Y + offset) = attr;
}

void ListBrowser::HighlightRow() { SetRowAttributes(kHighlightAttr); }
void ListBrowser::UnhighlightRow() { SetRowAttributes(kNormalRowAttr); }

int16_t ListBrowser::HandleKey(uint8_t ch, int16_t extended) {
  HideMouseCursor();
  bool moved = false;
  // Scan codes and characters share the same byte values, so ch can be read only together with
  // extended.
  if (extended == 1) {
    switch (ch) {
      case platform::kScanUp:
        UnhighlightRow();
        if (Current > 1) {
          --Current;
          // Moving off the top line scrolls a single line instead of redrawing the page.
          if (Current < Top) ScrollBack();
        }
        moved = true;
        break;
      case platform::kScanDown:
        UnhighlightRow();
        if (Current < Count) {
          ++Current;
          if (Current > Top + Rows) ScrollForward();
        }
        moved = true;
        break;
      case platform::kScanPgUp:
        UnhighlightRow();
        if (Current > 1) {
          // Top and Current move by the same step, so the highlight keeps its line: Rows = 9, Top
          // = 20 and Current = 25 become 11 and 16. When Top would pass row 1, both land on row 1.
          int cur = Current - PageStep(), top = Top - PageStep();
          if (top < 1) cur = top = 1;
          Current = std::max(cur, 1);
          Top = top;
        }
        DrawRows();
        moved = true;
        break;
      case platform::kScanPgDn: {
        UnhighlightRow();
        int cur = Current, top = Top;
        if (cur < Count) {
          cur += PageStep();
          top += PageStep();
        }
        // Near the end the jump goes to the last row. With Rows = 9, Count = 50, Top = 30 and
        // Current = 36, the step gives 39 and 45; 45 is beyond 41, so Top becomes 41 and Current
        // 50.
        if (Count > Rows && (cur > Count - Rows || top > Count - Rows)) {
          top = Count - Rows;
          cur = Count;
        } else if (Count <= Rows && (cur > Count || top > Count)) {
          // An empty list keeps its first line current.
          top = 1;
          cur = std::max<int>(Count, 1);
        }
        Current = cur;
        Top = top;
        DrawRows();
        moved = true;
        break;
      }
      // The action calls leave moved false, so an operation that alters the list has to do its own
      // repainting.
      case platform::kScanIns: AddRow(Current); break;
      case platform::kScanDel: RemoveRow(Current); break;
      default: break;
    }
  } else {
    switch (ch) {
      case platform::kKeyEnter: EditRow(Current); break;
      case ' ': MarkRow(Current); break;
      case 'C': case 'c': case 'F': case 'f': Find(); break;
      case 'G': case 'g': GKeyAction(); break;
      case 'I': case 'i': Import(); break;
      case 'M': case 'm': Manage(); break;
      case 'N': case 'n': AddRow(Current); break;
      case 'O': case 'o': OKeyAction(Current); break;
      default: break;
    }
  }
  if (moved) {
    DrawScrollBar();
    HighlightRow();
  }
  ShowMouseCursor();
  return 0;
}

void ListBrowser::EditRow(int32_t) {}
void ListBrowser::AddRow(int32_t) {}
void ListBrowser::RemoveRow(int32_t) {}
void ListBrowser::MarkRow(int32_t) {}
void ListBrowser::CopyMarked() {}
void ListBrowser::OKeyAction(int32_t) {}
void ListBrowser::Manage() {}
void ListBrowser::Find() {}
void ListBrowser::GKeyAction() {}
void ListBrowser::Import() {}

void ListBrowser::DrawRows() {
  for (int i = 0; i <= Rows && Top + i <= Count; ++i) {
    if (Top + i < 1) continue;
    DrawRow(Narrow(X + 2), Narrow(Y + i), Top + i);
  }
}

// Without a row below the page (or above it) nothing scrolls: moving the
// lines would show a row twice or one that does not exist.
void ListBrowser::ScrollForward() {
  // The pointer is a character written into the screen cells. Scrolled along with them, it would
  // leave a stray block behind, because hiding restores only the cell where it was drawn.
  HideMouseCursor();
  if (Top + Rows >= Count) return;
  ++Top;
  ScrollRect(X - 1, Y, X + Width - 1, Y + Rows, 1);
  // Comes before DrawRow, so the highlight is already the text attribute when the new row is
  // drawn.
  HighlightRow();
  DrawRow(Narrow(X + 2), Narrow(Y + Rows), Top + Rows);
}

void ListBrowser::ScrollBack() {
  HideMouseCursor();
  if (Top <= 1) return;
  --Top;
  ScrollRect(X - 1, Y + 1, X + Width - 1, Y + Rows + 1, -1);
  HighlightRow();
  DrawRow(Narrow(X + 2), Y, Top);
}

std::string ListBrowser::HandleMouse() {
  const int b = TrackMouseCursor();
  HandleClick(b, MouseCursor().MouseCol + 1, MouseCursor().MouseRow + 1);
  return {};
}

void ListBrowser::HandleClick(int b, int c, int r) {
  if (b == 0) return;
  if (c >= HiliteCol && c <= HiliteCol + HiliteWidth && r >= Y && r <= Y + Rows) {
    const int k = r - Y + Top;
    if (k != Current && k >= 1 && k <= Count) {
      HideMouseCursor();
      UnhighlightRow();
      Current = k;
      DrawScrollBar();
      HighlightRow();
      ShowMouseCursor();
    }
  }
  // The bar also takes clicks one column to either side of it. Past this test Count - Rows is at
  // least 1, so it can serve as Top below.
  if (Count <= Rows || c < X + Width + 1 || c > X + Width + 3) return;
  // The highlight follows DrawRows because drawing a row may set its colours anew. Callers must
  // have hidden the pointer and unhighlighted the old row first.
  const auto redraw = [this] {
    DrawScrollBar();
    DrawRows();
    HighlightRow();
    ShowMouseCursor();
  };
  if (r == Y + Rows + 1) {
    HideMouseCursor();
    UnhighlightRow();
    const int top = Top + PageStep();
    Current = std::min<int32_t>(top, Count);
    Top = std::min<int32_t>(top, Count - Rows);
    redraw();
    platform::Delay(kArrowPauseMs);
  } else if (r == Y - 1) {
    HideMouseCursor();
    UnhighlightRow();
    Top = std::max(Top - PageStep(), 1);
    Current = Top;
    redraw();
    platform::Delay(kArrowPauseMs);
  } else if (r >= Y && r <= Y + Rows) {
    // The track: its lines stand for rows 1 to Count, evenly spread.
    const int p = Rows > 0 ? RoundRatio(static_cast<long long>(r - Y) * (Count - 1), Rows) + 1 : 1;
    // Keeps a button held on one spot of the track from repainting the list on each poll.
    if (p == Current) return;
    HideMouseCursor();
    UnhighlightRow();
    Current = p;
    Top = std::min<int32_t>(p, Count - Rows);
    redraw();
  }
}

void FocusForm(ListBrowser& list, Form& form) {
  HideMouseCursor();
  if (form.Current) form.Current->Show();
  list.FocusOnList = 0;
  ShowMouseCursor();
}

void FocusList(ListBrowser& list, Form& form) {
  HideMouseCursor();
  list.HighlightRow();
  if (form.Current) form.Current->Hide();
  list.FocusOnList = 1;
  ShowMouseCursor();
}

int16_t ListFormPoll(ListBrowser& list, Form& form) {
  // The mouse is read once for the whole step: a click whose press and
  // release arrive together would otherwise be seen as pressed by the
  // focus test and as released by the side that should take it.
  const int b = TrackMouseCursor();
  const int col = MouseCursor().MouseCol + 1, row = MouseCursor().MouseRow + 1;
  const int barCol = list.X + list.Width + 2;
  if (b != 0) {
    // Column barCol + 1 moves the focus to neither side, though HandleClick still counts it as
    // part of the scroll bar.
    if (col > barCol + 1 && list.FocusOnList) FocusForm(list, form);
    else if (col < barCol + 1 && !list.FocusOnList) FocusList(list, form);
  }

  services::GiveUpTimeSlice();

  bool formGave = false, listGave = false;
  if (platform::KeyPressed()) {
    uint8_t ch = static_cast<uint8_t>(platform::ReadKey());
    int16_t extended = 0;
    // A zero byte announces an extended key; its scan code is the next byte.
    if (ch == 0) {
      ch = static_cast<uint8_t>(platform::ReadKey());
      extended = 1;
    }
    FormEngine().LastKey = ch;
    if (ch == platform::kKeyEsc) return kListPollEscape;
    // Right leaves only the list and Left only the form; on the other side they stay ordinary keys
    // for HandleKey.
    if (extended == 1 && ch == platform::kScanRight && list.FocusOnList) {
      FocusForm(list, form);
    } else if (extended == 1 && ch == platform::kScanLeft && !list.FocusOnList) {
      FocusList(list, form);
    } else if ((extended == 0 && ch == platform::kKeyTab) || (extended == 1 && ch == platform::kScanShiftTab)) {
      if (list.FocusOnList) FocusForm(list, form);
      else FocusList(list, form);
    } else if (list.FocusOnList) {
      listGave = list.HandleKey(ch, extended) != 0;
    } else {
      formGave = form.HandleKey(ch, extended) != 0;
    }
  }

  // The focus is looked at again, since the key just handled may have moved it.
  if (list.FocusOnList) {
    list.HandleClick(b, col, row);
  } else {
    const std::string name = form.FieldAtCell(b, col, row);
    if (!name.empty()) {
      HideMouseCursor();
      form.SelectField(name);
      ShowMouseCursor();
      // Without this wait, a button still held would select the field again on the next step.
      WaitMouseRelease();
    }
    if (form.PendingKey != 0 && form.HandleKey(0, 0) != 0) formGave = true;
  }

  if (listGave) return kListPollList;
  if (formGave) return kListPollForm;
  return kListPollNone;
}

}  // namespace textui
