/*
 * Runs four kinds of emulated UART through their registers at port level, with a socketpair as the
 * line and a virtual clock as the time base. A test writes registers or plays the far end,
 * advances the clock so that the machine polls and moves characters, then reads status, data or
 * the socket. Reading the identification, line status, modem status or data register can clear a
 * condition, so the order of the checks matters. The shared fixture runs for the four kinds, and
 * two derived ones fix a single kind.
 */
#include "platform/pc/uart.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/line.h"
#include "platform/pc/machine.h"
#include "tests/platform/pc/pc_test_support.h"

using namespace platform;
using pctest::Advance;
using pctest::RunUntil;

namespace {

constexpr uint16_t kBase = 0x3F8;
// Offset 2 is the identification register when read and the FIFO control register when written.
constexpr uint16_t kData = kBase, kIer = kBase + 1, kIir = kBase + 2, kFcr = kBase + 2,
                   kLcr = kBase + 3, kMcr = kBase + 4, kLsr = kBase + 5, kMsr = kBase + 6,
                   kScr = kBase + 7;

// One UART of a given kind on a machine, its line on a socketpair, the
// clock virtual.  The port runs at 115200 baud, 8N1 (87 us a character).
class UartTest : public ::testing::TestWithParam<UartKind> {
 protected:
  void SetUp() override {
    pctest::StartVirtualClock();
    uart_ = &pc_.AddUart(kBase, 4, Kind());
    line_ = std::make_unique<HostLine>(pair_.Near());
    uart_->AttachLine(line_.get());
    SetSpeed(1, 0x03);
  }
  void TearDown() override { UseRealClock(); }
  // GetParam works only in parameterised tests, so the fixtures for plain TEST_F tests override
  // this.
  virtual UartKind Kind() const { return GetParam(); }

  // Bit 7 of the line control register turns the first two ports into the divisor latch. The final
  // write has to clear it, or later data writes would change the speed.
  void SetSpeed(uint16_t divisor, uint8_t lcr) {
    pc_.Out(kLcr, 0x80);
    pc_.Out(kData, divisor & 0xFF);
    pc_.Out(kIer, divisor >> 8);
    pc_.Out(kLcr, lcr);
  }
  std::string Drain() {
    std::string got;
    while (pc_.In(kLsr) & 0x01) got += static_cast<char>(pc_.In(kData));
    return got;
  }

  PcMachine pc_;
  pctest::SocketPair pair_;
  Uart* uart_ = nullptr;
  std::unique_ptr<HostLine> line_;
};

class Uart16550ATest : public UartTest {
  UartKind Kind() const override { return UartKind::k16550A; }
};
class Uart16450Test : public UartTest {
  UartKind Kind() const override { return UartKind::k16450; }
};

}  // namespace

TEST_P(UartTest, DivisorLatchSharesTheFirstTwoRegisters) {
  pc_.Out(kIer, 0x05);
  pc_.Out(kLcr, 0x83);
  pc_.Out(kData, 0x0C);
  // This zero goes to the high divisor byte, so the 05h enabled before must show again once the
  // latch is closed.
  pc_.Out(kIer, 0x00);
  EXPECT_EQ(pc_.In(kData), 0x0C);
  EXPECT_EQ(pc_.In(kIer), 0x00);
  pc_.Out(kLcr, 0x03);
  EXPECT_EQ(pc_.In(kIer), 0x05) << "the interrupt enable register is untouched behind the latch";
  EXPECT_EQ(pc_.In(kLcr), 0x03);
}

TEST_P(UartTest, CharacterTimeFollowsDivisorAndFrame) {
  struct Case {
    uint16_t divisor;
    uint8_t lcr;
    uint64_t micros;
  } cases[] = {
      {12, 0x03, 1041},   // 9600 8N1: 10 bits
      {12, 0x1B, 1145},   // 9600 8E1: 11 bits
      {12, 0x07, 1145},   // 9600 8N2: 11 bits
      {96, 0x02, 7500},   // 1200 7N1: 9 bits
      {384, 0x04, 25000},  // 300 5N1.5: 7.5 bits
      {1, 0x03, 86},      // 115200 8N1
      {0, 0x03, 5688888},  // divisor 0 counts as 65536
  };
  // The time is bits times divisor / 115200 seconds, cut to whole microseconds: 10 bits at divisor
  // 12 take 1041.67 and give 1041.
  for (const Case& c : cases) {
    SetSpeed(c.divisor, c.lcr);
    EXPECT_EQ(uart_->CharMicros(), c.micros) << c.divisor << " " << int(c.lcr);
  }
}

TEST_P(UartTest, ScratchAndFifoTellTheKindsApart) {
  pc_.Out(kScr, 0x5A);
  pc_.Out(kFcr, 0x01);
  uint8_t iir = pc_.In(kIir);
  switch (GetParam()) {
    case UartKind::k8250:
      EXPECT_EQ(pc_.In(kScr), 0xFF);
      EXPECT_EQ(iir & 0xC0, 0x00);
      break;
    case UartKind::k16450:
      EXPECT_EQ(pc_.In(kScr), 0x5A);
      EXPECT_EQ(iir & 0xC0, 0x00);
      break;
    case UartKind::k16550:
      EXPECT_EQ(pc_.In(kScr), 0x5A);
      EXPECT_EQ(iir & 0xC0, 0x80);
      // The plain 16550 reports its FIFO with bit 7 alone, and here it does not count as active.
      EXPECT_FALSE(uart_->FifoActive());
      break;
    case UartKind::k16550A:
      EXPECT_EQ(pc_.In(kScr), 0x5A);
      EXPECT_EQ(iir & 0xC0, 0xC0);
      EXPECT_TRUE(uart_->FifoActive());
      break;
  }
  pc_.Out(kFcr, 0x00);
  EXPECT_EQ(pc_.In(kIir) & 0xC0, 0x00);
}

TEST_P(UartTest, TransmitterInterruptRisesWhenEnabledAndClearsWhenIdentified) {
  EXPECT_EQ(pc_.In(kIir), 0x01);
  EXPECT_EQ(pc_.In(kLsr) & 0x60, 0x60);
  pc_.Out(kIer, 0x02);
  EXPECT_EQ(pc_.In(kIir), 0x02) << "enabling it with the THR empty raises it";
  EXPECT_EQ(pc_.In(kIir), 0x01) << "reading the identification clears it";
  pc_.Out(kIer, 0x00);
  pc_.Out(kIer, 0x02);
  EXPECT_EQ(pc_.In(kIir) & 0x0F, 0x02) << "a pulse of the enable register raises it again";

  // The first byte goes straight into the shift register, the second waits
  // in the holding register until a character time has passed.
  pc_.Out(kData, 'a');
  // 20h alone means the holding register is free while the shift register is still sending.
  EXPECT_EQ(pc_.In(kLsr) & 0x60, 0x20);
  EXPECT_EQ(pc_.In(kIir), 0x02) << "the THR emptied into the shift register";
  pc_.Out(kData, 'b');
  if (!uart_->FifoActive()) {
    EXPECT_EQ(pc_.In(kLsr) & 0x60, 0x00);
  }
  EXPECT_EQ(pc_.In(kIir) & 0x01, 0x01);
  // A character lasts 86.8 microseconds, so steps of 87 just cover it.
  Advance(pc_, 87);
  EXPECT_EQ(pair_.ReadAvailable(), "a");
  Advance(pc_, 87);
  EXPECT_EQ(pair_.ReadAvailable(), "b");
  EXPECT_EQ(pc_.In(kLsr) & 0x60, 0x60);
}

TEST_P(UartTest, IdentificationOrdersTheConditions) {
  // The four interrupt sources are enabled and then raised together. They must appear as line
  // status 06h, data 04h, transmitter 02h and modem 00h, and each has to be cleared in its own way
  // before the next one shows.
  pc_.Out(kIer, 0x0F);
  line_->SetPeerLines(SerialLine::kDsr | SerialLine::kDcd);  // CTS drops
  pair_.Write("x");
  Advance(pc_, 200);
  uart_->InjectLineErrors(0x08);
  EXPECT_EQ(pc_.In(kIir) & 0x0F, 0x06);
  EXPECT_EQ(pc_.In(kLsr) & 0x09, 0x09) << "framing error and data ready";
  EXPECT_EQ(pc_.In(kLsr) & 0x08, 0x00) << "reading the line status clears its errors";
  // A FIFO holding one byte below the trigger of 1 is at the trigger.
  EXPECT_EQ(pc_.In(kIir) & 0x0F, 0x04);
  EXPECT_EQ(pc_.In(kData), 'x');
  EXPECT_EQ(pc_.In(kIir) & 0x0F, 0x02);
  EXPECT_EQ(pc_.In(kIir) & 0x0F, 0x00) << "then the modem status change";
  EXPECT_EQ(pc_.In(kMsr), 0xA1) << "DSR and DCD up, CTS changed";
  EXPECT_EQ(pc_.In(kIir), uart_->FifoActive() ? 0xC1 : 0x01);
}

TEST_P(UartTest, InterruptOutputNeedsOut2) {
  // The condition is present from here on, but the output stays low until OUT2, bit 3 of the modem
  // control register, lets it through.
  pc_.Out(kIer, 0x02);
  EXPECT_FALSE(uart_->IrqLevel());
  pc_.Out(kMcr, 0x08);
  EXPECT_TRUE(uart_->IrqLevel());
  pc_.In(kIir);
  EXPECT_FALSE(uart_->IrqLevel());
}

TEST_P(UartTest, ModemStatusKeepsDeltasUntilRead) {
  pc_.In(kMsr);
  line_->SetPeerLines(SerialLine::kCts | SerialLine::kDsr);  // carrier lost
  Advance(pc_, 100);
  line_->SetPeerLines(SerialLine::kCts | SerialLine::kDsr | SerialLine::kRi);
  Advance(pc_, 100);
  line_->SetPeerLines(SerialLine::kCts | SerialLine::kDsr);  // ring ends
  Advance(pc_, 100);
  // CTS and DSR are up (30h), carrier changed (08h) and ring ended (04h). The clock moved after
  // each change, so the short ring was seen even though it is over.
  EXPECT_EQ(pc_.In(kMsr), 0x30 | 0x08 | 0x04);
  EXPECT_EQ(pc_.In(kMsr), 0x30);
}

TEST_P(UartTest, LoopbackTurnsOutputsIntoInputs) {
  pc_.Out(kMcr, 0x10);
  pc_.In(kMsr);
  EXPECT_EQ(pc_.In(kMsr) & 0xF0, 0x00);
  // DTR, RTS, OUT1 and OUT2 come back as DSR, CTS, RI and DCD, hence F0h in place of the peer's
  // lines.
  pc_.Out(kMcr, 0x1F);
  EXPECT_EQ(pc_.In(kMsr) & 0xF0, 0xF0);
  pc_.Out(kData, 'L');
  Advance(pc_, 100);
  EXPECT_EQ(pc_.In(kLsr) & 0x01, 0x01);
  EXPECT_EQ(pc_.In(kData), 'L');
  EXPECT_EQ(pair_.ReadAvailable(), "") << "nothing reaches the line in loopback";
}

TEST_P(UartTest, BytesCrossTheLineBothWaysWithoutLoss) {
  std::string message;
  // 7 is odd, so the first 256 bytes take every value once.
  for (int i = 0; i < 300; ++i) message += static_cast<char>(i * 7);
  pair_.Write(message);
  // Nobody reads for a long while: the receiver fills and the rest waits
  // on the line instead of overrunning.
  Advance(pc_, 100000);
  // The wait spans more than 1100 character times, and the overrun bit must still be clear.
  EXPECT_EQ(pc_.In(kLsr) & 0x02, 0x00);
  std::string got;
  ASSERT_TRUE(RunUntil(pc_, [&] {
    got += Drain();
    return got.size() == message.size();
  }, 87));
  EXPECT_EQ(got, message);
  EXPECT_EQ(pc_.In(kLsr) & 0x02, 0x00);

  std::string sent;
  for (char c : message) {
    // The next byte goes in once the holding register is empty; written earlier it could replace
    // one not yet sent.
    ASSERT_TRUE(RunUntil(pc_, [&] { return (pc_.In(kLsr) & 0x20) != 0; }, 87));
    pc_.Out(kData, static_cast<uint8_t>(c));
  }
  ASSERT_TRUE(RunUntil(pc_, [&] {
    sent += pair_.ReadAvailable();
    return sent.size() == message.size();
  }, 87));
  EXPECT_EQ(sent, message);
}

TEST_P(UartTest, CharactersMoveAtLineSpeed) {
  SetSpeed(12, 0x03);  // 9600 baud: 1041 us a character
  pair_.Write("abc");
  // A poll without time passing starts the first character now, so 1000 microseconds are too few
  // for 1041 and 1100 are enough.
  Advance(pc_, 0);
  Advance(pc_, 1000);
  EXPECT_EQ(pc_.In(kLsr) & 0x01, 0x00);
  Advance(pc_, 100);
  EXPECT_EQ(Drain(), "a");
  Advance(pc_, 1041);
  EXPECT_EQ(Drain(), "b");
  Advance(pc_, 1041);
  EXPECT_EQ(Drain(), "c");
}

INSTANTIATE_TEST_SUITE_P(Kinds, UartTest,
                         ::testing::Values(UartKind::k8250, UartKind::k16450, UartKind::k16550,
                                           UartKind::k16550A),
                         [](const auto& info) {
                           switch (info.param) {
                             case UartKind::k8250: return std::string("U8250");
                             case UartKind::k16450: return std::string("U16450");
                             case UartKind::k16550: return std::string("U16550");
                             default: return std::string("U16550A");
                           }
                         });

TEST_F(Uart16550ATest, FifoRaisesAtTheTriggerOrAfterFourQuietCharacters) {
  pc_.Out(kFcr, 0x81);  // trigger 8
  pc_.Out(kIer, 0x01);
  pair_.Write("12345");
  Advance(pc_, 5 * 87 + 10);
  EXPECT_EQ(uart_->RxCount(), 5);
  EXPECT_EQ(pc_.In(kIir), 0xC1) << "below the trigger, not yet quiet";
  // Four character times without a new byte or a read raise the time-out, so a short message is
  // not stuck below the trigger.
  Advance(pc_, 4 * 87);
  EXPECT_EQ(pc_.In(kIir), 0xCC) << "character time-out";
  EXPECT_EQ(Drain(), "12345");
  EXPECT_EQ(pc_.In(kIir), 0xC1);
  pair_.Write("ABCDEFGHIJ");
  Advance(pc_, 8 * 87 + 10);
  EXPECT_EQ(pc_.In(kIir), 0xC4) << "the trigger level reached";
  Advance(pc_, 2 * 87);
  EXPECT_EQ(Drain(), "ABCDEFGHIJ");
}

TEST_F(Uart16550ATest, FifoHoldsSixteenAndTheLineTheRest) {
  // C7h enables and clears both FIFOs with the trigger at 14.
  pc_.Out(kFcr, 0xC7);
  pair_.Write(std::string(40, 'z'));
  Advance(pc_, 100 * 87);
  EXPECT_EQ(uart_->RxCount(), 16);
  EXPECT_EQ(line_->Buffered(), 24u);
  EXPECT_EQ(pc_.In(kLsr) & 0x02, 0x00);
}

TEST_F(Uart16450Test, LoopbackOverrunsAFullReceiver) {
  pc_.Out(kMcr, 0x10);
  pc_.Out(kData, '1');
  Advance(pc_, 87);
  // Loopback has no line to hold bytes back, so the second one finds the first unread: overrun is
  // flagged, and the older byte is kept.
  pc_.Out(kData, '2');
  Advance(pc_, 87);
  EXPECT_EQ(pc_.In(kLsr) & 0x03, 0x03);
  EXPECT_EQ(pc_.In(kData), '1');
}

TEST_F(Uart16450Test, RtsGatedPeerWaitsForRts) {
  // The first option makes the line hold input back until RTS is up.
  HostLine gated(pair_.Near(), HostLineOptions{true, 4096});
  uart_->AttachLine(&gated);
  pair_.Write("hi");
  Advance(pc_, 1000);
  EXPECT_EQ(pc_.In(kLsr) & 0x01, 0x00);
  pc_.Out(kMcr, 0x03);
  EXPECT_EQ(gated.LocalModemLines(), 0x03);
  std::string got;
  ASSERT_TRUE(RunUntil(pc_, [&] {
    got += Drain();
    return got.size() == 2;
  }, 87));
  EXPECT_EQ(got, "hi");
}

TEST_F(Uart16450Test, PeerHangUpDropsCarrier) {
  pc_.In(kMsr);
  Advance(pc_, 100);
  EXPECT_EQ(pc_.In(kMsr) & 0x80, 0x80);
  pair_.CloseFar();
  Advance(pc_, 100);
  // CTS and DSR stay up; carrier is down and its change bit is set.
  EXPECT_EQ(pc_.In(kMsr), 0x30 | 0x08);
  EXPECT_TRUE(line_->HungUp());
  pc_.Out(kData, 'x');
  Advance(pc_, 1000);  // sending into the dead line neither blocks nor kills
  EXPECT_EQ(pc_.In(kLsr) & 0x40, 0x40);
}
