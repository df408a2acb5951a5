// The text and ANSI output layer: when the UI layer's output mode is not 1
// the toolkit's dialogs are drawn as ANSI text instead of graphics.  Cursor
// positioning, colour changes and texts become escape sequences that the
// ANSI screen renderer draws on the local screen and that a remote terminal
// gets as well when mirroring is on.  Beside the writers this holds the
// text-screen template field of the text dialogs.
//
// Colour codes in AnsiWrite differ from DrawText's: "{0}" gives 15, and the
// colour a code chose stays in force after the call (the ANSI screen keeps
// it).  Output mode 3 is monochrome: every foreground becomes white at its
// brightness, every background black.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "gfxui/template_field.h"

namespace gfxui {

// One character to the ANSI screen and, with the remote flag 1 and
// local-only 0, to the remote terminal; whatever the output mode.
void AnsiOutChar(uint8_t ch);
// Nothing in output mode 1; otherwise to the ANSI screen and the remote
// terminal as above.
void AnsiOutString(std::string_view s);
// A text with colour codes (see above), through ExpandMacros first.
void AnsiWrite(std::string_view text);
// ESC "[" row ";" column "H": the cell (column, row), both from 1.
void AnsiGotoXY(int16_t column, int16_t row);
// The colour sequences of the PC colours 0..15 (any other gives "0").
void AnsiForeground(int16_t colour);
void AnsiBackground(int16_t colour);

// The template field of the text screen: an InputField whose X and Y are
// a cell (column, row, from 1).  A name starting with "^" draws no brackets
// and no underscore line; a template of exactly "EXIT" or "DONE" (as given,
// before it is padded to the width) makes the field a button that shows its
// template and takes no characters.  It takes no mouse and draws each
// character as it takes it; the characters behind an insertion are not
// drawn again.  Texts and literals go out as they are, so a typed "{"
// shows.
class AnsiTemplateField : public InputField {
 public:
  // Draws the field's line and the field unfocused.  The width is held to
  // 1..80.
  AnsiTemplateField(gfxui::Canvas* canvas, std::string_view name, std::string_view tmpl, std::string_view text,
                    int16_t column, int16_t row, int16_t width);

  void DrawBox() override {}
  void DrawFocused() override;
  void DrawUnfocused() override;
  // CursorIndex from a column; the cursor bar stays.
  void CursorFromColumn(int16_t column, int16_t spare) override;
  // 0 none, 1 down, 2 up, 3 next, 4 previous, 5 "DONE" pressed, 12 "EXIT"
  // pressed.  Left and Right move between fields, not within the text.
  int16_t HandleKey(uint8_t key, int16_t kind) override;
  uint8_t HandleMouse(int16_t, int16_t, int16_t) override { return 0; }
  void DrawText() override {}

  bool IsButton() const noexcept { return pressCode_ != 0; }  // the template is "EXIT" or "DONE"

  uint8_t NoBrackets = 0;

 private:
  struct Look;
  void Draw(const Look& look);
  // The typed characters at their columns, each run of literals passed by.
  void DrawTypedText();

  int16_t pressCode_ = 0;  // what Enter gives on a button: kNavExit or kNavDone
};

// AnsiTemplateField's navigation codes beyond the InputField's.
constexpr int16_t kNavDone = 5;
constexpr int16_t kNavExit = 12;

}  // namespace gfxui
