/*
 * Joins an emulated serial cable to host descriptors through two queues. Pump does the reading and
 * writing without blocking, Receive and Send touch only the queues, and Wait sleeps in poll()
 * until a Pump would have work. The hang-up flag that Pump keeps decides whether carrier shows and
 * whether Wait still watches for input.
 */
#include "platform/pc/line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

void MakeNonBlocking(int fd) {
  if (fd < 0) return;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// send() with MSG_NOSIGNAL where the descriptor is a socket, so a peer that
// went away gives EPIPE instead of killing the program.
ssize_t WriteSome(int fd, const uint8_t* p, std::size_t n) {
  ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
  if (w < 0 && errno == ENOTSOCK) w = write(fd, p, n);
  return w;
}

}  // namespace

HostLine::HostLine(int fd, HostLineOptions options) : HostLine(fd, fd, options) {}

HostLine::HostLine(int readFd, int writeFd, HostLineOptions options)
    : readFd_(readFd), writeFd_(writeFd), options_(options) {
  // With size 0 neither direction would ever have room.
  if (options_.bufferSize == 0) options_.bufferSize = 1;
  MakeNonBlocking(readFd_);
  if (writeFd_ != readFd_) MakeNonBlocking(writeFd_);
  writeToTerminal_ = writeFd_ >= 0 && isatty(writeFd_) == 1;
}

std::size_t HostLine::Unsent() const {
  std::size_t n = tx_.size();
  int queued = 0;
  // Only a terminal is asked for its driver's queue; a failed query adds nothing.
  if (writeToTerminal_ && !hungUp_ && ioctl(writeFd_, TIOCOUTQ, &queued) == 0 && queued > 0)
    n += static_cast<std::size_t>(queued);
  return n;
}

void HostLine::Pump() {
  uint8_t buf[1024];
  // Reading stops at a full queue, so the rest waits in the kernel and holds the peer back.
  while (readFd_ >= 0 && rx_.size() < options_.bufferSize) {
    std::size_t want = options_.bufferSize - rx_.size();
    if (want > sizeof buf) want = sizeof buf;
    ssize_t r = read(readFd_, buf, want);
    if (r > 0) {
      // Data after a hang-up means the other side is open again, so carrier returns.
      hungUp_ = false;
      rx_.insert(rx_.end(), buf, buf + r);
      continue;
    }
    if (r == 0 || (r < 0 && errno == EIO)) hungUp_ = true;  // EIO: the pty's other side is closed
    if (r < 0 && errno == EINTR) continue;
    break;
  }
  while (writeFd_ >= 0 && !tx_.empty()) {
    std::size_t n = 0;
    for (auto it = tx_.begin(); it != tx_.end() && n < sizeof buf; ++it) buf[n++] = *it;
    ssize_t w = WriteSome(writeFd_, buf, n);
    if (w > 0) {
      // A short write removes just what was accepted. On EAGAIN the loop ends with the queue
      // intact for the next Pump.
      tx_.erase(tx_.begin(), tx_.begin() + w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EPIPE || errno == EIO || errno == ECONNRESET)) {
      // Nobody is listening: the bytes go down the dead line.
      hungUp_ = true;
      tx_.clear();
    }
    break;
  }
}

bool HostLine::Receive(uint8_t& byte) {
  if (rx_.empty() || Gated()) return false;
  byte = rx_.front();
  rx_.pop_front();
  return true;
}

uint8_t HostLine::PeerLines() { return hungUp_ ? static_cast<uint8_t>(peer_ & ~kDcd) : peer_; }

SerialLine::WaitResult HostLine::Wait(uint64_t micros) {
  pollfd fds[2];
  int n = 0;
  // A hung-up descriptor polls ready at once, which would turn the wait into a busy loop.
  if (readFd_ >= 0 && rx_.size() < options_.bufferSize && !hungUp_) fds[n++] = {readFd_, POLLIN, 0};
  if (writeFd_ >= 0 && !tx_.empty()) {
    if (n == 1 && writeFd_ == readFd_)
      fds[0].events |= POLLOUT;
    else
      fds[n++] = {writeFd_, POLLOUT, 0};
  }
  // Tells the caller that no time was spent, so it must sleep by itself.
  if (n == 0) return WaitResult::kNothing;
  // Rounds up to whole milliseconds: 1 gives 1 and 1001 gives 2. Rounding down would make short
  // waits return immediately.
  int ms = static_cast<int>((micros + 999) / 1000);
  int r = poll(fds, static_cast<nfds_t>(n), ms);
  return r > 0 ? WaitResult::kReady : WaitResult::kTimedOut;
}

}  // namespace platform
