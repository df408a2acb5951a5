#include "platform/dos/exec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <ctime>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console/console.h"
#include "platform/dos/path.h"

extern char** environ;

namespace platform {
namespace {

std::string g_selfFolderOverride;

// A child told to end (SIGTERM, SIGHUP passed on) gets this long before the
// program stops waiting for it and goes on to end itself.
constexpr int64_t kGraceMillis = 5000;

int SpawnError(int err) {
  switch (err) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case ETXTBSY:
    case EISDIR: return kDosAccessDenied;
    case ENOMEM:
    case EAGAIN: return kDosNotEnoughMemory;
    case E2BIG: return 10;  // bad environment
    case ENOEXEC:
    case ELIBBAD: return 11;  // bad format
    default: return DosErrorFromErrno(err);
  }
}

int64_t NowMillis() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A shell with job control may have left the terminal to its own process
// group; the console can only take it back from ours.
void TakeTerminalBack() {
  if (!isatty(STDIN_FILENO)) return;
  const pid_t fg = tcgetpgrp(STDIN_FILENO);
  if (fg < 0 || fg == getpgrp()) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// What ends the wait: the child's status, or the child outliving its notice.
void WaitFor(pid_t pid, ChildResult& result) {
  sigset_t chld;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  int forwarded = 0;
  int64_t forwardedAt = 0;
  for (;;) {
    int status = 0;
    const pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) {
      if (WIFSIGNALED(status)) {
        result.signalled = true;
        result.code = WTERMSIG(status);
      } else {
        result.code = WEXITSTATUS(status);
      }
      return;
    }
    if (w < 0 && errno != EINTR) return;
    if (forwarded && NowMillis() - forwardedAt > kGraceMillis) {
      result.signalled = true;
      result.code = forwarded;
      return;
    }
    timespec tick{0, 100 * 1000 * 1000};
    sigtimedwait(&chld, nullptr, &tick);
    // An order to end stays pending for the program; the child hears it too.
    sigset_t pending;
    sigpending(&pending);
    for (int sig : {SIGTERM, SIGHUP}) {
      if (!forwarded && sigismember(&pending, sig)) {
        kill(pid, sig);
        forwarded = sig;
        forwardedAt = NowMillis();
      }
    }
  }
}

}  // namespace

std::vector<std::string> SplitCommandWords(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
    if (i > start) words.emplace_back(tail.substr(start, i - start));
  }
  return words;
}

bool IsHostProgram(const std::string& hostPath) {
  if (hostPath.empty()) return false;
  struct stat st{};
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(hostPath.c_str(), X_OK) == 0;
}

std::string FindProgramFile(std::string_view name) {
  if (name.empty() || name.find_first_of("*?") != std::string_view::npos) return {};
  struct stat st{};
  if (!IsHostPath(name)) {
    const HostPath hp = ResolvePath(name, Lookup::Existing);
    if (hp.error || ::stat(hp.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return hp.path;
  }
  const std::string path(name);
  if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? path : std::string();
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const std::string last = path.substr(slash + 1);
  if (last.empty()) return {};
  DIR* d = ::opendir(folder.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    const std::string_view n(e->d_name);
    if (n.size() != last.size() || (!found.empty() && n >= found)) continue;
    bool same = true;
    for (std::size_t i = 0; i < n.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(n[i])) == std::toupper(static_cast<unsigned char>(last[i]));
    if (!same) continue;
    const std::string candidate = (folder == "/" ? "" : folder) + "/" + std::string(n);
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.assign(n);
  }
  ::closedir(d);
  if (found.empty()) return {};
  return (folder == "/" ? "" : folder) + "/" + found;
}

std::string SelfProgramFolder() {
  if (!g_selfFolderOverride.empty()) return g_selfFolderOverride;
  std::array<char, 4096> buf{};
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  std::string path(buf.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

void SetSelfProgramFolder(std::string hostFolder) { g_selfFolderOverride = std::move(hostFolder); }

std::string OwnProgramFallback(std::string_view name) {
  const std::size_t sep = name.find_last_of("\\/");
  std::string last(sep == std::string_view::npos ? name : name.substr(sep + 1));
  std::transform(last.begin(), last.end(), last.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (!last.empty() && last.back() == '.') last.pop_back();
  if (last.size() > 4 && (last.ends_with(".EXE") || last.ends_with(".COM"))) last.resize(last.size() - 4);
  static constexpr std::string_view kOwn[] = {"KIVOCFG", "ZQPHOTO", "MAKEJFIF", "GREYJFIF"};
  if (std::find(std::begin(kOwn), std::end(kOwn), last) == std::end(kOwn)) return {};
  const std::string folder = SelfProgramFolder();
  if (folder.empty()) return {};
  std::transform(last.begin(), last.end(), last.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string path = folder == "/" ? "/" + last : folder + "/" + last;
  return IsHostProgram(path) ? path : std::string();
}

std::string InteractiveShell(const std::string& comspec, const std::string& shell) {
  if (IsHostProgram(comspec)) return comspec;
  if (IsHostProgram(shell)) return shell;
  return "/bin/sh";
}

ChildResult RunChild(const ChildCommand& command) {
  ChildResult result;
  std::vector<char*> argv;
  if (command.argv.empty()) argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const std::string& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> env;
  if (!command.inheritEnvironment) {
    for (const std::string& e : command.environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
  }

  PresentScreen();
  ConsoleBackend* console = CurrentConsoleBackend();
  if (console) console->Suspend();

  // The program's own signal handling is set aside for the child, as the
  // DOS runner gave back the vectors its runtime had taken: the keyboard's
  // signals reach the child alone, and the child starts with every signal
  // at its default and none blocked.
  struct sigaction ignore{}, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  sigset_t watched, oldMask;
  sigemptyset(&watched);
  for (int sig : {SIGCHLD, SIGTERM, SIGHUP}) sigaddset(&watched, sig);
  sigprocmask(SIG_BLOCK, &watched, &oldMask);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Every descriptor of ours is close-on-exec already; this keeps a library's
  // stray one from reaching the child as well.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, command.program.c_str(), &actions, &attr, argv.data(),
                             command.inheritEnvironment ? environ : env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) result.startError = SpawnError(rc);
  else WaitFor(pid, result);

  // Unblocked, a SIGTERM or SIGHUP that came meanwhile is noted by the
  // runtime and ends the program at its next wait.
  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  TakeTerminalBack();
  if (console) console->Resume();
  return result;
}

}  // namespace platform
