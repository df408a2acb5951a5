/*
 * Draws a list in a fixed order: frame, scroll bar, rows and last the highlight, which rows
 * painted later would cover. Draw serves the three full drawings, its flags choosing the frame and
 * the early removal of the highlight.
 */
#include "config/lists/list_frame.h"

#include <algorithm>
#include <string>

#include "platform/console/console.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"

namespace config {

void ListEditorFrame::DrawList() { Draw(true, false); }
void ListEditorFrame::DrawListRows() { Draw(false, false); }
void ListEditorFrame::DrawAddedRows() { Draw(false, true); }

void ListEditorFrame::Draw(bool frame, bool unhighlightFirst) {
  textui::HideMouseCursor();
  if (frame) DrawPlainFrame();
  ThumbRow = -1;
  if (unhighlightFirst) UnhighlightRow();
  DrawScrollBar();
  DrawRows();
  HighlightRow();
  textui::ShowMouseCursor();
}

void ListEditorFrame::RedrawRows() {
  textui::HideMouseCursor();
  DrawRows();
  HighlightRow();
  textui::ShowMouseCursor();
}

void ListEditorFrame::RedrawRecounted(int32_t count) {
  if (Current > 1) --Current;
  Count = count;
  // With 8 rows, Top 13 and 20 records cut to 19, 13 + 8 is past 19, so Top becomes 12 and rows 12
  // to 19 fill the page.
  if (Top + Rows > Count && Top > 1) --Top;
  KeepCurrentInView();
  DrawList();
}

void ListEditorFrame::WriteRowText(int x, int y, std::string_view text) {
  platform::GotoXY(x, y);
  textui::WriteAtCursor(text, kListRowFg, kListRowBg);
}

void ListEditorFrame::BlankRowLine(int x, int y) const {
  // Held at 0 or more, as a column past the right edge would turn into a huge unsigned length.
  WriteRowText(x, y, std::string(static_cast<std::size_t>(std::max(0, X + Width - x)), ' '));
}

}  // namespace config
