// KIVOCFG's spine: start-up (screen size, the data folder, the system and
// node record files), the desktop's title and status lines, the menu bar of
// eight titles with one pull-down open at any time, and the main loop that
// routes keys and clicks to the open pull-down and runs the chosen item.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/records/system_records.h"
#include "platform/console/bios_keys.h"
#include "platform/dos/file.h"
#include "textui/form.h"
#include "textui/screen.h"

namespace config {

struct MenuTitle {
  std::string_view Title;
  int Column;
  uint8_t HotScan;   // scan code of Alt + the title's first letter
};

struct MainEditorState {
  std::array<MenuTitle, 9> MenuTitles = {{
      {"", 0, 0},
      {"Exit", 3, platform::AltScan('e')},
      {"System", 0, platform::AltScan('s')},
      {"User", 0, platform::AltScan('u')},
      {"Messages", 0, platform::AltScan('m')},
      {"Files", 0, platform::AltScan('f')},
      {"Display", 0, platform::AltScan('d')},
      {"Languages", 0, platform::AltScan('l')},
      {"Nodes", 0, platform::AltScan('n')},
  }};   // [1..8]
  int CurrentTitle = 1;
  std::unique_ptr<textui::Form> PullDownForm;
  // The record files, open for the whole run.
  platform::RecordFile ConfigFile{kSystemConfigSize};
  platform::RecordFile NodeFile{kNodeConfigSize};
  // The screen under the open pull-down.
  std::unique_ptr<textui::ScreenSaveBuffer> pullDownScreen;
};

// The module's state.  Tests put it back with ResetMainEditor.
MainEditorState& MainEditor() noexcept;
// No pull-down open and both record files closed (their records stay in
// memory, as the system records module holds them).
void ResetMainEditor();

inline constexpr std::string_view kDataFolder = "KIVODATA";
inline constexpr std::string_view kConfigFileName = "KIVODATA\\KIVOCFG.DAT";
std::string NodeFileName(int16_t node);

// The program's entry.  Returns only through Halt (the Exit pull-down, a
// fatal error, a signal).
int EditorMain(const std::vector<std::string>& args);

void DrawMenuBar();
void OpenPullDown(int n);
void ClosePullDown();
bool TitleHotKey(uint8_t scan);
int MenuBarHit();
// The title hit by a mouse reading the caller already holds (1-based cell).
int MenuBarHitAt(int buttons, int col, int row);
void ShowTitle();
void ShowEditingNode(int16_t n);
void ShowCurrentLanguage();
// Writes a line centred on the desktop (halves round to even, as the
// screen always had it) and parks the cursor.
void WriteCentred(std::string_view text, int row, uint8_t fg, uint8_t bg);

// The Exit pull-down's items, by the number of their field, and how many.
enum ExitItem : int { kExitDosShell = 1, kExitSaveAndExit, kExitItems = kExitSaveAndExit };
void ExitMenu();
// The handler of a title (1..8), as the main loop runs it on Enter.
void RunPullDownHandler(int title);
// Runs the command interpreter with a command tail (" " for the DOS
// shell), its memory swapped out, with the private environment in which
// PROMPT is the editor's; back in the folder it was in, with the mouse.
// The runner's result.
uint16_t RunViaComspec(std::string_view tail);
// Tells the operator in a NOTE box when the program of a tail could not be
// started or the editor's memory could not come back; quiet otherwise (the
// child's own exit code is the child's business).
void ReportChildProgram(std::string_view tail, uint16_t result);

// One pass of the main loop (tests drive it step by step).
void MainLoopPass();

// Start-up pieces, in the order EditorMain runs them.
// Ends the program naming the first pull-down screen of "CFGRES\" that is
// missing or holds fewer items than its title's handler answers, and what
// is wrong with it (the operator could not leave the program without them).
void CheckPullDownScreens();
// The number of items a title's handler answers (1..8).
int PullDownItems(int title);
// Opens the system record file and the record file of the current node,
// creating them from the defaults only when they do not exist, and reads
// both records.  Any other failure is fatal.
void OpenRecordFiles();
// Opens or creates a node's file and reads its record into NodeConfig;
// 0 or the DOS error.  A missing file is created from the defaults.
int OpenNodeFile(int16_t node, bool* created = nullptr);
// Makes another node the one being edited: opens its file (created from
// the defaults only when it does not exist) and reads its record.  On a
// failure the node edited so far stays, with its file and record as they
// were; 0 or the DOS error.
int SwitchNodeFile(int16_t node);
// Writes the node record back to its file (record 0); 0 or the DOS error.
int WriteNodeRecord();

// The fatal end of a record file that cannot be used: the screen's old
// message, a line naming the file and the error, a second's wait, Halt(1).
[[noreturn]] void FatalConfigError(std::string_view file, int dosError);

// The beep of soft failures.
void Beep();

}  // namespace config
