#include "config/editor.h"

#include <cstdio>

#include "config/editor_vars.h"
#include "config/files/entry_swap.h"
#include "config/item_screens.h"
#include "config/keywords.h"
#include "config/lists/languages.h"
#include "config/pulldown_handlers.h"
#include "config/records/system_records.h"
#include "config/records/user_record.h"
#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/console/speaker.h"
#include "platform/dos/exec.h"
#include "platform/dos/path.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/system/multitasker.h"
#include "services/system/support.h"
#include "textui/mouse_cursor.h"
#include "textui/program_runner.h"
#include "textui/screen_file.h"
#include "textui/strings.h"

namespace config {

MainEditorState& MainEditor() noexcept {
  static MainEditorState state;
  return state;
}

void ResetMainEditor() {
  MainEditorState& e = MainEditor();
  e.ConfigFile.Close();
  e.NodeFile.Close();
  e = MainEditorState{};
}

namespace {

using textui::Attr;

using Handler = void (*)();
constexpr Handler kHandlers[9] = {nullptr,      ExitMenu,    SystemMenu,    UserMenu,  MessagesMenu,
                                  FilesMenu,    DisplayMenu, LanguagesMenu, NodesMenu};
// The items each handler answers, numbered from 1: its pull-down must hold
// them all, or an item (Save and Exit among them) could not be chosen.
constexpr int kHandlerItems[9] = {0,           kExitItems,    kSystemItems,    kUserItems, kMessagesItems,
                                  kFilesItems, kDisplayItems, kLanguagesItems, kNodesItems};

void ComputeTitleColumns() {
  std::array<MenuTitle, 9>& titles = MainEditor().MenuTitles;
  titles[1].Column = 3;
  for (int i = 2; i <= 8; ++i)
    titles[i].Column = titles[i - 1].Column + static_cast<int>(titles[i - 1].Title.size()) + 2;
}

int CurrentTitleColumn() {
  const MainEditorState& e = MainEditor();
  return e.MenuTitles[static_cast<std::size_t>(e.CurrentTitle)].Column;
}

void PutCell(int col, int row, uint8_t ch, uint8_t attr) {
  textui::CellChar(col, row) = ch;
  textui::CellAttr(col, row) = attr;
}

void ReportWriteFailure(std::string_view file, int error) {
  platform::TextColor(7);
  platform::TextBackground(0);
  platform::WriteLine(std::string(" Could not write ") + platform::ExpandDosPath(file) + ": " +
                      platform::DosErrorText(error) + " (DOS error " + std::to_string(error) + ")");
}

}  // namespace

std::string NodeFileName(int16_t node) {
  return std::string(kDataFolder) + "\\NODE" + textui::IntToText(node) + ".DAT";
}

void Beep() {
  platform::Sound(300);
  platform::Delay(20);
  platform::NoSound();
}

void WriteCentred(std::string_view text, int row, uint8_t fg, uint8_t bg) {
  const int len = static_cast<int>(text.size());
  int half = len / 2;
  if (len % 2 != 0 && half % 2 != 0) ++half;  // x.5 rounds to the even neighbour
  platform::GotoXY(40 - half, row);
  textui::WriteAtCursor(text, fg, bg);
  platform::GotoXY(80, textui::TextScreen().ScreenRows);
}

void ShowTitle() {
  const int rows = textui::TextScreen().ScreenRows;
  WriteCentred("KIVOCFG 1.04", rows / 2 - (rows == 50 ? 5 : 2), 14, 1);
}

void ShowEditingNode(int16_t n) {
  std::string text = "  Editing Node #" + textui::IntToText(n) + "  ";
  WriteCentred(text.substr(0, 35), textui::TextScreen().ScreenRows / 2 - 1, 9, 1);
}

void ShowCurrentLanguage() {
  std::string text = "         Current Language is " + BoardLanguages().CurrentLanguageName + "         ";
  WriteCentred(text.substr(0, 80), textui::TextScreen().ScreenRows / 2 + 1, 9, 1);
}

void DrawMenuBar() {
  ComputeTitleColumns();
  platform::TextColor(0);
  platform::TextBackground(7);
  platform::GotoXY(1, 1);
  platform::ClrEol();
  for (int i = 1; i <= 8; ++i) {
    const MenuTitle& t = MainEditor().MenuTitles[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k < t.Title.size(); ++k)
      PutCell(t.Column + static_cast<int>(k), 1, static_cast<uint8_t>(t.Title[k]), k == 0 ? Attr(4, 7) : Attr(0, 7));
  }
}

void OpenPullDown(int n) {
  MainEditorState& e = MainEditor();
  e.pullDownScreen.reset(platform::NewChecked<textui::ScreenSaveBuffer>());
  if (e.pullDownScreen) textui::SaveScreen(*e.pullDownScreen);
  e.CurrentTitle = n;
  const MenuTitle& t = e.MenuTitles[static_cast<std::size_t>(n)];
  textui::HideMouseCursor();
  PutCell(t.Column - 1, 1, ' ', Attr(15, 3));
  for (std::size_t k = 0; k < t.Title.size(); ++k)
    PutCell(t.Column + static_cast<int>(k), 1, static_cast<uint8_t>(t.Title[k]), Attr(14, 3));
  PutCell(t.Column + static_cast<int>(t.Title.size()), 1, ' ', Attr(15, 3));
  PutCell(t.Column, 1, static_cast<uint8_t>(t.Title[0]), Attr(4, 3));
  e.PullDownForm = std::make_unique<textui::Form>();
  textui::LoadForm(*e.PullDownForm, std::string(t.Title) + ".CRS");
  e.PullDownForm->SelectField("1");
  textui::ShowMouseCursor();
}

void ClosePullDown() {
  MainEditorState& e = MainEditor();
  if (e.pullDownScreen) textui::RestoreScreen(*e.pullDownScreen);
  e.pullDownScreen.reset();
  e.PullDownForm.reset();
  // The saved screen holds the status lines of the moment the pull-down
  // opened; a handler may have switched node or language since.
  ShowEditingNode(EditorVars().CurrentNode);
  ShowCurrentLanguage();
}

bool TitleHotKey(uint8_t scan) {
  for (int i = 1; i <= 8; ++i) {
    if (MainEditor().MenuTitles[static_cast<std::size_t>(i)].HotScan == scan) {
      ClosePullDown();
      OpenPullDown(i);
      return true;
    }
  }
  return false;
}

int MenuBarHit() {
  const int b = textui::TrackMouseCursor();
  const textui::MouseCursorState& m = textui::MouseCursor();
  return MenuBarHitAt(b, m.MouseCol + 1, m.MouseRow + 1);
}

int MenuBarHitAt(int buttons, int col, int row) {
  if (row != 1 || buttons == 0) return 0;
  for (int i = 1; i <= 8; ++i) {
    const MenuTitle& t = MainEditor().MenuTitles[static_cast<std::size_t>(i)];
    if (col >= t.Column - 1 && col <= t.Column + static_cast<int>(t.Title.size())) return i;
  }
  return 0;
}

void RunPullDownHandler(int title) {
  // The range check also keeps the null entry 0 from being called.
  if (title >= 1 && title <= 8) kHandlers[title]();
}

void MainLoopPass() {
  MainEditorState& e = MainEditor();
  textui::Form& form = *e.PullDownForm;
  // One reading of the mouse serves the pull-down and the menu bar: the
  // driver hands out each queued press and release once, so a second read
  // would miss a quick click.
  const int buttons = textui::TrackMouseCursor();
  const textui::MouseCursorState& m = textui::MouseCursor();
  const int col = m.MouseCol + 1, row = m.MouseRow + 1;
  const std::string name = form.FieldAtCell(buttons, col, row);
  if (!name.empty()) {
    textui::HideMouseCursor();
    form.SelectField(name);
    textui::ShowMouseCursor();
    textui::WaitMouseRelease();
  } else {
    const int t = MenuBarHitAt(buttons, col, row);
    if (t != 0 && t != e.CurrentTitle) {
      textui::WaitMouseRelease();
      ClosePullDown();
      OpenPullDown(t);
    }
  }
  int16_t code = 0;
  if (e.PullDownForm->PendingKey != 0) code = e.PullDownForm->HandleKey(0, 0);
  services::GiveUpTimeSlice();
  if (code == 0 && platform::KeyPressed()) {
    const char ch = platform::ReadKey();
    if (ch != 0) {
      code = e.PullDownForm->HandleKey(static_cast<uint8_t>(ch), 0);
    } else {
      const uint8_t scan = static_cast<uint8_t>(platform::ReadKey());
      if (!TitleHotKey(scan)) code = e.PullDownForm->HandleKey(scan, 1);
    }
  }
  if (code == textui::kNavNextPullDown || code == textui::kNavPreviousPullDown) {
    ClosePullDown();
    int next = e.CurrentTitle + (code == textui::kNavNextPullDown ? 1 : -1);
    if (next > 8) next = 1;
    if (next < 1) next = 8;
    OpenPullDown(next);
  } else if (code == textui::kNavAccept) {
    RunPullDownHandler(e.CurrentTitle);
  }
}

[[noreturn]] void FatalConfigError(std::string_view file, int dosError) {
  textui::ResetMouseDriver();
  platform::SetTextMode(25);
  platform::WriteLine(" There has been an error with the one of config files.");
  platform::WriteLine(std::string(" ") + platform::ExpandDosPath(file) + ": " + platform::DosErrorText(dosError) +
                      " (DOS error " + std::to_string(dosError) + ")");
  platform::Delay(1000);
  platform::Halt(1);
}

int PullDownItems(int title) { return title >= 1 && title <= 8 ? kHandlerItems[title] : 0; }

void CheckPullDownScreens() {
  for (int i = 1; i <= 8; ++i) {
    const std::string title(MainEditor().MenuTitles[static_cast<std::size_t>(i)].Title);
    const std::string name = std::string(textui::kScreenFolder) + title + ".CRS";
    std::string wrong;
    if (platform::ResolvePath(name, platform::Lookup::Existing).error != 0) {
      wrong = "is missing";
    } else {
      // The screen is loaded as its pull-down will be: what it holds is
      // what the operator could choose.  What it draws goes with the
      // desktop drawn next.
      textui::Form form;
      textui::LoadForm(form, title + ".CRS");
      const int need = PullDownItems(i);
      int items = 0;
      while (items < need && form.FindField(std::to_string(items + 1))) ++items;
      if (items == 0) wrong = "holds no menu items; its menu needs " + std::to_string(need);
      else if (items < need)
        wrong = "holds " + std::to_string(items) + " of the " + std::to_string(need) + " items of its menu";
    }
    if (!wrong.empty()) {
      platform::SetTextMode(25);
      platform::WriteLine(" KIVOCFG cannot start: the screen file " + platform::ExpandDosPath(name));
      platform::WriteLine(" " + wrong + ".");
      platform::WriteLine(" Its menu could not be used; the screen files come with KIVOCFG, in CFGRES.");
      platform::Halt(1);
    }
  }
}

namespace {

// Opens a record file, creating it from the defaults only when it does not
// exist; any other failure (access, a missing folder) is fatal and leaves
// the file as it was.
template <class Record>
int OpenOrCreate(platform::RecordFile& file, const std::string& name, Record& record, void (*defaults)(),
                 bool* created) {
  file.Close();
  int err = file.Open(name, platform::DosFile::Mode::ReadWrite);
  if (created) *created = false;
  if (err == platform::kDosFileNotFound) {
    // The defaults function fills a global record, and the write below takes its bytes from the
    // record argument, so callers must pass a matching pair.
    defaults();
    err = file.Create(name);
    if (err == 0) err = file.Write(record.bytes.data());
    if (err != 0 && file.IsOpen()) {
      // An empty file left behind would be refused at the next start.
      file.Close();
      platform::EraseFile(name);
    }
    // Set even when the creation failed: it says that the file was missing, and only the return
    // value tells whether it is there now.
    if (created) *created = true;
    Beep();
  }
  if (err != 0) return err;
  // A new file is read back like an old one, so on success the record always holds what the file
  // holds.
  err = file.Seek(0);
  if (err == 0) err = file.Read(record.bytes.data());
  return err;
}

}  // namespace

int OpenNodeFile(int16_t node, bool* created) {
  return OpenOrCreate(MainEditor().NodeFile, NodeFileName(node), SystemRecords().NodeConfig, DefaultNodeConfig,
                      created);
}

int SwitchNodeFile(int16_t node) {
  NodeConfigRecord& record = SystemRecords().NodeConfig;
  const NodeConfigRecord kept = record;
  platform::RecordFile file(kNodeConfigSize);
  const int err = OpenOrCreate(file, NodeFileName(node), record, DefaultNodeConfig, nullptr);
  if (err != 0) {
    record = kept;
    return err;
  }
  MainEditor().NodeFile = std::move(file);
  EditorVars().CurrentNode = node;
  return 0;
}

int WriteNodeRecord() {
  platform::RecordFile& file = MainEditor().NodeFile;
  int err = file.Seek(0);
  if (err == 0) err = file.Write(SystemRecords().NodeConfig.bytes.data());
  if (err == 0) err = file.Raw().Flush();
  return err;
}

void OpenRecordFiles() {
  int err = OpenOrCreate(MainEditor().ConfigFile, std::string(kConfigFileName), SystemRecords().SystemConfig,
                         DefaultSystemConfig, nullptr);
  if (err != 0) FatalConfigError(kConfigFileName, err);
  err = OpenNodeFile(EditorVars().CurrentNode);
  if (err != 0) FatalConfigError(NodeFileName(EditorVars().CurrentNode), err);
}

void ExitMenu() {
  const std::unique_ptr<textui::Form>& pullDown = MainEditor().PullDownForm;
  const std::string item = pullDown ? pullDown->CurrentFieldName() : std::string();
  if (item == textui::IntToText(kExitDosShell)) {
    textui::HideMouseCursor();
    textui::ResetMouseDriver();
    textui::ScreenSaveBuffer saved;
    textui::SaveScreen(saved);
    platform::SetTextMode(25);
    platform::TextColor(15);
    platform::TextBackground(0);
    platform::WriteLine("DOS SHELL, Type <EXIT> to return.");
    platform::TextColor(7);
    platform::WriteLine();
    platform::WriteLine();
    const uint16_t result = RunViaComspec(" ");
    platform::SetTextMode(textui::TextScreen().ScreenRows);
    textui::RestoreScreen(saved);
    textui::InitMouseCursor();
    textui::ShowMouseCursor();
    ReportChildProgram(" ", result);
    return;
  }
  if (item != textui::IntToText(kExitSaveAndExit)) return;
  textui::ResetMouseDriver();
  platform::TextColor(7);
  platform::TextBackground(0);
  platform::SetTextMode(25);
  platform::TextColor(11);
  platform::TextBackground(1);
  platform::ClrEol();
  platform::WriteText(" Thank-You for using ");
  platform::TextColor(14);
  platform::WriteText("KIVOCFG");
  platform::TextColor(11);
  platform::WriteText("!");
  platform::TextColor(7);
  platform::TextBackground(1);
  platform::WriteLine();
  platform::WriteLine();
  platform::WriteLine();
  // Both records always go back, changed or not.  A failed write is told,
  // with the file and the error, and ends the program with a failure code.
  int status = 0;
  platform::RecordFile& configFile = MainEditor().ConfigFile;
  int err = configFile.Seek(0);
  if (err == 0) err = configFile.Write(SystemRecords().SystemConfig.bytes.data());
  if (err == 0) err = configFile.Raw().Flush();
  if (err != 0) {
    ReportWriteFailure(kConfigFileName, err);
    status = 1;
  }
  err = WriteNodeRecord();
  if (err != 0) {
    ReportWriteFailure(NodeFileName(EditorVars().CurrentNode), err);
    status = 1;
  }
  configFile.Close();
  MainEditor().NodeFile.Close();
  platform::Halt(status);
}

uint16_t RunViaComspec(std::string_view tail) {
  textui::ResetMouseDriver();
  // The child may change the current folder, so it is noted here and restored after the run.
  const std::string folder = platform::CurrentDir();
  textui::SetEnvValue("PROMPT=$_Type [EXIT] to return to KIVOCFG.$_$p$g");
  const uint16_t result = textui::RunProgram("", tail, 1, 0xFFFF, true);
  platform::ChangeDir(folder);
  textui::InitMouseCursor();
  return result;
}

void ReportChildProgram(std::string_view tail, uint16_t result) {
  // A tail of "/C EDIT.EXE A.TXT" yields the name EDIT.EXE; the single blank of the shell has no
  // words and yields "The DOS shell".
  const std::vector<std::string> words = platform::SplitCommandWords(tail);
  const std::string name =
      words.size() >= 2 && textui::UpperCase(words[0]) == "/C" ? words[1] : std::string("The DOS shell");
  std::string message;
  if (result == textui::kRunNotFound) {
    message = name + " could not be started (the command interpreter was not found).";
  } else if (result >= textui::kRunExecFailed && result < textui::kRunExecFailed + 0x100) {
    // The low byte carries the DOS error: kRunExecFailed + 2 is reported with the text of error 2.
    message = name + " could not be started (" + platform::DosErrorText(result & 0xFF) + ").";
  } else if (result == textui::kRunNoEnvMemory) {
    message = name + " could not be started: no memory for its environment.";
  } else if (result == textui::kRunResidentOverlap || result == textui::kRunSwapFileFailed) {
    message = name + " could not be started (program runner error " + std::to_string(result) + ").";
  } else if (result == textui::kRunSwapBackFailed) {
    message = "After " + name + " the editor's memory could not be brought back.";
  }
  if (!message.empty()) NoteUntilKey(message);
}

int EditorMain(const std::vector<std::string>& args) {
  platform::InstallFatalSignalReport();
  platform::InitDrives();
  InitHomeDrive();
  services::DetectMultitasker();
  platform::HeapState().HeapError = services::HeapErrorReturnNil;
  ClearCurrentUser();
  textui::SetVarBinding({GetVarText, SetVarText});
  textui::InitProgramRunner();
  InitEntrySize();

  if (!args.empty() && args[0] == "-25") textui::SetScreenSize(25);
  else textui::SetScreenSize(50);

  if (!platform::CurrentConsoleBackend()) {
    auto backend = platform::MakeTerminalBackend();
    if (!backend) {
      std::fputs("KIVOCFG needs a terminal: run it in a terminal window.\n", stderr);
      return 1;
    }
    platform::SetConsoleBackend(std::move(backend));
  }
  platform::SetTextMode(textui::TextScreen().ScreenRows);
  CheckPullDownScreens();
  textui::DrawDesktop();
  DrawMenuBar();
  EditorVars().CurrentNode = 1;
  platform::MakeDir(kDataFolder);
  OpenRecordFiles();

  ShowTitle();
  textui::ScreenFile().MenuTitleColumn = CurrentTitleColumn;
  textui::InitMouseCursor();
  textui::ShowMouseCursor();
  BuildLanguageList();
  ShowEditingNode(EditorVars().CurrentNode);
  ShowCurrentLanguage();
  OpenPullDown(1);
  for (;;) MainLoopPass();
}

}  // namespace config
