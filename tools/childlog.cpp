// childlog: a child program for the tests of the program runner.  It
// records what it was started with -- its arguments, its working folder,
// its environment and the descriptors it holds open -- and appends the
// record (one per run) to the file CHILDLOG names, or writes it to standard
// output when CHILDLOG is unset.  CHILDLOG_WAIT_MS makes it wait that long
// before it ends (for signal tests), CHILDLOG_EXIT gives its exit code.
//
// A record:
//   run
//   arg <text>            one line per argument, argv[0] first
//   cwd <host folder>
//   env <NAME=value>      one line per entry, in the environment's order
//   fd <n> <target>       one line per open descriptor
//   end
// Backslashes, line ends and other control bytes are written as \\, \n
// and \xHH, so every record reads back line by line.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

extern char** environ;

namespace {

std::string Escaped(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string OpenDescriptors() {
  std::string out;
  DIR* d = opendir("/proc/self/fd");
  if (!d) return out;
  const int own = dirfd(d);
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const int fd = std::atoi(e->d_name);
    if (fd == own) continue;
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    out += "fd " + std::to_string(fd) + " " + Escaped(n > 0 ? std::string(target, static_cast<size_t>(n)) : "?") + "\n";
  }
  closedir(d);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string record = "run\n";
  for (int i = 0; i < argc; ++i) record += "arg " + Escaped(argv[i]) + "\n";
  char* cwd = getcwd(nullptr, 0);
  record += "cwd " + Escaped(cwd ? cwd : "?") + "\n";
  std::free(cwd);
  for (char** e = environ; e && *e; ++e) record += "env " + Escaped(*e) + "\n";
  record += OpenDescriptors();  // before the log itself is opened
  record += "end\n";

  int fd = STDOUT_FILENO;
  const char* log = std::getenv("CHILDLOG");
  if (log && *log) {
    fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::perror(log);
      return 120;
    }
  }
  for (size_t done = 0; done < record.size();) {
    const ssize_t w = write(fd, record.data() + done, record.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return 121;
    done += static_cast<size_t>(w);
  }
  if (fd != STDOUT_FILENO) close(fd);

  if (const char* wait = std::getenv("CHILDLOG_WAIT_MS")) {
    const long ms = std::strtol(wait, nullptr, 10);
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
  const char* code = std::getenv("CHILDLOG_EXIT");
  return code ? std::atoi(code) : 0;
}
