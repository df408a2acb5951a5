// XMODEM against a scripted peer that reads and writes the line byte by
// byte, and two engines against each other over a cable in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc/bios_tick.h"
#include "services/system/crc.h"
#include "services/transfer/xmodem.h"
#include "tests/services/transfer/transfer_test_support.h"

using namespace services;
using xfertest::LineBlock;
using xfertest::MakeBlock;
using xfertest::MemoryPort;
using xfertest::Pattern;

namespace {

// Replies are strings, not single bytes, so a script can join them (kCanS + kAckS) or return an
// empty string for silence.
const std::string kAckS(1, '\x06'), kNakS(1, '\x15'), kCanS(1, '\x18'), kEotS(1, '\x04');
// Three CANs followed by three backspaces. Tests look for it among the bytes an engine sent to see
// that it told the other side to stop.
const std::string kCancelSequence = "\x18\x18\x18\x08\x08\x08";

// Every engine whose LogHook is RecordLog appends here, so two engines used in one test share the
// list. SetUp empties it before each test.
std::vector<uint16_t> g_logs;
void RecordLog(TransferEngine&, uint16_t code) { g_logs.push_back(code); }
// The installer must point UserData at a live vector of uint16_t for as long as this hook is set,
// since the cast cannot check it. The code is recorded and left unchanged.
void RecordError(void* data, uint16_t& code) { static_cast<std::vector<uint16_t>*>(data)->push_back(code); }

// Plays a receiver: takes whole blocks and EOTs off the sender's line and
// answers each with what the script gives ("" for no answer).
struct ScriptedReceiver {
  explicit ScriptedReceiver(MemoryPort& p) : port(p) {}
  MemoryPort& port;
  // Has to agree with the handshake the test feeds: it tells ReadLineBlock which block check to
  // expect. With the wrong value the block ends are misjudged and everything after them is
  // misread.
  bool crc = true;
  // The int is the block's index in blocks, from 0 and counting repeats, so it says how many
  // blocks have come and not which block number this is.
  std::function<std::string(const LineBlock&, int)> onBlock = [](const LineBlock&, int) { return kAckS; };
  std::function<std::string(int)> onEot = [](int) { return kAckS; };
  std::vector<LineBlock> blocks;
  int eots = 0;
  std::string other;  // bytes that started no block
  // Index in port.sent of the first byte not yet consumed. It moves only past whole items.
  std::size_t pos = 0;

  // Called after every sender step. Block starts and EOTs are looked for only between blocks,
  // because a complete block is skipped as a unit; an 0x04 inside its data is therefore never
  // taken for an EOT.
  void Poll() {
    while (pos < port.sent.size()) {
      uint8_t c = static_cast<uint8_t>(port.sent[pos]);
      if (c == kEot) {
        ++pos;
        // The script sees the number of EOTs before this one, so the first EOT is 0.
        port.Feed(onEot(eots++));
        continue;
      }
      if (c != kSoh && c != kStx) {
        other += static_cast<char>(c);
        ++pos;
        continue;
      }
      LineBlock b;
      // ReadLineBlock works on a copy of the position. If the block is incomplete, pos still
      // stands on its start byte and the next Poll reads it again from there.
      std::size_t p = pos;
      if (!xfertest::ReadLineBlock(port.sent, p, crc, b)) return;  // not all there yet
      pos = p;
      // Stored before the script is asked, so that size - 1 is this block's own index and the
      // script may look at blocks.
      blocks.push_back(b);
      port.Feed(onBlock(b, static_cast<int>(blocks.size()) - 1));
    }
  }
  // The file as the acknowledged blocks carry it.
  std::string Data() const {
    // Numbers 1, 1, 2 give the data of the first 1 and of 2: once a block is taken, expect moves
    // on and its repeats no longer match. The cast lets the comparison follow the wrap, where the
    // 256th block carries number 0.
    std::string d;
    int expect = 1;
    for (const LineBlock& b : blocks) {
      if (b.number != static_cast<uint8_t>(expect)) continue;
      d += b.data;
      ++expect;
    }
    return d;
  }
};

// Holds one sender and one receiver at a time on a single port. Time is the virtual clock, which
// the helpers move forward only when an engine reports that it is waiting, so long time-outs cost
// no real time.
class XmodemTest : public xfertest::TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    g_logs.clear();
  }
  // A sender of file content on port, started.
  XmodemTransfer& Sender(const std::string& content, bool use1K = false, bool useG = false) {
    // The file has to exist before BeginSend. Tests feed the handshake character after this call,
    // because the port is reset here.
    board.Write("SEND.DAT", content);
    port.Reset();
    // Assigning destroys the engine of an earlier call, so a reference returned by that call must
    // not be used any more.
    sender_ = std::make_unique<XmodemTransfer>(&port, use1K, useG);
    sender_->FileName = "SEND.DAT";
    sender_->LogHook = RecordLog;
    sender_->BeginSend();
    // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns a reference.
    EXPECT_EQ(LinkState().LinkStatus, 0);
    return *sender_;
  }
  // Runs the sender until it finishes; false when virtual maxSeconds pass.
  bool RunSender(XmodemTransfer& x, ScriptedReceiver& rx, int maxSeconds = 900) {
    uint64_t start = platform::NowMicros();
    for (;;) {
      StepResult r = x.SendStep();
      rx.Poll();
      if (r == kStepFinished) return true;
      // One millisecond per idle step. A step that made progress costs no time here.
      if (r == kStepWaiting) platform::AdvanceVirtualClock(1000);
      // The cast comes before the multiplication because 3600 seconds, which some tests pass, are
      // 3,600,000,000 microseconds and do not fit a 32-bit int.
      if (platform::NowMicros() - start > static_cast<uint64_t>(maxSeconds) * 1000000) return false;
    }
  }
  // A receiver into RECV.DAT on port, started.
  XmodemTransfer& Receiver(bool use1K = false, bool useG = false) {
    port.Reset();
    // Tests that loop receive into the same name again; each pass must begin without the file of
    // the pass before.
    std::remove(board.Path("RECV.DAT").c_str());
    receiver_ = std::make_unique<XmodemTransfer>(&port, use1K, useG);
    receiver_->FileName = "RECV.DAT";
    receiver_->LogHook = RecordLog;
    receiver_->BeginReceive();
    EXPECT_EQ(LinkState().LinkStatus, 0);
    return *receiver_;
  }
  // Steps the receiver until it has answered, or finished, or waited long.
  std::string Answer(XmodemTransfer& x, const std::string& feed, int maxMillis = 30000) {
    // Takes off what was said earlier, so the returned string holds only the reply to this feed.
    port.TakeSent();
    std::size_t mark = port.sent.size();
    port.Feed(feed);
    // Waits for both a reply and an empty input. Stopping at the reply alone could leave fed bytes
    // unread, and they would disturb the next exchange.
    xfertest::StepUntil(x, false, [&] { return port.sent.size() > mark && port.input.empty(); }, maxMillis);
    return port.TakeSent();
  }
  // Steps the receiver for millis of virtual time, feeding each piece at
  // its time (in milliseconds from now); what it said, and when it first did.
  struct Heard {
    std::string said;
    // Stays -1 if the receiver said nothing in the whole period.
    int64_t firstAt = -1;
  };
  // Unlike Answer, this does not stop at the first reply but listens for the full period, so a
  // second, unwanted reply shows up in said.
  Heard Listen(XmodemTransfer& x, int millis, const std::vector<std::pair<int, std::string>>& feeds = {}) {
    Heard h;
    uint64_t start = platform::NowMicros();
    std::size_t mark = port.sent.size(), next = 0;
    for (;;) {
      int64_t now = static_cast<int64_t>((platform::NowMicros() - start) / 1000);
      if (now >= millis) break;
      while (next < feeds.size() && now >= feeds[next].first) port.Feed(feeds[next++].second);
      StepResult r = x.ReceiveStep();
      // Taken before the clock moves, so it is the millisecond in which the answering step ran.
      if (h.firstAt < 0 && port.sent.size() > mark) h.firstAt = now;
      if (r == kStepFinished) break;
      if (r == kStepWaiting) platform::AdvanceVirtualClock(1000);
    }
    h.said = port.sent.substr(mark);
    port.TakeSent();
    return h;
  }
  // The condition is never true, so stepping ends only when the engine finishes or the time is up.
  // The extra step then fetches the result, which relies on a finished engine answering
  // kStepFinished again.
  StepResult Finish(XmodemTransfer& x, bool sending, int maxMillis = 600000) {
    xfertest::StepUntil(x, sending, [] { return false; }, maxMillis);
    return sending ? x.SendStep() : x.ReceiveStep();
  }

  // Declared before the engines, which hold its address: members are destroyed in reverse order,
  // so the port outlives them.
  MemoryPort port;
  std::unique_ptr<XmodemTransfer> sender_, receiver_;
};

TEST_F(XmodemTest, CrcOfTheBlockCheck) {
  XmodemTransfer x(&port, false, false);
  x.CheckType = kCheckCrc16;
  x.BlockCheck = 0;
  for (char c : std::string("123456789")) x.UpdateBlockCheck(static_cast<uint8_t>(c));
  // Two zero bytes push the last 16 message bits through the register. Without them the value
  // would not yet be the CRC that the reference function computes.
  x.UpdateBlockCheck(0);
  x.UpdateBlockCheck(0);
  EXPECT_EQ(x.BlockCheck & 0xFFFF, 0x31C3u);
  EXPECT_EQ(xfertest::ReferenceCrc("123456789"), 0x31C3);
}

TEST_F(XmodemTest, SendsChecksumBlocksWhenTheReceiverAsksWithNak) {
  std::string content = Pattern(300, 5);
  XmodemTransfer& x = Sender(content);
  ScriptedReceiver rx{port};
  rx.crc = false;
  // Refuses the first EOT, so the sender has to send a second one before it may report success.
  rx.onEot = [](int n) { return n == 0 ? kNakS : kAckS; };
  // A NAK as the opening request selects the checksum; the other tests open with C for the CRC.
  port.Feed(kNakS);
  ASSERT_TRUE(RunSender(x, rx));
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(x.CheckType, kCheckSum);
  ASSERT_EQ(rx.blocks.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const LineBlock& b = rx.blocks[static_cast<std::size_t>(i)];
    EXPECT_EQ(b.start, kSoh);
    EXPECT_EQ(b.number, i + 1);
    // The complement is 255 minus the block number. With number i + 1 that is 254 - i, so 254, 253
    // and 252 here.
    EXPECT_EQ(b.complement, 254 - i);
    EXPECT_EQ(b.check, xfertest::ReferenceCheck(b.data, false));
  }
  // The last block: 44 bytes of the file and 84 of padding.
  EXPECT_EQ(rx.Data(), content + std::string(84, '\x1A'));
  EXPECT_EQ(rx.eots, 2);
  EXPECT_EQ(rx.other, "");
  EXPECT_EQ(g_logs, (std::vector<uint16_t>{kLogSendBegins, kLogSent}));
  EXPECT_EQ(port.State->ProtocolActive, 0);
  // The block buffer is given up when the transfer ends, not only when the engine is destroyed.
  EXPECT_EQ(x.BlockBuffer, nullptr);
}

TEST_F(XmodemTest, SendsCrc1KBlocksWhenTheReceiverAsksWithC) {
  std::string content = Pattern(2500, 6);
  XmodemTransfer& x = Sender(content, true);
  EXPECT_EQ(x.ProtocolKind, kKindXmodem1K);
  ScriptedReceiver rx{port};
  port.Feed("C");
  ASSERT_TRUE(RunSender(x, rx));
  EXPECT_EQ(LinkState().LinkStatus, 0);
  ASSERT_EQ(rx.blocks.size(), 3u);
  for (const LineBlock& b : rx.blocks) {
    // The last block must be a 1K block too: 2500 bytes are two full blocks and 452 bytes, and the
    // tail is padded with 572 bytes instead of being sent in 128-byte pieces.
    EXPECT_EQ(b.start, kStx);
    EXPECT_EQ(b.check, xfertest::ReferenceCheck(b.data, true));
  }
  EXPECT_EQ(rx.Data(), content + std::string(3072 - 2500, '\x1A'));
  EXPECT_EQ(rx.eots, 1);
}

TEST_F(XmodemTest, AnEmptyFileGoesStraightToTheEnd) {
  XmodemTransfer& x = Sender("");
  ScriptedReceiver rx{port};
  port.Feed("C");
  ASSERT_TRUE(RunSender(x, rx));
  EXPECT_EQ(LinkState().LinkStatus, 0);
  // No block of padding is made up for an empty file; the EOT is the first thing sent.
  EXPECT_TRUE(rx.blocks.empty());
  EXPECT_EQ(rx.eots, 1);
}

TEST_F(XmodemTest, ABlockIsSentAgainUntilTheErrorsRunOut) {
  XmodemTransfer& x = Sender(Pattern(200));
  ScriptedReceiver rx{port};
  rx.onBlock = [](const LineBlock&, int) { return kNakS; };
  port.Feed("C");
  ASSERT_TRUE(RunSender(x, rx));
  EXPECT_EQ(LinkState().LinkStatus, link::kTooManyErrors);
  // One first try and five repeats, all with number 1. The sixth refusal ends the transfer.
  ASSERT_EQ(rx.blocks.size(), 6u);
  for (const LineBlock& b : rx.blocks) EXPECT_EQ(b.number, 1);
  // The cancel sequence starts no block, so Poll collects it in other. The exact match also shows
  // that no EOT or stray byte went with it.
  EXPECT_EQ(rx.other, kCancelSequence);
  EXPECT_EQ(g_logs.back(), kLogSendFailed);
}

TEST_F(XmodemTest, ABlockWithoutReplyIsSentAgain) {
  std::string content = Pattern(200, 2);
  XmodemTransfer& x = Sender(content);
  ScriptedReceiver rx{port};
  // Silence for indexes 0 and 1, so block 1 goes three times and block 2 arrives at index 3. Both
  // silences count as errors, which gives the total of 2.
  rx.onBlock = [](const LineBlock&, int i) { return i < 2 ? std::string() : kAckS; };
  port.Feed("C");
  ASSERT_TRUE(RunSender(x, rx));
  EXPECT_EQ(LinkState().LinkStatus, 0);
  ASSERT_EQ(rx.blocks.size(), 4u);
  EXPECT_EQ(rx.blocks[2].number, 1);
  EXPECT_EQ(rx.blocks[3].number, 2);
  EXPECT_EQ(x.TotalErrors, 2);
}

TEST_F(XmodemTest, A1KSenderFallsBackTo128ByteBlocksWithoutLosingTheEnd) {
  // The file ends inside the first 1K block and, in the second case, in
  // the second: after the fall-back every 128-byte piece must still go.
  for (std::size_t size : {1000u, 1500u}) {
    SCOPED_TRACE(size);
    port.Reset();
    std::string content = Pattern(size, static_cast<unsigned>(size));
    XmodemTransfer& x = Sender(content, true);
    ScriptedReceiver rx{port};
    // Refuses by block size and not by count, so the sender gets on only by changing to 128-byte
    // blocks.
    rx.onBlock = [](const LineBlock& b, int) { return b.start == kStx ? kNakS : kAckS; };
    port.Feed("C");
    ASSERT_TRUE(RunSender(x, rx));
    EXPECT_EQ(LinkState().LinkStatus, 0);
    std::size_t big = 0;
    std::string data;
    for (const LineBlock& b : rx.blocks) {
      if (b.start == kStx) {
        ++big;
        continue;
      }
      // No 1K block was accepted, so the small blocks begin at 1. The number is checked before the
      // data is added: with 256 bytes collected, the next block must be 3.
      EXPECT_EQ(b.number, static_cast<uint8_t>(data.size() / 128 + 1));
      data += b.data;
    }
    // Six refused tries at 1K, as many as end a transfer of 128-byte blocks, and only then the
    // smaller size.
    EXPECT_EQ(big, 6u);
    // Rounds up to whole 128-byte blocks: 1000 gives 1024, and 1500 gives 1536 with 36 bytes of
    // padding.
    std::size_t padded = (size + 127) / 128 * 128;
    EXPECT_EQ(data, content + std::string(padded - size, '\x1A'));
    // The fall-back changes the size of the blocks, not the protocol the engine reports.
    EXPECT_EQ(x.ProtocolKind, kKindXmodem1K);
  }
}

TEST_F(XmodemTest, BlockNumbersWrapAfter255) {
  // Exactly 257 full blocks, enough to pass the wrap and see number 1 again, and with no padding,
  // so the data can be compared directly.
  std::string content = Pattern(257 * 128, 9);
  XmodemTransfer& x = Sender(content);
  ScriptedReceiver rx{port};
  port.Feed("C");
  ASSERT_TRUE(RunSender(x, rx));
  EXPECT_EQ(LinkState().LinkStatus, 0);
  ASSERT_EQ(rx.blocks.size(), 257u);
  EXPECT_EQ(rx.blocks[254].number, 255);
  EXPECT_EQ(rx.blocks[255].number, 0);
  EXPECT_EQ(rx.blocks[255].complement, 255);
  EXPECT_EQ(rx.blocks[256].number, 1);
  std::string data;
  for (const LineBlock& b : rx.blocks) data += b.data;
  EXPECT_EQ(data, content);
}

TEST_F(XmodemTest, AGHandshakeMakesTheSenderStream) {
  std::string content = Pattern(5000, 3);
  // Built without G mode; the receiver's request alone has to turn it on.
  XmodemTransfer& x = Sender(content, true, false);
  ScriptedReceiver rx{port};
  rx.onBlock = [](const LineBlock&, int) { return std::string(); };  // no acknowledgements
  port.Feed("G");
  ASSERT_TRUE(RunSender(x, rx));
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(x.GMode, 1);
  EXPECT_EQ(x.CheckType, kCheckCrc16);
  EXPECT_EQ(rx.Data().substr(0, 5000), content);
  // 5000 bytes need five 1K blocks. A sender that waited for acknowledgements would have repeated
  // the first one and shown more.
  EXPECT_EQ(rx.blocks.size(), 5u);
}

// A sender built for G mode whose receiver asks with "C" (it has no G
// mode) waits for each acknowledgement: streamed blocks would be reported
// sent without being there.
TEST_F(XmodemTest, ACHandshakeTakesAGSenderOutOfGMode) {
  std::string content = Pattern(3000, 12);
  XmodemTransfer& x = Sender(content, true, true);
  EXPECT_EQ(x.ProtocolKind, kKindXmodem1KG);
  ScriptedReceiver rx{port};
  // The first block gets no answer. A streaming sender would carry on with block 2; this one has
  // to send block 1 again, making four blocks out of three.
  rx.onBlock = [](const LineBlock&, int i) { return i == 0 ? std::string() : kAckS; };
  port.Feed("C");
  ASSERT_TRUE(RunSender(x, rx));
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(x.GMode, 0);
  EXPECT_EQ(x.ProtocolKind, kKindXmodem1K);
  EXPECT_EQ(x.TurnaroundMs, 1000);
  // The unanswered first block went again, as without G.
  ASSERT_EQ(rx.blocks.size(), 4u);
  EXPECT_EQ(rx.blocks[0].number, 1);
  EXPECT_EQ(rx.blocks[1].number, 1);
  EXPECT_EQ(rx.Data().substr(0, 3000), content);
}

TEST_F(XmodemTest, CancelsFromTheReceiver) {
  // Two CANs cancel; one alone is line noise and the reply is awaited.
  XmodemTransfer& x = Sender(Pattern(500));
  ScriptedReceiver rx{port};
  // The first reply is CAN and ACK together: the ACK must still count, which the number 2 of the
  // next block proves. The second reply is two CANs.
  rx.onBlock = [](const LineBlock&, int i) { return i == 0 ? kCanS + kAckS : kCanS + kCanS; };
  port.Feed("C");
  ASSERT_TRUE(RunSender(x, rx));
  EXPECT_EQ(LinkState().LinkStatus, link::kCancelled);
  ASSERT_EQ(rx.blocks.size(), 2u);
  EXPECT_EQ(rx.blocks[1].number, 2);
  EXPECT_EQ(g_logs.back(), kLogSendFailed);
}

TEST_F(XmodemTest, ASingleCanOnTheLastBlockDoesNotLoseIt) {
  std::string content = Pattern(200, 4);
  XmodemTransfer& x = Sender(content);
  ScriptedReceiver rx{port};
  // The last block gets a lone CAN and no reply after it. The sender has to treat that as silence
  // and send block 2 again, not as an answer that lets it go on to the EOT.
  rx.onBlock = [](const LineBlock&, int i) { return i == 1 ? kCanS : kAckS; };
  port.Feed("C");
  ASSERT_TRUE(RunSender(x, rx));
  EXPECT_EQ(LinkState().LinkStatus, 0);
  ASSERT_EQ(rx.blocks.size(), 3u);
  EXPECT_EQ(rx.blocks[2].number, 2);
  EXPECT_EQ(rx.Data().substr(0, 200), content);
}

TEST_F(XmodemTest, HandshakeFailures) {
  {
    XmodemTransfer& x = Sender("abc");
    ScriptedReceiver rx{port};
    // Nobody asks for the file, so this runs through all the handshake waits; the limit is an hour
    // of virtual time.
    ASSERT_TRUE(RunSender(x, rx, 3600));
    EXPECT_EQ(LinkState().LinkStatus, link::kTimeOut);
    EXPECT_EQ(x.HandshakeCount, 11);
  }
  {
    XmodemTransfer& x = Sender("abc");
    ScriptedReceiver rx{port};
    rx.pos = port.sent.size();
    port.Feed("x");  // noise first: one retry, then the handshake
    // Steps until the noise has used up a try before C is fed. Feeding both at once would not show
    // that the sender keeps listening after a wrong character.
    ASSERT_TRUE(xfertest::StepUntil(x, true, [&] { return x.HandshakeCount == 2; }));
    port.Feed("C");
    ASSERT_TRUE(RunSender(x, rx));
    EXPECT_EQ(LinkState().LinkStatus, 0);
  }
  {
    XmodemTransfer& x = Sender("abc");
    ScriptedReceiver rx{port};
    // Before the first block a single CAN is enough to cancel, unlike during the transfer, where
    // it takes two.
    port.Feed(kCanS);
    ASSERT_TRUE(RunSender(x, rx));
    EXPECT_EQ(LinkState().LinkStatus, link::kHandshakeCancelled);
    EXPECT_TRUE(rx.blocks.empty());
  }
}

TEST_F(XmodemTest, EndOfFileIsRepeatedButNotForEver) {
  XmodemTransfer& x = Sender("abc");
  ScriptedReceiver rx{port};
  rx.onEot = [](int) { return std::string(); };
  port.Feed("C");
  ASSERT_TRUE(RunSender(x, rx, 3600));
  EXPECT_EQ(LinkState().LinkStatus, link::kTooManyErrors);
  // Silence counts from the first EOT on, so this ends after seven. With NAKs the first two are
  // free, which makes the nine below.
  EXPECT_EQ(rx.eots, 7);

  // A receiver that keeps refusing: from the third NAK on they count.
  XmodemTransfer& y = Sender("abc");
  ScriptedReceiver ry{port};
  ry.pos = port.sent.size();
  ry.onEot = [](int) { return kNakS; };
  port.Feed("C");
  ASSERT_TRUE(RunSender(y, ry, 3600));
  EXPECT_EQ(LinkState().LinkStatus, link::kTooManyErrors);
  EXPECT_EQ(ry.eots, 9);
}

TEST_F(XmodemTest, TheCancelSequenceDrainsTheLineForABlockTime) {
  struct Case {
    int32_t baud;
    bool use1K;
    // BIOS ticks are about 55 ms, so 9 ticks are about half a second and 72 about four seconds.
    // The slow line with 1K blocks needs the long wait; both faster cases share the short one.
    int32_t ticks;
  } cases[] = {{9600, false, 9}, {2400, true, 72}, {115200, true, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    MemoryPort p(c.baud);
    XmodemTransfer x(&p, c.use1K, false);
    p.Feed("rest of a block");
    int32_t before = platform::BiosTickCount();
    // Needed in every pass: CancelTransfer keeps a status that is already set, and the pass before
    // leaves 5 in this shared state.
    LinkState().LinkStatus = 0;
    x.CancelTransfer();
    // The whole wait happens inside CancelTransfer, not over several steps, so the tick difference
    // measures it.
    int32_t took = platform::BiosTickCount() - before;
    EXPECT_EQ(LinkState().LinkStatus, link::kCancelled);
    EXPECT_EQ(p.sent, kCancelSequence);
    EXPECT_TRUE(p.input.empty());
    EXPECT_GE(took, c.ticks);
    // The wait can begin and end anywhere within a tick, hence the small allowance.
    EXPECT_LE(took, c.ticks + 2);
    // An earlier failure stays what the caller sees.
    LinkState().LinkStatus = 5;
    x.CancelTransfer();
    EXPECT_EQ(LinkState().LinkStatus, 5);
  }
}

// --- The receiver against a scripted sender.

TEST_F(XmodemTest, ReceiverFallsBackToTheChecksumAndGivesUp) {
  XmodemTransfer& x = Receiver();
  EXPECT_EQ(Finish(x, false), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kTimeOut);
  // Four requests for the CRC, then six for the checksum, and no cancel sequence after them.
  EXPECT_EQ(port.sent, "CCCC" + std::string(6, '\x15'));
  EXPECT_EQ(x.CheckType, kCheckSum);
  EXPECT_EQ(x.TrailerLen, 3);
  EXPECT_EQ(g_logs, (std::vector<uint16_t>{kLogReceiveBegins, kLogReceiveFailed}));
  // Nothing came: nothing is left under the name, not even an empty file.
  EXPECT_FALSE(board.Exists("RECV.DAT"));
  // Looks at the whole directory, so a leftover under some other name would be found as well.
  EXPECT_TRUE(std::filesystem::is_empty(board.Path("")));
}

TEST_F(XmodemTest, ReceiverTakesGoodBlocksAndAnswersTheRest) {
  std::vector<uint16_t> warnings;
  port.State->ErrorHook = RecordError;
  port.State->UserData = &warnings;
  XmodemTransfer& x = Receiver();
  ASSERT_TRUE(xfertest::StepUntil(x, false, [&] { return !port.sent.empty(); }));
  EXPECT_EQ(port.TakeSent(), "C");
  std::string one = Pattern(128, 1), two = Pattern(1024, 2);
  std::string badTwo = MakeBlock(2, two, true, true);
  // Byte 100 lies in the data, which starts after the three header bytes, so the block has a good
  // header and only its check fails.
  badTwo[100] ^= 0x40;
  EXPECT_EQ(Answer(x, MakeBlock(1, one)), kAckS);
  EXPECT_EQ(Answer(x, MakeBlock(1, one)), kAckS);  // a repeat: taken once
  EXPECT_EQ(Answer(x, badTwo), kNakS);
  // This receiver was built without 1K, yet it takes a 1K block: the start byte of each block
  // decides its size.
  EXPECT_EQ(Answer(x, MakeBlock(2, two, true, true)), kAckS);
  EXPECT_EQ(Answer(x, kEotS), kNakS);  // the first EOT is refused
  EXPECT_EQ(Answer(x, kEotS), kAckS);
  EXPECT_EQ(Finish(x, false), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(board.Read("RECV.DAT"), one + two);
  // 128 + 1024. The repeated block 1 was acknowledged but not written a second time.
  EXPECT_EQ(x.FileSize, 1152);
  EXPECT_EQ(g_logs, (std::vector<uint16_t>{kLogReceiveBegins, kLogReceived}));
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), kWarning + link::kDuplicateBlock), warnings.end());
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), kWarning + link::kBlockCheck), warnings.end());
  EXPECT_EQ(port.State->ProtocolActive, 0);
}

// However a block was damaged, the receiver answers once, with one NAK, and
// only when the rest of what was in flight has gone by and the line has
// been quiet for about a second: a NAK while a resent copy still arrives
// would make the sender start again on top of it, for ever.
TEST_F(XmodemTest, ReceiverAnswersADamagedBlockOnceTheLineIsQuiet) {
  // Data bytes that an eager reading would take for an end or a cancel.
  std::string two = std::string("\x04\x18\x18\x18\x04\x01", 6) + Pattern(1018, 2);
  // The data is 6 + 1018 bytes, a full 1K block, so nothing in it is padding.
  std::string good = MakeBlock(2, two, true, true);
  struct Case {
    const char* what;
    std::string damaged;
    std::string after;  // more of the line while the receiver waits
  } cases[] = {
      {"a bad check", [&] {
         std::string b = good;
         b[500] ^= 0x10;
         return b;
       }(), Pattern(300, 7)},
      {"a wrong complement", [&] {
         std::string b = good;
         // Byte 2 is the complement, so the header no longer agrees with itself and the block
         // number cannot be relied on.
         b[2] ^= 0x01;
         return b;
       }(), ""},
      {"a lost byte", good.substr(0, 700) + good.substr(701), ""},
      {"a damaged start", [&] {
         std::string b = good;
         // Without its start byte the whole block reads as noise, including the EOT and CAN values
         // at the head of its data. None of these may end or cancel the transfer.
         b[0] = 'A';
         return b;
       }(), good.substr(0, 600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> warnings;
    port.State->ErrorHook = RecordError;
    port.State->UserData = &warnings;
    XmodemTransfer& x = Receiver();
    ASSERT_TRUE(xfertest::StepUntil(x, false, [&] { return !port.sent.empty(); }));
    std::string one = Pattern(128, 1);
    // One block has to be accepted first. Before that the receiver answers noise with its
    // handshake character and not with a NAK.
    EXPECT_EQ(Answer(x, MakeBlock(1, one)), kAckS);
    // The damaged block, then more of the line 300 and 600 ms later.
    std::vector<std::pair<int, std::string>> feeds = {{0, c.damaged}};
    // When the last bytes arrive, in milliseconds. The quiet time counts from there and not from
    // the damaged block.
    int last = 0;
    if (!c.after.empty()) {
      feeds.push_back({300, c.after.substr(0, c.after.size() / 2)});
      feeds.push_back({600, c.after.substr(c.after.size() / 2)});
      last = 600;
    }
    Heard h = Listen(x, 4000, feeds);
    EXPECT_EQ(h.said, kNakS);
    // With later traffic the NAK must come between 1500 and 1900 ms, without it between 900 and
    // 1300 ms. An earlier one would mean that the receiver answered into a busy line.
    EXPECT_GE(h.firstAt, last + 900);
    EXPECT_LE(h.firstAt, last + 1300);  // a block takes 115 ms to collect here
    EXPECT_EQ(Answer(x, good), kAckS);
    EXPECT_EQ(Answer(x, kEotS), kNakS);
    EXPECT_EQ(Answer(x, kEotS), kAckS);
    EXPECT_EQ(Finish(x, false), kStepFinished);
    EXPECT_EQ(LinkState().LinkStatus, 0);
    EXPECT_EQ(board.Read("RECV.DAT"), one + two);
    EXPECT_EQ(x.TotalErrors, 1);
    // The kind of damage decides which of the three warnings is raised, so the test adds them up:
    // exactly one for each damaged block.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), kWarning + link::kBlockCheck) +
                  std::count(warnings.begin(), warnings.end(), kWarning + link::kTimeOut) +
                  std::count(warnings.begin(), warnings.end(), kWarning + link::kUnexpectedChar),
              1);
    // The warnings vector lives for one pass of the loop, so RecordError is taken off before it
    // goes.
    port.State->ErrorHook = DefaultErrorHook;
  }
}

// Noise where a block should start, before any block came: the sender is
// asked again as at the start, since a NAK then would turn it to the
// checksum.
TEST_F(XmodemTest, ReceiverAsksAgainWithItsHandshakeAfterEarlyNoise) {
  XmodemTransfer& x = Receiver();
  ASSERT_TRUE(xfertest::StepUntil(x, false, [&] { return !port.sent.empty(); }));
  port.TakeSent();
  Heard h = Listen(x, 3000, {{0, "zz"}});
  // A single C over the three seconds, and no NAK.
  EXPECT_EQ(h.said, "C");
  EXPECT_GE(h.firstAt, 900);
  std::string one = Pattern(128, 4);
  EXPECT_EQ(Answer(x, MakeBlock(1, one)), kAckS);
  EXPECT_EQ(Answer(x, kEotS), kNakS);
  EXPECT_EQ(Answer(x, kEotS), kAckS);
  EXPECT_EQ(Finish(x, false), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(board.Read("RECV.DAT"), one);
}

TEST_F(XmodemTest, ReceiverTakesChecksumBlocks) {
  port.Feed("");
  // Built by hand because Receiver() starts the engine at once, and CheckType has to be set before
  // BeginReceive.
  receiver_ = std::make_unique<XmodemTransfer>(&port, false, false);
  XmodemTransfer& x = *receiver_;
  x.FileName = "RECV.DAT";
  x.CheckType = kCheckSum;
  x.BeginReceive();
  ASSERT_TRUE(xfertest::StepUntil(x, false, [&] { return !port.sent.empty(); }));
  // Starts with a NAK straight away, without trying C first.
  EXPECT_EQ(port.TakeSent(), kNakS);
  std::string one = Pattern(128, 8);
  EXPECT_EQ(Answer(x, MakeBlock(1, one, false)), kAckS);
  EXPECT_EQ(Answer(x, kEotS), kNakS);
  EXPECT_EQ(Answer(x, kEotS), kAckS);
  EXPECT_EQ(Finish(x, false), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(board.Read("RECV.DAT"), one);
}

TEST_F(XmodemTest, ReceiverCancelsOnBlockNumberErrors) {
  struct Case {
    std::string bad;
  } cases[] = {
      {MakeBlock(1, "x")},  // two below the expected 3
      {MakeBlock(4, "x")},  // one ahead
  };
  for (const Case& c : cases) {
    port.Reset();
    XmodemTransfer& x = Receiver();
    ASSERT_TRUE(xfertest::StepUntil(x, false, [&] { return !port.sent.empty(); }));
    EXPECT_EQ(Answer(x, MakeBlock(1, "a")), kAckS);
    // The receiver now expects 3. A second block 2 would pass as a repeat, but 1 and 4 cannot be
    // explained by a lost reply, so both must end the transfer.
    EXPECT_EQ(Answer(x, MakeBlock(2, "b")), kAckS);
    port.Feed(c.bad);
    EXPECT_EQ(Finish(x, false), kStepFinished);
    EXPECT_EQ(LinkState().LinkStatus, link::kBlockNumber);
    // Answer has already taken the earlier replies, so the cancel sequence is the first thing
    // left.
    EXPECT_EQ(port.TakeSent().substr(0, 6), kCancelSequence);
    EXPECT_EQ(g_logs.back(), kLogReceiveFailed);
  }
}

TEST_F(XmodemTest, ReceiverRefusesWhatTheAcceptHookRefuses) {
  receiver_ = std::make_unique<XmodemTransfer>(&port, false, false);
  XmodemTransfer& x = *receiver_;
  x.FileName = "recv.dat";
  x.LogHook = RecordLog;
  // The name was set in lower case and the hook compares with upper case, so the refusal also
  // shows that the name is converted before the hook sees it.
  x.AcceptHook = [](TransferEngine& e) { return e.FileName != "RECV.DAT"; };
  x.BeginReceive();
  EXPECT_EQ(Finish(x, false), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, kWarning + link::kRefusedByHook);
  // Refused before any request went out: the line carries the cancel sequence and no C.
  EXPECT_EQ(port.sent, kCancelSequence);
  EXPECT_EQ(g_logs, (std::vector<uint16_t>{kLogReceiveBegins, kLogRefused}));
  EXPECT_FALSE(board.Exists("RECV.DAT"));
  EXPECT_EQ(x.StatusNesting, 0);

  x.FileName = "";
  // The same engine is started again after a refused transfer; this time the missing name ends it.
  x.BeginReceive();
  EXPECT_EQ(Finish(x, false), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kNoReceiveName);
}

TEST_F(XmodemTest, ReceiverDoesNotTakeAnUnfinishedCancelForAnEnd) {
  XmodemTransfer& x = Receiver();
  ASSERT_TRUE(xfertest::StepUntil(x, false, [&] { return !port.sent.empty(); }));
  EXPECT_EQ(Answer(x, MakeBlock(1, "a")), kAckS);
  // Two CANs and then silence. This must end as cancelled and not as received, even though a good
  // block is already there.
  port.Feed(kCanS + kCanS);
  EXPECT_EQ(Finish(x, false), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kCancelled);
  EXPECT_EQ(g_logs.back(), kLogReceiveFailed);

  // Three CANs cancel at once.
  XmodemTransfer& y = Receiver();
  ASSERT_TRUE(xfertest::StepUntil(y, false, [&] { return !port.sent.empty(); }));
  port.Feed(kCanS + kCanS + kCanS);
  EXPECT_EQ(Finish(y, false), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kCancelled);
}

TEST_F(XmodemTest, ReceiverEndsALineOfNoise) {
  XmodemTransfer& x = Receiver();
  ASSERT_TRUE(xfertest::StepUntil(x, false, [&] { return !port.sent.empty(); }));
  uint64_t start = platform::NowMicros();
  StepResult r = kStepAgain;
  while (r != kStepFinished && platform::NowMicros() - start < 600000000ull) {
    // Keeps the input filled so that the line never falls quiet. A receiver that only waited for
    // quiet would never finish.
    if (port.input.size() < 16) port.Feed("noise!");
    r = x.ReceiveStep();
    if (r == kStepWaiting) platform::AdvanceVirtualClock(1000);
  }
  ASSERT_EQ(r, kStepFinished);
  // An exhausted error count is the receiver's time-out; the sender is
  // told to stop.
  EXPECT_EQ(LinkState().LinkStatus, link::kTimeOut);
  EXPECT_NE(port.sent.find(kCancelSequence), std::string::npos);
}

TEST_F(XmodemTest, ReceiverEndsABlockThatNeverCompletes) {
  XmodemTransfer& x = Receiver();
  ASSERT_TRUE(xfertest::StepUntil(x, false, [&] { return !port.sent.empty(); }));
  // A complete block is 133 bytes here, 3 of header, 128 of data and 2 of CRC, so 60 bytes stop
  // inside the data.
  std::string half = MakeBlock(1, "a").substr(0, 60);
  uint64_t start = platform::NowMicros();
  StepResult r = kStepAgain;
  // Starts from the request already sent, so only later replies bring another half block.
  std::size_t answered = port.sent.size();
  port.Feed(half);
  while (r != kStepFinished && platform::NowMicros() - start < 600000000ull) {
    r = x.ReceiveStep();
    if (port.sent.size() > answered) {  // NAKed: the sender tries again, as badly
      answered = port.sent.size();
      port.Feed(half);
    }
    if (r == kStepWaiting) platform::AdvanceVirtualClock(1000);
  }
  ASSERT_EQ(r, kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kTimeOut);
}

TEST_F(XmodemTest, ReceiverEndsASenderOfOnlyBadBlocks) {
  XmodemTransfer& x = Receiver();
  ASSERT_TRUE(xfertest::StepUntil(x, false, [&] { return !port.sent.empty(); }));
  std::string bad = MakeBlock(1, "a");
  bad[50] ^= 1;
  int naks = 0;
  StepResult r = kStepAgain;
  // The 20 rounds are only a bound against looping for ever; the receiver is expected to stop
  // after six.
  for (int round = 0; round < 20 && r != kStepFinished; ++round) {
    std::string answer = Answer(x, bad);
    if (answer == kNakS) ++naks;
    // Answer returns only the text, so one more step is needed to learn whether the receiver has
    // finished.
    r = x.ReceiveStep();
  }
  EXPECT_EQ(Finish(x, false), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kTimeOut);
  EXPECT_EQ(naks, 5);  // the sixth bad block ends it
  EXPECT_NE(port.sent.find(kCancelSequence), std::string::npos);
}

// --- Two engines over a cable.

struct Mode {
  const char* name;
  // checksum is applied to the receiver only; the sender learns of it from the handshake.
  bool use1K, useG, checksum;
};

TEST_F(XmodemTest, LoopbackInEveryMode) {
  const Mode modes[] = {
      {"checksum", false, false, true}, {"crc", false, false, false}, {"1k", true, false, false}, {"1k-g", true, true, false}};
  for (const Mode& m : modes) {
    // Sizes around the block limits: no block at all, one byte short of a block, an exact block,
    // and one byte past 1K.
    for (std::size_t size : {0u, 1u, 127u, 128u, 1000u, 1025u, 20000u}) {
      SCOPED_TRACE(testing::Message() << m.name << " " << size);
      xfertest::Cable cable;
      std::string content = Pattern(size, static_cast<unsigned>(size) + 1);
      board.Write("SEND.DAT", content);
      XmodemTransfer tx(&cable.a, m.use1K, m.useG), rx(&cable.b, m.use1K, m.useG);
      tx.FileName = "SEND.DAT";
      rx.FileName = "RECV.DAT";
      // RECV.DAT of the pass before is still there. With this setting every pass ends with just
      // its own content, as the size check below shows.
      rx.ExistingFilePolicy = 2;
      if (m.checksum) rx.CheckType = kCheckSum;
      xfertest::Side s{&tx, true}, r{&rx, false};
      ASSERT_TRUE(xfertest::RunPair(s, r));
      EXPECT_EQ(s.status, 0);
      EXPECT_EQ(r.status, 0);
      std::string got = board.Read("RECV.DAT");
      std::size_t unit = m.use1K ? 1024 : 128;
      // Rounds up to whole blocks: 1025 bytes become 1152 with 128-byte blocks and 2048 with 1K
      // blocks, and 0 stays 0.
      std::size_t padded = (size + unit - 1) / unit * unit;
      EXPECT_EQ(got.size(), padded);
      EXPECT_EQ(got.substr(0, size), content);
      EXPECT_EQ(got.substr(size), std::string(got.size() - size, '\x1A'));
    }
  }
}

TEST_F(XmodemTest, LoopbackOverANoisyLine) {
  xfertest::Cable cable;
  std::string content = Pattern(20000, 77);
  board.Write("SEND.DAT", content);
  // One byte damaged, one burst of noise, both in the data of a block;
  // and one of the receiver's replies damaged.
  cable.a.filter = [](uint8_t& b, std::size_t i) {
    // A 1K block with its CRC takes 1029 bytes on the line. Byte 700 hits the first block, and the
    // burst falls into a later one, so two separate recoveries are needed.
    if (i == 700 || (i >= 4000 && i < 4040)) b ^= 0x5A;
    return true;
  };
  cable.b.filter = [](uint8_t& b, std::size_t i) {
    // An altered reply leaves the sender without its answer although the receiver may already hold
    // the block, so a repeat must not be written twice.
    if (i == 6) b = 'x';
    return true;
  };
  XmodemTransfer tx(&cable.a, true, false), rx(&cable.b, true, false);
  tx.FileName = "SEND.DAT";
  rx.FileName = "RECV.DAT";
  xfertest::Side s{&tx, true}, r{&rx, false};
  ASSERT_TRUE(xfertest::RunPair(s, r));
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_GT(rx.TotalErrors + tx.TotalErrors, 0);
  std::string got = board.Read("RECV.DAT");
  EXPECT_EQ(got.substr(0, content.size()), content);
  // 20 blocks of 1024 bytes. A block stored twice would make the file longer.
  EXPECT_EQ(got.size(), 20480u);
}

TEST_F(XmodemTest, LoopbackInGModeEndsAtTheFirstError) {
  xfertest::Cable cable;
  board.Write("SEND.DAT", Pattern(20000, 78));
  cable.a.filter = [](uint8_t& b, std::size_t i) {
    // One flipped bit is enough: in G mode the sender does not wait for replies, so there is no
    // point at which the block could be sent again.
    if (i == 5000) b ^= 1;
    return true;
  };
  XmodemTransfer tx(&cable.a, true, true), rx(&cable.b, true, true);
  tx.FileName = "SEND.DAT";
  rx.FileName = "RECV.DAT";
  xfertest::Side s{&tx, true}, r{&rx, false};
  ASSERT_TRUE(xfertest::RunPair(s, r));
  // Both sides must report failure. The sender learns of it only from the cancel sequence checked
  // below.
  EXPECT_NE(s.status, 0);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(cable.b.sent[0], 'G');
  EXPECT_NE(cable.b.sent.find(kCancelSequence), std::string::npos);
}

}  // namespace
