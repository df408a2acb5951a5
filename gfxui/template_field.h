// The template input field: the one-line text entry of the graphical
// windows, a cyan box in which the operator types, edits with the cursor
// keys and leaves with Tab, Enter or the arrows.  A template of at most 80
// characters shapes it: literal characters are shown but never typed, "#"
// positions take only digits and a few signs, "H" positions hide what is
// typed behind a block, and a leading "F" keeps the text in proper case.
// The field stores the typed characters only; the template puts the
// literals back when the text is shown or handed out.
//
// The field lies at (X, Y) in the owning window's client area (the Canvas
// viewport while the window is drawn); display column k is drawn at
// (X + 8k, Y + 1) in the kit's 8 x 16 ROM font.  Keys follow the toolkit's
// convention: kind 1 an extended key whose byte is the scan code, any other
// kind an ordinary character.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "gfxui/canvas.h"

namespace gfxui {

constexpr size_t kFieldNameMax = 12;
constexpr size_t kFieldTextMax = 80;
constexpr size_t kTemplateMax = 80;
constexpr int16_t kFieldWidthMax = 80;

// Character 254 of code page 437, a small block: what an "H" position shows.
constexpr char kHiddenChar = static_cast<char>(254);

// FieldNavCode, the result of HandleKey: where the focus should go.
enum FieldNav : int16_t { kNavNone = 0, kNavDown = 1, kNavUp = 2, kNavNext = 3, kNavPrevious = 4 };

// What all fields share, at the values the program starts with.
struct TemplateFieldState {
  // 0: typed characters are inserted; 1: they replace the one at the
  // cursor.  Toggled by Ins and reset by every new field.
  uint8_t TemplateOverwrite = 0;
};

TemplateFieldState& TemplateFields() noexcept;
void ResetTemplateFields() noexcept;

// The 14 literal characters ( ) * + - / : < > @ \ { | }; the blank is not
// one.
bool IsTemplateLiteral(char c) noexcept;

class InputField {
 public:
  // Takes the text aligned with the template, literals included ("(1)2-3"
  // under "(#)#-#" stores "123"), pads the template with blanks to the
  // width, and draws the box and the field unfocused.  The width is held to
  // 0..80.
  InputField(gfxui::Canvas* canvas, std::string_view name, std::string_view tmpl, std::string_view text, int16_t x,
             int16_t y, int16_t width);
  virtual ~InputField() = default;  // InputField.Done
  InputField(const InputField&) = delete;
  InputField& operator=(const InputField&) = delete;

  // Only a text that starts with "!" takes effect: the rest, aligned with
  // the template, becomes the text (cut to MaxChars).  Draws nothing.
  virtual void SetText(std::string_view text);
  virtual void DrawBox();
  // The text at display column `index` in `colour` over the field's cyan;
  // `row` is not used.  Leaves "SYS_8X16" as the Canvas's font.
  virtual void DrawChar(int16_t index, int16_t row, int16_t colour, std::string_view text);
  virtual void DrawFocused();
  virtual void DrawUnfocused();
  virtual void HideCursor();
  virtual void ShowCursor();
  virtual void MoveCursor(int16_t column, int16_t row);
  virtual void CursorFromColumn(int16_t column, int16_t spare);
  virtual int16_t HandleKey(uint8_t key, int16_t kind);
  // (x, y) in character cells; 1 when the field's row was hit.
  virtual uint8_t HandleMouse(int16_t buttons, int16_t x, int16_t y);
  // The text with the literals put back: at most one before each typed
  // character, none after the last.
  virtual std::string GetText();
  virtual int16_t Spare();
  // The display column of the cursor.
  virtual int16_t CursorColumn();
  // The editing redraw after a key.
  virtual void DrawText();

  // The "F" rule: the text in proper case after an edit.
  void ProperCaseField();
  // The literals in the template; sets HasLiterals when there is one.
  int16_t CountTemplateLiterals();

  int16_t CursorIndex = 0;  // 0 (before the first character) .. Text's length
  int16_t X = 0, Y = 0;
  int16_t DisplayWidth = 0;
  int16_t MaxChars = 0;     // DisplayWidth less the literals
  gfxui::Canvas* Canvas = nullptr;
  std::string Name;         // at most 12 characters, stored as given
  std::string Text;         // the typed characters only, at most 80
  std::string Template;     // at most 80 characters, padded to DisplayWidth
  int16_t BarColumn = 0, BarRow = 0;
  uint8_t HasLiterals = 0;

 protected:
  struct NoDrawing {};
  // The same set-up without drawing, for fields that draw elsewhere (the
  // text-screen field).
  InputField(NoDrawing, gfxui::Canvas* canvas, std::string_view name, std::string_view tmpl, std::string_view text,
             int16_t x, int16_t y, int16_t width);

  // Template position p (from 1); 0 past its end.
  char TemplateAt(int p) const noexcept;
  bool LiteralAt(int p) const noexcept { return IsTemplateLiteral(TemplateAt(p)); }
  // Whether the character may be typed at display column `column`: a "#"
  // position takes only digits and a few signs.
  bool TakesAt(int16_t column, char c) const noexcept;
  // How a typed character shows at template position p: as the block where
  // an "H" hides it.
  char ShownAt(int p, char c) const noexcept;
  // The text index display column `column` stands at: the typed characters
  // before it, at most the text's length.
  int16_t IndexAtColumn(int16_t column) const noexcept;
  // Backspace's edit: the character before the cursor taken out; false
  // when the cursor is at the start.
  bool EraseBeforeCursor();

 private:
  void Type(char c);
  void Redraw();
  // One cell; `ch` 254 where the template hides it.
  void DrawCell(int16_t column, int16_t colour, char ch);
};

}  // namespace gfxui
