// The editor's text screen: its size, the desktop, double-line frames with
// shadow and title bar, scrolling a rectangle, saving and restoring the
// whole screen, the centred NOTE box, and writing at the console cursor.
// Everything here writes text memory directly.
//
// Rows count from 1.  DrawFrame and ScrollRect count columns from 0; the
// console cursor, WriteAtCursor and field positions count them from 1.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace textui {

constexpr std::size_t kScreenSaveBytes = 8000;
using ScreenSaveBuffer = std::array<uint8_t, kScreenSaveBytes>;

struct TextScreenState {
  int ScreenRows = 50;     // 50, or 25 with "-25"
  int ScreenCells = 4000;  // 4000 or 2000
  int ListRows = 36;       // rows of the full-height lists: 36 or 11
  int NoteBoxLeft = 0;     // the NOTE box's left frame column, from 0
  // The screen under the NOTE box while one is shown.
  std::unique_ptr<ScreenSaveBuffer> noteBoxScreen;
};

// The module's state.  Tests put it back with ResetTextScreen.
TextScreenState& TextScreen() noexcept;
// The 50-row screen and no NOTE box (the screen under a box left shown is
// dropped, not put back).
void ResetTextScreen() noexcept;

// Switches the screen size to 25 or 50 rows.
void SetScreenSize(int rows) noexcept;

// Attribute bytes: foreground in bits 0-3, background in 4-6, blink in 7.
constexpr uint8_t Attr(int fg, int bg) noexcept {
  return static_cast<uint8_t>((fg & 0x0F) | ((fg > 15) ? 0x80 : 0) | ((bg & 7) << 4));
}

void DrawDesktop();
void ScrollRect(int x1, int y1, int x2, int y2, int direction);
void DrawFrame(int x1, int y1, int x2, int y2, uint8_t fg, uint8_t bg, uint8_t shadow,
               std::string_view title);
void SaveScreen(ScreenSaveBuffer& buffer);
void RestoreScreen(const ScreenSaveBuffer& buffer);
// The screen saved for as long as this lives (while a small screen is open
// over another), and put back when it goes or on Restore.  Without memory
// for the copy nothing is saved, and nothing is put back.
class SavedScreen {
 public:
  SavedScreen();
  ~SavedScreen();
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;
  // Puts the screen back now; once only.
  void Restore();

 private:
  std::unique_ptr<ScreenSaveBuffer> buffer_;
};
// The NOTE box: the message on row 9, centred, in a red box titled "NOTE".
// A message wider than kNoteLineWidth is wrapped at its blanks onto the
// rows below (a word wider than a line is cut), so the box and its shadow
// stay within the 80 columns.
constexpr std::size_t kNoteLineWidth = 71;
std::vector<std::string> NoteBoxLines(std::string_view message);
void ShowNoteBox(std::string_view message);
void HideNoteBox();
bool NoteBoxShown() noexcept;
void WriteAtCursor(std::string_view text, uint8_t fg, uint8_t bg);

// A cell of the screen, 1-based; cells outside the 80 x 50 text memory are
// ignored on write and read as 0.
uint8_t& CellChar(int col, int row) noexcept;
uint8_t& CellAttr(int col, int row) noexcept;

}  // namespace textui
