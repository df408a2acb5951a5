// The dialogs' text forms: framed boxes of ANSI text on the 80-column text
// screen, over rows that are kept before the box is drawn and written back
// afterwards.
#include <algorithm>
#include <memory>

#include "gfxui/ansi_output.h"
#include "gfxui/ansi_renderer.h"
#include "gfxui/canvas_text.h"
#include "gfxui/dialogs.h"
#include "gfxui/ui_layer.h"
#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/runtime/heap.h"
#include "textui/strings.h"

namespace gfxui {

namespace {

constexpr char kEsc = 27;

// Code page 437's double-line box.
constexpr char kTopLeft = static_cast<char>(0xC9), kTopRight = static_cast<char>(0xBB),
               kBottomLeft = static_cast<char>(0xC8), kBottomRight = static_cast<char>(0xBC),
               kHorizontal = static_cast<char>(0xCD), kVertical = static_cast<char>(0xBA);

// The dialogs' look: a red frame on light grey, the texts in dark grey.
constexpr int16_t kFrameColour = 4, kBoxColour = 7, kTextColour = 8, kTitleColour = 1;
constexpr int16_t kDialogTop = 8, kPromptRow = 9, kChoiceRow = 10;
// The yes choice ends left of this column, the no choice starts at the
// other.
constexpr int16_t kYesEnd = 39, kNoColumn = 43;
constexpr size_t kAnswerMax = 80;
// No colour has it, so the first restored cell sends its colours.
constexpr int16_t kNoColour = 99;

constexpr std::string_view kFieldName = "TEMPED";

int16_t Length(std::string_view s) noexcept { return static_cast<int16_t>(std::min<size_t>(s.size(), INT16_MAX)); }

size_t CellAt(int column, int row) noexcept {
  return static_cast<size_t>((column * kDialogBufferRows + row) * 2);
}

void Escape(char final) {
  const char s[] = {kEsc, '[', final};
  AnsiWrite(std::string_view(s, sizeof s));
}

void WriteAt(int16_t column, int16_t row, std::string_view text) {
  AnsiGotoXY(column, row);
  AnsiWrite(text);
}

void DrawChoice(std::string_view label, int16_t column, bool highlighted) {
  const int16_t end = static_cast<int16_t>(column + Length(label));
  AnsiForeground(11);
  AnsiBackground(7);
  WriteAt(static_cast<int16_t>(column - 1), kChoiceRow, highlighted ? "[" : " ");
  AnsiForeground(highlighted ? 15 : 7);
  AnsiBackground(highlighted ? 1 : 0);
  AnsiWrite(label);
  AnsiForeground(11);
  AnsiBackground(7);
  WriteAt(end, kChoiceRow, highlighted ? "]" : " ");
}

}  // namespace

// ------------------------------------------------------------ screen keeping

void SaveDialogScreen() {
  DialogsState& st = Dialogs();
  st.screen.reset(platform::NewChecked<DialogScreen>());
  // Without the rows there is nothing to come back to, the cursor
  // included.
  if (st.screen == nullptr) return;
  Escape('s');
  const uint8_t* memory = platform::TextMemory();
  DialogScreen& buffer = *st.screen;
  for (int column = 0; column < kDialogColumns; ++column) {
    for (int row = 0; row < kDialogSavedRows; ++row) {
      const uint8_t* cell = memory + (row * platform::kTextCols + column) * 2;
      buffer[CellAt(column, row)] = cell[0];
      buffer[CellAt(column, row) + 1] = cell[1];
    }
  }
}

void RestoreDialogRows(int16_t first, int16_t last) {
  DialogsState& st = Dialogs();
  if (st.screen == nullptr) return;
  const std::unique_ptr<DialogScreen> kept = std::move(st.screen);
  AnsiRendererState& ansi = AnsiRenderer();
  ansi.AnsiFg = kNoColour;
  ansi.AnsiBg = kNoColour;
  // Only the kept rows can be written back.
  const int top = std::max<int>(first, 1), bottom = std::min<int>(last, kDialogSavedRows);
  for (int row = top; row <= bottom; ++row) {
    AnsiGotoXY(1, static_cast<int16_t>(row));
    for (int column = 0; column < kDialogColumns; ++column) {
      const uint8_t ch = (*kept)[CellAt(column, row - 1)];
      const uint8_t attr = (*kept)[CellAt(column, row - 1) + 1];
      // The blink bit is no background colour.
      const int16_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
      if (fg != ansi.AnsiFg || bg != ansi.AnsiBg) {
        AnsiForeground(fg);
        AnsiBackground(bg);
      }
      // A control byte would act on the terminal instead of showing; a "{"
      // is a character here, not a colour code.
      const char shown = ch < 32 || ch == 127 ? ' ' : static_cast<char>(ch);
      AnsiOutString(std::string_view(&shown, 1));
    }
  }
  Escape('u');
}

void DrawAnsiBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t foreground, int16_t background,
                 std::string_view title) {
  const size_t inside = static_cast<size_t>(std::max(x2 - x1 - 1, 0));
  AnsiForeground(foreground);
  AnsiBackground(background);
  AnsiGotoXY(x1, y1);
  AnsiOutString(kTopLeft + std::string(inside, kHorizontal) + kTopRight);
  for (int16_t y = static_cast<int16_t>(y1 + 1); y < y2; ++y) {
    AnsiGotoXY(x1, y);
    AnsiOutString(kVertical + std::string(inside, ' ') + kVertical);
  }
  AnsiGotoXY(x1, y2);
  AnsiOutString(kBottomLeft + std::string(inside, kHorizontal) + kBottomRight);
  if (textui::Trim(title).empty()) return;
  AnsiForeground(kTitleColour);
  AnsiBackground(background);
  WriteAt(static_cast<int16_t>(x1 + 3), y1, " " + std::string(title) + " ");
}

void DrawYesChoice(std::string_view label, bool highlighted) {
  DrawChoice(label, static_cast<int16_t>(kYesEnd - Length(label)), highlighted);
}

void DrawNoChoice(std::string_view label, bool highlighted) { DrawChoice(label, kNoColumn, highlighted); }

// ------------------------------------------------------------ the dialogs

bool AskYesNoAnsi(std::string_view prompt, std::string_view title, std::string_view yesLabel,
                  std::string_view noLabel) {
  SaveDialogScreen();
  const std::string yes = " " + std::string(yesLabel) + " ", no = " " + std::string(noLabel) + " ";
  const int16_t w = std::max<int16_t>(Length(prompt), 25);
  const auto x1 = static_cast<int16_t>(40 - (w + 4) / 2);
  DrawAnsiBox(x1, kDialogTop, static_cast<int16_t>(x1 + w + 3), 11, kFrameColour, kBoxColour, title);
  AnsiForeground(kTextColour);
  AnsiBackground(kBoxColour);
  WriteAt(static_cast<int16_t>(40 - Length(prompt) / 2), kPromptRow, prompt);
  DrawYesChoice(yes, true);
  DrawNoChoice(no, false);
  bool yesChosen = true;
  auto choose = [&](bool toYes) {
    if (toYes == yesChosen) return;
    DrawYesChoice(yes, toYes);
    DrawNoChoice(no, !toYes);
    yesChosen = toYes;
  };
  uint8_t key = 0;
  do {
    key = GetKey();
    if (UiLayer().keySource == kFromNowhere) continue;
    // The code alone counts, so the arrows' scan codes Right ("M") and
    // Left ("K") choose as the letters do.
    switch (key) {
      case platform::kScanRight:
      case 'N':
      case 'n': choose(false); break;
      case platform::kScanLeft:
      case 'Y':
      case 'y': choose(true); break;
      case platform::kKeyTab: choose(!yesChosen); break;
      default: break;
    }
  } while (key != platform::kKeyEnter && key != platform::kKeyEsc);
  RestoreDialogRows(kDialogTop, 12);
  return key == platform::kKeyEnter && yesChosen;
}

std::string InputTextAnsi(std::string_view prompt, std::string_view defaultText, std::string_view title,
                          int16_t maxLength) {
  SaveDialogScreen();
  const auto c = static_cast<int16_t>(Length(prompt) + 2 + maxLength);
  const auto x1 = static_cast<int16_t>(40 - (c + 4) / 2);
  DrawAnsiBox(x1, kDialogTop, static_cast<int16_t>(x1 + c + 2), 10, kFrameColour, kBoxColour, title);
  AnsiGotoXY(static_cast<int16_t>(x1 + 2), kPromptRow);
  AnsiForeground(kTextColour);
  AnsiWrite(prompt);
  RemoveField(kFieldName);
  const auto x = static_cast<int16_t>(x1 + Length(prompt) + 2);
  if (!defaultText.empty() && defaultText[0] == '*') {
    // "*" gives the field's template; the field starts empty.
    AddTextTemplateField(kFieldName, defaultText.substr(1), x, kPromptRow, maxLength);
    FocusField(kFieldName);
  } else {
    AddTextTemplateField(kFieldName, "", x, kPromptRow, maxLength);
    FocusField(kFieldName);
    SetFieldText(kFieldName, "!" + std::string(defaultText));
  }
  uint8_t key = 0;
  do {
    key = GetKey();
    FieldKey(key, UiLayer().keyKind);
  } while (key != platform::kKeyEnter);
  std::string text = GetFieldText(kFieldName).substr(0, kAnswerMax);
  RemoveField(kFieldName);
  RestoreDialogRows(kDialogTop, 10);
  return text;
}

void ShowNoteAnsi(std::string_view title, std::string_view text) {
  SaveDialogScreen();
  const auto n = Length(StripBraceCodes(text));
  const auto x1 = static_cast<int16_t>(40 - (n + 4) / 2);
  DrawAnsiBox(x1, kDialogTop, static_cast<int16_t>(x1 + n + 4), 10, kFrameColour, kBoxColour, title);
  AnsiForeground(kTextColour);
  AnsiBackground(kBoxColour);
  // Colour codes in the note take effect.
  WriteAt(static_cast<int16_t>(x1 + 2), kPromptRow, text);
}

void CloseNoteAnsi() { RestoreDialogRows(kDialogTop, 11); }

}  // namespace gfxui
