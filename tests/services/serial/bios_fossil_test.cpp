/*
 * Tests the BIOS and FOSSIL serial layers at two depths. LayerStatusTest lets a lambda answer INT
 * 14h, so a test picks the register values and checks the status made from them;
 * BiosFossilPortTest opens whole ports on an emulated UART with a peer at the other end of the
 * line. Calls report through the shared LinkState().LinkStatus, zero for success, so it has to be
 * read before the next call replaces it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/fossil.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/scripted_host.h"
#include "services/serial/bios.h"
#include "services/serial/fossil.h"
#include "services/serial/port_wait.h"
#include "tests/services/serial/serial_test_support.h"

using namespace services;
using platform::Registers;

namespace {

// The layers' put-chars against INT 14h answers the test scripts.
class LayerStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetInterruptHost(&host_);
    state_.BiosPort = 1;
    LinkState().LinkStatus = 0;
    FossilRegisters() = Registers{};
  }
  // The host is a member of the fixture, so it must be detached before it is destroyed.
  void TearDown() override { platform::SetInterruptHost(nullptr); }
  void Answer(std::function<void(Registers&)> f) { host_.OnAny(0x14, std::move(f)); }
  platform::ScriptedInterruptHost host_;
  PortState state_;
};

}  // namespace

TEST_F(LayerStatusTest, BiosPutCharStatusWords) {
  struct Case {
    uint8_t ah;
    // The first and last rows are good answers. 0x81 has the time-out bit, 80h, set; 0xFF has it
    // too but gives a status of its own, so it must be recognised before that bit is looked at.
    uint16_t status;
  } cases[] = {{0x60, 0}, {0xFF, 12960}, {0x80 | 0x01, 12921}, {0x61, 0}};
  for (const Case& c : cases) {
    Answer([&](Registers& r) { r.set_ah(c.ah); });
    // Set again on each pass because the layer ORs new bits in: with 0x02 already there, an answer
    // of 0x60 leaves 0x62.
    state_.LineStatusBits = 0x02;
    state_.ModemStatusBits = 0xB0;
    BiosPutChar(state_, 'Q');
    EXPECT_EQ(LinkState().LinkStatus, c.status) << int(c.ah);
    EXPECT_EQ(state_.ModemStatusBits, 0xB0) << "AL is the character, not a status";
    if (c.status == 0) {
      EXPECT_EQ(state_.LineStatusBits, 0x02 | c.ah) << "gathered, earlier errors kept";
    }
  }
  const auto& call = host_.Calls().back();
  EXPECT_EQ(call.number, 0x14);
  // AH = 01h sends a character, AL = 51h is 'Q', and DX carries BiosPort.
  EXPECT_EQ(call.in.ax, 0x0151);
  EXPECT_EQ(call.in.dx, 1);
}

TEST_F(LayerStatusTest, FossilPutCharChoosesItsFunctionByTheFlagsWord) {
  std::vector<uint8_t> functions;
  uint16_t answer = 0;
  Answer([&](Registers& r) {
    functions.push_back(r.ah());
    r.ax = answer;
  });
  answer = 0;  // 0Bh refused
  FossilPutChar(state_, 'a');
  EXPECT_EQ(LinkState().LinkStatus, 12921);
  answer = 1;
  state_.ModemStatusBits = 0x80;
  FossilPutChar(state_, 'b');
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(state_.ModemStatusBits, 0x80) << "0Bh's AX = 1 is no status";

  // From here the layer uses function 01h, which waits for room and answers with a status, in
  // place of 0Bh, which answers only whether it took the character.
  FossilWaitForRoom(true);
  // AH = 61h is the line status and AL = 88h the modem status; of these the layer keeps 01h and
  // 80h.
  answer = 0x6188;
  FossilPutChar(state_, 'c');
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(state_.LineStatusBits, 0x01);
  EXPECT_EQ(state_.ModemStatusBits, 0x80);
  answer = 0x0000;
  FossilPutChar(state_, 'd');
  EXPECT_EQ(LinkState().LinkStatus, 0) << "01h's AX = 0 is a status, not a refusal";
  answer = 0xE008;
  FossilPutChar(state_, 'e');
  EXPECT_EQ(LinkState().LinkStatus, 12921) << "the driver's time-out bit";
  // The choice of function is shared by all ports, so it is put back for the tests that follow.
  FossilWaitForRoom(false);
  EXPECT_EQ(functions, (std::vector<uint8_t>{0x0B, 0x0B, 0x01, 0x01, 0x01}));
}

TEST_F(LayerStatusTest, SetUartOfEachLayer) {
  // All three layers get the same settings, but only the BIOS layer reports success; the other two
  // each answer with their own error.
  BiosSetUart(0, 0x3F8, 4, 0x0C);
  EXPECT_EQ(LinkState().LinkStatus, 0);
  FossilSetUart(0, 0x3F8, 4, 0x0C);
  EXPECT_EQ(LinkState().LinkStatus, 18911);
  NoDeviceSetUart(0, 0x3F8, 4, 0x0C);
  EXPECT_EQ(LinkState().LinkStatus, 8905);
}

namespace {

class BiosFossilPortTest : public serialtest::SerialMachineTest {
 protected:
  void SetUp() override {
    SerialMachineTest::SetUp();
    uart_ = &AddPort(0x3F8, 4);
    platform::SetVirtualAutoAdvance(20);
  }
  std::string Receive(SerialPort& port, std::size_t want) {
    std::string got;
    // The number of tries is bounded, so missing input ends in a short string and a failed
    // comparison, not a hang. A try that timed out adds nothing.
    for (int i = 0; i < 20000 && got.size() < want; ++i) {
      uint8_t ch = 0;
      WaitGetChar(port, 18, ch);
      if (LinkState().LinkStatus == 0) got += static_cast<char>(ch);
    }
    return got;
  }
  std::string Collect(std::size_t want) {
    std::string got;
    for (int i = 0; i < 100000 && got.size() < want; ++i) {
      got += Peer().ReadAvailable();
      // Polling lets the emulated machine carry on, so that more bytes can reach the peer before
      // the next read.
      pc_.Poll();
    }
    return got;
  }
  platform::Uart* uart_ = nullptr;
};

}  // namespace

TEST_F(BiosFossilPortTest, BiosPortRoundTrip) {
  // The BIOS call can set no rate above 9600, so 19200 is turned down as a bad setting.
  EXPECT_EQ(BiosSerialPort::Open(0, 19200), nullptr);
  EXPECT_EQ(LinkState().LinkStatus, link::kBadSettings);
  EXPECT_EQ(BiosSerialPort::Open(1), nullptr) << "the BIOS has no COM2";
  EXPECT_EQ(LinkState().LinkStatus, link::kBiosFailed);
  BiosSerialPort* p = BiosSerialPort::Open(0, 9600);
  ASSERT_NE(p, nullptr);
  // A character takes ten bits with its start and stop bit: 10 / 9600 s is 1041.67 microseconds,
  // cut to 1041.
  EXPECT_EQ(uart_->CharMicros(), 1041u);
  EXPECT_NE(p->State->TableEntry, -1);
  // BIOS ports are entered in the port table behind the first kUartEntries places.
  EXPECT_GE(p->State->TableEntry, kUartEntries);
  std::string text = "BIOS line";
  uint16_t done = 0;
  WaitPutBlock(*p, 18, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()), done);
  EXPECT_EQ(done, text.size());
  EXPECT_EQ(Collect(text.size()), text);
  Peer().Write("reply");
  EXPECT_EQ(Receive(*p, 5), "reply");
  EXPECT_TRUE(CarrierPresent(*p));
  p->SetModemLines(true, false);
  // Bit 0 of the modem control register is DTR and bit 1 is RTS, so turning on the first line
  // alone gives 01h.
  EXPECT_EQ(uart_->Mcr() & 0x03, 0x01);
  EXPECT_EQ(p->ModemControl() & 0x03, 0x01);
  uint8_t ch;
  p->GetChar(ch);
  EXPECT_EQ(LinkState().LinkStatus, 12923) << "nothing waiting";
  delete p;
  // Deleting the port must also clear its place in the table, which would otherwise keep a
  // dangling pointer.
  for (PortState* e : PortTableState().OpenPortTable) EXPECT_EQ(e, nullptr);
}

TEST_F(BiosFossilPortTest, BiosPortReportsTheBiosTimeOut) {
  BiosSerialPort* p = BiosSerialPort::Open(0, 9600);
  ASSERT_NE(p, nullptr);
  // The peer now raises DSR alone. Without CTS the BIOS waits in vain and reports a time-out.
  Line().SetPeerLines(platform::SerialLine::kDsr);
  p->PutChar('x');
  EXPECT_EQ(LinkState().LinkStatus, 12921) << "no CTS: the BIOS gave up";
  delete p;
}

TEST_F(BiosFossilPortTest, ClosingSendsWhatTheDriverAndTheLineStillHold) {
  // The close alone moves the line: each byte handed over reaches the peer.
  std::string text = serialtest::Pattern(200, 3);
  BiosSerialPort* b = BiosSerialPort::Open(0, 9600);
  ASSERT_NE(b, nullptr);
  for (char c : text.substr(0, 20)) {
    b->PutChar(static_cast<uint8_t>(c));
    ASSERT_EQ(LinkState().LinkStatus, 0);
  }
  delete b;
  EXPECT_EQ(Peer().ReadAvailable(), text.substr(0, 20));

  // Installed only now, so that the first half ran on the plain BIOS. The output buffer of 256
  // holds all 200 characters, so no PutChar is refused for lack of room.
  pc_.InstallFossil(0, 256, 256);
  FossilSerialPort* f = FossilSerialPort::Open(0, 9600);
  ASSERT_NE(f, nullptr);
  for (char c : text) {
    f->PutChar(static_cast<uint8_t>(c));
    ASSERT_EQ(LinkState().LinkStatus, 0);
  }
  delete f;
  // Read without a Poll after the delete, so every byte must have left the driver and the line by
  // the time the close returned.
  EXPECT_EQ(Peer().ReadAvailable(), text);
}

TEST_F(BiosFossilPortTest, FossilPortNeedsTheDriver) {
  EXPECT_EQ(FossilSerialPort::Open(0), nullptr);
  EXPECT_EQ(LinkState().LinkStatus, link::kNoFossil);
}

TEST_F(BiosFossilPortTest, FossilPortRoundTripThroughTheDriversBuffers) {
  platform::FossilDriver* driver = pc_.InstallFossil(0, 256, 64);
  FossilSerialPort* p = FossilSerialPort::Open(0, 38400);
  ASSERT_NE(p, nullptr) << LinkState().LinkStatus;
  EXPECT_TRUE(driver->Active());
  // 700 bytes are more than ten times the driver's output buffer, so the write can succeed only if
  // refused characters are tried again.
  std::string block = serialtest::Pattern(700, 9);
  uint16_t done = 0;
  // Not block-capable: WaitPutBlock goes character by character; the
  // driver's buffer of 64 fills and drains meanwhile.
  WaitPutBlock(*p, 18, reinterpret_cast<const uint8_t*>(block.data()), 700, done);
  EXPECT_EQ(done, 700);
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(Collect(700), block);
  EXPECT_EQ(p->OutputCount(), 0);

  // PutBlockDirect waits for room in the driver (function 01h).
  p->PutBlockDirect(reinterpret_cast<const uint8_t*>(block.data()), 300, done);
  EXPECT_EQ(done, 300);
  // The call is done once the driver has taken the last byte, not once the line has sent it, so
  // some output is still waiting.
  EXPECT_GT(p->OutputCount(), 0);
  EXPECT_EQ(Collect(300), block.substr(0, 300));

  Peer().Write("from afar");
  EXPECT_EQ(Receive(*p, 9), "from afar");
  EXPECT_TRUE(CarrierPresent(*p));
  p->SetModemLines(false, true);
  EXPECT_EQ(uart_->Mcr() & 0x01, 0);
  Peer().Write("dropped");
  // Gives the bytes time to arrive in the driver's buffer; discarding earlier would miss those
  // still on the line.
  for (int i = 0; i < 100; ++i) pc_.Poll();
  p->DiscardInput();
  EXPECT_FALSE(p->CharReady());
  delete p;
  EXPECT_FALSE(driver->Active()) << "Done de-initialises the driver";
}
