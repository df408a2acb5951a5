// Runs a built program as a child process and reports how it ended, and a
// scratch folder per test.
#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace convert_test {

struct RunOptions {
  long fileSizeBytes = -1;     // RLIMIT_FSIZE (writes past it fail), -1: none
  long addressSpaceBytes = -1; // RLIMIT_AS (allocations past it fail), -1: none
  std::string workDir;         // the child's current folder; empty: this one's
  // Sends stopSignal to the program as soon as stopWhen (asked again and
  // again while the program runs) says so.
  int stopSignal = 0;
  std::function<bool(pid_t)> stopWhen;
  // A signal sent before the program could take it: blocked and pending
  // when it starts, as a parent may leave it.
  int pendingAtStart = 0;
};

struct RunResult {
  int exitCode = -1;   // -1 when the program did not exit normally
  int signal = 0;      // the signal that ended it
  bool stopSent = false;
  std::string output;  // stdout, then stderr
  std::string errors;  // stderr alone
};

// The program starts with this process's environment less the product's
// own variables (KIVO_DRIVE, KIVO_DRIVE_C, ...): a drive mapping an earlier
// test, or the shell the tests run from, left behind decides nothing, and
// the program maps its drives from its folder as a user's run does.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& limits = {});

// That environment, as NAME=value entries.
std::vector<std::string> CleanEnvironment();

std::string MakejfifPath();
std::string GreyjfifPath();
std::string DjpegPath();   // empty when djpeg is not installed

// A fresh folder under the temporary folder, removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries of the folder, or of a folder in it.
  std::vector<std::string> Entries(const std::string& sub = {}) const;

 private:
  std::string path_;
};

bool FileExists(const std::string& path);

}  // namespace convert_test
