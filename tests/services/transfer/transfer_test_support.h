// Shared by the transfer tests: a port in memory whose line the test plays
// (or that is cabled to a second one, with a filter that can damage or drop
// bytes on the way), a driver that runs two engines against each other as
// two programs would, each with its own LinkStatus, and an independent
// reading of XMODEM blocks off a line.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/serial/port.h"
#include "services/system/support.h"
#include "services/transfer/engine.h"
#include "services/transfer/files.h"
#include "services/transfer/ymodem.h"
#include "tests/platform/pc/pc_test_support.h"
#include "tests/support/pattern.h"
#include "tests/support/temp_board.h"

namespace xfertest {

class MemoryPort final : public services::SerialPort {
 public:
  explicit MemoryPort(int32_t baud = 115200) {
    state_.Baud = baud;
    state_.InSize = 4096;
    state_.OutSize = 4096;
    state_.BlockCapable = 1;
    state_.ModemControlBits = 0x03;
    State = &state_;
  }

  // Every byte sent, in order (bytes dropped by the filter included).
  std::string sent;
  std::deque<uint8_t> input;
  // The other end of the cable, or nil when the test plays the line.
  MemoryPort* peer = nullptr;
  // Sees each byte on its way to the peer with its index among the bytes
  // sent; false drops it.
  std::function<bool(uint8_t& byte, std::size_t index)> filter;
  // What OutputRoom reports.
  uint16_t room = 4096;
  // SetModemLines calls, RTS level each.
  std::vector<bool> rtsLevels;
  int inputDiscards = 0;

  void Feed(const std::string& bytes) {
    for (char c : bytes) input.push_back(static_cast<uint8_t>(c));
  }
  void Reset() {
    sent.clear();
    input.clear();
    taken_ = 0;
  }
  std::string TakeSent() {
    std::string s = sent.substr(taken_);
    taken_ = sent.size();
    return s;
  }

  void SetModemLines(bool dtr, bool rts) override {
    rtsLevels.push_back(rts);
    state_.ModemControlBits = static_cast<uint8_t>((dtr ? 1 : 0) | (rts ? 2 : 0));
  }
  void GetChar(uint8_t& ch) override {
    services::LinkState().LinkStatus = 0;
    if (input.empty()) {
      ReportError(services::kWarning + services::link::kTimeOut);
      return;
    }
    ch = input.front();
    input.pop_front();
  }
  void PutChar(uint8_t ch) override {
    services::LinkState().LinkStatus = 0;
    Send(ch);
  }
  bool CharReady() override { return !input.empty(); }
  bool CanSend() override { return true; }
  void PutBlock(const uint8_t* buffer, uint16_t count, uint16_t& done) override { PutBlockDirect(buffer, count, done); }
  void PutBlockDirect(const uint8_t* buffer, uint16_t count, uint16_t& done) override {
    services::LinkState().LinkStatus = 0;
    for (uint16_t i = 0; i < count; ++i) Send(buffer[i]);
    done = count;
  }
  void DiscardInput() override {
    input.clear();
    ++inputDiscards;
  }
  void DiscardOutput() override {}
  uint16_t InputCount() override { return static_cast<uint16_t>(input.size()); }
  uint16_t OutputCount() override { return 0; }
  uint16_t OutputRoom() override { return room; }
  void TimedWait(uint16_t) override {}
  uint8_t ModemControl() override { return state_.ModemControlBits; }
  uint8_t ModemStatus(uint16_t) override { return 0x80; }

  services::PortState& PortStateRecord() { return state_; }

 private:
  void Send(uint8_t ch) {
    std::size_t index = sent.size();
    sent += static_cast<char>(ch);
    if (peer == nullptr) return;
    if (filter && !filter(ch, index)) return;
    peer->input.push_back(ch);
  }

  services::PortState state_;
  std::size_t taken_ = 0;
};

// Two cabled ports.
struct Cable {
  MemoryPort a, b;
  Cable() {
    a.peer = &b;
    b.peer = &a;
  }
};

// One side of a run: its engine, whether it sends, and its own LinkStatus.
struct Side {
  services::TransferEngine* engine = nullptr;
  bool sending = true;
  uint16_t status = 0;
  bool done = false;

  void Begin() {
    services::LinkState().LinkStatus = 0;
    if (sending)
      engine->BeginSend();
    else
      engine->BeginReceive();
    status = services::LinkState().LinkStatus;
    done = status != 0;
  }
  services::StepResult Step() {
    services::LinkState().LinkStatus = status;
    services::StepResult r = sending ? engine->SendStep() : engine->ReceiveStep();
    status = services::LinkState().LinkStatus;
    if (r == services::kStepFinished) done = true;
    return r;
  }
};

// Steps both sides until both have finished, a millisecond of virtual time
// passing whenever neither has anything to do; false when virtual
// maxSeconds pass first.
inline bool RunPair(Side& a, Side& b, int maxSeconds = 900) {
  a.Begin();
  b.Begin();
  uint64_t start = platform::NowMicros();
  while (!(a.done && b.done)) {
    bool busy = false;
    if (!a.done) busy |= a.Step() == services::kStepAgain;
    if (!b.done) busy |= b.Step() == services::kStepAgain;
    if (!busy) platform::AdvanceVirtualClock(1000);
    if (platform::NowMicros() - start > static_cast<uint64_t>(maxSeconds) * 1000000) return false;
  }
  return true;
}

// Steps one engine until pred() holds or maxMillis of virtual time pass.
template <class Pred>
bool StepUntil(services::TransferEngine& e, bool sending, Pred pred, int maxMillis = 120000) {
  uint64_t start = platform::NowMicros();
  while (!pred()) {
    services::StepResult r = sending ? e.SendStep() : e.ReceiveStep();
    if (r == services::kStepFinished) return pred();
    if (r == services::kStepWaiting) platform::AdvanceVirtualClock(1000);
    if (platform::NowMicros() - start > static_cast<uint64_t>(maxMillis) * 1000) return pred();
  }
  return true;
}

// An XMODEM block as it went on the line.
struct LineBlock {
  uint8_t start = 0;
  uint8_t number = 0, complement = 0;
  std::string data;
  std::string check;
};

// The CRC-16/XMODEM of bytes, worked out bit by bit.
inline uint16_t ReferenceCrc(const std::string& bytes) {
  uint16_t crc = 0;
  for (char c : bytes) {
    crc ^= static_cast<uint16_t>(static_cast<uint8_t>(c) << 8);
    for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

inline std::string ReferenceCheck(const std::string& data, bool crc) {
  if (crc) {
    uint16_t c = ReferenceCrc(data);
    return std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  }
  unsigned sum = 0;
  for (char ch : data) sum += static_cast<uint8_t>(ch);
  return std::string(1, static_cast<char>(sum & 0xFF));
}

// Reads one block at pos of a line; false when the bytes there do not
// make one.
inline bool ReadLineBlock(const std::string& line, std::size_t& pos, bool crc, LineBlock& b) {
  if (pos >= line.size()) return false;
  b.start = static_cast<uint8_t>(line[pos]);
  std::size_t len = b.start == 0x01 ? 128 : b.start == 0x02 ? 1024 : 0;
  std::size_t checkLen = crc ? 2 : 1;
  if (len == 0 || pos + 3 + len + checkLen > line.size()) return false;
  b.number = static_cast<uint8_t>(line[pos + 1]);
  b.complement = static_cast<uint8_t>(line[pos + 2]);
  b.data = line.substr(pos + 3, len);
  b.check = line.substr(pos + 3 + len, checkLen);
  pos += 3 + len + checkLen;
  return true;
}

using testsupport::Pattern;

// The common ground of the tests: a drive C in a temporary folder, the
// virtual clock, no allocation seam left armed, LinkStatus 0.
class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pctest::StartVirtualClock();
    platform::SetCurrentPc(nullptr);
    platform::FailNthAllocation(0);
    platform::fault::Reset();
    savedHeapError_ = platform::HeapState().HeapError;
    services::SupportUnitInit();
    services::ResetTransferFiles();
    services::ResetXmodemState();
    services::ResetYmodemState();
    services::LinkState().LinkStatus = 0;
  }
  void TearDown() override {
    platform::FailNthAllocation(0);
    platform::fault::Reset();
    platform::HeapState().HeapError = savedHeapError_;
    services::TransferFilesState().TimeZoneHours = 0;
    platform::UseRealClock();
  }

  testsupport::TempBoard board;
  platform::HeapErrorFunction savedHeapError_ = nullptr;
};

}  // namespace xfertest

namespace xfertest {

// A block as a sender puts it on the line: data padded with 1Ah to 128 or
// 1024 bytes by its start character.
inline std::string MakeBlock(uint8_t number, std::string data, bool crc = true, bool big = false) {
  data.resize(big ? 1024 : 128, '\x1A');
  std::string b;
  b += static_cast<char>(big ? 0x02 : 0x01);
  b += static_cast<char>(number);
  b += static_cast<char>(255 - number);
  b += data;
  b += ReferenceCheck(data, crc);
  return b;
}

// A YMODEM header block: zero-padded instead.
inline std::string MakeHeader(const std::string& fields, bool crc = true) {
  std::string data = fields;
  data.resize(data.size() > 128 ? 1024 : 128, '\0');
  std::string b;
  b += static_cast<char>(data.size() > 128 ? 0x02 : 0x01);
  b += '\0';
  b += '\xFF';
  b += data;
  b += ReferenceCheck(data, crc);
  return b;
}

}  // namespace xfertest
