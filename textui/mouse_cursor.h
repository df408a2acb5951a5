// The text-mode mouse pointer: a full block written over the cell under the
// mouse, with the covered character put back when it moves or hides.  The
// driver's pixel position becomes a cell here; the text cursor's insert and
// overwrite shapes are set here too.
#pragma once
#include <cstdint>

namespace textui {

struct MouseCursorState {
  int CellHeight = 9;                   // driver pixels per text row: 9 or 19
  int MouseCol = 0, MouseRow = 0;       // the pointer's cell as last read, from 0
  int PointerCol = 1, PointerRow = 1;   // where the block stands, from 1
  uint8_t PointerSavedChar = ' ';       // the character under the block
  // Whether the block stands on the screen now.  Shows and hides are meant
  // to come in pairs; keeping this flag makes an unpaired call harmless (a
  // second show does not save the block as the covered character).
  bool drawn = false;
  // No pointer is drawn before InitMouseCursor, nor without a mouse.
  bool active = false;
};

// The module's state.  Tests put it back with ResetMouseCursor.
MouseCursorState& MouseCursor() noexcept;
// No pointer, nothing drawn, as before InitMouseCursor.  A block left on
// the screen is forgotten, not taken away: the screen is the caller's.
void ResetMouseCursor() noexcept;

void InitMouseCursor();
void ResetMouseDriver();
void SetMouseRange(int x1, int y1, int x2, int y2);
void SetMousePosition(int col, int row);
// The pointer's cell (from 0) and the buttons: 1 left alone, 2 right alone,
// 0 for none or both.
int ReadMouseCell(int& col, int& row);
void ShowMouseCursor();
void HideMouseCursor();
int TrackMouseCursor();
void WaitMouseRelease();
void DrawMouseCursor(int col, int row);
uint8_t ScreenCharAt(int col, int row);
void PutScreenChar(uint8_t ch, int col, int row);
void SetBlockCursor();
void SetLineCursor();
void EmptyMouseHook();

}  // namespace textui
