// The far end of our emulated COM1 for the end-to-end transfer tests and
// the transfer benchmark: an lrzsz program (sx, rx, sb, rb) on a pty, and
// a cable that damages what crosses it.
//
// lrzsz flushes its terminal both ways as it exits.  On a serial line its
// last answer would be on the wire by then; on a pty it may still sit in
// the kernel's buffer and be thrown away.  A peer whose last act is an
// answer we must read (rx acknowledging the end of the file) therefore
// answers through a pipe, while it still reads the line from the pty.
#pragma once
#include <cstdint>
#include <random>

#include "platform/pc/uart.h"
#include "tests/support/pty_peer.h"

namespace lrzsz {

using testsupport::HaveProgram;
using testsupport::PtyPeer;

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
