/*
 * Drives an extended-memory driver the way a program would: INT 2Fh tells where the entry point
 * is, and a far call there with the function number in AH does the work. AllocateOk and Move go
 * through Call, which runs Find afresh, so XmsConfigure must have put a driver in place first.
 * Allocations, frees and moves answer in registers: AX is 1 for success, or 0 with the error code
 * in BL. Capacity, handles and armed failures are shared by the whole process, so each test
 * configures its own size and the teardown takes the driver away.
 */
#include "platform/pc/xms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/interrupts.h"

namespace platform {
namespace {

class Xms : public testing::Test {
 protected:
  void SetUp() override {
    const char* v = std::getenv("KIVO_XMS_KB");
    // Copied into a string because a later setenv may invalidate the pointer from getenv. The
    // optional keeps "unset" apart from "set but empty", so TearDown can put back either.
    saved_ = v ? std::optional<std::string>(v) : std::nullopt;
    SetInterruptHost(nullptr);
  }
  void TearDown() override {
    if (saved_) setenv("KIVO_XMS_KB", saved_->c_str(), 1);
    else unsetenv("KIVO_XMS_KB");
    XmsConfigure(0);
  }

  // The driver as a program finds it: INT 2Fh, then a far call to the
  // entry point that says.
  struct Entry {
    bool found = false;
    uint16_t segment = 0, offset = 0;
  };
  // Asks twice: the first INT 2Fh answers in AL whether a driver is there, the second gives its
  // entry point in ES:BX. Without a driver the result has found false and the address 0:0.
  static Entry Find() {
    Registers r;
    r.ax = kXmsInstallCheck;
    Intr(0x2F, r);
    if (r.al() != kXmsInstalled) return {};
    Registers e;
    e.ax = kXmsGetEntry;
    Intr(0x2F, e);
    return {true, e.es, e.bx};
  }
  // Needs a configured driver, since it calls the address from Find without looking at found. The
  // registers are both request and answer; the move structure travels beside them as a plain
  // pointer.
  static Registers Call(uint8_t ah, uint16_t dx = 0, XmsMoveStruct* move = nullptr) {
    const Entry e = Find();
    Registers r;
    r.set_ah(ah);
    r.dx = dx;
    FarCall(e.segment, e.offset, r, move);
    return r;
  }
  // Returns the handle, which the driver puts in DX. A refusal is recorded as a failure but does
  // not stop the test.
  static uint16_t AllocateOk(uint16_t kb) {
    Registers r = Call(kXmsAllocate, kb);
    EXPECT_EQ(r.ax, 1) << "allocate " << kb << " KB: error " << int{r.bl()};
    return r.dx;
  }
  // Handle 0 means the program's own memory, and its offset is then a real address made with Addr;
  // with any other handle the offset counts bytes into that block.
  static Registers Move(uint32_t length, uint16_t sh, uint64_t so, uint16_t dh, uint64_t dof) {
    XmsMoveStruct m;
    m.length = length;
    m.sourceHandle = sh;
    m.sourceOffset = so;
    m.destHandle = dh;
    m.destOffset = dof;
    return Call(kXmsMoveBlock, 0, &m);
  }
  static uint64_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

  std::optional<std::string> saved_;
};

TEST_F(Xms, CapacityComesFromTheEnvironmentAndDefaultsToNoDriver) {
  struct Case {
    const char* value;  // nullptr: unset
    bool present;
    int kb;
  };
  // A value must be a number as a whole: "64k" is not read as 64 but gives no driver. Too large a
  // number is cut down instead, so 1000000 gives kXmsMaxKb.
  const Case cases[] = {
      {nullptr, false, 0}, {"", false, 0},        {"0", false, 0},      {"abc", false, 0},
      {"64k", false, 0},   {"-16", false, 0},     {"1", true, 1},       {"4096", true, 4096},
      {"65535", true, 65535}, {"1000000", true, kXmsMaxKb},
  };
  for (const Case& c : cases) {
    if (c.value) setenv("KIVO_XMS_KB", c.value, 1);
    else unsetenv("KIVO_XMS_KB");
    // With -1 the size comes from the environment; the other tests pass it in KB and so do not
    // depend on the variable.
    XmsConfigure(-1);
    const std::string label = c.value ? c.value : "(unset)";
    EXPECT_EQ(XmsPresent(), c.present) << label;
    const Entry e = Find();
    EXPECT_EQ(e.found, c.present) << label;
    EXPECT_EQ(XmsTotalKb(), c.kb) << label;
    if (c.present) {
      EXPECT_EQ(e.segment, kXmsEntrySegment) << label;
      EXPECT_EQ(e.offset, kXmsEntryOffset) << label;
      Registers q = Call(kXmsQueryFree);
      EXPECT_EQ(q.ax, c.kb) << label;
      EXPECT_EQ(q.dx, c.kb) << label;
    }
  }
}

TEST_F(Xms, WithoutADriverNothingAnswers) {
  XmsConfigure(0);
  Registers in;
  in.ax = kXmsInstallCheck;
  // The request is kept in a second copy so that the whole register set can be compared: an
  // unanswered call must leave every register as it was.
  Registers r = in;
  Intr(0x2F, r);
  EXPECT_EQ(r, in);
  // Function 09h with DX = 64 asks for 64 KB. Had the call two bytes past the entry point been
  // served, the free count below would be 960, not 1024.
  in.ax = 0x0900;
  in.dx = 64;
  r = in;
  FarCall(kXmsEntrySegment, kXmsEntryOffset, r);
  EXPECT_EQ(r, in);
  // Nor does the driver answer a far call anywhere but at its entry point.
  XmsConfigure(1024);
  r = in;
  FarCall(kXmsEntrySegment, kXmsEntryOffset + 2, r);
  EXPECT_EQ(r, in);
  EXPECT_EQ(XmsFreeKb(), 1024);
}

TEST_F(Xms, BlocksAreTakenFromTheFreeMemoryAndGiveItBack) {
  XmsConfigure(1000);
  EXPECT_EQ(Call(kXmsGetVersion).ax, kXmsVersion);
  const uint16_t a = AllocateOk(300);
  // 300 + 700 uses up the 1000 KB exactly, so a request for the last free kilobyte must still
  // succeed.
  const uint16_t b = AllocateOk(700);
  EXPECT_NE(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(XmsFreeKb(), 0);
  EXPECT_EQ(XmsOpenHandles(), 2);
  Registers q = Call(kXmsQueryFree);
  EXPECT_EQ(q.ax, 0);
  EXPECT_EQ(q.dx, 0);
  Registers info = Call(kXmsHandleInfo, b);
  EXPECT_EQ(info.ax, 1);
  EXPECT_EQ(info.dx, 700);
  // BL counts the handles still free, here all but the two in use.
  EXPECT_EQ(info.bl(), kXmsMaxHandles - 2);
  EXPECT_EQ(Call(kXmsFreeBlock, a).ax, 1);
  EXPECT_EQ(XmsFreeKb(), 300);
  EXPECT_EQ(Call(kXmsQueryFree).dx, 300);
  EXPECT_EQ(Call(kXmsFreeBlock, b).ax, 1);
  EXPECT_EQ(XmsFreeKb(), 1000);
  EXPECT_EQ(XmsOpenHandles(), 0);
}

TEST_F(Xms, EachRefusalHasTheDriversError) {
  XmsConfigure(100);
  const uint16_t h = AllocateOk(10);
  struct Case {
    const char* what;
    uint8_t function;
    uint16_t dx;
    uint8_t error;
  };
  // With 10 of 100 KB taken, 90 are free, so 91 is the smallest request that must fail. Only one
  // handle has been given out, so the one after it is unknown.
  const Case cases[] = {
      {"more than free", kXmsAllocate, 91, kXmsAllMemoryAllocated},
      {"free of an unknown handle", kXmsFreeBlock, static_cast<uint16_t>(h + 1), kXmsInvalidHandle},
      {"information on an unknown handle", kXmsHandleInfo, 0, kXmsInvalidHandle},
      {"a function it does not have", 0x3F, 0, kXmsNotImplemented},
  };
  for (const Case& c : cases) {
    Registers r = Call(c.function, c.dx);
    EXPECT_EQ(r.ax, 0) << c.what;
    EXPECT_EQ(r.bl(), c.error) << c.what;
  }
  EXPECT_EQ(XmsFreeKb(), 90);  // nothing refused took memory
  EXPECT_EQ(XmsOpenHandles(), 1);
}

TEST_F(Xms, HandlesRunOut) {
  XmsConfigure(kXmsMaxKb);
  // Blocks of 1 KB make the handles run out while memory is left, so the error has to be the one
  // for handles.
  for (int i = 0; i < kXmsMaxHandles; ++i) AllocateOk(1);
  Registers r = Call(kXmsAllocate, 1);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bl(), kXmsAllHandlesInUse);
  EXPECT_EQ(XmsFreeKb(), kXmsMaxKb - kXmsMaxHandles);
}

TEST_F(Xms, MovesCarryBytesBetweenTheProgramAndItsBlocks) {
  XmsConfigure(64);
  const uint16_t a = AllocateOk(2);
  const uint16_t b = AllocateOk(1);
  std::vector<uint8_t> out(2048), back(2048, 0xEE);
  // Neighbouring bytes differ and the pattern repeats only every 256 bytes, so a move from a
  // slightly wrong offset shows. For example out[1000] is 13001 mod 256 = 201, and that must
  // arrive in back[4].
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 13 + 1);
  ASSERT_EQ(Move(2048, 0, Addr(out.data()), a, 0).ax, 1);
  // Block to block, then back into the program at an offset.
  ASSERT_EQ(Move(1024, a, 1000, b, 0).ax, 1);
  ASSERT_EQ(Move(1024, b, 0, 0, Addr(back.data() + 4)).ax, 1);
  for (std::size_t i = 0; i < 1024; ++i) ASSERT_EQ(back[i + 4], out[i + 1000]) << i;
  // The move covers back[4] to back[1027]; the 0xEE filling outside that range must survive.
  EXPECT_EQ(back[0], 0xEE);
  EXPECT_EQ(back[1028], 0xEE);
  // A new block holds zeros, and a move of nothing is a success.
  const uint16_t c = AllocateOk(1);
  // Reads the last two bytes of the 1024-byte block, and 1022 + 2 = 1024 just fits. back[0] still
  // held 0xEE, so a zero there was really written.
  ASSERT_EQ(Move(2, c, 1022, 0, Addr(back.data())).ax, 1);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[1], 0);
  EXPECT_EQ(Move(0, a, 0, b, 0).ax, 1);
}

TEST_F(Xms, MovesOutsideTheirBlocksOrOfOddLengthAreRefused) {
  XmsConfigure(64);
  const uint16_t a = AllocateOk(1);
  uint8_t buf[16] = {};
  struct Case {
    const char* what;
    uint32_t length;
    uint16_t sh;
    uint64_t so;
    uint16_t dh;
    uint64_t dof;
    uint8_t error;
  };
  // The block has 1024 bytes. Offset 1025 starts beyond it and is an offset error; offset 1022
  // starts inside, but 1022 + 4 = 1026 runs out of it, which is a length error.
  const Case cases[] = {
      {"odd length", 3, 0, Addr(buf), a, 0, kXmsInvalidLength},
      {"unknown source", 2, 77, 0, a, 0, kXmsInvalidSourceHandle},
      {"unknown destination", 2, a, 0, 77, 0, kXmsInvalidDestHandle},
      {"source offset past the block", 2, a, 1025, 0, Addr(buf), kXmsInvalidSourceOffset},
      {"destination offset past the block", 2, 0, Addr(buf), a, 1025, kXmsInvalidDestOffset},
      {"source running past the block", 4, a, 1022, 0, Addr(buf), kXmsInvalidLength},
      {"destination running past the block", 4, 0, Addr(buf), a, 1022, kXmsInvalidLength},
      {"no program address", 2, 0, 0, a, 0, kXmsInvalidSourceOffset},
  };
  for (const Case& c : cases) {
    Registers r = Move(c.length, c.sh, c.so, c.dh, c.dof);
    EXPECT_EQ(r.ax, 0) << c.what;
    EXPECT_EQ(r.bl(), c.error) << c.what;
  }
  Registers r = Call(kXmsMoveBlock, 0, nullptr);
  EXPECT_EQ(r.ax, 0) << "no structure";
}

TEST_F(Xms, ArmedFailuresHitTheirCallOnly) {
  XmsConfigure(64);
  // The count runs per function from the moment of arming: the first allocation succeeds, the
  // second fails, the third succeeds again, and the failure armed for freeing waits for its own
  // call.
  XmsFailNth(kXmsAllocate, 2, kXmsAllMemoryAllocated);
  XmsFailNth(kXmsFreeBlock, 1, kXmsBlockLocked);
  const uint16_t a = AllocateOk(1);
  Registers second = Call(kXmsAllocate, 1);
  EXPECT_EQ(second.ax, 0);
  EXPECT_EQ(second.bl(), kXmsAllMemoryAllocated);
  AllocateOk(1);
  Registers locked = Call(kXmsFreeBlock, a);
  EXPECT_EQ(locked.ax, 0);
  EXPECT_EQ(locked.bl(), kXmsBlockLocked);
  // The refused free left its block allocated, so the first and third allocations are both open,
  // and freeing the same handle again succeeds.
  EXPECT_EQ(XmsOpenHandles(), 2);
  EXPECT_EQ(Call(kXmsFreeBlock, a).ax, 1);
  // A reconfiguration drops what was armed.
  XmsFailNth(kXmsAllocate, 1, kXmsAllMemoryAllocated);
  XmsConfigure(64);
  AllocateOk(1);
}

}  // namespace
}  // namespace platform
