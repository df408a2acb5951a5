// The ANSI screen: a character stream with ANSI escape sequences drawn as
// an 80 x 25 text screen on the graphics screen, so that the toolkit's
// dialogs and texts can be shown the way a terminal program would show
// them.  It keeps a text position and two colours, takes CR, LF, BS, TAB,
// FF and BEL, reads CSI sequences (ESC "[" with up to five numeric
// parameters) for cursor movement, erasing, colours and a saved position,
// draws each cell in the kit's ROM font with an exclusive-or underline for
// the cursor, scrolls when the text runs past the last row, and watches the
// plain text for "rz" and CR (a file transfer about to start).  With
// AnsiTextOutput set everything goes to the text screen instead.
//
// The grid: cell (c, r), both from 1, covers x 8(c - 1) .. 8c - 1 and
// y CharHeight (r - 1) .. CharHeight r - 1 from the screen's top-left
// corner, 640 pixels wide whatever the screen's width.  The position has
// no upper limit (ESC[5C at column 78 stands at 83); drawing at it uses the
// nearest cell of the grid.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gfxui {

constexpr int kAnsiCols = 80;
constexpr int kAnsiRows = 25;
// ESC[0J erases from the position to this cell only; the rows below it are
// kept.
constexpr int kAnsiEraseLimitCol = 80;
constexpr int kAnsiEraseLimitRow = 20;
constexpr int kAnsiParamCount = 5;
constexpr size_t kAnsiParamDigits = 5;
constexpr size_t kAnsiQueueMax = 10;
constexpr size_t kRzWindowMax = 5;

// AnsiStatus values besides a number given by ESC[nX.
constexpr int16_t kAnsiStatusRz = -2;               // "rz" + CR seen in plain text
constexpr int16_t kAnsiStatusPositionRequest = -1;  // ESC[6n

// The parser's states: 0 plain text, 1 after ESC, 2 after ESC "[", 3 after
// ";", 4 after a digit.
constexpr uint8_t kAnsiPlain = 0, kAnsiEscape = 1, kAnsiBracket = 2, kAnsiSeparator = 3, kAnsiDigit = 4;

// The renderer's state, its members at the values the program starts with.
struct AnsiRendererState {
  // The position, from 1.
  int16_t AnsiCol = 1, AnsiRow = 1;
  // The colours (palette indexes 0..15).  The dialogs set both to 99, which
  // no colour has, so that the next colours are sent in any case.
  int16_t AnsiFg = 0, AnsiBg = 0;
  uint8_t AnsiBright = 0;  // 1 after SGR 1 or 4, until SGR 0
  // The cell of the cursor underline and whether it is on the screen.
  int16_t AnsiCursorCol = 0, AnsiCursorRow = 0;
  uint8_t AnsiCursorShown = 0;
  int16_t AnsiSavedCol = 1, AnsiSavedRow = 1;  // ESC[s
  int16_t AnsiStatus = 0;                      // for the caller; see the constants above
  uint8_t AnsiTextOutput = 0;                  // 1: everything goes to the text screen

  // The parser.  AnsiQueue keeps the characters of the sequence being
  // read, so that one that fails is shown as plain text.
  uint8_t AnsiState = kAnsiPlain;
  std::array<std::string, kAnsiParamCount> AnsiParams;  // at most 5 digits each
  // 1..5, the parameter being read; from 1 at once, as after every
  // sequence, so that the first sequence's digits have a parameter to go to.
  uint8_t AnsiParamIndex = 1;
  std::array<int16_t, kAnsiParamCount> AnsiValues{};
  std::array<uint8_t, kAnsiParamCount> AnsiMissing{};  // 1: the parameter was empty
  std::string AnsiQueue;
  std::string RzWindow;  // the last (at most) 5 plain characters
};

AnsiRendererState& AnsiRenderer() noexcept;

// The whole renderer, a character at a time.
void AnsiPutChar(uint8_t ch);
void AnsiPutString(std::string_view s);

// Puts every part of the state back as the program starts with it
// (position (1, 1), colours 0, no cursor shown, the parser in plain text);
// nothing is drawn.
void ResetAnsiRenderer() noexcept;

}  // namespace gfxui
