/*
 * Starts a program in a forked child, with its standard streams sent to files in a scratch folder
 * of the call, and turns its wait status and those files into a result. The parent prepares
 * arguments, environment and signal mask before the fork; the child then applies folder and limits
 * to itself, so the test process keeps its own. Scratch folders and sorted listings let tests
 * compare what is left on disk.
 */
#include "tests/convert/run_program.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/convert/gif_maker.h"

extern char** environ;

namespace convert_test {

std::vector<std::string> CleanEnvironment() {
  std::vector<std::string> env;
  // Searching from position 0 matches only at the start: KIVO_DRIVE_C=x is dropped, MY_KIVO_X=1
  // stays.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (std::string_view(*e).rfind("KIVO_", 0) != 0) env.emplace_back(*e);
  return env;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& limits) {
  ScratchDir capture;
  const std::string outName = capture / "output";
  const std::string errName = capture / "errors";
  // These pointers borrow from program and args, which must stay unchanged until the exec.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Made before the fork: the child only execs.
  std::vector<std::string> envEntries = CleanEnvironment();
  std::vector<char*> envp;
  for (auto& e : envEntries) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Blocked before the fork, so that the child has it blocked from its
  // first instruction and the signal waits for the program.
  sigset_t pending, saved;
  sigemptyset(&pending);
  if (limits.pendingAtStart != 0) sigaddset(&pending, limits.pendingAtStart);
  sigprocmask(SIG_BLOCK, &pending, &saved);
  pid_t pid = fork();
  if (pid > 0) {
    // A forked child starts with no pending signals, so this one goes to its pid. Both the mask
    // and the pending signal survive execve.
    if (limits.pendingAtStart != 0) kill(pid, limits.pendingAtStart);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
  }
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    int fd = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int errFd = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int null = ::open("/dev/null", O_RDONLY);
    // Exit code 126 means the setup failed, 127 that the exec did. _exit skips the exit handlers
    // and stdio buffers copied from the parent.
    if (fd < 0 || errFd < 0 || null < 0) _exit(126);
    if (!limits.workDir.empty() && chdir(limits.workDir.c_str()) != 0) _exit(126);
    dup2(null, 0);
    dup2(fd, 1);
    dup2(errFd, 2);
    if (limits.fileSizeBytes >= 0) {
      // An ignored signal stays ignored across execve.
      signal(SIGXFSZ, SIG_IGN);   // a write past the limit fails instead
      rlimit r{static_cast<rlim_t>(limits.fileSizeBytes), static_cast<rlim_t>(limits.fileSizeBytes)};
      setrlimit(RLIMIT_FSIZE, &r);
    }
    if (limits.addressSpaceBytes >= 0) {
      rlimit r{static_cast<rlim_t>(limits.addressSpaceBytes), static_cast<rlim_t>(limits.addressSpaceBytes)};
      setrlimit(RLIMIT_AS, &r);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  RunResult result;
  bool reaped = false;
  // stopWhen is asked until it holds or the program has ended by itself.
  while (limits.stopWhen && !reaped && !result.stopSent) {
    // WNOHANG returns 0 while the child runs. Once it returns pid the child is reaped, and the
    // wait below must be skipped.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      reaped = true;
    } else if (limits.stopWhen(pid)) {
      kill(pid, limits.stopSignal);
      result.stopSent = true;
    } else {
      usleep(500);
    }
  }
  while (!reaped && waitpid(pid, &status, 0) != pid) {
  }
  // A child ended by SIGTERM keeps exitCode -1 and gets signal 15.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.errors = ReadFile(errName);
  result.output = ReadFile(outName) + result.errors;
  return result;
}

std::string MakejfifPath() { return TALLOWICK_BINARY_DIR "/bin/makejfif"; }
std::string GreyjfifPath() { return TALLOWICK_BINARY_DIR "/bin/greyjfif"; }

std::string DjpegPath() {
  for (const char* p : {"/usr/bin/djpeg", "/usr/local/bin/djpeg"})
    if (::access(p, X_OK) == 0) return p;
  return {};
}

ScratchDir::ScratchDir() {
  // mkdtemp replaces the six X characters in place.
  std::string base = std::filesystem::temp_directory_path().string() + "/convert-test-XXXXXX";
  if (::mkdtemp(base.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = base;
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal does not throw from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> ScratchDir::Entries(const std::string& sub) const {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list, just as an empty folder does.
  for (const auto& e : std::filesystem::directory_iterator(sub.empty() ? path_ : path_ + "/" + sub, ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace convert_test
