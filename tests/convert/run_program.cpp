/*
 * Runs a program in a child process under optional limits and hands back its exit code, signal and
 * combined output; also supplies the program paths and the self-deleting temporary folders the
 * tests work in. The output goes to a file in a folder of its own, so it never shows up in a
 * listing of the test's folder.
 */
#include "tests/convert/run_program.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/convert/gif_maker.h"

namespace convert_test {

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& limits) {
  ScratchDir capture;
  const std::string outName = capture / "output";
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // Opened before chdir and the limits, so neither can get in the way of opening the capture
    // file.
    int fd = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int null = ::open("/dev/null", O_RDONLY);
    if (fd < 0 || null < 0) _exit(126);
    if (!limits.workDir.empty() && chdir(limits.workDir.c_str()) != 0) _exit(126);
    dup2(null, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    if (limits.fileSizeBytes >= 0) {
      signal(SIGXFSZ, SIG_IGN);   // a write past the limit fails instead
      rlimit r{static_cast<rlim_t>(limits.fileSizeBytes), static_cast<rlim_t>(limits.fileSizeBytes)};
      setrlimit(RLIMIT_FSIZE, &r);
    }
    // Limits set here survive execv and bind only the child, not the test process.
    if (limits.addressSpaceBytes >= 0) {
      rlimit r{static_cast<rlim_t>(limits.addressSpaceBytes), static_cast<rlim_t>(limits.addressSpaceBytes)};
      setrlimit(RLIMIT_AS, &r);
    }
    execv(program.c_str(), argv.data());
    // Reached only if execv failed; _exit skips the cleanup inherited from the test process.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  RunResult result;
  // Only the low 8 bits arrive: a program returning -9 reads as 247.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.output = ReadFile(outName);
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
  // mkdtemp replaces the X's in place, so base then holds the real name.
  std::string base = std::filesystem::temp_directory_path().string() + "/convert-test-XXXXXX";
  if (::mkdtemp(base.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = base;
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> ScratchDir::Entries(const std::string& sub) const {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list. Directory order is unspecified, hence the
  // sort.
  std::error_code ec;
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
