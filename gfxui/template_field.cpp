/*
 * Keeps a field's typed characters in Text and works out through Template where each one stands on
 * the screen. Text indexes and display columns therefore differ wherever literals stand, and
 * IndexAtColumn and CursorColumn turn one into the other. HandleKey changes Text and CursorIndex
 * first and redraws afterwards, and its result tells the owner where the focus should go. Cell
 * drawing ends in DrawChar, and the cursor bar is drawn apart from the text at BarColumn. The
 * insert or overwrite mode is shared by all fields.
 */
#include "gfxui/template_field.h"

#include <algorithm>
#include <string_view>

#include "gfxui/mouse_pointer.h"
#include "platform/console/bios_keys.h"
#include "textui/strings.h"

namespace gfxui {

namespace {

TemplateFieldState g_fields;

int16_t I16(int v) { return static_cast<int16_t>(v); }

constexpr std::string_view kLiterals = "()*+-/:<>@\\{|}";

// What a "#" position takes: "%" and "*" to "9".
bool DigitPositionTakes(char c) noexcept { return c == '%' || (c >= '*' && c <= '9'); }

}  // namespace

TemplateFieldState& TemplateFields() noexcept { return g_fields; }

void ResetTemplateFields() noexcept { g_fields = TemplateFieldState{}; }

// TemplateAt gives '\0' outside the template, and that must not count as a literal, or loops that
// step over literals could run on past its end.
bool IsTemplateLiteral(char c) noexcept { return c != '\0' && kLiterals.find(c) != std::string_view::npos; }

InputField::InputField(gfxui::Canvas* canvas, std::string_view name, std::string_view tmpl, std::string_view text,
                       int16_t x, int16_t y, int16_t width)
    : InputField(NoDrawing{}, canvas, name, tmpl, text, x, y, width) {
  // Virtual calls made during construction run InputField's own versions, even when a derived
  // object is being built. A field that draws elsewhere therefore needs the NoDrawing constructor.
  DrawBox();
  DrawUnfocused();
}

InputField::InputField(NoDrawing, gfxui::Canvas* canvas, std::string_view name, std::string_view tmpl,
                       std::string_view text, int16_t x, int16_t y, int16_t width)
    : X(x), Y(y), Canvas(canvas) {
  tmpl = tmpl.substr(0, kTemplateMax);
  // Characters are dropped by position, without a look at what they are: "12345" under "##/##"
  // loses its third character, '3', and stores "1245".
  for (size_t i = 0; i < text.size() && Text.size() < kFieldTextMax; ++i) {
    if (!(i < tmpl.size() && IsTemplateLiteral(tmpl[i]))) Text += text[i];
  }
  CursorIndex = I16(static_cast<int>(Text.size()));
  BarColumn = CursorIndex;
  BarRow = y;
  // A width past the template's capacity could never be shown or filled.
  width = std::clamp<int16_t>(width, 0, kFieldWidthMax);
  // The padding blanks are not literals, so they become free positions: "##/##" at width 8 gets
  // three of them, and MaxChars comes to 8 - 1 = 7.
  Template = textui::PadRightTo(std::string(tmpl), static_cast<size_t>(width));
  g_fields.TemplateOverwrite = 0;
  DisplayWidth = width;
  MaxChars = I16(std::max(0, width - CountTemplateLiterals()));
  Name = std::string(name.substr(0, kFieldNameMax));
}

char InputField::TemplateAt(int p) const noexcept {
  return p >= 1 && static_cast<size_t>(p) <= Template.size() ? Template[static_cast<size_t>(p - 1)] : '\0';
}

// Columns count from 0 and template positions from 1, hence the + 1. Positions past the template's
// end take any character.
bool InputField::TakesAt(int16_t column, char c) const noexcept {
  return TemplateAt(column + 1) != '#' || DigitPositionTakes(c);
}

char InputField::ShownAt(int p, char c) const noexcept { return TemplateAt(p) == 'H' ? kHiddenChar : c; }

bool InputField::EraseBeforeCursor() {
  if (CursorIndex <= 0) return false;
  Text.erase(static_cast<size_t>(CursorIndex - 1), 1);
  --CursorIndex;
  return true;
}

// Under "(###) ###", column 5 has two literals and three typed places before it, so it gives index
// 3, or less when the text is shorter.
int16_t InputField::IndexAtColumn(int16_t column) const noexcept {
  int n = 0;
  for (int p = 1; p <= column; ++p) n += LiteralAt(p) ? 0 : 1;
  return I16(std::min(n, static_cast<int>(Text.size())));
}

int16_t InputField::CountTemplateLiterals() {
  int n = 0;
  for (char c : Template) n += IsTemplateLiteral(c) ? 1 : 0;
  if (n != 0) HasLiterals = 1;
  return I16(n);
}

// "!" alone empties the field. "!12/34" under "##/##" stores "1234" and leaves the cursor at index
// 4.
void InputField::SetText(std::string_view text) {
  if (text.empty() || text[0] != '!') return;
  Text.clear();
  CursorIndex = 0;
  text.remove_prefix(1);
  for (size_t i = 0; i < text.size() && Text.size() < kFieldTextMax; ++i) {
    if (HasLiterals == 0 || !LiteralAt(static_cast<int>(i) + 1)) Text += text[i];
  }
  if (Text.size() > static_cast<size_t>(MaxChars)) Text.resize(static_cast<size_t>(MaxChars));
  CursorIndex = I16(static_cast<int>(Text.size()));
}

std::string InputField::GetText() {
  if (HasLiterals == 0) return Text;
  std::string out;
  for (char c : Text) {
    // The length built so far gives the template position of the next character. Under "(#)#-#"
    // the text "12" grows as "(1", then "(1)2"; the "-" waits for a third character.
    const char t = TemplateAt(static_cast<int>(out.size()) + 1);
    if (IsTemplateLiteral(t)) out += t;
    out += c;
  }
  return out;
}

int16_t InputField::CursorColumn() {
  if (HasLiterals == 0) return CursorIndex;
  const int length = static_cast<int>(Template.size());
  int col = 0;
  // Steps over at most one literal per character, as GetText does; the loop after it then passes
  // all literals that follow, so that the cursor waits where the next character goes. Under "(###)
  // ###" index 3 first gives column 4, then 5, past the ")".
  for (int k = 1; k <= CursorIndex; ++k) {
    ++col;
    if (k <= length && LiteralAt(col)) ++col;
  }
  while (col < length && LiteralAt(col + 1)) ++col;
  return I16(col);
}

void InputField::CursorFromColumn(int16_t column, int16_t) {
  // Going to an index and back to a column moves the bar off literals and keeps it from passing
  // the end of the text.
  CursorIndex = IndexAtColumn(column);
  MoveCursor(CursorColumn(), Y);
}

int16_t InputField::Spare() { return 0; }

void InputField::ProperCaseField() {
  if (TemplateAt(1) != 'F') return;
  const std::string s = textui::ProperCase(GetText());
  if (HasLiterals == 0) {
    Text = s;
    return;
  }
  // Each typed character is taken back from the place GetText gave it, so
  // none is lost where two literals stand side by side and a character
  // lands on the second.
  std::string kept;
  size_t built = 0;
  // `built` follows the string GetText made. With template "F((###" and text "abc" that string is
  // "a(bc", and the characters come back from places 0, 2 and 3.
  for (size_t k = 0; k < Text.size(); ++k) {
    if (LiteralAt(static_cast<int>(built) + 1)) ++built;
    kept += built < s.size() ? s[built] : Text[k];
    ++built;
  }
  Text = kept;
}

// ------------------------------------------------------------------ keys

void InputField::Redraw() {
  // The case is put right before drawing, so that the screen shows the text as it is stored.
  ProperCaseField();
  DrawText();
}

void InputField::Type(char c) {
  // A refused character changes nothing and causes no redraw.
  if (!TakesAt(CursorColumn(), c)) return;
  const auto at = static_cast<size_t>(CursorIndex);
  if (Text.size() < static_cast<size_t>(MaxChars) || g_fields.TemplateOverwrite == 1) {
    if (g_fields.TemplateOverwrite == 0) {
      Text.insert(at, 1, c);
      ++CursorIndex;
    } else {
      // At the end of the text there is nothing to replace, so overwriting appends there.
      if (at < Text.size()) Text.erase(at, 1);
      Text.insert(std::min(at, Text.size()), 1, c);
      CursorIndex = std::min<int16_t>(I16(CursorIndex + 1), MaxChars);
      // Typed at the end of a full field, the character goes again.
      if (Text.size() > static_cast<size_t>(MaxChars)) Text.resize(static_cast<size_t>(MaxChars));
    }
  }
  Redraw();
}

int16_t InputField::HandleKey(uint8_t key, int16_t kind) {
  const auto length = I16(static_cast<int>(Text.size()));
  if (kind == 1) {
    switch (key) {
      case platform::kScanShiftTab: return kNavPrevious;
      case platform::kScanUp: return kNavUp;
      case platform::kScanDown: return kNavDown;
      case platform::kScanLeft:
        // Left at the start and Right at the end leave the field instead of moving the cursor.
        if (CursorIndex <= 0) return kNavPrevious;
        --CursorIndex;
        MoveCursor(CursorColumn(), Y);
        return kNavNone;
      case platform::kScanHome:
        CursorIndex = 0;
        MoveCursor(CursorColumn(), Y);
        return kNavNone;
      case platform::kScanEnd:
        CursorIndex = length;
        MoveCursor(CursorColumn(), Y);
        return kNavNone;
      case platform::kScanRight:
        if (CursorIndex < length && CursorIndex < MaxChars) {
          ++CursorIndex;
          MoveCursor(CursorColumn(), Y);
          return kNavNone;
        }
        return kNavNext;
      case platform::kScanIns:
        g_fields.TemplateOverwrite = static_cast<uint8_t>(1 - g_fields.TemplateOverwrite);
        return kNavNone;
      case platform::kScanDel:
        // The cursor stays where it is, since the next character moves under it.
        if (CursorIndex < length) Text.erase(static_cast<size_t>(CursorIndex), 1);
        Redraw();
        return kNavNone;
      default: return kNavNone;
    }
  }
  // Tab, Enter and Backspace have codes below 32, so they must be dealt with before the test that
  // ignores control characters.
  if (key == platform::kKeyTab || key == platform::kKeyEnter) return kNavNext;
  if (key == platform::kKeyBackspace) {
    EraseBeforeCursor();
    Redraw();
    return kNavNone;
  }
  if (key < 32) return kNavNone;
  Type(static_cast<char>(key));
  return kNavNone;
}

uint8_t InputField::HandleMouse(int16_t, int16_t x, int16_t y) {
  if (y != Y || x < X || x > X + MaxChars + 1) return 0;
  CursorIndex = I16(std::clamp(x - X - 1, 0, static_cast<int>(Text.size())));
  // The pointer is off the screen while the cells beneath it are redrawn. DrawText also moves the
  // bar to the new CursorIndex.
  HidePointer();
  DrawText();
  ShowPointer();
  return 1;
}

// ------------------------------------------------------------------ look

void InputField::DrawChar(int16_t index, int16_t, int16_t colour, std::string_view text) {
  if (Canvas == nullptr) return;
  Canvas->LoadFont("SYS_8X16");
  Canvas->UseRomFont = 1;
  Canvas->OutText(text, I16(X + 8 * index), I16(Y + 1), colour, 3);
  Canvas->UseRomFont = 0;
}

void InputField::DrawCell(int16_t column, int16_t colour, char ch) {
  const char shown = ShownAt(column + 1, ch);
  DrawChar(column, Y, colour, std::string_view(&shown, 1));
}

void InputField::DrawBox() {
  if (Canvas == nullptr) return;
  const int t = static_cast<int>(Template.size());
  Canvas->Bevel(2, I16(X - 8), Y, I16(X + 8 * t + 8), I16(Y + 17), 0, 0, 3);
}

void InputField::DrawFocused() {
  if (Canvas == nullptr) return;
  const int t = static_cast<int>(Template.size());
  Canvas->Bevel(1, I16(X - 9), I16(Y - 1), I16(X + 8 * t + 9), I16(Y + 18), 8, 15, 0);
  // Text.size() leaves out the literals, so these blanks may start too far left. The text and the
  // literals must be drawn after them: with "12" under "(#)#-#" blanks start at column 2, and '2'
  // then goes to column 3.
  for (int col = static_cast<int>(Text.size()); col < DisplayWidth; ++col) DrawChar(I16(col), Y, 11, " ");
  int built = 0;
  for (char c : Text) {
    if (HasLiterals == 1 && LiteralAt(built + 1)) ++built;
    ++built;
    DrawCell(I16(built - 1), 0, c);
  }
  // Draws all the literals, also those after the last typed character, which GetText leaves out.
  for (int p = 1; p <= t; ++p) {
    if (LiteralAt(p)) DrawChar(I16(p - 1), Y, 11, std::string_view(&Template[static_cast<size_t>(p - 1)], 1));
  }
  MoveCursor(CursorColumn(), Y);
}

void InputField::DrawUnfocused() {
  if (Canvas == nullptr) return;
  // The cursor goes to the end of the text, which is where editing resumes when the field gets the
  // focus back.
  CursorIndex = I16(static_cast<int>(Text.size()));
  const int t = static_cast<int>(Template.size());
  Canvas->Bevel(1, I16(X - 9), I16(Y - 1), I16(X + 8 * t + 9), I16(Y + 18), 7, 7, 0);
  const std::string shown = GetText();
  for (size_t i = 0; i < shown.size(); ++i) DrawCell(I16(static_cast<int>(i)), 8, shown[i]);
  // The cells after the text are cleared, so a text made shorter while the
  // field is not focused leaves nothing of the longer one behind.
  for (int col = static_cast<int>(shown.size()); col < DisplayWidth; ++col) DrawChar(I16(col), Y, 8, " ");
  for (int p = 1; p <= t; ++p) {
    if (LiteralAt(p)) DrawChar(I16(p - 1), Y, 8, std::string_view(&Template[static_cast<size_t>(p - 1)], 1));
  }
  // BarColumn still tells where the bar was last drawn, although CursorIndex has moved, so the old
  // bar is the one erased.
  HideCursor();
}

void InputField::DrawText() {
  const int length = static_cast<int>(Text.size());
  const std::string s = textui::PadRightTo(Text, static_cast<size_t>(std::max<int16_t>(MaxChars, 0)));
  const int sl = static_cast<int>(s.size());
  auto shown = [&](int i, int pos) {
    const char c = s[static_cast<size_t>(i - 1)];
    // Padding blanks are never masked, so an "H" position shows its block only once something is
    // typed there.
    return i <= length ? ShownAt(pos, c) : c;
  };
  if (HasLiterals == 0) {
    // Starts at the character before the cursor, the one just typed: "abcd" made into "abXcd"
    // leaves the cursor at 3, and positions 3 to 6 are drawn if the field has room for them.
    const int a = CursorIndex == 0 ? 1 : CursorIndex;
    // One cell past the text clears a character deleted at its end; s has
    // it only while the field is not full.
    const int b = std::min(length + 1, sl);
    for (int i = a; i <= b; ++i) {
      const char ch = shown(i, i);
      DrawChar(I16(i - 1), Y, 0, std::string_view(&ch, 1));
    }
  } else {
    // `j` is the template position of character i. Under "(#)#-#" the characters go to positions
    // 2, 4 and 6; the literals between them are not redrawn.
    int j = 0;
    for (int i = 1; i <= sl; ++i) {
      if (LiteralAt(j + 1)) ++j;
      ++j;
      const char ch = shown(i, j);
      DrawChar(I16(j - 1), Y, 0, std::string_view(&ch, 1));
    }
  }
  MoveCursor(CursorColumn(), Y);
}

void InputField::ShowCursor() {
  if (Canvas == nullptr) return;
  const auto x = I16(X + 8 * BarColumn - 1);
  Canvas->FilledBox(x, I16(Y + 2), x, I16(Y + 14), 15);
}

void InputField::HideCursor() {
  if (Canvas == nullptr) return;
  const auto x = I16(X + 8 * BarColumn - 1);
  Canvas->FilledBox(x, I16(Y + 2), x, I16(Y + 14), 3);
}

void InputField::MoveCursor(int16_t column, int16_t row) {
  // The old bar must go before BarColumn changes, because HideCursor finds it by that field.
  HideCursor();
  BarColumn = column;
  BarRow = row;
  ShowCursor();
}

}  // namespace gfxui
