// Dialog boxes: a yes/no question, a one-line text entry and a note that
// stays open until it is closed, built only from the UI layer's
// operations.  All three use the window name "NOTEWIN", so only one is open
// at a time, and each re-activates the window that was active before it.
//
// Each has two forms, chosen by the output mode: 1 a modal graphical
// window; any other value a framed box of ANSI text on the 80-column text
// screen, which saves the screen rows under it and puts them back.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace gfxui {

constexpr std::string_view kDialogWindowName = "NOTEWIN";

// True for yes: Y, Enter or the yes button; N, Esc or the no button say no.
bool AskYesNo(std::string_view prompt, std::string_view title, std::string_view yesLabel, std::string_view noLabel);
// The entered text (its first 80 characters), ended by Enter or the button.
// There is no cancel: a caller takes an empty answer as one.
std::string InputText(std::string_view prompt, std::string_view defaultText, std::string_view title,
                      std::string_view buttonLabel, int16_t maxLength);
// Opens the note and returns at once; CloseNoteWindow ends it.
void ShowNoteWindow(std::string_view title, std::string_view text);
void CloseNoteWindow();

// The text forms, which the dialogs above call when the output mode is not
// 1.
bool AskYesNoAnsi(std::string_view prompt, std::string_view title, std::string_view yesLabel,
                  std::string_view noLabel);
std::string InputTextAnsi(std::string_view prompt, std::string_view defaultText, std::string_view title,
                          int16_t maxLength);
void ShowNoteAnsi(std::string_view title, std::string_view text);
void CloseNoteAnsi();

// The text forms' screen keeping: rows 1..21 of the 80-column text screen
// (character and attribute of each cell, from the text memory), column by
// column.  A buffer that cannot be had leaves the save and the restore out;
// the dialog still runs.
constexpr int kDialogColumns = 80;
constexpr int kDialogBufferRows = 26;
constexpr int kDialogSavedRows = 21;
using DialogScreen = std::array<uint8_t, kDialogColumns * kDialogBufferRows * 2>;

// What the dialogs keep while one is open, at the values the program
// starts with.
struct DialogsState {
  // The name of the window that was active when the dialog opened.
  std::string SavedWindowName;
  // The text forms' kept rows; none while no text dialog is open, or when
  // the heap had no room for them.
  std::unique_ptr<DialogScreen> screen;
};

DialogsState& Dialogs() noexcept;
void ResetDialogs() noexcept;

// Writes ESC "[s" and keeps the rows.
void SaveDialogScreen();
// Writes rows first..last (from 1) back as ANSI text, frees the buffer and
// writes ESC "[u".
void RestoreDialogRows(int16_t first, int16_t last);
// The box from cell (x1, y1) to (x2, y2) in double lines, filled, with the
// trimmed title at (x1 + 3, y1) when there is one.
void DrawAnsiBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t foreground, int16_t background,
                 std::string_view title);
// The yes/no choices of the text AskYesNo on row 10, with the labels as
// the dialog padded them.
void DrawYesChoice(std::string_view label, bool highlighted);
void DrawNoChoice(std::string_view label, bool highlighted);

}  // namespace gfxui
