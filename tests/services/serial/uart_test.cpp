/*
 * Tests the interrupt-driven UART layer against an emulated PC, from chip detection and opening
 * through ring buffers, flow control and status gathering to closing. A test adds UARTs to the
 * machine, opens a port and plays the far end through Peer and Line. The virtual clock stands
 * still unless a test moves it, so bytes cross and interrupts run when Advance is called, when
 * auto-advance is on, or when the port itself waits. Failures are read from the global LinkStatus,
 * which the next port call may overwrite. Deleting a port closes it and releases its interrupt and
 * table entry.
 */
#include "services/serial/uart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/bios_tick.h"
#include "platform/runtime/clock.h"
#include "services/serial/port_table.h"
#include "services/serial/port_wait.h"
#include "tests/services/serial/serial_test_support.h"

using namespace services;
using platform::UartKind;
using serialtest::Pattern;

namespace {

constexpr uint16_t kCom1 = 0x3F8;

class UartLayerTest : public serialtest::SerialMachineTest {
 protected:
  // COM1 at 115200 baud, so a character takes one 87 us slot.
  UartSerialPort* OpenCom1(UartPortSettings s = {}) {
    // Replaces whatever rate the caller's settings carry, so the 87 us steps used throughout match
    // one character: 10 bits at 115200 baud.
    s.baud = 115200;
    UartSerialPort* p = UartSerialPort::Open(s);
    EXPECT_NE(p, nullptr) << LinkState().LinkStatus;
    return p;
  }
  // Reads everything the port receives until want bytes came or the line
  // has been given plenty of time.
  std::string Receive(SerialPort& port, std::size_t want) {
    std::string got;
    // Bounds the loop at 200000 slots, about 17 seconds of virtual time, so a lost byte shows up
    // as a short result and not as a hang.
    for (int i = 0; i < 200000 && got.size() < want; ++i) {
      // The size is tested here as well so that no more than want bytes are taken; later ones stay
      // in the ring for the test to examine.
      while (port.CharReady() && got.size() < want) {
        uint8_t ch = 0;
        port.GetChar(ch);
        EXPECT_EQ(LinkState().LinkStatus, 0);
        got += static_cast<char>(ch);
      }
      Advance(87);
    }
    return got;
  }
  std::string Collect(std::size_t want, std::size_t peer = 0) {
    std::string got;
    for (int i = 0; i < 200000 && got.size() < want; ++i) {
      got += Peer(peer).ReadAvailable();
      // Time is not moved once the text is complete, so the port's state can be checked as it was
      // when the last byte came out.
      if (got.size() < want) Advance(87);
    }
    return got;
  }
};

}  // namespace

TEST(SetUart, DerivesTheVectorFromTheIrqAndTheIrqFromTheVector) {
  // This test runs without the fixture, so it restores the global COM tables itself, before and
  // after.
  serialtest::ResetComTables();
  // A zero argument means not given. IRQs 0 to 7 map to vectors from 08h, so IRQ 5 yields 0Dh, and
  // the base keeps its 3E8h.
  SetUart(2, 0, 5, 0);
  EXPECT_EQ(UartLayerState().UartComIrq[2], 5);
  EXPECT_EQ(UartLayerState().UartComVector[2], 0x0D);
  EXPECT_EQ(UartLayerState().UartComBase[2], 0x3E8);
  // The second controller's IRQs 8 to 15 sit at vectors from 70h, so 72h gives 8 + 2 = IRQ 10.
  SetUart(2, 0, 0, 0x72);
  EXPECT_EQ(UartLayerState().UartComVector[2], 0x72);
  EXPECT_EQ(UartLayerState().UartComIrq[2], 10);
  SetUart(3, 0x3228, 11, 0);
  EXPECT_EQ(UartLayerState().UartComBase[3], 0x3228);
  EXPECT_EQ(UartLayerState().UartComVector[3], 0x73);
  SetUart(1, 0, 3, 0x0C);
  EXPECT_EQ(UartLayerState().UartComIrq[1], 3) << "both given: both kept";
  EXPECT_EQ(UartLayerState().UartComVector[1], 0x0C);
  SetUart(8, 0x1234, 1, 1);  // beyond COM8: nothing to set
  EXPECT_EQ(LinkState().LinkStatus, 0);
  serialtest::ResetComTables();
}

TEST_F(UartLayerTest, LayerStartUpsLeaveTheBiosLayerCurrent) {
  // The procedure table belongs to the layer started or selected last, and StartLayers ends with
  // the BIOS one.
  EXPECT_EQ(PortTableState().SetUartProc, BiosSetUart);
  EXPECT_EQ(PortTableState().PutCharProc, BiosPutChar);
  SelectUartLayer();
  EXPECT_EQ(PortTableState().SetUartProc, SetUart);
  SelectFossilLayer();
  // Calls through the table reach the selected layer, and each answers in its own way: this layer
  // refuses the call with 18911, and with no device selected the answer is 8905.
  PortTableState().SetUartProc(0, 0, 0, 0);
  EXPECT_EQ(LinkState().LinkStatus, 18911);
  SelectNoDevice();
  PortTableState().SetUartProc(0, 0, 0, 0);
  EXPECT_EQ(LinkState().LinkStatus, 8905);
}

TEST_F(UartLayerTest, FifoAndPrioritySettersWriteTheirCommands) {
  AddPort(kCom1, 4);
  struct Case {
    bool on;
    uint8_t level;
    uint8_t second;
  } cases[] = {{true, 1, 0x01}, {true, 4, 0x41}, {true, 8, 0x81}, {true, 13, 0x81},
               {true, 14, 0xC1}, {false, 8, 0x00}, {false, 0, 0x00}};
  for (const Case& c : cases) {
    pc_.Bus().StartLog();
    UartSetFifo(kCom1, c.on, c.level);
    // Two writes are expected each time: the FIFO is enabled first, then the final command goes
    // out, which is 0x00 when it is to be off.
    EXPECT_EQ(pc_.Bus().WritesTo(kCom1 + 2), (std::vector<uint8_t>{0x01, c.second})) << int(c.level);
  }
  pc_.Bus().StartLog();
  // The 8259 command names the lowest priority, and the level after it becomes the highest. Asking
  // for IRQ 3 on top therefore writes C0h + 2, and IRQ 0 wraps round to C0h + 7. The 9 is out of
  // range and writes nothing.
  SetIrqPriority(3);
  SetIrqPriority(0);
  SetIrqPriority(9);
  EXPECT_EQ(pc_.Bus().WritesTo(0x20), (std::vector<uint8_t>{0xC2, 0xC7}));
  EXPECT_EQ(pc_.Pic().LowestPriority(false), 7);
}

TEST_F(UartLayerTest, TypeDetectionNamesEveryKind) {
  AddPort(0x3F8, 4, UartKind::k8250);
  AddPort(0x2F8, 3, UartKind::k16450);
  AddPort(0x3E8, 4, UartKind::k16550);
  AddPort(0x2E8, 3, UartKind::k16550A);
  EXPECT_STREQ(kUartTypeNames[DetectUartType(0x3F8)], "8250B");
  EXPECT_STREQ(kUartTypeNames[DetectUartType(0x2F8)], "8250A/16450");
  EXPECT_STREQ(kUartTypeNames[DetectUartType(0x3E8)], "16550");
  EXPECT_STREQ(kUartTypeNames[DetectUartType(0x2E8)], "16550A");
  // No chip answers at this address, which has to come out as a type of its own and not as the
  // oldest UART.
  EXPECT_STREQ(kUartTypeNames[DetectUartType(0x4220)], "No UART");
}

TEST_F(UartLayerTest, OpenRefusesWhatItCannotServe) {
  AddPort(kCom1, 4);
  struct Case {
    UartPortSettings s;
    uint16_t status;
  } cases[] = {
      {{.com = 1}, link::kNoUart},  // nothing at 2F8h
      {{.baud = 9}, link::kBadSettings},
      {{.baud = 230400}, link::kBadSettings},
      {{.parity = 5}, link::kBadSettings},
      {{.dataBits = 9}, link::kBadSettings},
      {{.stopBits = 3}, link::kBadSettings},
      {{.inSize = 0}, link::kBadSettings},
      {{.com = 8}, link::kBadSettings},
  };
  // Every case leaves the port closed, so one refusal cannot cause the next; the successful open
  // further down shows that COM1 is still free.
  for (const Case& c : cases) {
    EXPECT_EQ(UartSerialPort::Open(c.s), nullptr);
    EXPECT_EQ(LinkState().LinkStatus, c.status) << int(c.s.com) << " " << c.s.baud;
  }
  UartSerialPort* p = UartSerialPort::Open({});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(UartSerialPort::Open({}), nullptr);
  EXPECT_EQ(LinkState().LinkStatus, link::kPortBusy);
  // The check for a port in use goes by base address and not by COM number, so pointing COM3 at
  // 3F8h must not open the same chip twice.
  UartLayerState().UartComBase[2] = 0x3F8;
  EXPECT_EQ(UartSerialPort::Open({.com = 2}), nullptr) << "same base by another name";
  delete p;
  p = UartSerialPort::Open({});
  EXPECT_NE(p, nullptr) << "free again after Done";
  delete p;
}

TEST_F(UartLayerTest, FourInterruptEntriesServeFourPorts) {
  // All five ports have different bases and IRQs, so the fifth can be refused for no other reason
  // than the lack of an interrupt entry.
  const uint16_t bases[5] = {0x3F8, 0x2F8, 0x4220, 0x4228, 0x5220};
  const uint8_t irqs[5] = {4, 3, 5, 7, 10};
  for (int i = 0; i < 5; ++i) {
    AddPort(bases[i], irqs[i]);
    SetUart(static_cast<uint8_t>(i), bases[i], irqs[i], 0);
  }
  std::vector<UartSerialPort*> open;
  for (uint8_t i = 0; i < 4; ++i) {
    open.push_back(UartSerialPort::Open({.com = i, .baud = 115200}));
    ASSERT_NE(open.back(), nullptr) << int(i) << " " << LinkState().LinkStatus;
    EXPECT_EQ(PortTableState().OpenPortTable[i], open.back()->State);
  }
  EXPECT_EQ(UartSerialPort::Open({.com = 4}), nullptr);
  EXPECT_EQ(LinkState().LinkStatus, link::kPortBusy);
  // Each port hears its own line.
  for (std::size_t i = 0; i < 4; ++i) Peer(i).Write(std::string(1, static_cast<char>('A' + i)));
  // A mix-up between entries would deliver another port's letter, since each peer has sent a
  // different one.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Receive(*open[i], 1), std::string(1, static_cast<char>('A' + i)));
  for (UartSerialPort* p : open) delete p;
}

TEST_F(UartLayerTest, OpenProgramsTheUartAndHooksItsInterrupt) {
  platform::Uart& u = AddPort(kCom1, 4);
  uint8_t maskBefore = pc_.Pic().Imr(false);
  UartSerialPort* p = UartSerialPort::Open({.baud = 9600, .parity = 2, .dataBits = 7});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Type(), k16550A);
  // One start bit, 7 data bits, parity and one stop bit make 10 bits, and 10 / 9600 s is 1041 us.
  EXPECT_EQ(u.CharMicros(), 1041u) << "9600 baud, 7E1: 10 bits";
  // The line control value is 02h for 7 data bits, 08h for parity on and 10h for even parity.
  EXPECT_EQ(pc_.In(kCom1 + 3), 0x1A);
  EXPECT_EQ(u.Mcr(), 0x0B) << "DTR, RTS and OUT2";
  // Received data, line status and modem status interrupts are on (01h + 04h + 08h). The
  // transmitter's, 02h, stays off while there is nothing to send.
  EXPECT_EQ(pc_.In(kCom1 + 1), 0x0D);
  EXPECT_TRUE(u.FifoActive());
  EXPECT_EQ(pc_.Vector(0x0C), UartInterrupt1);
  // A clear mask bit lets IRQ 4 through. Closing must bring back the earlier mask, which the
  // comparison with maskBefore checks.
  EXPECT_EQ(pc_.Pic().Imr(false) & 0x10, 0);
  const PortState& s = *p->State;
  EXPECT_EQ(s.Base, kCom1);
  EXPECT_EQ(s.Baud, 9600);
  EXPECT_EQ(s.TxIdle, 1);
  EXPECT_EQ(s.BlockCapable, 1);
  EXPECT_EQ(s.ErrorHook, DefaultErrorHook);
  // RTS has to drop before the ring is full, because characters already on their way still need a
  // place.
  EXPECT_LT(s.HighWater, s.InSize);
  delete p;
  EXPECT_EQ(pc_.Vector(0x0C), nullptr);
  EXPECT_EQ(pc_.Pic().Imr(false), maskBefore);
  EXPECT_EQ(u.Mcr(), 0x00);
  EXPECT_EQ(pc_.In(kCom1 + 1), 0x00);
  EXPECT_FALSE(u.FifoActive());
  EXPECT_EQ(PortTableState().OpenPortTable[0], nullptr);
}

TEST_F(UartLayerTest, InterruptDrivenBytesCrossBothWaysUnchanged) {
  AddPort(kCom1, 4);
  // The rings are far smaller than the 3000 bytes, so both must wrap round several times for the
  // data to arrive intact.
  UartSerialPort* p = OpenCom1({.inSize = 512, .outSize = 512});
  ASSERT_NE(p, nullptr);
  std::string in = Pattern(3000, 7), out = Pattern(3000, 11);
  Peer().Write(in);
  std::string got, sent;
  std::size_t queued = 0;
  for (int i = 0; i < 100000 && (got.size() < in.size() || sent.size() < out.size()); ++i) {
    if (queued < out.size()) {
      uint16_t done = 0;
      // Asking for no more than the free room means PutBlock must take the whole piece, so done
      // has to equal n.
      uint16_t n = static_cast<uint16_t>(std::min<std::size_t>(out.size() - queued, p->OutputRoom()));
      if (n > 0) {
        p->PutBlock(reinterpret_cast<const uint8_t*>(out.data() + queued), n, done);
        EXPECT_EQ(done, n);
        queued += done;
      }
    }
    while (p->CharReady()) {
      uint8_t ch;
      p->GetChar(ch);
      got += static_cast<char>(ch);
    }
    sent += Peer().ReadAvailable();
    // 500 us is between five and six characters, few enough for the 512-byte ring to be emptied in
    // time on the next pass.
    Advance(500);
  }
  EXPECT_EQ(got, in);
  EXPECT_EQ(sent, out);
  EXPECT_EQ(p->State->Overflows, 0);
  EXPECT_EQ(p->OutputCount(), 0);
  EXPECT_EQ(pc_.Pic().Isr(false), 0) << "every interrupt was ended";
  delete p;
}

TEST_F(UartLayerTest, PutCharQueuesUntilTheRingIsFull) {
  AddPort(kCom1, 4);
  UartSerialPort* p = OpenCom1({.outSize = 8});
  ASSERT_NE(p, nullptr);
  int taken = 0;
  // The clock does not move in this loop, so beyond the 8 in the ring no more than two characters
  // can be accepted: one in the shift register and one in the holding register.
  for (int i = 0; i < 20; ++i) {
    p->PutChar(static_cast<uint8_t>('a' + i));
    if (LinkState().LinkStatus == 0) ++taken;
  }
  EXPECT_EQ(LinkState().LinkStatus, 12921);
  EXPECT_GE(taken, 8) << "the ring and whatever the transmitter took at once";
  EXPECT_LE(taken, 10);
  EXPECT_FALSE(p->CanSend());
  // The refused characters came after the accepted ones, so the line must carry exactly the first
  // taken letters.
  EXPECT_EQ(Collect(taken), std::string("abcdefghijklmnopqrst").substr(0, taken));
  EXPECT_TRUE(p->CanSend());
  EXPECT_EQ(p->State->TxIdle, 1);
  EXPECT_EQ(p->State->TxInterruptOn, 0) << "the idle transmitter interrupt is switched off";
  delete p;
}

TEST_F(UartLayerTest, ClosingSendsWhatTheRingStillHolds) {
  AddPort(kCom1, 4);
  UartSerialPort* p = OpenCom1({.baud = 9600});
  ASSERT_NE(p, nullptr);
  std::string text = Pattern(3000, 5);
  uint16_t done = 0;
  p->PutBlock(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()), done);
  ASSERT_EQ(done, text.size());
  // Nothing else moves the line: the close itself must.
  delete p;
  EXPECT_EQ(Peer().ReadAvailable(), text);

  // A far end that holds the line shut (CTS down) does not hold the close
  // for ever: the wait ends after what the line rate needs, and a second.
  p = OpenCom1({.baud = 9600});
  ASSERT_NE(p, nullptr);
  Line().SetPeerLines(platform::SerialLine::kDsr | platform::SerialLine::kDcd);
  // Gives the modem status interrupt time to tell the port that CTS went down, before anything is
  // queued.
  Advance(100);
  p->PutBlock(reinterpret_cast<const uint8_t*>(text.data()), 100, done);
  uint64_t before = platform::NowMicros();
  delete p;
  uint64_t took = platform::NowMicros() - before;
  EXPECT_GE(took, 1000000u);
  // The ceiling is 1250 us for each of the 100 characters, one second of grace and 20 ms of slack,
  // 1145000 us in all.
  EXPECT_LE(took, 100u * 1250 + 1000000 + 20000);
  EXPECT_EQ(Peer().ReadAvailable(), "");
}

TEST_F(UartLayerTest, EmptyRingAnswersAWarning) {
  AddPort(kCom1, 4);
  UartSerialPort* p = OpenCom1();
  uint8_t ch = 'q';
  p->GetChar(ch);
  EXPECT_EQ(LinkState().LinkStatus, 12923);
  // The raw port leaves the variable alone on an empty ring; filling in FFh is left to
  // WaitGetChar.
  EXPECT_EQ(ch, 'q');
  delete p;
}

TEST_F(UartLayerTest, FullFifoOverflowsTheRingInOneInterrupt) {
  AddPort(kCom1, 4);
  // Flow control is off because it would otherwise drop RTS as the ring fills; here the ring is
  // meant to overflow.
  UartSerialPort* p = OpenCom1({.inSize = 5, .fifoLevel = 14, .hardwareFlow = false});
  ASSERT_NE(p, nullptr);
  Peer().Write("0123456789ABCDEF");
  // 14 characters reach the FIFO's trigger: one interrupt takes them all.
  for (int i = 0; i < 14; ++i) Advance(87);
  const PortState& s = *p->State;
  EXPECT_EQ(s.InCount, 5);
  // The interrupt takes 14 characters and the ring holds 5, so 14 - 5 = 9 are counted as lost. The
  // oldest are the ones kept, as the next check shows.
  EXPECT_EQ(s.Overflows, 9);
  EXPECT_EQ(Receive(*p, 5), "01234");
  delete p;
}

TEST_F(UartLayerTest, ReceiveFlowControlDropsRtsOnceAndLosesNothing) {
  // With rtsGatesInput the emulated line stops delivering while RTS is down, so dropping it really
  // does hold the sender back.
  AddPort(kCom1, 4, UartKind::k16550A, {.rtsGatesInput = true});
  UartSerialPort* p = OpenCom1({.inSize = 64, .fifoLevel = 1});
  ASSERT_NE(p, nullptr);
  const PortState& s = *p->State;
  EXPECT_EQ(s.McrFlowBits, 0x02);
  std::string in = Pattern(400, 3);
  Peer().Write(in);
  pc_.Bus().StartLog();
  // Nobody reads during these 200 character times, so the 64-byte ring must pass its high-water
  // mark and the port must drop RTS by itself.
  for (int i = 0; i < 200; ++i) Advance(87);
  EXPECT_EQ(s.RxFlowHeld, 1);
  EXPECT_EQ(Line().LocalModemLines() & 0x02, 0) << "RTS dropped";
  // The open left 0Bh in the register, and taking out RTS, 02h, leaves 09h. The log was started
  // after the open, so this is the hold's single write.
  EXPECT_EQ(pc_.Bus().WritesTo(kCom1 + 4), (std::vector<uint8_t>{0x09})) << "flipped once, not again";
  EXPECT_GE(s.InCount, s.HighWater);
  // ModemControl reports what the program asked for and not the held-off pin, so a routine that
  // reads it and sets the lines again does not make the hold permanent.
  EXPECT_EQ(p->ModemControl() & 0x02, 0x02) << "the level the program set";
  EXPECT_EQ(Receive(*p, in.size()), in);
  EXPECT_EQ(s.Overflows, 0);
  EXPECT_EQ(s.RxFlowHeld, 0);
  EXPECT_EQ(Line().LocalModemLines() & 0x03, 0x03);
  delete p;
}

TEST_F(UartLayerTest, SetRtsDuringFlowHoldKeepsTheHold) {
  AddPort(kCom1, 4, UartKind::k16550A, {.rtsGatesInput = true});
  UartSerialPort* p = OpenCom1({.inSize = 16, .fifoLevel = 1});
  Peer().Write(Pattern(64));
  for (int i = 0; i < 100; ++i) Advance(87);
  ASSERT_EQ(p->State->RxFlowHeld, 1);
  // The request is remembered but must not raise the pin, or the sender would run into a ring that
  // is still nearly full.
  SetRts(*p, true);
  EXPECT_EQ(Line().LocalModemLines() & 0x03, 0x01) << "still held off";
  // Emptying the ring removes the reason for the hold, so RTS returns to the level the program set
  // last.
  p->DiscardInput();
  EXPECT_EQ(p->State->RxFlowHeld, 0);
  EXPECT_EQ(Line().LocalModemLines() & 0x03, 0x03);
  SetRts(*p, false);
  EXPECT_EQ(Line().LocalModemLines() & 0x03, 0x01);
  EXPECT_EQ(p->ModemControl() & 0x03, 0x01);
  delete p;
}

TEST_F(UartLayerTest, CtsLowHoldsTheTransmitterUntilTheModemInterrupt) {
  AddPort(kCom1, 4);
  UartSerialPort* p = OpenCom1();
  const PortState& s = *p->State;
  EXPECT_EQ(s.MsrFlowMask, 0x10);
  Line().SetPeerLines(platform::SerialLine::kDsr | platform::SerialLine::kDcd);
  Advance(100);
  // 10h is CTS itself and 01h its change bit: the line is down and the change is still recorded,
  // which makes 0x01.
  EXPECT_EQ(s.ModemStatusBits & 0x11, 0x01) << "CTS down, its delta kept";
  std::string text = "held back";
  uint16_t done = 0;
  p->PutBlock(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()), done);
  // Fifty character times would be ample for nine characters, so an empty peer means the text is
  // held and not just slow.
  for (int i = 0; i < 50; ++i) Advance(87);
  EXPECT_EQ(Peer().ReadAvailable(), "");
  EXPECT_EQ(s.OutputHeld, 1);
  EXPECT_EQ(s.OutCount, text.size());
  // Raising CTS causes a modem status interrupt, and that is what starts the transmitter again;
  // the program makes no further call.
  Line().SetPeerLines(platform::SerialLine::kCts | platform::SerialLine::kDsr | platform::SerialLine::kDcd);
  EXPECT_EQ(Collect(text.size()), text);
  EXPECT_EQ(s.OutputHeld, 0);
  delete p;
}

TEST_F(UartLayerTest, LineStatusAndBreakAreGathered) {
  platform::Uart& u = AddPort(kCom1, 4);
  UartSerialPort* p = OpenCom1();
  u.InjectBreak();
  Advance(500);
  const PortState& s = *p->State;
  EXPECT_EQ(s.BreakReceived, 1);
  EXPECT_EQ(s.LineStatusBits & 0x10, 0x10);
  // Bit 4 of the line status is the break. Taking the status returns the gathered bits and clears
  // them along with the break flag, so a second reading would not see the same event.
  EXPECT_EQ(p->TakeLineStatus() & 0x10, 0x10);
  EXPECT_EQ(s.LineStatusBits, 0);
  EXPECT_EQ(s.BreakReceived, 0);
  delete p;
}

TEST_F(UartLayerTest, ModemStatusSelectorMasksAndClearsDeltas) {
  AddPort(kCom1, 4);
  UartSerialPort* p = OpenCom1();
  Line().SetPeerLines(platform::SerialLine::kCts | platform::SerialLine::kDsr);
  Advance(100);
  EXPECT_FALSE(CarrierPresent(*p));
  // Left over are CTS, 10h, and DSR, 20h. The change bits are gone because CarrierPresent asks
  // with a selector whose high byte is FFh.
  EXPECT_EQ(p->State->ModemStatusBits, 0x30) << "the carrier test takes the deltas";
  Line().SetPeerLines(platform::SerialLine::kCts | platform::SerialLine::kDsr | platform::SerialLine::kDcd);
  // The low byte of the selector masks the answer and the high byte names the bits to clear
  // afterwards. B8h is carrier 80h, DSR and CTS 30h, and the carrier change bit 08h.
  EXPECT_EQ(p->ModemStatus(0x00FF), 0xB8);
  EXPECT_EQ(p->ModemStatus(0x0080), 0x80) << "deltas stay without the high byte";
  // The bit is still in this answer because clearing comes after reading; the call that follows
  // returns B0h without it.
  EXPECT_EQ(p->ModemStatus(0x08FF), 0xB8);
  EXPECT_EQ(p->ModemStatus(0x00FF), 0xB0);
  delete p;
}

TEST_F(UartLayerTest, SlaveIrqEndsTheInterruptAtBothControllers) {
  AddPort(0x3E8, 10);
  SetUart(2, 0, 10, 0);
  UartSerialPort* p = UartSerialPort::Open({.com = 2, .baud = 115200});
  ASSERT_NE(p, nullptr) << LinkState().LinkStatus;
  EXPECT_EQ(p->State->Flags & kFlagSlaveIrq, kFlagSlaveIrq);
  EXPECT_EQ(pc_.Vector(0x72), UartInterrupt1);
  // IRQ 10 is input 2 of the second controller, hence bit 04h in that controller's mask.
  EXPECT_EQ(pc_.Pic().Imr(true) & 0x04, 0);
  Peer().Write("slave");
  EXPECT_EQ(Receive(*p, 5), "slave");
  // A missing end of interrupt at either controller would leave its in-service bit set and block
  // later interrupts of the same or lower priority.
  EXPECT_EQ(pc_.Pic().Isr(true), 0);
  EXPECT_EQ(pc_.Pic().Isr(false), 0);
  delete p;
  EXPECT_EQ(pc_.Pic().Imr(true) & 0x04, 0x04);
}

TEST_F(UartLayerTest, ErrorHookSeesTheLayersWarningsDuringATransfer) {
  AddPort(kCom1, 4);
  UartSerialPort* p = OpenCom1({.outSize = 1});
  // The hook is a plain function pointer, so the lambda cannot capture and the list has to be
  // static; it is cleared because it outlives a single run of the test.
  static std::vector<uint16_t> seen;
  seen.clear();
  p->State->ErrorHook = [](void*, uint16_t& code) { seen.push_back(code); };
  p->State->ProtocolActive = 1;
  for (int i = 0; i < 5; ++i) p->PutChar('x');
  // A transfer is marked active and a hook is installed, so the status loses the warning class,
  // 12921 - 10000 = 2921, while the hook gets the full code.
  EXPECT_EQ(LinkState().LinkStatus, 2921);
  EXPECT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 12921);
  delete p;
}

TEST_F(UartLayerTest, SendNowWritesOutsideTheRing) {
  AddPort(kCom1, 4);
  UartSerialPort* p = OpenCom1();
  // The second send polls until the holding register is free, and on a clock that stood still that
  // would not happen.
  platform::SetVirtualAutoAdvance(10);
  UartSendNow(*p->State, '!');
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(p->State->OutCount, 0);
  UartSendNow(*p->State, '?');  // waits for the holding register
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(Collect(2), "!?");
  platform::SetVirtualAutoAdvance(0);
  delete p;
}

TEST_F(UartLayerTest, DiscardsEmptyTheRings) {
  AddPort(kCom1, 4);
  UartSerialPort* p = OpenCom1();
  // CTS is left out, which keeps later output in the ring where DiscardOutput can find it.
  Line().SetPeerLines(platform::SerialLine::kDsr);  // hold our output
  Advance(100);
  Peer().Write("junk");
  for (int i = 0; i < 10; ++i) Advance(87);
  EXPECT_EQ(p->InputCount(), 4);
  p->DiscardInput();
  EXPECT_EQ(p->InputCount(), 0);
  p->PutString("never sent");
  EXPECT_GT(p->OutputCount(), 0);
  p->DiscardOutput();
  EXPECT_EQ(p->OutputCount(), 0);
  EXPECT_EQ(p->OutputRoom(), p->State->OutSize);
  Line().SetPeerLines(platform::SerialLine::kCts | platform::SerialLine::kDsr);
  p->PutString("ok");
  // Nothing of the discarded text may come out ahead of this once CTS is up again.
  EXPECT_EQ(Collect(2), "ok");
  delete p;
}

TEST_F(UartLayerTest, TimedWaitLetsTheTicksPass) {
  AddPort(kCom1, 4);
  UartSerialPort* p = OpenCom1();
  Peer().Write("during");
  int32_t start = platform::BiosTickCount();
  // 91 ticks are about five seconds. The wait has to move the machine along as well as the clock,
  // or the six characters would not be in the ring afterwards.
  p->TimedWait(91);
  EXPECT_GE(platform::BiosTickCount() - start, 91);
  EXPECT_EQ(p->InputCount(), 6) << "the line kept moving meanwhile";
  delete p;
}

TEST_F(UartLayerTest, WaitRoutinesRunOverTheInterruptDrivenPort) {
  AddPort(kCom1, 4);
  UartSerialPort* p = OpenCom1();
  // The wait routines poll the clock themselves, so time must move with each reading for the
  // time-out to come and for the line to deliver.
  platform::SetVirtualAutoAdvance(20);
  uint8_t ch = 0;
  WaitGetChar(*p, 18, ch);
  EXPECT_EQ(ch, 0xFF);
  EXPECT_EQ(LinkState().LinkStatus, 12923);
  Peer().Write("Y");
  WaitGetChar(*p, 18, ch);
  EXPECT_EQ(ch, 'Y');
  std::string block = Pattern(1024, 5);
  uint16_t done = 0;
  // The limit of 182 ticks, about ten seconds, is far more than 1024 characters need at this rate,
  // so a time-out here would mean that the room did not open up.
  WaitPutBlock(*p, 182, reinterpret_cast<const uint8_t*>(block.data()), 1024, done);
  EXPECT_EQ(done, 1024);
  EXPECT_EQ(LinkState().LinkStatus, 0);
  // From here on Collect alone moves the time, in steps of one character.
  platform::SetVirtualAutoAdvance(0);
  EXPECT_EQ(Collect(1024), block);
  delete p;
}
