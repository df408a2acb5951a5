/*
 * Drawing goes straight into text memory as pairs of bytes, a character followed by its attribute,
 * while the console is used for its cursor and its current colours. Single cells are reached
 * through one bounds-checked lookup, so frames, shadows and texts may run over the screen's edge;
 * whole-screen copies and the desktop fill skip that lookup and rely on the recorded cell count
 * instead. One shared state holds the screen size and the copy of what lies under the NOTE box. A
 * box therefore has to be shown after the size is set, and hidden before the size changes.
 */
#include "textui/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/console/console.h"
#include "platform/runtime/heap.h"
#include "textui/mouse_cursor.h"

namespace textui {

namespace {

// Cells outside text memory land here, so drawing near the screen's edge
// can never write past it.
uint8_t g_scratch[2];

// Cell (80, 25) lies at ((25 - 1) * 80 + 79) * 2 = byte 3998. The scratch pair is zeroed on each
// call that falls outside, so a value written to one outside cell is not read back from another.
// Such a reference is shared, so it should not be kept.
uint8_t* CellPtr(int col, int row) noexcept {
  if (col < 1 || col > platform::kTextCols || row < 1 || row > platform::kTextMaxRows) {
    g_scratch[0] = g_scratch[1] = 0;
    return g_scratch;
  }
  return platform::TextMemory() + ((row - 1) * platform::kTextCols + (col - 1)) * 2;
}

// The colours stay current in the console after the call; DrawFrame and WriteAtCursor read them
// back as one attribute byte through TextAttr.
void SetColours(uint8_t fg, uint8_t bg) noexcept {
  platform::TextColor(fg);
  platform::TextBackground(bg);
}

// A shadow cell: dark grey on black goes black, anything else dark grey, so
// a shadow drawn over a shadow goes black.
void ToggleShadow(int col0, int row) noexcept {
  uint8_t& a = CellAttr(col0 + 1, row);
  a = (a == 0x08) ? 0x00 : 0x08;
}

}  // namespace

TextScreenState& TextScreen() noexcept {
  static TextScreenState state;
  return state;
}

void ResetTextScreen() noexcept { TextScreen() = TextScreenState{}; }

uint8_t& CellChar(int col, int row) noexcept { return CellPtr(col, row)[0]; }
uint8_t& CellAttr(int col, int row) noexcept { return CellPtr(col, row)[1]; }

// Only the recorded sizes change here; nothing is redrawn. The cell count must stay rows times 80,
// because it sets the length of the desktop fill and of screen copies. Any value other than 25
// selects 50 rows.
void SetScreenSize(int rows) noexcept {
  TextScreenState& s = TextScreen();
  if (rows == 25) {
    s.ScreenRows = 25;
    s.ScreenCells = 2000;
    s.ListRows = 11;
  } else {
    s.ScreenRows = 50;
    s.ScreenCells = 4000;
    s.ListRows = 36;
  }
}

void DrawDesktop() {
  EmptyMouseHook();
  uint8_t* mem = platform::TextMemory();
  for (int i = 0; i < TextScreen().ScreenCells; ++i) {
    mem[i * 2] = ' ';
    mem[i * 2 + 1] = 0x1E;
  }
  SetColours(0, 7);
  platform::GotoXY(1, 1);
  platform::ClrEol();
  platform::GotoXY(1, TextScreen().ScreenRows);
  platform::ClrEol();
  // The cursor is still at column 1 of the last row, as ClrEol does not move it, so the text
  // starts there.
  WriteAtCursor(" HELP: ", 4, 7);
  platform::GotoXY(75, 1);
}

// Fills rows y1 to y2 - 1 from the row below when direction is 0 or more, otherwise from the row
// above. With y1 = 3 and y2 = 10, scrolling up copies row 4 to 3 and so on to row 10 to 9, and row
// 10 keeps its text. Scrolling down copies row 8 to 9 first and row 2 to 3 last. The order
// matters: the other way round, one row would be repeated through the whole window.
void ScrollRect(int x1, int y1, int x2, int y2, int direction) {
  // Row by row where both rows lie in text memory: a long import scrolls
  // its window once a line.
  const int c1 = x1 + 1, c2 = x2 + 1;
  const auto inMemory = [](int row) { return row >= 1 && row <= platform::kTextMaxRows; };
  bool rowWise = c1 >= 1 && c1 <= c2 && c2 <= platform::kTextCols;
  for (int y = y1; rowWise && y <= y2 - 1; ++y) rowWise = inMemory(y) && inMemory(direction >= 0 ? y + 1 : y - 1);
  if (rowWise) {
    const std::size_t n = static_cast<std::size_t>(c2 - c1 + 1) * 2;
    if (direction >= 0) {
      for (int y = y1; y <= y2 - 1; ++y) std::memmove(&CellChar(c1, y), &CellChar(c1, y + 1), n);
    } else {
      for (int y = y2 - 1; y >= y1; --y) std::memmove(&CellChar(c1, y), &CellChar(c1, y - 1), n);
    }
    return;
  }
  // The cell-by-cell path serves rectangles that reach outside text memory, where a block copy
  // would overrun the two scratch bytes behind an outside cell.
  for (int x = x1; x <= x2; ++x) {
    if (direction >= 0) {
      for (int y = y1; y <= y2 - 1; ++y) {
        CellChar(x + 1, y) = CellChar(x + 1, y + 1);
        CellAttr(x + 1, y) = CellAttr(x + 1, y + 1);
      }
    } else {
      for (int y = y2 - 1; y >= y1; --y) {
        CellChar(x + 1, y) = CellChar(x + 1, y - 1);
        CellAttr(x + 1, y) = CellAttr(x + 1, y - 1);
      }
    }
  }
}

void DrawFrame(int x1, int y1, int x2, int y2, uint8_t fg, uint8_t bg, uint8_t shadow,
               std::string_view title) {
  SetColours(fg, bg);
  const uint8_t a = platform::TextAttr();
  for (int x = x1; x <= x2; ++x) {
    for (int y = y1; y <= y2; ++y) {
      CellAttr(x + 1, y) = a;
      // The right-hand shadow is two cells wide and starts one row below the top. Each shadow cell
      // must be toggled exactly once per frame, since a second toggle turns dark grey into black;
      // hence the test for the last column.
      if (shadow == 1 && x == x2 && y > y1) {
        ToggleShadow(x2 + 1, y);
        ToggleShadow(x2 + 2, y);
      }
      uint8_t ch = ' ';
      // Corners are tested before edges, because a corner cell would also pass the edge tests.
      if (x == x1 && y == y1) ch = 0xC9;
      else if (x == x2 && y == y1) ch = 0xBB;
      else if (x == x1 && y == y2) ch = 0xC8;
      else if (x == x2 && y == y2) ch = 0xBC;
      else if (y == y1 || y == y2) ch = 0xCD;
      else if (x == x1 || x == x2) ch = 0xBA;
      CellChar(x + 1, y) = ch;
    }
  }
  if (shadow == 1) {
    // The bottom shadow starts two columns in from the left and ends under the right-hand shadow,
    // whose rows stop at y2, so the two never share a cell.
    for (int x = x1 + 2; x <= x2 + 2; ++x) ToggleShadow(x, y2 + 1);
  }
  // The title bar replaces the top border, so it has to be drawn after the frame.
  if (!title.empty()) {
    for (int x = x1; x <= x2; ++x) {
      CellChar(x + 1, y1) = ' ';
      CellAttr(x + 1, y1) = 0x70;
    }
    platform::GotoXY(x1 + 1, y1);
    std::string bar;
    bar.reserve(title.size() + 2);
    bar += ' ';
    bar += title;
    bar += ' ';
    WriteAtCursor(bar, 0, 7);
  }
}

// Only the cells of the current size are copied: 8000 bytes at 50 rows, which fills the buffer,
// and 4000 at 25. RestoreScreen takes its length from the same count, so the size must not change
// between the two.
void SaveScreen(ScreenSaveBuffer& buffer) {
  HideMouseCursor();
  std::memcpy(buffer.data(), platform::TextMemory(), static_cast<std::size_t>(TextScreen().ScreenCells) * 2);
  ShowMouseCursor();
}

void RestoreScreen(const ScreenSaveBuffer& buffer) {
  HideMouseCursor();
  std::memcpy(platform::TextMemory(), buffer.data(), static_cast<std::size_t>(TextScreen().ScreenCells) * 2);
  ShowMouseCursor();
}

SavedScreen::SavedScreen() : buffer_(platform::NewChecked<ScreenSaveBuffer>()) {
  if (buffer_) SaveScreen(*buffer_);
}

SavedScreen::~SavedScreen() { Restore(); }

// Dropping the buffer makes a later call, and the destructor, do nothing. When several are alive,
// the newest must be put back first, which nested scopes do by themselves.
void SavedScreen::Restore() {
  if (buffer_) RestoreScreen(*buffer_);
  buffer_.reset();
}

bool NoteBoxShown() noexcept { return TextScreen().noteBoxScreen != nullptr; }

// A message that fits is returned unchanged as one line, even when empty. A longer one loses its
// runs of blanks, so one made of blanks alone gives no lines at all.
std::vector<std::string> NoteBoxLines(std::string_view message) {
  if (message.size() <= kNoteLineWidth) return {std::string(message)};
  // Broken at blanks; a word wider than a line (a long path) is cut.
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < message.size()) {
    if (message[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = message.find(' ', at);
    if (end == std::string_view::npos) end = message.size();
    std::string_view word = message.substr(at, end - at);
    at = end;
    while (!word.empty()) {
      // What the line can still take after a blank.
      const std::size_t room =
          line.empty() ? kNoteLineWidth : kNoteLineWidth - std::min(kNoteLineWidth, line.size() + 1);
      if (word.size() <= room) {
        if (!line.empty()) line += ' ';
        line += word;
        break;
      }
      // The word did not fit behind the present text, so that line is closed and the same word is
      // tried again on an empty one. Only a word too wide for an empty line is cut: 160 characters
      // give pieces of 71 and 71, and the last 18 start the next line.
      if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
        continue;
      }
      lines.emplace_back(word.substr(0, kNoteLineWidth));
      word.remove_prefix(kNoteLineWidth);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

void ShowNoteBox(std::string_view message) {
  TextScreenState& s = TextScreen();
  if (s.noteBoxScreen) HideNoteBox();  // boxes never nest
  // Without memory for the saved screen the box is still shown; hiding it
  // then only leaves it for the caller's next redraw.
  s.noteBoxScreen.reset(platform::NewChecked<ScreenSaveBuffer>());
  if (s.noteBoxScreen) SaveScreen(*s.noteBoxScreen);
  HideMouseCursor();
  std::vector<std::string> lines = NoteBoxLines(message);
  // The lines start on row 9 and the bottom border follows the last; what
  // would fall below the screen's last row is not shown.
  const std::size_t room = static_cast<std::size_t>(std::max(s.ScreenRows - 9, 1));
  if (lines.size() > room) lines.resize(room);
  std::size_t n = 0;
  for (const std::string& l : lines) n = std::max(n, l.size());
  const int width = static_cast<int>(n);
  // At the full width of 71 the left border is at 40 - 37 = 3 and the right at 77, counted from 0,
  // so the shadow takes 78 and 79, the last two columns.
  s.NoteBoxLeft = 40 - (width + 3) / 2;
  DrawFrame(s.NoteBoxLeft, 7, s.NoteBoxLeft + width + 3, 9 + static_cast<int>(lines.size()), 15, 4, 1, "NOTE");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    platform::GotoXY(s.NoteBoxLeft + 3, 9 + static_cast<int>(i));
    WriteAtCursor(lines[i], 14, 4);
  }
}

void HideNoteBox() {
  TextScreenState& s = TextScreen();
  if (s.noteBoxScreen) {
    RestoreScreen(*s.noteBoxScreen);
    s.noteBoxScreen.reset();
  }
  // RestoreScreen ends by showing the mouse cursor, so the cursor has to be hidden again after it.
  HideMouseCursor();
}

void WriteAtCursor(std::string_view text, uint8_t fg, uint8_t bg) {
  SetColours(fg, bg);
  const uint8_t a = platform::TextAttr();
  const int c = platform::WhereX();
  const int r = platform::WhereY();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int col = c + static_cast<int>(i);
    if (col > platform::kTextCols) break;
    CellChar(col, r) = static_cast<uint8_t>(text[i]);
    CellAttr(col, r) = a;
  }
  platform::GotoXY(c + static_cast<int>(text.size()), r);
}

}  // namespace textui
