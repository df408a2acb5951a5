// What the list editors of the board's files share, whatever their rows
// hold: the colours of their rows, how a row is written, and how a list is
// drawn again after its rows changed.  Each drawing hides the mouse
// pointer while it draws and shows it again; those with the scroll bar
// draw it anew (a changed Count moves its thumb even where Current stays).
#pragma once
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "textui/list_browser.h"

namespace config {

// A list editor's rows: light cyan on cyan.
inline constexpr uint8_t kListRowFg = 11, kListRowBg = 3;

// A file's count of records as a list's Count: a file may hold more than
// a list can number, and the list then ends at the last row it can.
inline int32_t ListCount(int64_t records) { return static_cast<int32_t>(std::min<int64_t>(records, INT32_MAX)); }

class ListEditorFrame : public textui::ListBrowser {
 public:
  // The frame, the scroll bar, the rows and the highlight: the list as it
  // opens, or with rows moved on the page.
  void DrawList();
  // The scroll bar, the rows and the highlight, inside the frame.
  void DrawListRows();
  // After rows were added: as DrawListRows, the highlight taken off before
  // the rows are drawn.
  void DrawAddedRows();
  // The rows and the highlight only, after a row changed in place.
  void RedrawRows();
  // After rows came or went, `count` the rows now: the highlight one row
  // up (row 1 stays), Top one back when the list would end above the last
  // line (and Top is above 1), Current kept in view, and the list drawn
  // from its frame.
  void RedrawRecounted(int32_t count);

  // Text at column x of line y in the rows' colours.
  static void WriteRowText(int x, int y, std::string_view text);
  // Line y blank in the rows' colours from column x to the list's right
  // edge, first thing in drawing a row: a shorter name or number drawn
  // next leaves nothing of the row drawn there before.
  void BlankRowLine(int x, int y) const;

 protected:
  ListEditorFrame() = default;

 private:
  void Draw(bool frame, bool unhighlightFirst);
};

}  // namespace config
