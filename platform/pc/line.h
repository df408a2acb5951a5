// The far end of an emulated serial cable on a host file descriptor: a pty
// master, a socket or a pipe pair.  Bytes the UART sends are buffered and
// written when the machine is polled; bytes from the host are read then,
// non-blocking, as far as the buffers have room, so a slow program holds
// the peer off instead of losing its data.  The peer's modem lines are
// fixed (CTS, DSR and carrier up) unless a test sets them; carrier drops
// while the host side reports a hang-up (a pty whose other side is closed,
// a socket at end of file).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/pc/uart.h"

namespace platform {

struct HostLineOptions {
  // The peer sends only while our RTS is up (hardware flow control on the
  // far side); without it the peer ignores RTS.
  bool rtsGatesInput = false;
  std::size_t bufferSize = 4096;  // each way
};

class HostLine final : public SerialLine {
 public:
  // fd is made non-blocking; it stays the caller's to close.  readFd and
  // writeFd may differ (a pipe pair).
  explicit HostLine(int fd, HostLineOptions options = {});
  HostLine(int readFd, int writeFd, HostLineOptions options = {});

  void Pump() override;
  bool CanSend() override { return tx_.size() < options_.bufferSize; }
  void Send(uint8_t byte) override { tx_.push_back(byte); }
  bool Receive(uint8_t& byte) override;
  bool HasInput() override { return !rx_.empty() && !Gated(); }
  uint8_t PeerLines() override;
  void LocalLines(uint8_t mcr) override { local_ = mcr; }

  // Waits up to micros for the host side to have bytes for us (when there
  // is room for them) or to take bytes we hold.
  WaitResult Wait(uint64_t micros) override;

  // Tests: the peer's modem lines, and what it sees of ours.
  void SetPeerLines(uint8_t lines) noexcept { peer_ = lines & 0xF0; }
  uint8_t LocalModemLines() const noexcept { return local_; }
  bool HungUp() const noexcept { return hungUp_; }
  std::size_t Buffered() const noexcept { return rx_.size(); }
  // What we hold and, on a terminal device, what its driver has not yet
  // sent (a real serial port's output queue).
  std::size_t Unsent() const override;

 private:
  bool Gated() const noexcept { return options_.rtsGatesInput && !(local_ & 0x02); }

  int readFd_;
  int writeFd_;
  HostLineOptions options_;
  std::deque<uint8_t> rx_, tx_;
  uint8_t peer_ = kCts | kDsr | kDcd;
  uint8_t local_ = 0;
  bool hungUp_ = false;
  bool writeToTerminal_ = false;
};

}  // namespace platform
