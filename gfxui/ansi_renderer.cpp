/*
 * Turns a stream of characters into a terminal screen, drawn as pixels or, with AnsiTextOutput
 * set, passed to the text console. AnsiPutChar runs a small state machine: plain characters go to
 * ShowPlain at once, while those of an escape sequence gather in AnsiQueue and AnsiParams until a
 * final character reaches Dispatch or a misfit reaches Fail. Everything works on the one g_ansi,
 * so a sequence may be split over several calls. In graphics mode the exclusive-or underline must
 * be off before cells are painted and is put back afterwards, which is why drawing code is
 * bracketed by CursorOff and CursorOn.
 */
#include "gfxui/ansi_renderer.h"

#include <algorithm>

#include "gfxui/draw_wrappers.h"
#include "gfxui/mouse_pointer.h"
#include "gfxui/screen_services.h"
#include "gfxui/ui_layer.h"
#include "platform/console/console.h"
#include "platform/console/speaker.h"
#include "platform/gx/draw.h"
#include "platform/gx/kit.h"
#include "platform/gx/text.h"

namespace gfxui {

namespace {

AnsiRendererState g_ansi;

constexpr uint8_t kBel = 7, kBs = 8, kTab = 9, kLf = 10, kFf = 12, kCr = 13, kEsc = 27;

// Positions move without limit upward but stay within 16 bits, so that a
// stream of large moves cannot wrap them round to the other end.
int16_t Saturated(int v) noexcept { return static_cast<int16_t>(std::clamp(v, 1, static_cast<int>(INT16_MAX))); }

// The stored position may lie outside the grid, so it is clamped only where a cell is needed:
// column 83 draws in cell 80.
int GridCol(int c) noexcept { return std::clamp(c, 1, kAnsiCols); }
int GridRow(int r) noexcept { return std::clamp(r, 1, kAnsiRows); }

// False means that no pixels may be touched. The position and the cursor fields are still kept up
// to date, so the parser works the same without a display.
bool Drawing() noexcept { return g_ansi.AnsiTextOutput == 0 && UiLayer().NoDisplay == 0; }

// The margin around the cell is 24 pixels to each side and one cell height above and below. Column
// 10 covers x 72 to 80 here, so a mouse from x 48 to 104 counts as near.
bool MouseNearCell(int c, int r) noexcept {
  const int h = Screen().CharHeight;
  const int x1 = 8 * (c - 1), y1 = h * (r - 1), x2 = x1 + 8, y2 = y1 + h;
  const MousePoint mouse = MousePointer().MousePlace;
  const int mx = mouse.x, my = mouse.y;
  return x1 - 24 <= mx && mx <= x2 + 24 && y1 - h <= my && my <= y2 + h;
}

// Keeps the software pointer out of one drawing: hidden when `hide` and
// shown, shown again afterwards.
class PointerAside {
 public:
  // hidden_ records whether this object did the hiding, so the destructor does not show a pointer
  // that was already hidden before.
  explicit PointerAside(bool hide) : hidden_(hide && MousePointer().PointerVisible == 1) {
    if (hidden_) HidePointer();
  }
  ~PointerAside() {
    if (hidden_) ShowPointer();
  }
  PointerAside(const PointerAside&) = delete;
  PointerAside& operator=(const PointerAside&) = delete;

 private:
  bool hidden_;
};

// ------------------------------------------------------------ the cursor

// Exclusive-or, so that drawing it twice leaves no trace.
void DrawUnderline(int c, int r) {
  c = GridCol(c);
  r = GridRow(r);
  // The line lies on the last but one pixel row of the cell: with 16-pixel characters row 1 covers
  // y 0 to 15 and the underline is at y 14.
  const int16_t x = static_cast<int16_t>(8 * (c - 1)), y = static_cast<int16_t>(Screen().CharHeight * r - 2);
  PointerAside aside(MouseNearCell(c, r));
  GfxSetDrawMode(1);
  GfxSetLineKind(0, 0, 1);
  GfxSetColour(15);
  GfxLine(x, y, static_cast<int16_t>(x + 7), y);
  // Mode 0 has to come back, or later drawing would be combined with the screen instead of
  // replacing it.
  GfxSetDrawMode(0);
}

// Every drawing that may paint over the underline takes it away first and
// puts it back at the position afterwards, so AnsiCursorShown always says
// what the screen shows.
void CursorOff() {
  if (g_ansi.AnsiCursorShown == 0) return;
  // Uses the recorded cell, not the current position, because AnsiCol and AnsiRow may have moved
  // since the underline was drawn.
  if (Drawing()) DrawUnderline(g_ansi.AnsiCursorCol, g_ansi.AnsiCursorRow);
  g_ansi.AnsiCursorShown = 0;
}

void CursorOn() {
  if (g_ansi.AnsiTextOutput != 0) return;
  const int c = GridCol(g_ansi.AnsiCol), r = GridRow(g_ansi.AnsiRow);
  // An underline already in the right cell stays, which spares erasing and redrawing it.
  if (g_ansi.AnsiCursorShown == 1 && g_ansi.AnsiCursorCol == c && g_ansi.AnsiCursorRow == r) return;
  CursorOff();
  // The clamped cell is stored, so that CursorOff later hits exactly the pixels drawn here.
  g_ansi.AnsiCursorCol = static_cast<int16_t>(c);
  g_ansi.AnsiCursorRow = static_cast<int16_t>(r);
  if (Drawing()) DrawUnderline(c, r);
  g_ansi.AnsiCursorShown = 1;
}

// ------------------------------------------------------------ the screen

void FillBackground(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  GfxSetFill(1, g_ansi.AnsiBg);
  GfxBar(x1, y1, x2, y2);
}

void DrawCell(int c, int r, uint8_t ch) {
  if (!Drawing()) return;
  c = GridCol(c);
  r = GridRow(r);
  PointerAside aside(MouseNearCell(c, r));
  platform::GxMoveTo(static_cast<int16_t>(8 * (c - 1)), static_cast<int16_t>(Screen().CharHeight * (r - 1)));
  // Only a height of 14 selects the 8 x 14 font; any other height gets 8 x 16.
  platform::GxSetRomFont(Screen().CharHeight == 14 ? platform::kGxRomFont8x14 : platform::kGxRomFont8x16, 0);
  platform::GxSetColour(g_ansi.AnsiFg);
  platform::GxSetFillBackColour(g_ansi.AnsiBg);
  const char text = static_cast<char>(ch);
  platform::GxOutText(std::string_view(&text, 1));
}

// Moves the picture up one row and blanks the last row in the current background. The row is set
// before the display check, so the position is right even when nothing is drawn. With 16-pixel
// characters, y 16 to 399 moves to y 0 and y 384 to 399 is filled.
void ScrollUp() {
  g_ansi.AnsiRow = kAnsiRows;
  if (!Drawing()) return;
  CursorOff();
  // A pointer left on the screen would be copied upwards along with the text.
  PointerAside aside(true);
  const int16_t h = Screen().CharHeight;
  platform::GxScreenCopy(0, h, 639, static_cast<int16_t>(kAnsiRows * h - 1), 0, 0, 0, 0);
  FillBackground(0, static_cast<int16_t>((kAnsiRows - 1) * h), 639, static_cast<int16_t>(kAnsiRows * h - 1));
}

void ClearScreen() {
  if (g_ansi.AnsiTextOutput != 0) {
    platform::TextColor(g_ansi.AnsiFg);
    platform::TextBackground(g_ansi.AnsiBg);
    platform::ClrScr();
    g_ansi.AnsiCol = g_ansi.AnsiRow = 1;
    return;
  }
  // The underline goes before the fill: inverting it after the fill would leave a line on the
  // blank screen.
  CursorOff();
  if (UiLayer().NoDisplay == 0) {
    PointerAside aside(true);
    FillBackground(0, 0, 639, static_cast<int16_t>(kAnsiRows * Screen().CharHeight - 1));
  }
  g_ansi.AnsiCol = g_ansi.AnsiRow = 1;
  CursorOn();
}

// Blanks in the current colours over cells a..b of row r of the text screen.
void BlankText(int a, int b, int r) {
  // Writes go straight into screen memory, so rows off the screen are refused here and columns are
  // clipped by the loop bounds.
  if (r < 1 || r > platform::TextRows()) return;
  platform::TextColor(g_ansi.AnsiFg);
  platform::TextBackground(g_ansi.AnsiBg);
  uint8_t* memory = platform::TextMemory();
  for (int c = std::max(a, 1); c <= std::min(b, kAnsiCols); ++c) {
    // A cell takes two bytes, the character and then its attribute, so column 3 of row 1 starts at
    // byte 4.
    uint8_t* cell = memory + ((r - 1) * platform::kTextCols + (c - 1)) * 2;
    cell[0] = ' ';
    cell[1] = platform::TextAttr();
  }
}

// Blanks cells a to b of one row; in graphics mode cells 3 to 5 are x 16 to 39. It does not deal
// with the underline or the pointer, which EraseRegion has put aside by then.
void EraseSegment(int a, int b, int r) {
  if (g_ansi.AnsiTextOutput != 0) {
    BlankText(a, b, r);
    return;
  }
  const int h = Screen().CharHeight;
  FillBackground(static_cast<int16_t>(8 * (a - 1)), static_cast<int16_t>(h * (r - 1)), static_cast<int16_t>(8 * b - 1),
           static_cast<int16_t>(h * r - 1));
}

// Cells from (c1, r1) to (c2, r2) in reading order, the position kept.
// Both ends are taken to their cells on the grid; a region that ends
// before it starts erases nothing.
void EraseRegion(int c1, int r1, int c2, int r2) {
  // The text screen may have a different number of rows from the graphics grid.
  const int rows = g_ansi.AnsiTextOutput != 0 ? platform::TextRows() : kAnsiRows;
  c1 = GridCol(c1), c2 = GridCol(c2);
  r1 = std::clamp(r1, 1, rows), r2 = std::clamp(r2, 1, rows);
  // This is the case for ESC[0J below the erase limit: from row 22 to row 20 there is nothing to
  // erase.
  if (r1 > r2 || (r1 == r2 && c1 > c2)) return;
  if (g_ansi.AnsiTextOutput == 0 && UiLayer().NoDisplay == 1) return;
  CursorOff();
  {
    PointerAside aside(g_ansi.AnsiTextOutput == 0);
    if (r1 == r2) {
      EraseSegment(c1, c2, r1);
    } else {
      // Over several rows the first runs from c1 to the right edge, the rows between are blanked
      // whole, and the last runs from the left edge to c2.
      EraseSegment(c1, kAnsiCols, r1);
      for (int r = r1 + 1; r < r2; ++r) EraseSegment(1, kAnsiCols, r);
      EraseSegment(1, c2, r2);
    }
  }
  CursorOn();
}

// Five rising tones, from 600 to 1000 in steps of 100.
void Beep() {
  for (int hz = 600; hz <= 1000; hz += 100) {
    platform::Sound(hz);
    platform::Delay(3);
  }
  platform::NoSound();
}

// ------------------------------------------------------------ plain output

void TextScreenChar(uint8_t ch) {
  // The colours are sent before each character, so SetColours only has to change the fields.
  platform::TextColor(g_ansi.AnsiFg);
  platform::TextBackground(g_ansi.AnsiBg);
  platform::WriteChar(static_cast<char>(ch));
}

// On the text screen the console handles control characters and keeps the position, and AnsiCol
// and AnsiRow are not updated until TakeTextCursor. In graphics mode the control characters are
// carried out here.
void PlainOut(uint8_t ch) {
  if (g_ansi.AnsiTextOutput != 0) {
    TextScreenChar(ch);
    return;
  }
  switch (ch) {
    case kLf:
      // A line feed keeps the column; only CR returns to column 1.
      g_ansi.AnsiRow = Saturated(g_ansi.AnsiRow + 1);
      if (g_ansi.AnsiRow > kAnsiRows) ScrollUp();
      break;
    case kCr:
      g_ansi.AnsiCol = 1;
      break;
    case kBs:
      // Backspace only moves; the character stays on the screen until something is drawn over it.
      if (g_ansi.AnsiCol > 1) --g_ansi.AnsiCol;
      break;
    case kTab:
      // A tab is five columns on from the position, not a jump to a fixed stop, and ends at column
      // 80: from 78 it goes to 80.
      g_ansi.AnsiCol = static_cast<int16_t>(std::min(g_ansi.AnsiCol + 5, kAnsiCols));
      break;
    default:
      CursorOff();
      DrawCell(g_ansi.AnsiCol, g_ansi.AnsiRow, ch);
      g_ansi.AnsiCol = Saturated(g_ansi.AnsiCol + 1);
      // Wrapping happens as soon as the last column is filled: after a character at column 80 of
      // row 25 the row becomes 26, and ScrollUp brings it back to 25.
      if (g_ansi.AnsiCol > kAnsiCols) {
        g_ansi.AnsiCol = 1;
        g_ansi.AnsiRow = Saturated(g_ansi.AnsiRow + 1);
        if (g_ansi.AnsiRow > kAnsiRows) ScrollUp();
      }
      break;
  }
  CursorOn();
}

// A character outside a sequence: FF clears the screen, BEL beeps, any
// other is put out.
void ShowPlain(uint8_t ch) {
  if (ch == kFf) {
    ClearScreen();
  } else if (ch == kBel) {
    Beep();
  } else {
    PlainOut(ch);
  }
}

// ------------------------------------------------------------ the parser

void ResetParser() noexcept {
  g_ansi.AnsiQueue.clear();
  g_ansi.AnsiParamIndex = 1;
  for (std::string& p : g_ansi.AnsiParams) p.clear();
  g_ansi.AnsiMissing.fill(0);
  g_ansi.AnsiState = kAnsiPlain;
}

// A sequence that cannot go on is shown as the text it was.
void Fail() {
  // Copied first, because ResetParser empties the queue. The characters go to PlainOut and not
  // back through AnsiPutChar, so the ESC among them cannot start a new sequence.
  const std::string queued = g_ansi.AnsiQueue;
  ResetParser();
  for (char ch : queued) PlainOut(static_cast<uint8_t>(ch));
}

// Turns the collected digits into numbers. An empty parameter counts as 1 and is marked missing,
// so ESC[;5H means row 1, column 5.
void ReadParameters() noexcept {
  for (int i = 0; i < kAnsiParamCount; ++i) {
    const std::string& digits = g_ansi.AnsiParams[static_cast<size_t>(i)];
    if (digits.empty()) {
      g_ansi.AnsiValues[static_cast<size_t>(i)] = 1;
      g_ansi.AnsiMissing[static_cast<size_t>(i)] = 1;
      continue;
    }
    // Five digits may exceed 16 bits: such a number counts as the largest.
    int v = 0;
    // At most five digits were kept, so v reaches 99999 at the most, fits an int, and is then cut
    // to 32767.
    for (char d : digits) v = v * 10 + (d - '0');
    g_ansi.AnsiValues[static_cast<size_t>(i)] = static_cast<int16_t>(std::min(v, static_cast<int>(INT16_MAX)));
    g_ansi.AnsiMissing[static_cast<size_t>(i)] = 0;
  }
}

// The text screen's cursor is where the text went; moves and erases start
// from it.
void TakeTextCursor() noexcept {
  if (g_ansi.AnsiTextOutput == 0) return;
  g_ansi.AnsiCol = static_cast<int16_t>(platform::WhereX());
  g_ansi.AnsiRow = static_cast<int16_t>(platform::WhereY());
}

// Makes a changed position visible: the console cursor is moved, or the underline is redrawn at
// the new cell.
void Moved() {
  if (g_ansi.AnsiTextOutput != 0) {
    platform::GotoXY(g_ansi.AnsiCol, g_ansi.AnsiRow);
    return;
  }
  CursorOn();
}

// ESC[nA .. ESC[nD: from where the text is, by columns and rows.
void MoveBy(int columns, int rows) {
  TakeTextCursor();
  // Saturation stops the move at 1: five columns left from column 3 gives -2, which becomes 1.
  g_ansi.AnsiCol = Saturated(g_ansi.AnsiCol + columns);
  g_ansi.AnsiRow = Saturated(g_ansi.AnsiRow + rows);
  Moved();
}

void SetColours() noexcept {
  // ANSI numbers its colours with red as 1 and blue as 4, the PC palette the other way round: 31
  // takes entry 1, which is 4, the PC's red.
  static constexpr int16_t kPcOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int i = 0; i < g_ansi.AnsiParamIndex && i < kAnsiParamCount; ++i) {
    const int v = g_ansi.AnsiValues[static_cast<size_t>(i)];
    if (v == 0) {
      g_ansi.AnsiFg = 7;
      g_ansi.AnsiBg = 0;
      g_ansi.AnsiBright = 0;
    } else if (v == 1 || v == 4) {
      g_ansi.AnsiBright = 1;
    } else if (v >= 30 && v <= 37) {
      g_ansi.AnsiFg = kPcOrder[v - 30];
    } else if (v >= 40 && v <= 47) {
      g_ansi.AnsiBg = kPcOrder[v - 40];
    }
    // Runs after each parameter, so brightness also reaches a colour set later: ESC[1;31m sets the
    // flag, then 31 gives 4, raised to 12. The test for 7 or less keeps a bright colour from being
    // raised twice.
    if (g_ansi.AnsiBright == 1 && g_ansi.AnsiFg <= 7) g_ansi.AnsiFg = static_cast<int16_t>(g_ansi.AnsiFg + 8);
  }
}

void Dispatch(uint8_t final) {
  ReadParameters();
  const bool eraseFinal = final == 'J' || final == 'K';
  // A missing number was read as 1, which would erase up to the position. For J it becomes 2, the
  // whole screen.
  if (eraseFinal && g_ansi.AnsiMissing[0] == 1) g_ansi.AnsiValues[0] = 2;
  // A move by 0 counts as a move by 1, as does one without a number.
  if (final >= 'A' && final <= 'D' && g_ansi.AnsiValues[0] == 0) g_ansi.AnsiValues[0] = 1;
  const int p1 = g_ansi.AnsiValues[0], p2 = g_ansi.AnsiValues[1];
  switch (final) {
    case 'H':
    case 'f':
      // The row comes first: ESC[5;10H goes to row 5, column 10.
      g_ansi.AnsiRow = Saturated(p1);
      g_ansi.AnsiCol = Saturated(p2);
      Moved();
      break;
    case 'A':
      MoveBy(0, -p1);
      break;
    case 'B':
      MoveBy(0, p1);
      break;
    case 'C':
      MoveBy(p1, 0);
      break;
    case 'D':
      MoveBy(-p1, 0);
      break;
    case 'J':
      TakeTextCursor();
      if (p1 == 0) {
        EraseRegion(g_ansi.AnsiCol, g_ansi.AnsiRow, kAnsiEraseLimitCol, kAnsiEraseLimitRow);
      } else if (p1 == 1) {
        EraseRegion(1, 1, g_ansi.AnsiCol, g_ansi.AnsiRow);
      } else if (p1 == 2) {
        // This also takes the position to (1, 1), unlike the other two erases.
        ClearScreen();
      }
      break;
    case 'K': {
      TakeTextCursor();
      // ESC[K and ESC[2K both hold 2 by now; AnsiMissing tells them apart, the first erasing only
      // from the position to the end of the row.
      const int mode = g_ansi.AnsiMissing[0] == 1 ? 0 : p1;
      if (mode == 0) {
        EraseRegion(g_ansi.AnsiCol, g_ansi.AnsiRow, kAnsiCols, g_ansi.AnsiRow);
      } else if (mode == 1) {
        EraseRegion(1, g_ansi.AnsiRow, g_ansi.AnsiCol, g_ansi.AnsiRow);
      } else if (mode == 2) {
        EraseRegion(1, g_ansi.AnsiRow, kAnsiCols, g_ansi.AnsiRow);
      }
      break;
    }
    case 'm':
      SetColours();
      break;
    case 's':
      TakeTextCursor();
      g_ansi.AnsiSavedCol = g_ansi.AnsiCol;
      g_ansi.AnsiSavedRow = g_ansi.AnsiRow;
      break;
    case 'u':
      TakeTextCursor();
      g_ansi.AnsiCol = g_ansi.AnsiSavedCol;
      g_ansi.AnsiRow = g_ansi.AnsiSavedRow;
      Moved();
      break;
    case 'X':
      g_ansi.AnsiStatus = static_cast<int16_t>(p1);
      break;
    case 'n':
      // The request is only noted in AnsiStatus; no reply is produced here.
      if (p1 == 6) g_ansi.AnsiStatus = kAnsiStatusPositionRequest;
      break;
    // Accepted without effect, so that a mode sequence such as ESC[?7h does not appear as text.
    case 'h':
      break;
    default: {
      // A sequence this screen does not know is shown as it came.
      const std::string queued = g_ansi.AnsiQueue;
      // ShowPlain carries out FF and BEL, so a BEL that ends an unknown sequence still beeps after
      // the ESC and the bracket are shown.
      for (char c : queued) ShowPlain(static_cast<uint8_t>(c));
      break;
    }
  }
}

}  // namespace

void AnsiPutChar(uint8_t ch) {
  // The queue stops at ten characters while parsing goes on, so a longer sequence still works, but
  // if it fails only its first ten are shown.
  if (g_ansi.AnsiQueue.size() < kAnsiQueueMax) g_ansi.AnsiQueue.push_back(static_cast<char>(ch));
  switch (g_ansi.AnsiState) {
    case kAnsiPlain:
      g_ansi.RzWindow.push_back(static_cast<char>(ch));
      if (g_ansi.RzWindow.size() > kRzWindowMax) g_ansi.RzWindow.erase(0, g_ansi.RzWindow.size() - kRzWindowMax);
      // The window outlives the call, so the three characters may arrive one by one. An ESC enters
      // it too, so a sequence between them prevents a match. Clearing it afterwards reports each
      // match once.
      if (g_ansi.RzWindow.find("rz\r") != std::string::npos) {
        g_ansi.AnsiStatus = kAnsiStatusRz;
        g_ansi.RzWindow.clear();
      }
      // Only the ESC that starts a sequence stays queued.
      g_ansi.AnsiQueue.clear();
      if (ch == kEsc) {
        g_ansi.AnsiQueue.push_back(static_cast<char>(ch));
        g_ansi.AnsiState = kAnsiEscape;
      } else {
        ShowPlain(ch);
      }
      break;
    case kAnsiEscape:
      if (ch == '[') {
        g_ansi.AnsiState = kAnsiBracket;
      } else {
        Fail();
      }
      break;
    default:
      if (ch >= '0' && ch <= '9') {
        std::string& p = g_ansi.AnsiParams[static_cast<size_t>(g_ansi.AnsiParamIndex - 1)];
        // Digits after the fifth are dropped: 123456 is read as 12345.
        if (p.size() < kAnsiParamDigits) p.push_back(static_cast<char>(ch));
        g_ansi.AnsiState = kAnsiDigit;
      } else if (ch == '=' || ch == '?') {
        // private-mode markers: read past
      } else if (ch == ';') {
        // A second separator in a row, or one after the fifth parameter, ends the sequence as
        // text. This also keeps AnsiParamIndex within the array.
        if (g_ansi.AnsiState == kAnsiSeparator || g_ansi.AnsiParamIndex >= kAnsiParamCount) {
          Fail();
        } else {
          g_ansi.AnsiState = kAnsiSeparator;
          ++g_ansi.AnsiParamIndex;
        }
      } else {
        Dispatch(ch);
        // Comes after Dispatch, which still needs the parameters and the queue.
        ResetParser();
      }
      break;
  }
}

void AnsiPutString(std::string_view s) {
  for (char ch : s) AnsiPutChar(static_cast<uint8_t>(ch));
}

// A live reference, not a copy: a caller's change to the colours or to AnsiTextOutput governs the
// next character.
AnsiRendererState& AnsiRenderer() noexcept { return g_ansi; }

void ResetAnsiRenderer() noexcept { g_ansi = AnsiRendererState{}; }

}  // namespace gfxui
