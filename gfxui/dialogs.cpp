/*
 * Runs the yes/no, text entry and note dialogs, choosing the graphical or the ANSI form at each
 * call from the output mode. The graphical forms share one open and one close helper, which
 * remember the previously active window in g_dialogs and activate it again. The two that ask then
 * loop over GetKey and PollEvent until a button or a key ends them, and take their answer before
 * closing the window. The note has no loop: it stays open until CloseNoteWindow.
 */
#include "gfxui/dialogs.h"

#include <algorithm>

#include "gfxui/ui_layer.h"
#include "platform/console/bios_keys.h"

namespace gfxui {
namespace {

constexpr size_t kAnswerMax = 80;
constexpr int16_t kModal = 1;
// The buttons of the dialogs: 100 x 21, framed, with the label centred on
// them as drawn text.
constexpr int16_t kButtonW = 100, kButtonH = 21, kButtonY = 32, kLabelY = 36;

// Narrows coordinates explicitly; callers keep results within 16 bits, since a larger value would
// not survive the cast.
int16_t I16(long v) { return static_cast<int16_t>(v); }
int16_t Len(std::string_view s) { return I16(static_cast<long>(s.size())); }

DialogsState g_dialogs;

void AddLabelledButton(std::string_view name, std::string_view label, int16_t x) {
  AddButton(name, kFramedButton, x, kButtonY, kButtonW, kButtonH);
  // A character is 8 pixels wide, so half a label is 4 per character: "OK" starts at x + 42 and
  // ends at x + 58, centred on x + 50.
  DrawText(label, I16(x + kButtonW / 2 - 4 * Len(label)), kLabelY);
}

// Every dialog is the modal window "NOTEWIN" 100 pixels down, in the
// system font; closing it activates the window that was active before.
void OpenDialogWindow(std::string_view title, int16_t x, int16_t w, int16_t h) {
  // Read before OpenWindow, which may change the active window. There is one slot, so a second
  // dialog opened before the first closes would overwrite the name.
  g_dialogs.SavedWindowName = ActiveWindowName();
  SetTextColour(7);
  OpenWindow(kDialogWindowName, title, x, 100, w, h, kModal);
  SelectFont("SYS_8X16");
}

void CloseDialogWindow() {
  CloseWindow(kDialogWindowName);
  ActivateWindow(g_dialogs.SavedWindowName);
}

// Only an ordinary key answers: an extended key's scan code can look like a
// letter (Shift-F6 gives 59h, "Y") and must not.
bool Ordinary() { return UiLayer().keyKind == kKeyOrdinary; }

bool AskYesNoWindow(std::string_view prompt, std::string_view title, std::string_view yesLabel,
                    std::string_view noLabel) {
  // A 40-character prompt gives 340 pixels, placed at x = 150; one of 20 characters needs only 180
  // and gets the minimum of 280, which leaves room for both buttons.
  const int16_t w = std::max<int16_t>(I16(8 * Len(prompt) + 20), 280);
  OpenDialogWindow(title, I16(320 - w / 2), I16(w + 8), 90);
  SetTextColour(8);
  DrawText(prompt, I16(w / 2 - (8 * Len(prompt)) / 2), 10);
  SetTextColour(1);
  AddLabelledButton("YES", yesLabel, I16(w / 2 - 110));
  AddLabelledButton("NO", noLabel, I16(w / 2 + 10));
  uint8_t key = 0;
  for (;;) {
    key = GetKey();
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
    // Zero matches none of the keys tested below, so an extended key cannot end the dialog.
    if (!Ordinary()) key = 0;
    const int16_t event = PollEvent();
    if (event == kUiButton || key == platform::kKeyEnter || key == platform::kKeyEsc || key == 'N' || key == 'Y') break;
  }
  std::string answer = FiredItemName();
  if (key == platform::kKeyEsc || key == 'N') answer = "NO";
  CloseDialogWindow();
  return answer != "NO";
}

std::string InputTextWindow(std::string_view prompt, std::string_view defaultText, std::string_view title,
                            std::string_view buttonLabel, int16_t maxLength) {
  const int16_t p = I16(8 * Len(prompt));
  // The width is the prompt, the field and 48 pixels of margins. A 10-character prompt with a
  // 20-character field gives 288, with the field at 104 and the button at 94.
  const int16_t w = I16(8 * maxLength + p + 48);
  OpenDialogWindow(title, I16(320 - w / 2), I16(w + 2), 90);
  SetTextColour(0);
  DrawText(prompt, 8, 12);
  AddTemplateField("TEMPED", "", I16(p + 24), 10, maxLength);
  FocusField("TEMPED");
  SetFieldText("TEMPED", "!" + std::string(defaultText));
  SetTextColour(1);
  AddLabelledButton("NO", buttonLabel, I16(w / 2 - kButtonW / 2));
  for (;;) {
    const uint8_t key = GetKey();
    // Taken before PollEvent runs, so it describes the key just read.
    const int16_t kind = UiLayer().keyKind;
    const int16_t event = PollEvent();
    // Every key goes to the field, Enter and no key too.
    FieldKey(key, kind);
    if (event == kUiButton || (key == platform::kKeyEnter && kind == kKeyOrdinary)) break;
  }
  std::string text = GetFieldText("TEMPED").substr(0, kAnswerMax);
  CloseDialogWindow();
  return text;
}

void ShowNoteWindowGraphics(std::string_view title, std::string_view text) {
  const int16_t n = Len(text);
  // Two characters of margin on each side: a 10-character text gives a window 112 pixels wide at x
  // = 264.
  OpenDialogWindow(title, I16(320 - 4 * (n + 4)), I16(8 * (n + 4)), 65);
  SetTextColour(4);
  DrawText(text, 11, 10);
}

bool Graphics() { return UiOutputMode() == 1; }

}  // namespace

DialogsState& Dialogs() noexcept { return g_dialogs; }

// Frees any kept text rows without writing them back, and forgets the window to return to.
void ResetDialogs() noexcept { g_dialogs = DialogsState{}; }

bool AskYesNo(std::string_view prompt, std::string_view title, std::string_view yesLabel, std::string_view noLabel) {
  return Graphics() ? AskYesNoWindow(prompt, title, yesLabel, noLabel) : AskYesNoAnsi(prompt, title, yesLabel, noLabel);
}

std::string InputText(std::string_view prompt, std::string_view defaultText, std::string_view title,
                      std::string_view buttonLabel, int16_t maxLength) {
  // The text form draws no button, so it gets no label and ends on Enter alone.
  return Graphics() ? InputTextWindow(prompt, defaultText, title, buttonLabel, maxLength)
                    : InputTextAnsi(prompt, defaultText, title, maxLength);
}

void ShowNoteWindow(std::string_view title, std::string_view text) {
  if (Graphics()) {
    ShowNoteWindowGraphics(title, text);
  } else {
    ShowNoteAnsi(title, text);
  }
}

void CloseNoteWindow() {
  // The mode is read afresh here, so it must not change between ShowNoteWindow and this call;
  // otherwise the other form's close would run.
  if (Graphics()) {
    CloseDialogWindow();
  } else {
    CloseNoteAnsi();
  }
}

}  // namespace gfxui
