// Shared by the emulated-PC tests: a virtual clock that moves only when a
// test moves it, and a socketpair whose far end the test plays.
#pragma once
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/pc/machine.h"
#include "platform/runtime/clock.h"

namespace pctest {

inline void StartVirtualClock() {
  platform::LocalDateTime t{};
  t.year = 2024;
  t.month = 3;
  t.day = 5;
  t.hour = 10;
  platform::UseVirtualClock(t);
}

// Moves the clock by micros and lets the machine catch up.
inline void Advance(platform::PcMachine& pc, uint64_t micros) {
  platform::AdvanceVirtualClock(micros);
  pc.Poll();
}

// Runs the machine in steps of stepMicros until done() or the step count
// is used up; returns done().
template <class Done>
bool RunUntil(platform::PcMachine& pc, Done done, uint64_t stepMicros = 1000, int steps = 10000) {
  for (int i = 0; i < steps; ++i) {
    if (done()) return true;
    Advance(pc, stepMicros);
  }
  return done();
}

class SocketPair {
 public:
  SocketPair() {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~SocketPair() {
    CloseFar();
    if (fds_[0] >= 0) close(fds_[0]);
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;

  int Near() const { return fds_[0]; }  // the machine's end
  int Far() const { return fds_[1]; }   // the test's end
  void CloseFar() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  void Write(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t w = write(fds_[1], bytes.data() + done, bytes.size() - done);
      if (w <= 0) return;
      done += static_cast<std::size_t>(w);
    }
  }
  // Everything waiting at the far end now.
  std::string ReadAvailable() const {
    std::string out;
    char buf[4096];
    for (;;) {
      ssize_t r = recv(fds_[1], buf, sizeof buf, MSG_DONTWAIT);
      if (r <= 0) break;
      out.append(buf, static_cast<std::size_t>(r));
    }
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace pctest
