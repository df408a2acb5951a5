/*
 * A screen description is read whole, split into lines and worked through in one pass that draws
 * while it parses. The preamble fills the option lists and the keyword bindings, the header line
 * fixes the window, and each body row then puts text on the screen and turns its markers into
 * fields. Fields are numbered in the order their markers are met, and that number picks the
 * binding, so bindings have to come before the header. The option lists outlive the form and stay
 * for the next one loaded.
 */
#include "textui/screen_file.h"

#include <vector>

#include "platform/console/console.h"
#include "platform/dos/file.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace textui {

ScreenFileState& ScreenFile() noexcept {
  static ScreenFileState state;
  return state;
}

void ResetScreenFile() noexcept { ScreenFile() = ScreenFileState{}; }

namespace {

constexpr std::size_t kLineCapacity = 255;
constexpr std::size_t kRowCapacity = 120;

// The file's lines as a DOS text file gives them: CR LF or LF ends a line,
// each read as at most 255 characters, a Ctrl-Z ends the text.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string cur;
  // True once a character has been seen since the last line end. It keeps a file that ends in a
  // line feed from yielding an extra empty line, and still delivers a last line without one.
  bool any = false;
  for (char c : bytes) {
    if (c == '\x1A') break;
    any = true;
    if (c == '\n') {
      // The carriage return goes before the cut, so it does not count towards the 255 characters.
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur.substr(0, kLineCapacity));
      cur.clear();
      any = false;
      continue;
    }
    cur += c;
  }
  if (any) {
    if (!cur.empty() && cur.back() == '\r') cur.pop_back();
    lines.push_back(cur.substr(0, kLineCapacity));
  }
  return lines;
}

// The line's number item ("*VAR, n" or "?n,"), 100 for anything outside
// 1..99.
int SlotNumber(std::string_view text) {
  const int n = TextToInt(text);
  return n >= 1 && n <= 99 ? n : 100;
}

// x1 and x2 are the frame's border columns, counted from 0; row is the screen row of the next text
// row, counted from 1.
struct Window {
  int x1 = 0, x2 = 0;
  int row = 0;
  uint8_t textAttr = 0;
};

struct BodyState {
  Form& form;
  Window win;
  int k = 0;   // fields numbered so far
};

// Draws one body row and adds its fields to the form. The index i counts from 1, so the first
// character lands in column x1 + 2 counted from 1, just inside the left border. The text is taken
// by value because markers are blanked in it.
void DrawRow(BodyState& st, std::string text) {
  const int n = static_cast<int>(text.size());
  const Window& w = st.win;
  const uint8_t bg = static_cast<uint8_t>(w.textAttr & 0x70);
  for (int i = 1; i <= n; ++i) {
    const int col = w.x1 + i + 1;
    const uint8_t ch = static_cast<uint8_t>(text[static_cast<std::size_t>(i - 1)]);
    CellChar(col, w.row) = ch;
    // Characters from 0x80 up get foreground 11 on the window's own background; the others take
    // the window's text attribute.
    CellAttr(col, w.row) = ch >= 0x80 ? static_cast<uint8_t>(bg | 11) : w.textAttr;
    platform::GotoXY(col, w.row);
    // A marker opens a field only when it is well formed and the form has
    // room; anything else stays on the screen as the text it is.
    const bool room = st.k < Form::kSlots;
    const char c = static_cast<char>(ch);
    if ((c == '[' || c == '|' || c == '^') && room) {
      const char close = c == '[' ? ']' : c;
      const std::size_t end = text.find(close, static_cast<std::size_t>(i));
      if (end != std::string::npos) {
        // For "[abc]" at the start of a row i is 1 and end is 4, so width is 4 + 1 - 1 - 1 = 3 and
        // the field starts in the column after the marker.
        const int width = static_cast<int>(end) + 1 - i - 1;
        const std::string inner = text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(width));
        text[static_cast<std::size_t>(i - 1)] = ' ';
        text[end] = ' ';
        CellChar(col, w.row) = ' ';
        // Counted up before use, so the first field is "1" and takes the binding of "*VAR" number
        // 1.
        ++st.k;
        const std::string name = IntToText(static_cast<int16_t>(st.k));
        const int x = w.x1 + i + 2;
        std::unique_ptr<FormField> field;
        if (c == '[') {
          const std::string& kw = st.form.VarNames[static_cast<std::size_t>(st.k)];
          auto tf = std::make_unique<TextField>(name, inner, GetBoundText(kw), x, w.row, width);
          // Bindings were upper-cased when read, so the file may spell this keyword in either
          // case.
          if (kw == "PASSWORD") {
            tf->Masked = true;
            tf->Hide();
          }
          field = std::move(tf);
        } else if (c == '|') {
          field = std::make_unique<ButtonField>(name, inner, inner, x, w.row, width);
        } else {
          field = std::make_unique<MenuField>(name, inner, inner, x, w.row, width);
        }
        st.form.AddField(std::move(field));
        // Moves i to the closing marker, and the loop's own step then passes it. The text between
        // the markers is thus neither drawn by this loop nor searched for further markers.
        i += width + 1;
      }
    } else if (c == '@' && room && i < n && text[static_cast<std::size_t>(i)] >= '1' &&
               text[static_cast<std::size_t>(i)] <= '9') {
      text[static_cast<std::size_t>(i - 1)] = ' ';
      CellChar(col, w.row) = ' ';
      // The digit names the option list, and the field starts in the digit's own column; i then
      // skips the digit so that it is not drawn as text.
      const int group = text[static_cast<std::size_t>(i)] - '0';
      ++st.k;
      const std::string& kw = st.form.VarNames[static_cast<std::size_t>(st.k)];
      st.form.AddField(std::make_unique<ChoiceField>(IntToText(static_cast<int16_t>(st.k)),
                                                     ScreenFile().ChoiceGroups[static_cast<std::size_t>(group)],
                                                     GetBoundText(kw), w.x1 + i + 2, w.row));
      i += 1;
    }
    if (i >= w.x2) break;
  }
}

}  // namespace

bool LoadForm(Form& form, std::string_view name) {
  std::string bytes;
  // A failed read returns before the form, the screen or the mouse cursor has been touched.
  if (platform::ReadWholeFile(std::string(kScreenFolder) + std::string(name), bytes) != 0) return true;
  const std::vector<std::string> lines = SplitLines(bytes);
  HideMouseCursor();
  for (auto& v : form.VarNames) v.clear();
  for (auto& h : form.HelpLines) h.clear();

  std::size_t li = 0;
  std::string header;
  for (; li < lines.size(); ++li) {
    // A copy is consumed item by item, so the line itself stays whole and can be kept as the
    // header.
    std::string rest = lines[li];
    const std::string keyword = NextToken(rest);
    if (keyword == "*GRP") {
      const int n = NextTokenInt(rest);
      // Only the first two items have been taken off, so the list keeps its own commas: "*GRP, 2,
      // Yes,No" stores "Yes,No" in group 2. A number outside 1 to 10 is ignored.
      if (n >= 1 && n <= kChoiceGroups)
        ScreenFile().ChoiceGroups[static_cast<std::size_t>(n)] = Trim(rest).substr(0, kChoiceGroupCapacity);
    } else if (keyword == "*VAR") {
      const int n = SlotNumber(NextToken(rest));
      form.VarNames[static_cast<std::size_t>(n)] = UpperCase(Trim(rest)).substr(0, Form::kVarNameCapacity);
    } else if (keyword == "*WIN" || keyword == "*PULLWIN") {
      header = lines[li];
      break;
    }
  }
  // A file that ends before its header (or on it) makes an empty form.
  if (header.empty() || li + 1 >= lines.size()) {
    ShowMouseCursor();
    return true;
  }

  BodyState st{form, {}, 0};
  std::string rest = header;
  const std::string keyword = NextToken(rest);
  if (keyword == "*WIN") {
    const std::string title = NextToken(rest);
    const int x = NextTokenInt(rest);
    const int y = NextTokenInt(rest);
    const int w = NextTokenInt(rest);
    const std::string hText = NextToken(rest);
    const int h = (hText == "X" || hText == "x") ? (TextScreen().ScreenRows == 50 ? 42 : 17) : TextToInt(hText);
    // A missing or unreadable x also reads as 0 and so selects the full-width window, which
    // ignores the other sizes and the title. It leaves the first and last screen rows free, where
    // DrawDesktop puts its bars.
    if (x == 0) {
      st.win.x1 = 0;
      st.win.x2 = 79;
      DrawFrame(0, 2, 79, TextScreen().ScreenRows - 1, 15, 1, 0, "");
      st.win.row = 3;
    } else {
      st.win.x1 = x;
      // The width and height count the inside only. With x = 10, y = 5, w = 30 and h = 8 the frame
      // spans columns 10 to 41 and rows 5 to 14, and the text starts on row 6.
      st.win.x2 = x + w + 1;
      DrawFrame(x, y, x + w + 1, y + h + 1, 15, 1, 1, title);
      st.win.row = y + 1;
    }
    st.win.textAttr = Attr(14, 1);
  } else {
    const int w = NextTokenInt(rest);
    const int h = NextTokenInt(rest);
    int (*const titleColumn)() = ScreenFile().MenuTitleColumn;
    const int column = titleColumn ? titleColumn() : 3;
    // Text starts two columns right of x1 when counted from 1, so the rows begin exactly under the
    // title's first letter.
    int x1 = column - 2;
    int x2 = x1 + w + 1;
    // A window too far right is moved left at its full width: column 70 with w = 20 gives 68 to
    // 89, which becomes 58 to 79. Its right-hand shadow then falls outside the screen and is
    // dropped by the cell lookup.
    if (x2 > 79) {
      x1 -= x2 - 79;
      x2 = 79;
    }
    st.win.x1 = x1;
    st.win.x2 = x2;
    DrawFrame(x1, 2, x2, 2 + h + 1, 15, 3, 1, "");
    st.win.row = 3;
    st.win.textAttr = Attr(7, 3);
  }
  // DrawFrame left the border's colours current, so the text colours are set before any row or
  // field is made.
  platform::SetTextAttr(st.win.textAttr);

  // li still stands on the header, so the body starts one line further. Only a "+" line moves the
  // window down a row; help lines can stand between rows without leaving a gap, and lines with
  // another first character are skipped.
  for (++li; li < lines.size(); ++li) {
    const std::string line = Trim(lines[li]);
    if (line.empty()) continue;
    if (line[0] == '?') {
      std::string body = line.substr(1, kRowCapacity);
      const int n = SlotNumber(NextToken(body));
      form.HelpLines[static_cast<std::size_t>(n)] = Trim(body).substr(0, Form::kHelpCapacity);
    } else if (line[0] == '+') {
      DrawRow(st, line.substr(1, kRowCapacity));
      ++st.win.row;
    }
  }
  form.SelectField("1");
  ShowMouseCursor();
  return true;
}

}  // namespace textui
