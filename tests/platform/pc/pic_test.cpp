/*
 * Drives an emulated pair of interrupt controllers, first alone on an I/O bus and then inside a
 * machine with a UART on IRQ 4. On the bus, a test raises a line, asks which request is pending,
 * acknowledges it to get the vector and ends service with a port write. In the machine those steps
 * happen by themselves, and the handler reports back through two globals that the fixture sets and
 * clears.
 */
#include "platform/pc/pic.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/machine.h"
#include "tests/platform/pc/pc_test_support.h"

using namespace platform;

namespace {

// A pair as the BIOS left it, with every line unmasked.
class PicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pic_.Attach(bus_);
    bus_.Out(0x21, 0x00);
    bus_.Out(0xA1, 0x00);
  }
  void Raise(int irq) {
    // Dropping the line first guarantees a rising edge, which is what latches a request.
    pic_.SetLine(irq, false);
    pic_.SetLine(irq, true);
  }
  IoBus bus_;
  PicPair pic_;
};

}  // namespace

TEST_F(PicTest, EdgeLatchesUntilAcknowledgedAndEoiEndsService) {
  pic_.SetLine(4, true);
  EXPECT_EQ(pic_.PendingIrq(), 4);
  pic_.SetLine(4, false);
  EXPECT_EQ(pic_.PendingIrq(), 4) << "the request stays latched after the line falls";
  // The vector is the base 08h plus the line, 0Ch for IRQ 4, and bit 4 of the in-service register
  // gives 10h.
  EXPECT_EQ(pic_.Acknowledge(4), 0x0C);
  EXPECT_EQ(pic_.Isr(false), 0x10);
  EXPECT_EQ(pic_.PendingIrq(), -1);
  pic_.SetLine(4, true);
  EXPECT_EQ(pic_.PendingIrq(), -1) << "IRQ 4 in service blocks itself";
  bus_.Out(0x20, 0x20);
  EXPECT_EQ(pic_.Isr(false), 0x00);
  EXPECT_EQ(pic_.PendingIrq(), 4);
  pic_.Acknowledge(4);
  pic_.SetLine(4, true);  // still high: no new edge
  bus_.Out(0x20, 0x20);
  EXPECT_EQ(pic_.PendingIrq(), -1);
}

TEST_F(PicTest, MaskHidesARequestWithoutLosingIt) {
  bus_.Out(0x21, 0x08);
  Raise(3);
  EXPECT_EQ(pic_.PendingIrq(), -1);
  EXPECT_EQ(bus_.In(0x21), 0x08);
  bus_.Out(0x21, 0x00);
  EXPECT_EQ(pic_.PendingIrq(), 3);
}

TEST_F(PicTest, PriorityIsNestedAndRotatedBySetPriority) {
  Raise(3);
  Raise(4);
  EXPECT_EQ(pic_.PendingIrq(), 3);
  pic_.Acknowledge(3);
  EXPECT_EQ(pic_.PendingIrq(), -1) << "IRQ 4 waits while IRQ 3 is served";
  bus_.Out(0x20, 0x20);
  EXPECT_EQ(pic_.PendingIrq(), 4);

  Raise(3);
  bus_.Out(0x20, 0xC3);  // IRQ 3 lowest: IRQ 4 first
  EXPECT_EQ(pic_.LowestPriority(false), 3);
  EXPECT_EQ(pic_.PendingIrq(), 4);
  pic_.Acknowledge(4);
  EXPECT_EQ(pic_.PendingIrq(), -1) << "IRQ 3 now ranks below IRQ 4";
  bus_.Out(0x20, 0x64);  // specific EOI for IRQ 4
  EXPECT_EQ(pic_.PendingIrq(), 3);
  bus_.Out(0x20, 0xC7);
  EXPECT_EQ(pic_.LowestPriority(false), 7);
}

TEST_F(PicTest, SlaveRequestsComeThroughTheCascade) {
  Raise(10);
  EXPECT_EQ(pic_.PendingIrq(), 10);
  // IRQ 10 is level 2 on the slave, whose base is 70h. The master also shows bit 2, because the
  // slave is wired to its level 2, so both need an end of interrupt.
  EXPECT_EQ(pic_.Acknowledge(10), 0x72);
  EXPECT_EQ(pic_.Isr(true), 0x04);
  EXPECT_EQ(pic_.Isr(false), 0x04);
  Raise(11);
  EXPECT_EQ(pic_.PendingIrq(), -1);
  bus_.Out(0xA0, 0x20);
  EXPECT_EQ(pic_.PendingIrq(), -1) << "the master's cascade level is still in service";
  bus_.Out(0x20, 0x20);
  EXPECT_EQ(pic_.PendingIrq(), 11);
  bus_.Out(0xA1, 0x08);
  EXPECT_EQ(pic_.PendingIrq(), -1);
}

TEST_F(PicTest, RegistersReadBackAsSelected) {
  Raise(5);
  EXPECT_EQ(bus_.In(0x20), 0x20) << "IRR by default";
  pic_.Acknowledge(5);
  bus_.Out(0x20, 0x0B);
  EXPECT_EQ(bus_.In(0x20), 0x20) << "ISR after OCW3 0Bh";
  // Selecting the request register again reads 0, since the acknowledge moved the bit out of it.
  bus_.Out(0x20, 0x0A);
  EXPECT_EQ(bus_.In(0x20), 0x00);
}

TEST_F(PicTest, InitialisationSequenceSetsTheVectorBase) {
  // Writing 11h to port 20h starts the sequence; the next three writes to 21h are the vector base,
  // the cascade level and the mode. After them 21h is the mask again, so FEh lands there.
  bus_.Out(0x20, 0x11);
  bus_.Out(0x21, 0x50);
  bus_.Out(0x21, 0x04);
  bus_.Out(0x21, 0x01);
  bus_.Out(0x21, 0xFE);
  EXPECT_EQ(pic_.Imr(false), 0xFE);
  Raise(1);
  // FEh masks IRQ 1, so the test acknowledges it directly; 50h + 1 gives 51h.
  EXPECT_EQ(pic_.Acknowledge(1), 0x51);
}

// Interrupts through the machine: the handler runs at the entry points,
// not inside itself and not while the interrupt flag is off.
namespace {

std::vector<int>* g_calls = nullptr;
PcMachine* g_pc = nullptr;

// The handler silences the UART before it ends the interrupt, and the end of interrupt takes IRQ 4
// out of service so that it can be delivered again.
void Irq4Handler() {
  g_calls->push_back(g_pc->InterruptsEnabled() ? 1 : 0);
  g_pc->In(0x3F8 + 2);  // identify: clears the THRE condition
  g_pc->Out(0x3F8 + 1, 0x00);
  g_pc->Out(0x20, 0x20);
}

class MachineInterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pctest::StartVirtualClock();
    g_calls = &calls_;
    g_pc = &pc_;
    pc_.AddUart(0x3F8, 4);
    pc_.SetVector(0x0C, Irq4Handler);
    pc_.Out(0x21, pc_.In(0x21) & ~0x10);
    // OUT2 must be on, or the UART's interrupt does not reach the controller.
    pc_.Out(0x3F8 + 4, 0x08);
  }
  void TearDown() override {
    g_calls = nullptr;
    g_pc = nullptr;
    UseRealClock();
  }
  PcMachine pc_;
  std::vector<int> calls_;
};

}  // namespace

TEST_F(MachineInterruptTest, HandlerRunsAfterThePortAccessThatRaisedIt) {
  pc_.Out(0x3F8 + 1, 0x02);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0], 0) << "handlers run with interrupts off";
  EXPECT_TRUE(pc_.InterruptsEnabled());
  EXPECT_EQ(pc_.Pic().Isr(false), 0x00);
}

TEST_F(MachineInterruptTest, DisabledInterruptsWaitForTheFlag) {
  bool was = pc_.DisableInterrupts();
  EXPECT_TRUE(was);
  // The request stays latched while the flag is off, and RestoreInterrupts delivers it before it
  // returns.
  pc_.Out(0x3F8 + 1, 0x02);
  pc_.Poll();
  EXPECT_TRUE(calls_.empty());
  pc_.RestoreInterrupts(was);
  EXPECT_EQ(calls_.size(), 1u);
}

TEST_F(MachineInterruptTest, UnhookedLineGetsTheBiosEndOfInterrupt) {
  pc_.SetVector(0x0C, nullptr);
  pc_.Out(0x3F8 + 1, 0x02);
  EXPECT_EQ(pc_.Pic().Isr(false), 0x00);
  EXPECT_TRUE(calls_.empty());
}

TEST(MachineTest, EmptyMachineFloatsTheBusAndTheCurrentOneCanBeSwapped) {
  EXPECT_EQ(InPort(0x3F8 + 5), 0xFF);
  PcMachine pc;
  pc.AddUart(0x2F8, 3);
  SetCurrentPc(&pc);
  EXPECT_EQ(&CurrentPc(), &pc);
  EXPECT_EQ(InPort(0x2F8 + 5), 0x60);
  SetCurrentPc(nullptr);
  EXPECT_EQ(InPort(0x2F8 + 5), 0xFF);
}

TEST(MachineTest, BiosListsTheUartsItFindsWithoutGaps) {
  PcMachine pc;
  pc.AddUart(0x2E8, 3);
  pc.AddUart(0x3E8, 4);
  pc.AddUart(0x4220, 3);  // not a BIOS base
  // The BIOS lists 3E8h before 2E8h although they were added the other way round, and an unused
  // slot reads 0.
  EXPECT_EQ(pc.BiosComBase(0), 0x3E8);
  EXPECT_EQ(pc.BiosComBase(1), 0x2E8);
  EXPECT_EQ(pc.BiosComBase(2), 0);
}
