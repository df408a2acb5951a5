#include "textui/mouse_cursor.h"

#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "textui/screen.h"

namespace textui {

MouseCursorState& MouseCursor() noexcept {
  static MouseCursorState state;
  return state;
}

void ResetMouseCursor() noexcept { MouseCursor() = MouseCursorState{}; }

void InitMouseCursor() {
  MouseCursorState& m = MouseCursor();
  // Started again while its block stands on the screen (after a child
  // program, a restored screen shows it at once): the block goes first.
  if (m.drawn) HideMouseCursor();
  m.CellHeight = TextScreen().ScreenRows == 50 ? 9 : 19;
  m.drawn = false;
  m.active = platform::MouseReset() > 0;
  // A terminal reports cells: have it report them in our cell arithmetic.
  platform::MouseSetCellSize(8, m.CellHeight);
  SetMouseRange(0, 0, 639, 479);
  SetMousePosition(39, 239 / m.CellHeight);
}

void ResetMouseDriver() {
  MouseCursorState& m = MouseCursor();
  if (m.drawn) HideMouseCursor();
  m.active = false;
  platform::MouseReset();
}

void SetMouseRange(int x1, int y1, int x2, int y2) { platform::MouseSetRange(x1, y1, x2, y2); }

void SetMousePosition(int col, int row) {
  MouseCursorState& m = MouseCursor();
  platform::MouseSetPosition(col * 8, row * m.CellHeight);
  m.MouseCol = col;
  m.MouseRow = row;
}

int ReadMouseCell(int& col, int& row) {
  int x = 0, y = 0;
  platform::MouseGetPosition(x, y);
  col = x / 8;
  row = y / MouseCursor().CellHeight;
  // The driver's range reaches below the last text row; keep the cell on
  // the screen so the pointer never stands in unseen memory.
  const int lastRow = TextScreen().ScreenRows - 1;
  if (row > lastRow) row = lastRow;
  if (col > 79) col = 79;
  const uint8_t b = platform::MouseButtons();
  return b == 1 ? 1 : b == 2 ? 2 : 0;
}

void ShowMouseCursor() {
  MouseCursorState& m = MouseCursor();
  if (!m.active) return;
  if (m.drawn) HideMouseCursor();
  int c = 0, r = 0;
  int x = 0, y = 0;
  platform::MouseGetPosition(x, y);
  c = x / 8;
  r = y / m.CellHeight;
  const int lastRow = TextScreen().ScreenRows - 1;
  if (r > lastRow) r = lastRow;
  if (c > 79) c = 79;
  m.MouseCol = c;
  m.MouseRow = r;
  DrawMouseCursor(c, r);
}

void HideMouseCursor() {
  MouseCursorState& m = MouseCursor();
  if (!m.drawn) return;
  PutScreenChar(m.PointerSavedChar, m.PointerCol, m.PointerRow);
  m.drawn = false;
}

int TrackMouseCursor() {
  MouseCursorState& m = MouseCursor();
  int c = 0, r = 0;
  const int b = ReadMouseCell(c, r);
  if (c != m.MouseCol || r != m.MouseRow) {
    HideMouseCursor();
    m.MouseCol = c;
    m.MouseRow = r;
    if (m.active) DrawMouseCursor(c, r);
  }
  return b;
}

void WaitMouseRelease() {
  int c = 0, r = 0;
  while (ReadMouseCell(c, r) != 0) platform::WaitForInput(10);
}

void DrawMouseCursor(int col, int row) {
  MouseCursorState& m = MouseCursor();
  m.PointerCol = col + 1;
  m.PointerRow = row + 1;
  m.PointerSavedChar = ScreenCharAt(m.PointerCol, m.PointerRow);
  PutScreenChar(0xDB, m.PointerCol, m.PointerRow);
  m.drawn = true;
}

uint8_t ScreenCharAt(int col, int row) { return CellChar(col, row); }
void PutScreenChar(uint8_t ch, int col, int row) { CellChar(col, row) = ch; }

void SetBlockCursor() { platform::SetCursorShape(0, 7); }
void SetLineCursor() { platform::SetCursorShape(6, 7); }

void EmptyMouseHook() {}

}  // namespace textui
