// An lrzsz program (sx, rx, sb, rb) as the far end of our emulated COM1:
// it runs on the slave side of a fresh pty whose master is our line.  Used
// by the end-to-end transfer tests and the transfer benchmark.  Waiting for
// it never serves the line: once the transfer on our side is over, the peer
// must end with what it has.
//
// lrzsz flushes its terminal both ways as it exits.  On a serial line its
// last answer would be on the wire by then; on a pty it may still sit in
// the kernel's buffer and be thrown away.  A peer whose last act is an
// answer we must read (rx acknowledging the end of the file) therefore
// answers through a pipe, while it still reads the line from the pty.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/uart.h"

extern char** environ;

namespace lrzsz {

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

  PtyPeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name == nullptr) return;
    slaveName_ = name;
    // Held open for the pty's whole life, so the master never reads as
    // hung up between two programs or after the last.
    keepSlave_ = open(name, O_RDWR | O_NOCTTY);
  }
  ~PtyPeer() {
    Stop();
    if (answers_ >= 0) close(answers_);
    if (keepSlave_ >= 0) close(keepSlave_);
    if (master_ >= 0) close(master_);
  }
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  // Starts args in folder, its messages in log.
  bool Start(const std::vector<std::string>& args, const std::string& folder, const std::string& log,
             bool answerByPipe) {
    if (master_ < 0 || slaveName_.empty()) return false;
    int slave = open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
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
    posix_spawn_file_actions_addclose(&actions, master_);
    if (keepSlave_ >= 0) posix_spawn_file_actions_addclose(&actions, keepSlave_);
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
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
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

// A cable that damages what crosses it the same way on every run: each
// byte, counted in its own direction from the start, is flipped in one bit
// or dropped as a generator seeded for that direction decides, about one in
// flipEvery and one in dropEvery.
class NoisyLine final : public platform::SerialLine {
 public:
  struct Noise {
    uint32_t seed = 1;
    uint32_t flipEvery = 0;  // 0: none
    uint32_t dropEvery = 0;
  };
  NoisyLine(platform::SerialLine& line, Noise toUs, Noise fromUs) : line_(line), in_(toUs), out_(fromUs) {}

  void Pump() override { line_.Pump(); }
  bool CanSend() override { return line_.CanSend(); }
  void Send(uint8_t byte) override {
    if (out_.Pass(byte)) line_.Send(byte);
  }
  bool Receive(uint8_t& byte) override {
    while (line_.Receive(byte))
      if (in_.Pass(byte)) return true;
    return false;
  }
  bool HasInput() override { return line_.HasInput(); }
  uint8_t PeerLines() override { return line_.PeerLines(); }
  void LocalLines(uint8_t mcr) override { line_.LocalLines(mcr); }
  std::size_t Unsent() const override { return line_.Unsent(); }
  WaitResult Wait(uint64_t micros) override { return line_.Wait(micros); }

  // What was done to the bytes coming to us, and going from us.
  int FlipsIn() const { return in_.flips; }
  int DropsIn() const { return in_.drops; }
  int FlipsOut() const { return out_.flips; }
  int DropsOut() const { return out_.drops; }

 private:
  struct Direction {
    explicit Direction(Noise n) : noise(n), draw(n.seed) {}
    // False when the byte is lost; it may come back changed.
    bool Pass(uint8_t& byte) {
      uint32_t r = draw();
      if (noise.flipEvery != 0 && r % noise.flipEvery == 0) {
        byte ^= static_cast<uint8_t>(1u << ((r >> 24) & 7));
        ++flips;
        return true;
      }
      if (noise.dropEvery != 0 && (r / 7) % noise.dropEvery == 0) {
        ++drops;
        return false;
      }
      return true;
    }
    Noise noise;
    std::mt19937 draw;
    int flips = 0, drops = 0;
  };

  platform::SerialLine& line_;
  Direction in_, out_;
};

}  // namespace lrzsz
