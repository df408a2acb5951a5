// Child programs on the host.  A child is started with posix_spawn and an
// argument vector, never through a shell: no command line is ever parsed by
// anything but the runner, so a word that came from data (a folder from a
// record, a typed picture name) reaches the child as one argument and can
// never run anything else.
//
// While a child runs it has the terminal: the console hands it over and
// takes it back afterwards, and the keyboard's signals (Ctrl-C, Ctrl-\) are
// the child's alone, as DOS gave the child the Ctrl-Break vector.  SIGTERM
// and SIGHUP meant for this program are passed on to the child and stay
// pending here, so the program still ends (and its exit chain runs) once
// the child is gone.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The words of a command tail, split at blanks and tabs.  DOS's command
// lines had no quoting, and neither has this: quotes are characters.
std::vector<std::string> SplitCommandWords(std::string_view tail);

// Whether a host path names a regular file this process may execute.
bool IsHostProgram(const std::string& hostPath);

// The host path of the existing file a program name names, "" when there
// is none (a folder is none, and so is a name with "*" or "?").  A DOS name
// goes through the DOS path layer (any case in every part); a host name
// (from COMSPEC or a PATH entry) stands as it is but for its last part,
// which is matched in any case, as DOS matched program names.
std::string FindProgramFile(std::string_view name);

// The folder of the running program's own file (from /proc/self/exe), so
// that the programs of this set find each other wherever they were built.
std::string SelfProgramFolder();
// Tests point it elsewhere; "" goes back to the running program's folder.
void SetSelfProgramFolder(std::string hostFolder);

// When the last part of name (a DOS or host name, with or without a folder,
// with ".EXE", ".COM" or no extension, in any case) is one of this set's
// programs (KIVOCFG, ZQPHOTO, MAKEJFIF, GREYJFIF), the host path of that
// program in SelfProgramFolder when it is there; else "".
std::string OwnProgramFallback(std::string_view name);

// The operator's interactive shell: comspec when it is a host program, else
// shell (the value of SHELL) when it is one, else /bin/sh.
std::string InteractiveShell(const std::string& comspec, const std::string& shell);

struct ChildCommand {
  std::string program;            // host path of the file to run
  std::vector<std::string> argv;  // from argv[0]
  bool inheritEnvironment = true;
  std::vector<std::string> environment;  // NAME=value, when not inherited
};

struct ChildResult {
  int startError = 0;      // DOS error when the child could not be started
  bool signalled = false;  // ended by a signal (code is its number)
  int code = 0;            // exit code
};

// Runs a child and waits for it.  startError: 2 (no such file), 3 (a
// folder in the path is missing), 5 (not executable), 8 (no memory),
// 10 (environment too large), 11 (not a program the host can run).
ChildResult RunChild(const ChildCommand& command);

}  // namespace platform
