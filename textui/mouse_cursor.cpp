#include "textui/mouse_cursor.h"

#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "textui/screen.h"

namespace textui {

int CellHeight = 9;
int MouseCol = 0, MouseRow = 0;
int PointerCol = 1, PointerRow = 1;
uint8_t PointerSavedChar = ' ';

namespace {
// Whether the block stands on the screen now.  Shows and hides are meant to
// come in pairs; keeping this flag makes an unpaired call harmless (a second
// show does not save the block as the covered character).
bool g_drawn = false;
// No pointer is drawn before InitMouseCursor, nor without a mouse.
bool g_active = false;
}  // namespace

void InitMouseCursor() {
  // Started again while its block stands on the screen (after a child
  // program, a restored screen shows it at once): the block goes first.
  if (g_drawn) HideMouseCursor();
  CellHeight = ScreenRows == 50 ? 9 : 19;
  g_drawn = false;
  g_active = platform::MouseReset() > 0;
  // A terminal reports cells: have it report them in our cell arithmetic.
  platform::MouseSetCellSize(8, CellHeight);
  SetMouseRange(0, 0, 639, 479);
  SetMousePosition(39, 239 / CellHeight);
}

void ResetMouseDriver() {
  if (g_drawn) HideMouseCursor();
  g_active = false;
  platform::MouseReset();
}

void SetMouseRange(int x1, int y1, int x2, int y2) { platform::MouseSetRange(x1, y1, x2, y2); }

void SetMousePosition(int col, int row) {
  platform::MouseSetPosition(col * 8, row * CellHeight);
  MouseCol = col;
  MouseRow = row;
}

int ReadMouseCell(int& col, int& row) {
  int x = 0, y = 0;
  platform::MouseGetPosition(x, y);
  col = x / 8;
  row = y / CellHeight;
  // The driver's range reaches below the last text row; keep the cell on
  // the screen so the pointer never stands in unseen memory.
  if (row > ScreenRows - 1) row = ScreenRows - 1;
  if (col > 79) col = 79;
  const uint8_t b = platform::MouseButtons();
  return b == 1 ? 1 : b == 2 ? 2 : 0;
}

void ShowMouseCursor() {
  if (!g_active) return;
  if (g_drawn) HideMouseCursor();
  int c = 0, r = 0;
  int x = 0, y = 0;
  platform::MouseGetPosition(x, y);
  c = x / 8;
  r = y / CellHeight;
  if (r > ScreenRows - 1) r = ScreenRows - 1;
  if (c > 79) c = 79;
  MouseCol = c;
  MouseRow = r;
  DrawMouseCursor(c, r);
}

void HideMouseCursor() {
  if (!g_drawn) return;
  PutScreenChar(PointerSavedChar, PointerCol, PointerRow);
  g_drawn = false;
}

int TrackMouseCursor() {
  int c = 0, r = 0;
  const int b = ReadMouseCell(c, r);
  if (c != MouseCol || r != MouseRow) {
    HideMouseCursor();
    MouseCol = c;
    MouseRow = r;
    if (g_active) DrawMouseCursor(c, r);
  }
  return b;
}

void WaitMouseRelease() {
  int c = 0, r = 0;
  while (ReadMouseCell(c, r) != 0) platform::WaitForInput(10);
}

void DrawMouseCursor(int col, int row) {
  PointerCol = col + 1;
  PointerRow = row + 1;
  PointerSavedChar = ScreenCharAt(PointerCol, PointerRow);
  PutScreenChar(0xDB, PointerCol, PointerRow);
  g_drawn = true;
}

uint8_t ScreenCharAt(int col, int row) { return CellChar(col, row); }
void PutScreenChar(uint8_t ch, int col, int row) { CellChar(col, row) = ch; }

void SetBlockCursor() { platform::SetCursorShape(0, 7); }
void SetLineCursor() { platform::SetCursorShape(6, 7); }

void EmptyMouseHook() {}

}  // namespace textui
