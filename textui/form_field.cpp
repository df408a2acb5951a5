#include "textui/form_field.h"

#include <algorithm>

#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace textui {

FieldEditingState& FieldEditing() noexcept {
  static FieldEditingState state;
  return state;
}

void ResetFieldEditing() noexcept { FieldEditing() = FieldEditingState{}; }

namespace {

constexpr uint8_t kWhiteOnBlue = Attr(15, 1);
constexpr uint8_t kLightGreyOnBlue = Attr(7, 1);
constexpr uint8_t kLightBlueOnBlue = Attr(9, 1);
constexpr uint8_t kYellowOnBlack = Attr(14, 0);
constexpr uint8_t kLightCyanOnBlack = Attr(11, 0);
constexpr uint8_t kLightGreyOnBlack = Attr(7, 0);
constexpr uint8_t kDarkGreyOnBlack = Attr(8, 0);
constexpr uint8_t kWhiteOnCyan = Attr(15, 3);
constexpr uint8_t kYellowOnCyan = Attr(14, 3);
constexpr uint8_t kBlueOnCyan = Attr(1, 3);
constexpr uint8_t kBlackOnLightGrey = Attr(0, 7);

void Put(int col, int row, uint8_t ch, uint8_t attr) noexcept {
  CellChar(col, row) = ch;
  CellAttr(col, row) = attr;
}

void PutText(int col, int row, std::string_view text, uint8_t attr) noexcept {
  for (std::size_t i = 0; i < text.size(); ++i)
    Put(col + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr);
}

void ParkCursor() noexcept { platform::GotoXY(80, TextScreen().ScreenRows); }

std::string WithoutLiterals(std::string_view s) {
  std::string out;
  for (char c : s)
    if (!IsPictureLiteral(c)) out += c;
  return out;
}

}  // namespace

// This set decides what TextField drops from a value and puts back, and what is cut from button
// and menu labels, so adding a character changes how existing texts are read and shown.
bool IsPictureLiteral(char ch) noexcept {
  switch (ch) {
    case '#': case '(': case ')': case '*': case '+': case '-': case '/': case ':':
    case '<': case '>': case '@': case '\\': case '{': case '|': case '}':
      return true;
    default:
      return false;
  }
}

bool FormField::HitTest(int /*button*/, int x, int y) {
  // One cell on either side of the edit width also counts as a hit: X 10 and EditWidth 5 accept
  // columns 9 to 15.
  return y == Y && x >= X - 1 && x <= X + EditWidth;
}

// ---------------------------------------------------------------- text field

TextField::TextField(std::string_view name, std::string_view picture, std::string_view value, int x, int y,
                     int width) {
  Kind = kTextField;
  Name = name;
  X = static_cast<int16_t>(x);
  Y = static_cast<int16_t>(y);
  Width = static_cast<int16_t>(width);
  Picture = PadRightTo(std::string(picture), static_cast<std::size_t>(std::max(width, 0)));
  for (std::size_t i = 0; i < value.size() && Value.size() < kValueCapacity; ++i)
    if (!LiteralAt(i + 1)) Value += value[i];
  CursorPos = static_cast<int16_t>(Value.size());
  EditWidth = static_cast<int16_t>(width - std::count_if(Picture.begin(), Picture.end(), IsPictureLiteral));
  FieldEditing().OverwriteMode = 0;
  Hide();
}

bool TextField::LiteralAt(std::size_t pos1) const noexcept {
  return pos1 >= 1 && pos1 <= Picture.size() && IsPictureLiteral(Picture[pos1 - 1]);
}

std::string TextField::DisplayText() const {
  // A literal is added only when a character follows it, so with the same date picture 12 stays 12
  // and 123 becomes 12/3.
  std::string out;
  for (char c : Value) {
    if (LiteralAt(out.size() + 1)) out += Picture[out.size()];
    out += c;
  }
  return out;
}

int16_t TextField::CursorColumn() const {
  // The result is a 0-based offset from X. With slashes at positions 3 and 6, CursorPos 2 gives 3:
  // two characters lead to 2, and the closing loop steps over the slash to the cell where the next
  // character will appear. CursorPos 6 gives 8, the cell after the field.
  std::size_t col = 0;
  for (int i = 1; i <= CursorPos; ++i) {
    ++col;
    if (static_cast<std::size_t>(i) <= Picture.size() && LiteralAt(col)) ++col;
  }
  while (col < Picture.size() && LiteralAt(col + 1)) ++col;
  return static_cast<int16_t>(col);
}

void TextField::Draw(bool selected) {
  const int len = static_cast<int>(Value.size());
  const uint8_t bracketAttr = selected ? kWhiteOnBlue : kLightGreyOnBlue;
  Put(X - 1, Y, selected ? '[' : ' ', bracketAttr);
  int col = X + len;
  for (int i = 0; i < Width - len; ++i) Put(col++, Y, '_', selected ? kYellowOnBlack : kDarkGreyOnBlack);
  Put(std::max(col, X + Width), Y, selected ? ']' : ' ', bracketAttr);
  std::string shown = DisplayText();
  if (Masked) {
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (!LiteralAt(i + 1)) shown[i] = '*';
  }
  PutText(X, Y, shown, selected ? kLightCyanOnBlack : kLightGreyOnBlack);
  for (std::size_t i = 0; i < Picture.size(); ++i)
    if (IsPictureLiteral(Picture[i]))
      Put(X + static_cast<int>(i), Y, static_cast<uint8_t>(Picture[i]), selected ? kYellowOnBlack : kDarkGreyOnBlack);
  if (!selected) {
    FieldEditing().OverwriteMode = 0;
    SetLineCursor();
  }
  platform::GotoXY(X + CursorColumn(), Y);
}

void TextField::Show() { Draw(true); }
void TextField::Hide() { Draw(false); }

// More than a test: a hit moves the cursor and paints the selected look, even before the form has
// made this field current. FieldAtCell therefore asks only while a button is down.
bool TextField::HitTest(int button, int x, int y) {
  if (!FormField::HitTest(button, x, y)) return false;
  CursorPos = static_cast<int16_t>(std::clamp(x - X, 0, static_cast<int>(Value.size())));
  HideMouseCursor();
  Show();
  ShowMouseCursor();
  return true;
}

int16_t TextField::HandleKey(uint8_t ch, int16_t extended) {
  const int len = static_cast<int>(Value.size());
  if (extended == 1) {
    switch (ch) {
      case platform::kScanShiftTab: return kNavPrevious;
      case platform::kScanUp: return kNavUp;
      case platform::kScanDown: return kNavDown;
      case platform::kScanLeft:
        if (CursorPos > 0) {
          --CursorPos;
          platform::GotoXY(X + CursorColumn(), Y);
          return kNavNone;
        }
        return kNavPrevious;
      case platform::kScanRight:
        if (CursorPos < len && CursorPos < EditWidth) {
          ++CursorPos;
          platform::GotoXY(X + CursorColumn(), Y);
          return kNavNone;
        }
        return kNavNext;
      case platform::kScanHome:
        CursorPos = 0;
        platform::GotoXY(X + CursorColumn(), Y);
        return kNavNone;
      case platform::kScanEnd:
        CursorPos = static_cast<int16_t>(len);
        platform::GotoXY(X + CursorColumn(), Y);
        return kNavNone;
      case platform::kScanIns:
        FieldEditing().OverwriteMode = FieldEditing().OverwriteMode == 0 ? 1 : 0;
        if (FieldEditing().OverwriteMode == 1) SetBlockCursor();
        else SetLineCursor();
        return kNavNone;
      case platform::kScanDel:
        if (CursorPos < len) {
          Value.erase(static_cast<std::size_t>(CursorPos), 1);
          Show();
        }
        return kNavNone;
      default:
        return kNavNone;
    }
  }
  if (ch == platform::kKeyTab || ch == platform::kKeyEnter) return kNavNext;
  if (ch == platform::kKeyBackspace) {
    if (CursorPos > 0) {
      Value.erase(static_cast<std::size_t>(CursorPos - 1), 1);
      --CursorPos;
      Show();
    }
    return kNavNone;
  }
  if (ch < 32) return kNavNone;
  // Typing.  The value never grows past what the field can edit, nor past
  // the capacity of a value, whatever width the screen gave the field.
  const int limit = std::min<int>(EditWidth, static_cast<int>(kValueCapacity));
  if (FieldEditing().OverwriteMode == 0) {
    if (len < limit) {
      Value.insert(static_cast<std::size_t>(CursorPos), 1, static_cast<char>(ch));
      ++CursorPos;
    }
  } else if (limit > 0) {
    if (CursorPos < len) Value[static_cast<std::size_t>(CursorPos)] = static_cast<char>(ch);
    else Value += static_cast<char>(ch);
    CursorPos = static_cast<int16_t>(std::min(CursorPos + 1, limit));
    if (static_cast<int>(Value.size()) > limit) Value.resize(static_cast<std::size_t>(limit));
  }
  Show();
  return kNavNone;
}

// ------------------------------------------------------- buttons and menus

LabelField::LabelField(int16_t kind, std::string_view name, std::string_view picture, std::string_view value,
                       int x, int y, int width) {
  Kind = kind;
  Name = name;
  Value = WithoutLiterals(value).substr(0, kValueCapacity);
  CursorPos = static_cast<int16_t>(Value.size());
  Picture = PadRightTo(std::string(picture), static_cast<std::size_t>(std::max(width, 0)));
  X = static_cast<int16_t>(x);
  Y = static_cast<int16_t>(y);
  Width = EditWidth = static_cast<int16_t>(width);
  FieldEditing().OverwriteMode = 0;
}

ButtonField::ButtonField(std::string_view name, std::string_view picture, std::string_view value, int x, int y,
                         int width)
    : LabelField(kButtonField, name, picture, value, x, y, width) {
  // Hide is called here and not in LabelField, where it is still pure virtual and the button's
  // version is not yet in place.
  Hide();
}

void ButtonField::Show() {
  // In the PC character set 0x10 and 0x11 are triangles pointing inward at the label. Hide blanks
  // the same two cells, so both must place them alike.
  Put(X - 1, Y, 0x10, kWhiteOnCyan);
  PutText(X, Y, Value, kYellowOnCyan);
  Put(X + static_cast<int>(Value.size()), Y, 0x11, kWhiteOnCyan);
  ParkCursor();
}

void ButtonField::Hide() {
  Put(X - 1, Y, ' ', kWhiteOnCyan);
  PutText(X, Y, Value, kBlueOnCyan);
  Put(X + static_cast<int>(Value.size()), Y, ' ', kWhiteOnCyan);
  ParkCursor();
}

int16_t ButtonField::HandleKey(uint8_t ch, int16_t extended) {
  if (extended == 1) {
    switch (ch) {
      case platform::kScanShiftTab: case platform::kScanLeft: return kNavPrevious;
      case platform::kScanUp: return kNavUp;
      case platform::kScanDown: return kNavDown;
      case platform::kScanRight: return kNavNext;
      default: return kNavNone;
    }
  }
  if (ch == platform::kKeyEnter) return kNavAccept;
  if (ch == platform::kKeyTab) return kNavNext;
  Show();
  return kNavNone;
}

MenuField::MenuField(std::string_view name, std::string_view picture, std::string_view value, int x, int y,
                     int width)
    : LabelField(kMenuField, name, picture, value, x, y, width) {
  Hide();
}

void MenuField::Show() {
  // The label starts one cell left of X and has no markers; the two looks differ only in colour,
  // so no cell needs clearing.
  PutText(X - 1, Y, Value, kBlackOnLightGrey);
  ParkCursor();
}

void MenuField::Hide() {
  PutText(X - 1, Y, Value, kBlueOnCyan);
  ParkCursor();
}

int16_t MenuField::HandleKey(uint8_t ch, int16_t extended) {
  if (extended == 1) {
    switch (ch) {
      case platform::kScanShiftTab: case platform::kScanLeft: return kNavPreviousPullDown;
      case platform::kScanUp: return kNavUp;
      case platform::kScanDown: return kNavDown;
      case platform::kScanRight: return kNavNextPullDown;
      default: return kNavNone;
    }
  }
  if (ch == platform::kKeyEnter) return kNavAccept;
  if (ch == platform::kKeyTab) return kNavNextPullDown;
  Show();
  return kNavNone;
}

// -------------------------------------------------------------------- choice

ChoiceField::ChoiceField(std::string_view name, std::string_view group, std::string_view value, int x, int y)
    : original_(value) {
  Kind = kChoiceField;
  Name = name;
  // Options past the fifteenth have no place in the table and are left out.
  std::string rest(group);
  while (!rest.empty() && OptionCount < kMaxOptions) {
    std::string item = NextToken(rest);
    Options[static_cast<std::size_t>(OptionCount++)] = item.substr(0, kOptionCapacity);
  }
  CurrentOption = static_cast<int16_t>(TextToInt(value) + 1);
  if (CurrentOption > OptionCount || CurrentOption < 1) CurrentOption = 1;
  Value = OptionCount > 0 ? Options[static_cast<std::size_t>(CurrentOption - 1)] : std::string();
  CursorPos = 0;
  std::size_t longest = 0;
  for (int i = 0; i < OptionCount; ++i) longest = std::max(longest, Options[static_cast<std::size_t>(i)].size());
  Width = EditWidth = static_cast<int16_t>(longest);
  X = static_cast<int16_t>(x);
  Y = static_cast<int16_t>(y);
  FieldEditing().OverwriteMode = 0;
  Hide();
}

void ChoiceField::Draw(bool selected) {
  Put(X - 1, Y, selected ? '[' : ' ', kWhiteOnBlue);
  // One cell more than Width is cleared, so that neither a longer option shown before nor its
  // closing bracket stays behind.
  for (int i = 0; i <= Width; ++i) Put(X + i, Y, ' ', kLightBlueOnBlue);
  // A choice without options shows nothing but its place.
  if (OptionCount > 0) {
    PutText(X, Y, Value, selected ? kYellowOnBlack : kLightCyanOnBlack);
    if (selected) Put(X + static_cast<int>(Value.size()), Y, ']', kWhiteOnBlue);
  }
  ParkCursor();
}

void ChoiceField::Show() { Draw(true); }
void ChoiceField::Hide() { Draw(false); }

void ChoiceField::Step(int delta) {
  // Without this return a step back would set CurrentOption to 0 and index before the table. With
  // three options, 4 wraps to 1 and 0 wraps to 3.
  if (OptionCount == 0) return;
  CurrentOption = static_cast<int16_t>(CurrentOption + delta);
  if (CurrentOption > OptionCount) CurrentOption = 1;
  if (CurrentOption < 1) CurrentOption = OptionCount;
  Value = Options[static_cast<std::size_t>(CurrentOption - 1)];
}

int16_t ChoiceField::HandleKey(uint8_t ch, int16_t extended) {
  if (extended == 1) {
    switch (ch) {
      case platform::kScanShiftTab: case platform::kScanLeft: return kNavPrevious;
      case platform::kScanUp: return kNavUp;
      case platform::kScanRight: return kNavNext;
      case platform::kScanDown: return kNavDown;
      default: return kNavNone;
    }
  }
  if (ch == platform::kKeyTab) return kNavNext;
  if (ch == platform::kKeyEnter) Step(1);
  else if (ch == kStepBackKey) Step(-1);
  Show();
  return kNavNone;
}

std::string ChoiceField::ValueText() const {
  // Without options there is nothing to choose: hand back what the record
  // held, so passing through the field changes nothing.
  if (OptionCount == 0) return original_;
  return IntToText(static_cast<int16_t>(CurrentOption - 1));
}

}  // namespace textui
