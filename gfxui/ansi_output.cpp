#include "gfxui/ansi_output.h"

#include <algorithm>
#include <array>

#include "gfxui/ansi_renderer.h"
#include "gfxui/canvas_text.h"
#include "gfxui/ui_layer.h"
#include "platform/console/bios_keys.h"
#include "textui/strings.h"

namespace gfxui {

namespace {

constexpr char kEsc = 27;
constexpr int16_t kGraphicsMode = 1;
constexpr int16_t kMonochromeMode = 3;

// The PC colours 0..15 as SGR parameters.  A foreground from "0;" on
// resets the background too, which AnsiWrite makes good; the bright
// colours have no background of their own and reset all.
constexpr std::array<std::string_view, 16> kForegroundParams = {
    "0;30", "0;34", "0;32", "0;36", "0;31", "0;35", "0;33", "0;37",
    "1;30", "1;34", "1;32", "1;36", "1;31", "1;35", "1;33", "1;37"};
constexpr std::array<std::string_view, 16> kBackgroundParams = {"40", "44", "42", "46", "41", "45", "43", "47",
                                                                "0",  "0",  "0",  "0",  "0",  "0",  "0",  "0"};
constexpr std::string_view kNoColourParams = "0";

// The remote terminal gets the ANSI bytes whatever the output mode.
RemoteMirror* AnsiRemote() noexcept {
  const UiLayerState& ui = UiLayer();
  return ui.remote != nullptr && ui.remoteFlag == 1 && ui.localOnly == 0 ? ui.remote : nullptr;
}

void Sgr(std::string_view params) {
  std::string s(1, kEsc);
  s += '[';
  s += params;
  s += 'm';
  AnsiWrite(s);
}

// The parameters of the colour sequences in the current output mode
// ("1;34", "0").
std::string AnsiForegroundParams(int16_t colour) {
  std::string p(colour >= 0 && colour < 16 ? kForegroundParams[static_cast<size_t>(colour)] : kNoColourParams);
  // White at the colour's brightness.
  if (UiOutputMode() == kMonochromeMode) p = std::string(1, p[0]) + ";37";
  return p;
}

std::string AnsiBackgroundParams(int16_t colour) {
  if (UiOutputMode() == kMonochromeMode) return "40";
  return std::string(colour >= 0 && colour < 16 ? kBackgroundParams[static_cast<size_t>(colour)] : kNoColourParams);
}

}  // namespace

void AnsiOutChar(uint8_t ch) {
  AnsiPutChar(ch);
  if (RemoteMirror* r = AnsiRemote()) r->PutByte(ch);
}

void AnsiOutString(std::string_view s) {
  if (UiOutputMode() == kGraphicsMode) return;
  AnsiPutString(s);
  if (RemoteMirror* r = AnsiRemote()) r->SendString(s);
}

void AnsiWrite(std::string_view text) {
  const int16_t savedForeground = AnsiRenderer().AnsiFg;
  const std::string s = ExpandMacros(text);
  SplitColourCodes(s, AnsiOutString, [savedForeground](std::string_view code) {
    int16_t colour = 0;
    if (!ColourCodeColour(code, savedForeground, colour)) return;
    const int16_t savedBackground = AnsiRenderer().AnsiBg;
    // Here "{0}" is white, as a code that is no number is.
    if (code == "0") colour = 15;
    AnsiForeground(colour);
    // A dark foreground's "0;" took the background away; "{*}" puts it
    // back whatever the colour it returns to.
    if (code == "*" || colour < 8) AnsiBackground(savedBackground);
  });
}

void AnsiGotoXY(int16_t column, int16_t row) {
  std::string s(1, kEsc);
  s += '[';
  s += std::to_string(row);
  s += ';';
  s += std::to_string(column);
  s += 'H';
  AnsiWrite(s);
}

void AnsiForeground(int16_t colour) { Sgr(AnsiForegroundParams(colour)); }

void AnsiBackground(int16_t colour) { Sgr(AnsiBackgroundParams(colour)); }

// ------------------------------------------------------------ the text-screen field

namespace {

constexpr int16_t kFirstPrintable = 32;
constexpr int16_t kBracketBackground = 7, kFieldBackground = 0, kLabelBackground = 1;
constexpr char kUnderline = '_';
constexpr char kOpen = '[', kClose = ']', kBlank = ' ';

void Put(char c) { AnsiOutString(std::string_view(&c, 1)); }

int16_t I16(size_t v) { return static_cast<int16_t>(v); }

}  // namespace

// The colours of the two looks; the brackets stand on background 7, text
// and literals on 0, a button's label on 1.
struct AnsiTemplateField::Look {
  int16_t bracket;  // foreground of the brackets
  char open, close;
  int16_t text, literal, label;
  int16_t last;  // the foreground left in force for typing
};

AnsiTemplateField::AnsiTemplateField(gfxui::Canvas* canvas, std::string_view name, std::string_view tmpl,
                                     std::string_view text, int16_t column, int16_t row, int16_t width)
    : InputField(NoDrawing{}, canvas, name, tmpl, text, column, row, std::clamp<int16_t>(width, 1, kFieldWidthMax)) {
  NoBrackets = !name.empty() && name[0] == '^' ? 1 : 0;
  // Padding to the width must not turn a button into a text field.
  if (tmpl == "EXIT") pressCode_ = kNavExit;
  if (tmpl == "DONE") pressCode_ = kNavDone;
  if (!IsButton()) {
    AnsiGotoXY(column, row);
    AnsiForeground(11);
    AnsiBackground(0);
    if (NoBrackets == 0) AnsiWrite("{8}" + std::string(Template.size(), kUnderline));
  }
  AnsiTemplateField::DrawUnfocused();
}

void AnsiTemplateField::DrawTypedText() {
  int passed = 0;  // template positions behind the cursor
  for (char c : Text) {
    if (LiteralAt(passed + 1)) {
      while (LiteralAt(passed + 1)) ++passed;
      AnsiGotoXY(static_cast<int16_t>(X + passed), Y);
    }
    Put(ShownAt(passed + 1, c));
    ++passed;
  }
}

void AnsiTemplateField::Draw(const Look& look) {
  AnsiForeground(look.bracket);
  AnsiBackground(kBracketBackground);
  if (NoBrackets == 0) {
    AnsiGotoXY(static_cast<int16_t>(X - 1), Y);
    Put(look.open);
  } else {
    AnsiGotoXY(X, Y);
  }
  if (!IsButton()) {
    AnsiForeground(look.text);
    AnsiBackground(kFieldBackground);
    DrawTypedText();
    AnsiForeground(look.literal);
    AnsiBackground(kFieldBackground);
    for (size_t p = 0; p < Template.size(); ++p) {
      if (!IsTemplateLiteral(Template[p])) continue;
      AnsiGotoXY(static_cast<int16_t>(X + I16(p)), Y);
      Put(Template[p]);
    }
  } else {
    // The foreground first: a dark one would take the label's background
    // away again.
    AnsiForeground(look.label);
    AnsiBackground(kLabelBackground);
    AnsiGotoXY(X, Y);
    AnsiOutString(Template);
  }
  if (NoBrackets == 0) {
    AnsiForeground(look.bracket);
    AnsiBackground(kBracketBackground);
    AnsiGotoXY(static_cast<int16_t>(X + I16(Template.size())), Y);
    Put(look.close);
  }
  AnsiBackground(kFieldBackground);
  CursorIndex = I16(Text.size());
  AnsiGotoXY(static_cast<int16_t>(X + CursorColumn()), Y);
  AnsiForeground(look.last);
}

void AnsiTemplateField::DrawFocused() { Draw(Look{11, kOpen, kClose, 14, 11, 15, 14}); }

void AnsiTemplateField::DrawUnfocused() { Draw(Look{7, kBlank, kBlank, 7, 8, 7, 15}); }

void AnsiTemplateField::CursorFromColumn(int16_t column, int16_t) { CursorIndex = IndexAtColumn(column); }

int16_t AnsiTemplateField::HandleKey(uint8_t key, int16_t kind) {
  if (kind == 1) {
    switch (key) {
      case platform::kScanShiftTab:
      case platform::kScanLeft: return kNavPrevious;
      case platform::kScanUp: return kNavUp;
      case platform::kScanDown: return kNavDown;
      case platform::kScanRight: return kNavNext;
      default: return kNavNone;
    }
  }
  if (key == platform::kKeyTab) return kNavNext;
  if (key == platform::kKeyEnter) return IsButton() ? pressCode_ : int16_t{kNavNext};
  if (IsButton()) return kNavNone;
  if (key == platform::kKeyBackspace) {
    if (EraseBeforeCursor()) {
      AnsiGotoXY(static_cast<int16_t>(X + CursorColumn()), Y);
      // The cell goes back to the field's line, and typing to colour 14.
      if (NoBrackets == 1) {
        AnsiOutString(" \b");
      } else {
        AnsiWrite("{8}_{14}\b");
      }
    }
    ProperCaseField();
    return kNavNone;
  }
  if (key < kFirstPrintable) return kNavNone;
  const char c = static_cast<char>(key);
  const int16_t column = CursorColumn();
  if (!TakesAt(column, c)) return kNavNone;
  if (Text.size() < static_cast<size_t>(std::max<int16_t>(MaxChars, 0))) {
    Text.insert(static_cast<size_t>(CursorIndex), 1, c);
    AnsiGotoXY(static_cast<int16_t>(X + column), Y);
    Put(ShownAt(column + 1, c));
    ++CursorIndex;
  }
  ProperCaseField();
  return kNavNone;
}

}  // namespace gfxui
