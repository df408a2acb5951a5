// A program on the slave side of a fresh pty whose master is the test's
// line: lrzsz for the transfer tests, the test terminal for the remote
// terminal, cat for the port's echo test.  Waiting for the program never
// serves the line: once the work on our side is over, the peer must end
// with what it has.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

inline bool HaveProgram(const char* name) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  return false;
}

class PtyPeer {
 public:
  using Clock = std::chrono::steady_clock;
  struct End {
    int code = -1;  // the exit status, 128 + the signal, or -1: still running
    Clock::time_point at{};
  };

  // holdSlave keeps a slave descriptor open for the pty's whole life, so
  // the master never reads as hung up between two programs or after the
  // last; without it the master reads end of line once the program is gone.
  explicit PtyPeer(bool holdSlave = true) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name == nullptr) return;
    slaveName_ = name;
    if (holdSlave) keepSlave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PtyPeer() {
    Stop();
    if (answers_ >= 0) close(answers_);
    if (keepSlave_ >= 0) close(keepSlave_);
    CloseMaster();
  }
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  // Starts args (args[0] looked up in PATH) in folder, in raw mode, its
  // messages in log.  With answerByPipe the program's output goes to a
  // pipe (Answers) while it still reads the line from the pty.
  bool Start(const std::vector<std::string>& args, const std::string& folder, const std::string& log,
             bool answerByPipe = false) {
    if (master_ < 0 || slaveName_.empty() || args.empty()) return false;
    int slave = open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return false;
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    int out = slave;
    int pipeFds[2] = {-1, -1};
    if (answerByPipe) {
      if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        close(slave);
        return false;
      }
      out = pipeFds[1];
      answers_ = pipeFds[0];
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, slave, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(slave);
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    if (rc != 0) pid_ = -1;
    return pid_ > 0;
  }
  int Master() const { return master_; }
  // Where the peer's bytes come from: the pty master, or the pipe.
  int Answers() const { return answers_ >= 0 ? answers_ : master_; }
  bool Running() const { return pid_ > 0; }
  // Hangs the line up: the program reads end of line.
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // Waits up to limit for the program to end, serving nothing meanwhile.
  End Wait(std::chrono::milliseconds limit) {
    End end;
    auto deadline = Clock::now() + limit;
    while (pid_ > 0) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        end.at = Clock::now();
        end.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return end;
      }
      if (Clock::now() > deadline) return end;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return end;
  }
  void Stop(int signal = SIGKILL) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int master_ = -1;
  int keepSlave_ = -1;
  int answers_ = -1;
  std::string slaveName_;
  pid_t pid_ = -1;
};

}  // namespace testsupport
