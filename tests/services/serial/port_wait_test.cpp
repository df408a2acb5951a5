/*
 * Tests the waiting helpers that sit on top of any SerialPort: get or put a character, put a
 * block, and the small line helpers. A scripted port decides when characters arrive and how much
 * output fits, while a virtual clock that moves on each reading lets the polling loops reach their
 * time-outs. Results come back through the global LinkStatus, where 2923 is a time-out, 2926 an
 * abort and 2921 output not accepted, each 10000 higher when it is reported as a warning. Time
 * limits are counted in BIOS ticks, about 18 to the second.
 */
#include "services/serial/port_wait.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/pc/bios_tick.h"
#include "platform/runtime/clock.h"
#include "tests/platform/pc/pc_test_support.h"

using namespace services;

namespace {

// A port the test scripts: characters arrive at given tick counts, room
// for output is fixed, every call is counted.
class ScriptedPort final : public SerialPort {
 public:
  ScriptedPort() { State = &state; }
  PortState state;
  std::deque<std::pair<int32_t, uint8_t>> arrivals;  // (tick, character)
  std::string sent;
  uint16_t room = 0xFFFF;
  bool canSend = true;
  int putBlocks = 0;
  bool abort = false;
  uint8_t mcr = 0;
  std::vector<std::pair<bool, bool>> lineCalls;
  uint8_t msr = 0;
  uint16_t lastSelector = 0;

  // Only the front entry is looked at, so arrivals must be queued in rising tick order.
  bool Arrived() const { return !arrivals.empty() && platform::BiosTickCount() >= arrivals.front().first; }
  void SetModemLines(bool dtr, bool rts) override { lineCalls.push_back({dtr, rts}); }
  void GetChar(uint8_t& ch) override {
    LinkState().LinkStatus = 0;
    if (!Arrived()) {
      // The caller's character is left untouched on failure, so an FFh seen after a wait was put
      // there by the wait routine and not by this port.
      ReportError(12923);
      return;
    }
    ch = arrivals.front().second;
    arrivals.pop_front();
  }
  // Accepts regardless of canSend, so a character that must not go out is held back by the wait
  // routine's own CanSend test.
  void PutChar(uint8_t ch) override {
    LinkState().LinkStatus = 0;
    sent += static_cast<char>(ch);
  }
  bool CharReady() override { return Arrived(); }
  bool CanSend() override { return canSend; }
  void PutBlock(const uint8_t* b, uint16_t count, uint16_t& done) override {
    LinkState().LinkStatus = 0;
    ++putBlocks;
    // Takes what fits and refuses the rest: 100 bytes with room for 40 give done = 40 and status
    // 12921.
    done = count < room ? count : room;
    sent.append(reinterpret_cast<const char*>(b), done);
    if (done < count) ReportError(12921);
  }
  void PutBlockDirect(const uint8_t* b, uint16_t count, uint16_t& done) override { PutBlock(b, count, done); }
  void DiscardInput() override {}
  void DiscardOutput() override {}
  uint16_t InputCount() override { return 0; }
  uint16_t OutputCount() override { return 0; }
  uint16_t OutputRoom() override { return room; }
  void TimedWait(uint16_t) override {}
  uint8_t ModemControl() override { return mcr; }
  uint8_t ModemStatus(uint16_t selector) override {
    lastSelector = selector;
    return msr;
  }
  bool AbortWhileWaiting() override { return abort; }
};

std::vector<uint16_t> g_hooked;
void Hook(void*, uint16_t& code) { g_hooked.push_back(code); }

// Every read of the clock moves it a millisecond, so busy waits end.
class PortWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pctest::StartVirtualClock();
    // A tick lasts about 55 ms, so an 18-tick wait ends after roughly a thousand clock readings.
    // With a clock that stood still the loops would not end.
    platform::SetVirtualAutoAdvance(1000);
    LinkState().LinkStatus = 0;
    g_hooked.clear();
  }
  void TearDown() override { platform::UseRealClock(); }
  int32_t Now() const { return platform::BiosTickCount(); }
  ScriptedPort port;
};

}  // namespace

TEST_F(PortWaitTest, GetCharTakesAWaitingCharacterAtOnce) {
  platform::SetVirtualAutoAdvance(0);  // a frozen clock: any wait would hang
  port.arrivals.push_back({0, 'k'});
  uint8_t ch = 0;
  WaitGetChar(port, 18, ch);
  EXPECT_EQ(ch, 'k');
  EXPECT_EQ(LinkState().LinkStatus, 0);
}

TEST_F(PortWaitTest, GetCharWaitsForALateCharacter) {
  port.arrivals.push_back({Now() + 5, 'z'});
  uint8_t ch = 0;
  WaitGetChar(port, 18, ch);
  EXPECT_EQ(ch, 'z');
  EXPECT_EQ(LinkState().LinkStatus, 0);
}

TEST_F(PortWaitTest, GetCharTimesOutWithFFh) {
  int32_t start = Now();
  uint8_t ch = 0;
  WaitGetChar(port, 18, ch);
  EXPECT_EQ(ch, 0xFF);
  EXPECT_EQ(LinkState().LinkStatus, 12923);
  // The helper may overshoot a little because it polls, and the readings in these checks move the
  // clock too, hence 18 to 20 ticks.
  EXPECT_GE(Now() - start, 18);
  EXPECT_LE(Now() - start, 20);

  port.state.ErrorHook = Hook;
  port.state.ProtocolActive = 1;
  WaitGetChar(port, 1, ch);
  EXPECT_EQ(LinkState().LinkStatus, 2923);
  // The hook receives the code with its class, while the status loses it because a transfer is
  // active. The first time-out is not in the list, since the hook was installed after it.
  EXPECT_EQ(g_hooked, std::vector<uint16_t>{12923});
}

TEST_F(PortWaitTest, AbortEndsTheWaitsAsAWarning) {
  port.abort = true;
  uint8_t ch = 0;
  WaitGetChar(port, 1000, ch);
  EXPECT_EQ(ch, 0xFF);
  EXPECT_EQ(LinkState().LinkStatus, 12926);
  // GetChar aborts because nothing has arrived, but PutChar would send at once if it could; the
  // port must be unable to send for the wait, and so the abort, to come into play.
  port.canSend = false;
  WaitPutChar(port, 1000, 'x');
  EXPECT_EQ(LinkState().LinkStatus, 12926);
  EXPECT_EQ(port.sent, "");
}

TEST_F(PortWaitTest, PutCharSendsWhenThePortCanTakeIt) {
  WaitPutChar(port, 18, 'a');
  EXPECT_EQ(port.sent, "a");
  EXPECT_EQ(LinkState().LinkStatus, 0);
  port.canSend = false;
  WaitPutChar(port, 18, 'b');
  EXPECT_EQ(port.sent, "a");
  EXPECT_EQ(LinkState().LinkStatus, 12923);
}

TEST_F(PortWaitTest, TimedOutOrAbortedNamesWhich) {
  TickTimer t;
  StartTimer(t, 1000);
  EXPECT_FALSE(TimedOutOrAborted(port, t));
  port.abort = true;
  EXPECT_TRUE(TimedOutOrAborted(port, t));
  // This helper stores the bare code and not the warning: 2926 here, against 12926 from
  // WaitGetChar.
  EXPECT_EQ(LinkState().LinkStatus, 2926);
  // A negative limit makes the timer expired from the start. The abort is still requested, so both
  // conditions hold and the status tells which was tested first.
  StartTimer(t, -1);
  EXPECT_TRUE(TimedOutOrAborted(port, t));
  EXPECT_EQ(LinkState().LinkStatus, 2923) << "the time-out is tested first";
}

TEST_F(PortWaitTest, EmptyBlockIsRefused) {
  port.state.BlockCapable = 1;
  uint16_t done = 99;
  uint8_t b = 0;
  WaitPutBlock(port, 18, &b, 0, done);
  // An empty block is rejected before the port is touched, and done is reset from 99 to 0 so that
  // a caller adding it up does not count stale bytes.
  EXPECT_EQ(LinkState().LinkStatus, 18904);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(port.putBlocks, 0);
}

TEST_F(PortWaitTest, BlockWaitsForRoomThenGoesWhole) {
  port.state.BlockCapable = 1;
  std::string block(100, 'B');
  uint16_t done = 0;
  WaitPutBlock(port, 18, reinterpret_cast<const uint8_t*>(block.data()), 100, done);
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(done, 100);
  EXPECT_EQ(port.sent, block);
}

TEST_F(PortWaitTest, BlockWithoutRoomFailsOrIsHandedOverByTheFlag) {
  port.state.BlockCapable = 1;
  // Room for 40 never grows to 100, so the wait has to run out. The flag then decides whether the
  // port is still offered the block.
  port.room = 40;
  std::string block(100, 'B');
  auto* data = reinterpret_cast<const uint8_t*>(block.data());
  uint16_t done = 9;
  WaitPutBlock(port, 18, data, 100, done);
  EXPECT_EQ(LinkState().LinkStatus, 12921);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(port.putBlocks, 0) << "nothing sent";

  port.state.Flags = kFlagHandOverOnTimeOut;
  WaitPutBlock(port, 18, data, 100, done);
  EXPECT_EQ(port.putBlocks, 1);
  EXPECT_EQ(done, 40);
  // PutBlock itself reported 12921 for taking 40 of 100; the wait routine overwrites that with its
  // own time-out, so a caller must look at done to learn how much went.
  EXPECT_EQ(LinkState().LinkStatus, 12923) << "the port's partial refusal shows as the time-out";
}

TEST_F(PortWaitTest, HandOverThatSucceedsReportsTheTimeOut) {
  // A port whose room reads short but whose PutBlock takes everything.
  class Generous final : public SerialPort {
   public:
    Generous() { State = &state; }
    PortState state;
    uint16_t taken = 0;
    void SetModemLines(bool, bool) override {}
    void GetChar(uint8_t&) override {}
    void PutChar(uint8_t) override {}
    bool CharReady() override { return false; }
    bool CanSend() override { return true; }
    void PutBlock(const uint8_t*, uint16_t count, uint16_t& done) override {
      LinkState().LinkStatus = 0;
      done = taken = count;
    }
    void PutBlockDirect(const uint8_t*, uint16_t, uint16_t&) override {}
    void DiscardInput() override {}
    void DiscardOutput() override {}
    uint16_t InputCount() override { return 0; }
    uint16_t OutputCount() override { return 0; }
    // Claims room for 10 although PutBlock takes all 50, which forces the time-out path and then
    // lets the hand-over succeed in full.
    uint16_t OutputRoom() override { return 10; }
    void TimedWait(uint16_t) override {}
    uint8_t ModemControl() override { return 0; }
    uint8_t ModemStatus(uint16_t) override { return 0; }
  } generous;
  generous.state.BlockCapable = 1;
  generous.state.Flags = kFlagHandOverOnTimeOut;
  uint8_t data[50] = {};
  uint16_t done = 0;
  WaitPutBlock(generous, 5, data, 50, done);
  EXPECT_EQ(done, 50);
  EXPECT_EQ(generous.taken, 50);
  EXPECT_EQ(LinkState().LinkStatus, 12923);
}

TEST_F(PortWaitTest, AbortedBlockIsNeverHandedOver) {
  port.state.BlockCapable = 1;
  port.room = 10;
  port.abort = true;
  uint8_t data[50] = {};
  // The abort wins with the flag clear and with it set, because the flag covers time-outs alone.
  for (uint16_t flags : {uint16_t{0}, kFlagHandOverOnTimeOut}) {
    port.state.Flags = flags;
    uint16_t done = 7;
    WaitPutBlock(port, 1000, data, 50, done);
    EXPECT_EQ(LinkState().LinkStatus, 12926) << flags;
    EXPECT_EQ(done, 0);
    EXPECT_EQ(port.putBlocks, 0);
  }
}

TEST_F(PortWaitTest, PortWithoutBlocksSendsCharacterByCharacter) {
  std::string block = "hello";
  uint16_t done = 0;
  // BlockCapable is left at its default here, so the block goes through PutChar one character at a
  // time and done counts the characters sent.
  WaitPutBlock(port, 18, reinterpret_cast<const uint8_t*>(block.data()), 5, done);
  EXPECT_EQ(port.sent, "hello");
  EXPECT_EQ(done, 5);
  EXPECT_EQ(port.putBlocks, 0);
  port.canSend = false;
  WaitPutBlock(port, 3, reinterpret_cast<const uint8_t*>(block.data()), 5, done);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(LinkState().LinkStatus, 12923);
}

TEST_F(PortWaitTest, LineHelpers) {
  // Bit 7 of the modem status is carrier detect; 0x30 below is CTS and DSR without it. The
  // selector FFFFh asks for all status bits and also clears the deltas.
  port.msr = 0x80;
  EXPECT_TRUE(CarrierPresent(port));
  EXPECT_EQ(port.lastSelector, 0xFFFF);
  port.msr = 0x30;
  EXPECT_FALSE(CarrierPresent(port));

  // SetRts reads the current register to keep DTR, which is bit 0: 0x0B has it set, giving {true,
  // false}, and 0x0A has it clear, giving {false, true}.
  port.mcr = 0x0B;
  SetRts(port, false);
  port.mcr = 0x0A;
  SetRts(port, true);
  EXPECT_EQ(port.lineCalls, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));

  static bool (*check)() = [] { return true; };
  SetAbortCheck(port, check);
  EXPECT_EQ(port.state.AbortCheck, check);
  port.state.Base = 0x2F8;
  EXPECT_EQ(PortBaseAddress(port), 0x2F8);
}
