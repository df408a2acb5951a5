// What every transfer shares: defaults, the estimate, the status brackets
// with their hidden status, the abort path and the port the engine owns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/serial/port_wait.h"
#include "services/transfer/engine.h"
#include "services/transfer/files.h"
#include "services/transfer/xmodem.h"
#include "services/transfer/ymodem.h"
#include "tests/services/transfer/transfer_test_support.h"

using namespace services;
using xfertest::MemoryPort;

namespace {

class TransferEngineTest : public xfertest::TransferTest {};

// One call of the status hook as it was seen. The defaulted comparison lets a test check a whole
// list of calls at once.
struct StatusCall {
  bool starting, ending;
  uint16_t status;
  bool operator==(const StatusCall&) const = default;
};

// HookData must point to a vector of StatusCall that lives as long as the hook is installed.
void RecordStatus(TransferEngine& e, bool starting, bool ending) {
  static_cast<std::vector<StatusCall>*>(e.HookData)->push_back({starting, ending, LinkState().LinkStatus});
  LinkState().LinkStatus = 4711;  // whatever the hook does to the status is undone
}

// The G flag outweighs the 1K flag: Xmodem with G alone still becomes the 1K-G kind with 1024-byte
// blocks.
TEST_F(TransferEngineTest, ProtocolsStartWithTheirDefaults) {
  MemoryPort port(9600);
  struct Case {
    bool ymodem, use1K, useG;
    uint8_t kind;
    uint16_t blockLen;
    uint8_t eotNaks;
  } cases[] = {
      {false, false, false, kKindXmodem, 128, 1},  {false, true, false, kKindXmodem1K, 1024, 1},
      {false, true, true, kKindXmodem1KG, 1024, 0}, {false, false, true, kKindXmodem1KG, 1024, 0},
      {true, true, false, kKindYmodem, 1024, 0},   {true, true, true, kKindYmodemG, 1024, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ymodem << c.use1K << c.useG);
    // Both factories give the caller an object to delete, or nullptr. The port is only borrowed
    // here, so one port on the stack serves all the cases.
    XmodemTransfer* x = c.ymodem ? YmodemTransfer::YmodemInit(&port, c.use1K, c.useG)
                                 : XmodemTransfer::Create(&port, c.use1K, c.useG);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->ProtocolKind, c.kind);
    EXPECT_EQ(x->BlockLen, c.blockLen);
    EXPECT_EQ(x->EotNaks, c.eotNaks);
    EXPECT_EQ(x->CheckType, kCheckCrc16);
    // 9600 bits a second at ten bits a character make 960 characters a second.
    EXPECT_EQ(x->Cps, 960);
    // The waits are in clock ticks, about 18.2 a second: 182 is 10 s, 1092 is 60 s and 91 is 5 s.
    EXPECT_EQ(x->HandshakeWait, 182);
    EXPECT_EQ(x->HandshakeRetries, 10);
    EXPECT_EQ(x->Timeout, 1092);
    EXPECT_EQ(x->StatusInterval, 91);
    EXPECT_EQ(x->BlockWait, 91);
    EXPECT_EQ(x->BlockErrorLimit, 5);
    EXPECT_EQ(x->ExistingFilePolicy, c.ymodem ? 1 : 0);
    EXPECT_EQ(x->NextFileHook, &NextFileByMask);
    EXPECT_TRUE(x->AcceptHook(*x));
    delete x;
  }
}

TEST_F(TransferEngineTest, EstimateSeconds) {
  MemoryPort port(9600);
  XmodemTransfer x128(&port, false, false), x1k(&port, true, false), g(&port, true, true);
  EXPECT_EQ(x128.EstimateSeconds(0), 0);
  EXPECT_EQ(x128.EstimateSeconds(10000), 95);
  // At 960 characters a second 100000 bytes alone take 104 s. The 1K sender needs 100 s more for
  // its blocks, while G, which does not wait for an answer to each block, needs 1 s more.
  EXPECT_EQ(x1k.EstimateSeconds(100000), 204);
  EXPECT_EQ(g.EstimateSeconds(100000), 105);
  x128.Cps = 0;
  EXPECT_EQ(x128.EstimateSeconds(10000), 0);
  x128.BlockLen = 0;
  x128.Overhead = 0;
  EXPECT_EQ(x128.EstimateSeconds(10000), 0);
}

TEST_F(TransferEngineTest, StatusBracketsShowOneStartAndOneEnd) {
  MemoryPort port;
  XmodemTransfer x(&port, false, false);
  std::vector<StatusCall> calls;
  x.HookData = &calls;
  x.StatusHook = RecordStatus;

  LinkState().LinkStatus = 7;
  // An end without a begin makes no call and must not take the nesting below zero.
  x.EndStatus();
  EXPECT_TRUE(calls.empty());

  x.BeginStatus();
  x.BeginStatus();
  x.EndStatus();
  x.EndStatus();
  x.EndStatus();
  // The nesting goes 0, 1, 2, 1, 0: the step up from 0 reports the start, the step back to 0
  // reports the end, and the two between are plain updates. The fifth call, an end too many, adds
  // nothing.
  EXPECT_EQ(calls, (std::vector<StatusCall>{{true, false, 7}, {false, false, 7}, {false, false, 7}, {false, true, 7}}));
  EXPECT_EQ(LinkState().LinkStatus, 7);
  EXPECT_EQ(x.StatusNesting, 0);

  calls.clear();
  // A hidden status is shown to the hook as 0 and is back in place once the hook returns.
  LinkState().LinkStatus = link::kHidden;
  x.ReportStatus(false, false);
  EXPECT_EQ(calls, (std::vector<StatusCall>{{false, false, 0}}));
  EXPECT_EQ(LinkState().LinkStatus, link::kHidden);
}

// The abort check takes no argument, so its answer has to come from a global.
bool g_abort = false;
bool AbortNow() { return g_abort; }

TEST_F(TransferEngineTest, UserAbortCancelsAndLeaves9902) {
  board.Write("A.DAT", xfertest::Pattern(5000));
  MemoryPort port;
  SetAbortCheck(port, AbortNow);
  g_abort = false;
  XmodemTransfer x(&port, false, false);
  std::vector<StatusCall> calls;
  std::vector<uint16_t> logs;
  x.HookData = &calls;
  x.StatusHook = RecordStatus;
  // HookData already carries the status calls and a lambda without captures can't hold the log, so
  // the log is reached through a static pointer.
  static std::vector<uint16_t>* s_logs;
  s_logs = &logs;
  x.LogHook = [](TransferEngine&, uint16_t code) { s_logs->push_back(code); };
  x.FileName = "A.DAT";
  x.BeginSend();
  ASSERT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(port.State->ProtocolActive, 1);
  port.Feed("C");
  // A 128-byte block with CRC is 133 bytes on the line: 3 of header, 128 of data and 2 of CRC. The
  // "C" fed before asks for that form.
  ASSERT_TRUE(xfertest::StepUntil(x, true, [&] { return port.sent.size() >= 133; }));
  port.Feed("\x06");
  // The abort comes after the first block was acknowledged, in the middle of a running transfer.
  g_abort = true;
  StepResult r;
  do r = x.SendStep();
  while (r != kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kCancelled);
  // The other side is told with three CAN bytes, followed by three backspaces.
  EXPECT_EQ(port.sent.substr(133), std::string("\x18\x18\x18\x08\x08\x08"));
  EXPECT_EQ(logs, (std::vector<uint16_t>{kLogSendBegins, kLogSendFailed}));
  EXPECT_EQ(port.State->ProtocolActive, 0);
  EXPECT_EQ(x.StatusNesting, 0);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const StatusCall& c) { return c.starting; }), 1);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const StatusCall& c) { return c.ending; }), 1);
  EXPECT_EQ(x.BlockBuffer, nullptr);
  EXPECT_EQ(x.FileOpen, 0);
  g_abort = false;
}

TEST_F(TransferEngineTest, AnOwnedPortGoesWithTheEngine) {
  auto* port = new MemoryPort;
  auto* y = YmodemTransfer::YmodemInit(port, true, false);
  ASSERT_NE(y, nullptr);
  // With this flag the engine deletes its port, so the port must come from new and must not be
  // deleted by the test as well.
  y->OwnsPort = 1;
  delete y;  // the leak checker sees the port released
}

TEST_F(TransferEngineTest, NoMemoryForTheObjects) {
  MemoryPort port;
  platform::FailNthAllocation(1);
  EXPECT_EQ(YmodemTransfer::YmodemInit(&port, true, false), nullptr);
  EXPECT_EQ(LinkState().LinkStatus, link::kNoMemory);
  // The object itself is made; its header buffer is not.
  platform::FailNthAllocation(2);
  EXPECT_EQ(YmodemTransfer::YmodemInit(&port, true, false), nullptr);
  EXPECT_EQ(LinkState().LinkStatus, link::kNoMemory);
  platform::FailNthAllocation(1);
  EXPECT_EQ(XmodemTransfer::Create(&port, true, false), nullptr);
  EXPECT_EQ(LinkState().LinkStatus, link::kNoMemory);

  // The block buffer: the machines finish at once.
  board.Write("A.DAT", "abc");
  XmodemTransfer x(&port, false, false);
  x.FileName = "A.DAT";
  x.BeginSend();
  // Armed after BeginSend, so that the allocation that fails is the one made by the first step.
  platform::FailNthAllocation(1);
  EXPECT_EQ(x.SendStep(), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kNoMemory);
  EXPECT_EQ(port.State->ProtocolActive, 0);
  x.FileName = "B.DAT";
  x.BeginReceive();
  platform::FailNthAllocation(1);
  StepResult r;
  // Unlike the sender, the receiver is not expected to finish on its first step, so it is stepped
  // until it does.
  do r = x.ReceiveStep();
  while (r != kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kNoMemory);
  EXPECT_FALSE(board.Exists("B.DAT"));
  // The early finish still has to close each status bracket it opened.
  EXPECT_EQ(x.StatusNesting, 0);
}

}  // namespace
