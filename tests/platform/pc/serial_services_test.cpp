// INT 14h on the emulated PC: the BIOS serial service and the FOSSIL
// driver, each over a UART whose line the test plays on a socketpair.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/bios_serial.h"
#include "platform/pc/fossil.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/line.h"
#include "platform/pc/machine.h"
#include "tests/platform/pc/pc_test_support.h"

using namespace platform;

namespace {

// DX selects the port, 0 for COM1. The registers come back as the service left them, so callers
// read status from AH and data from AL.
Registers Call(uint8_t ah, uint8_t al = 0, uint16_t dx = 0) {
  Registers r;
  r.set_ah(ah);
  r.set_al(al);
  r.dx = dx;
  Intr(0x14, r);
  return r;
}

// COM1 at 3F8h on a machine installed as the current PC, so INT 14h
// through the plain host reaches it.
class SerialServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pctest::StartVirtualClock();
    uart_ = &pc_.AddUart(0x3F8, 4);
    line_ = std::make_unique<HostLine>(pair_.Near());
    uart_->AttachLine(line_.get());
    SetCurrentPc(&pc_);
  }
  void TearDown() override {
    // The machine is a member of the fixture, so it must stop being the current one before it is
    // destroyed.
    SetCurrentPc(nullptr);
    UseRealClock();
  }
  PcMachine pc_;
  pctest::SocketPair pair_;
  Uart* uart_ = nullptr;
  std::unique_ptr<HostLine> line_;
};

}  // namespace

TEST(BiosLineSetting, DecodesTheParameterByte) {
  struct Case {
    uint8_t al;
    uint16_t divisor;
    uint8_t lcr;
  } cases[] = {
      {0xE3, 12, 0x03},    // 9600 8N1
      {0xA3, 48, 0x03},    // 2400 8N1
      {0x1A, 1047, 0x1A},  // 110 7E1
      {0x4F, 384, 0x0F},   // 300 8O2
      {0x73, 192, 0x03},   // 600 8, parity bit 4 without bit 3: none
  };
  // The top three bits pick the rate and the low five become the line control value. E3h is rate
  // code 7, 9600 baud, so the divisor is 115200 / 9600 = 12; 110 baud gives 1047.3, cut to 1047.
  for (const Case& c : cases) {
    LineSetting s = BiosLineSetting(c.al);
    EXPECT_EQ(s.divisor, c.divisor) << int(c.al);
    EXPECT_EQ(s.lcr, c.lcr) << int(c.al);
  }
}

TEST_F(SerialServiceTest, BiosInitialisesSendsAndReceives) {
  Registers r = Call(0x00, 0xE3);
  EXPECT_EQ(uart_->CharMicros(), 1041u);
  // AH has the line status, here both transmitter-empty bits, and AL the modem status with
  // carrier, DSR and CTS up.
  EXPECT_EQ(r.ah() & 0x60, 0x60);
  EXPECT_EQ(r.al() & 0xB0, 0xB0);

  for (char c : std::string("AT")) {
    r = Call(0x01, static_cast<uint8_t>(c));
    EXPECT_EQ(r.ah() & 0x80, 0) << c;
  }
  EXPECT_EQ(uart_->Mcr(), 0x03);
  pctest::RunUntil(pc_, [&] { return uart_->TxCount() == 0; });
  EXPECT_EQ(pair_.ReadAvailable(), "AT");

  pair_.Write("OK");
  // The test does not move the clock here, so the call's own wait has to bring the character in.
  r = Call(0x02);
  EXPECT_EQ(r.ah(), 0);
  EXPECT_EQ(r.al(), 'O');
  r = Call(0x02);
  EXPECT_EQ(r.al(), 'K');
  r = Call(0x03);
  EXPECT_EQ(r.ah() & 0x01, 0);
}

TEST_F(SerialServiceTest, BiosWaitsRunOutWithTheTimeOutBit) {
  Registers r = Call(0x02);
  EXPECT_EQ(r.ah() & 0x80, 0x80) << "nothing arrives";
  // Leaving out CTS holds the send back until it times out, and the character must not go out
  // later either.
  line_->SetPeerLines(SerialLine::kDsr | SerialLine::kDcd);
  r = Call(0x01, 'x');
  EXPECT_EQ(r.ah() & 0x80, 0x80) << "CTS never comes";
  pctest::Advance(pc_, 10000);
  EXPECT_EQ(pair_.ReadAvailable(), "");
}

TEST_F(SerialServiceTest, BiosRefusesPortsAndFunctionsItDoesNotHave) {
  EXPECT_EQ(Call(0x03, 0, 1).ah(), 0xFF);
  EXPECT_EQ(Call(0x03, 0, 0x8000).ah(), 0xFF);
  EXPECT_EQ(Call(0x1F).ah(), 0xFF);
  EXPECT_NE(Call(0x04).ax, FossilDriver::kSignature) << "no FOSSIL: the plain BIOS";
}

TEST_F(SerialServiceTest, BiosExtendedControlReadsAndWritesTheModemLines) {
  Registers r;
  r.set_ah(0x05);
  r.set_al(0x01);
  r.set_bl(0x0B);
  Intr(0x14, r);
  EXPECT_EQ(uart_->Mcr(), 0x0B);
  // Fresh registers drop the old BL, so the 0Bh read back comes from the service.
  r = Registers{};
  r.set_ah(0x05);
  Intr(0x14, r);
  EXPECT_EQ(r.bl(), 0x0B);
}

TEST_F(SerialServiceTest, FossilAnswersItsSignatureAndBuffersBothWays) {
  FossilDriver* f = pc_.InstallFossil(0, 64, 8);
  ASSERT_NE(f, nullptr);
  Registers r = Call(0x04);
  EXPECT_EQ(r.ax, 0x1954);
  EXPECT_EQ(r.bl(), 0x1B);
  EXPECT_TRUE(f->Active());
  EXPECT_EQ(uart_->Mcr() & 0x03, 0x03);
  Call(0x00, 0x03);  // 19200 8N1

  // 0Bh takes characters while the eight-byte buffer has room.
  int taken = 0;
  // AX is 1 for a character taken and 0 for one refused. The sum may exceed the eight buffered,
  // because some can move on into the UART meanwhile.
  for (int i = 0; i < 12; ++i) taken += Call(0x0B, static_cast<uint8_t>('a' + i)).ax;
  EXPECT_GE(taken, 8);
  EXPECT_LT(taken, 12);
  EXPECT_EQ(Call(0x03).ah() & 0x20, 0) << "no room";
  r = Call(0x08);
  EXPECT_EQ(r.ah() & 0xC0, 0x40) << "drained";
  EXPECT_EQ(pair_.ReadAvailable(), std::string("abcdefghijkl").substr(0, taken));

  pair_.Write("xyz");
  pctest::RunUntil(pc_, [&] { return f->InputCount() == 3; });
  r = Call(0x03);
  EXPECT_EQ(r.ah() & 0x01, 0x01);
  EXPECT_EQ(r.al() & 0x88, 0x88) << "carrier and the always-set bit";
  EXPECT_EQ(Call(0x0C).ax, 'x') << "peek leaves it";
  EXPECT_EQ(Call(0x02).ax, 'x');
  EXPECT_EQ(Call(0x02).ax, 'y');
  // 0Ah throws away the unread z, so the peek finds nothing and returns FFFFh.
  Call(0x0A);
  EXPECT_EQ(Call(0x0C).ax, 0xFFFF);
  EXPECT_EQ(Call(0x02).ah(), 0x80) << "a receive that waits in vain";
}

TEST_F(SerialServiceTest, FossilSendWaitsForRoomAndHonoursCtsFlow) {
  FossilDriver* f = pc_.InstallFossil(0, 64, 4);
  Call(0x04);
  Call(0x00, 0x03);
  // Ten characters pass through a four-byte buffer because 01h waits for room where 0Bh would
  // refuse.
  for (char c : std::string("0123456789")) EXPECT_EQ(Call(0x01, static_cast<uint8_t>(c)).ah() & 0x80, 0);
  Call(0x08);
  EXPECT_EQ(pair_.ReadAvailable(), "0123456789");

  Registers r;
  r.set_ah(0x0F);
  r.set_al(0x02);
  r.dx = 0;
  Intr(0x14, r);
  line_->SetPeerLines(SerialLine::kDsr | SerialLine::kDcd);
  pctest::Advance(pc_, 1000);
  for (int i = 0; i < 5; ++i) Call(0x0B, 'q');
  // At 19200 baud this is time for about 190 characters, so the silence is due to CTS.
  pctest::Advance(pc_, 100000);
  EXPECT_EQ(pair_.ReadAvailable(), "") << "held while CTS is down";
  EXPECT_EQ(Call(0x01, 'w').ah() & 0x80, 0x80) << "01h gives up with the buffer full";
  line_->SetPeerLines(SerialLine::kCts | SerialLine::kDsr | SerialLine::kDcd);
  Call(0x08);
  // Four arrive: the fifth q and the w found the buffer full.
  EXPECT_EQ(pair_.ReadAvailable().size(), 4u);
  EXPECT_EQ(f->OutputCount(), 0u);
}

TEST_F(SerialServiceTest, FossilServesOnlyItsPortAndReportsCarrierLoss) {
  // COM2 gets a UART so that port 1 exists and the BIOS has something to answer for.
  pc_.AddUart(0x2F8, 3);
  pc_.InstallFossil(0);
  EXPECT_EQ(Call(0x04, 0, 0).ax, 0x1954);
  EXPECT_NE(Call(0x04, 0, 1).ax, 0x1954) << "COM2 stays with the BIOS";
  // Closing the far end counts as a hang-up and drops carrier, bit 7 of the modem status, once the
  // machine has polled.
  pair_.CloseFar();
  pctest::Advance(pc_, 1000);
  EXPECT_EQ(Call(0x03).al() & 0x80, 0);
}
