// The text-mode mouse pointer: a full block written over the cell under the
// mouse, with the covered character put back when it moves or hides.  The
// driver's pixel position becomes a cell here; the text cursor's insert and
// overwrite shapes are set here too.
#pragma once
#include <cstdint>

namespace textui {

extern int CellHeight;           // driver pixels per text row: 9 or 19
extern int MouseCol, MouseRow;   // the pointer's cell as last read, from 0
extern int PointerCol, PointerRow;
extern uint8_t PointerSavedChar;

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
