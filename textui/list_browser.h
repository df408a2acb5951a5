// The editor's scrolling list: a column of rows on the text screen with a
// highlighted current row, a scroll bar on the right edge of its frame,
// movement keys, action keys that call operations the concrete lists fill
// in, and mouse handling for rows and scroll bar.  Beside it, one step of
// the poll loop that shares keys and clicks between a list and a form.
//
// Geometry, from X, Y, Width and Rows: lines Y to Y + Rows show rows Top to
// Top + Rows, drawn from column X + 2; the highlight covers columns HiliteCol
// to HiliteCol + HiliteWidth; scrolling moves columns X to X + Width; the
// scroll bar stands in column X + Width + 2 from line Y - 1 to Y + Rows + 1.
// Columns here count from 1.
#pragma once
#include <cstdint>
#include <string>

namespace textui {

class Form;

// What ListFormPoll adds to the NavCode values of a form.
enum ListPollCode : int16_t {
  kListPollNone = 0,
  kListPollForm = 8,     // the form gave a non-zero NavCode
  kListPollList = 9,     // the list's HandleKey gave a non-zero result
  kListPollEscape = 12,  // Esc
};

class ListBrowser {
 public:
  virtual ~ListBrowser() = default;
  ListBrowser(const ListBrowser&) = delete;
  ListBrowser& operator=(const ListBrowser&) = delete;

  // What the list does when the editor leaves its screen (writing back,
  // closing its file, taking the current row); the editor calls it once
  // before it destroys the list.
  virtual void Done() = 0;
  // Draws the scroll bar when the thumb moved; a list of Rows + 1 rows or
  // fewer has none.  ThumbRow -1 forces the drawing.
  virtual void DrawScrollBar();
  virtual void HighlightRow();
  virtual void UnhighlightRow();
  // Movement and action keys; extended is 1 for a scan code.  Always 0.
  virtual int16_t HandleKey(uint8_t ch, int16_t extended);
  // The row actions; the base does nothing.  row is the current row.
  virtual void EditRow(int32_t row);
  virtual void AddRow(int32_t row);
  virtual void RemoveRow(int32_t row);
  virtual void MarkRow(int32_t row);
  virtual void CopyMarked();
  virtual void OKeyAction(int32_t row);
  virtual void Manage();
  virtual void Find();
  virtual void GKeyAction();
  virtual void Import();
  // Draws row `row` at column x of screen line y.
  virtual void DrawRow(int16_t x, int16_t y, int32_t row) = 0;
  // Every visible row; lines below the last row are left as they are.
  virtual void DrawRows();
  // One line on or back, by scrolling the screen and drawing the line that
  // comes into view.  Both leave the mouse pointer hidden for the caller.
  virtual void ScrollForward();
  virtual void ScrollBack();

  // A pressed button on a row makes it current; on the scroll bar's arrows
  // it pages, on its track it jumps.  Reads the mouse itself.  Always "".
  std::string HandleMouse();
  // The same for a button state and 1-based cell the caller has read
  // already, so that a poll step acts on one reading of the mouse.
  void HandleClick(int buttons, int col, int row);

  // Brings Current back into 1..Count (1 for an empty list) and Top so that
  // Current is on a visible line, for a list that changed Count or moved
  // Current itself.  Draws nothing.
  void KeepCurrentInView() noexcept;

  int16_t X = 0, Y = 0, Width = 0;
  int16_t Rows = 0;             // offset of the last visible line
  int16_t HiliteCol = 0, HiliteWidth = 0;
  // Rows are numbered in 32 bits, from 1: a list reaches every record its
  // file holds (a board of 100 000 users), whatever the records count in.
  int32_t Top = 1;              // row shown on line Y
  int32_t Count = 0;            // rows
  int16_t ThumbRow = -1;        // line offset of the thumb last drawn
  int32_t Current = 1;
  uint8_t FocusOnList = 1;      // beside a form: 1 while keys go to the list

  // The set-up every concrete list shares: the place and size, the
  // highlight one column in from the frame on each side, the first row
  // current, the focus on the list, no rows yet.  Draws nothing; the
  // concrete list sets Count and draws.  The constructor does the same for
  // a list made in its place.
  void Place(int x, int y, int width, int rows) noexcept;
  // The plain frame of a list, white on cyan, around its rows and its
  // scroll bar.
  void DrawPlainFrame() const;

 protected:
  ListBrowser() = default;
  ListBrowser(int x, int y, int width, int rows) noexcept;

 private:
  // Rows moved by a page: Rows, and at least one line.
  int PageStep() const noexcept;
  void SetRowAttributes(uint8_t attr);
};

// Keys go to the form: its current field looks selected; the list's row
// stays highlighted.
void FocusForm(ListBrowser& list, Form& form);
// Keys go to the list: its row highlighted, the form's field normal.
void FocusList(ListBrowser& list, Form& form);

// One poll step of a list beside a form: a click moves the focus to the
// side it falls on, a waiting key is read into LastKey and goes to the
// focused side (Tab, Shift-Tab, Left and Right move the focus), and the
// focused side takes the click.  Returns 0, kListPollForm, kListPollList
// or kListPollEscape.
int16_t ListFormPoll(ListBrowser& list, Form& form);

}  // namespace textui
