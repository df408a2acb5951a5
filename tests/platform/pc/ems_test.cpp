/*
 * Exercises an emulated expanded-memory driver the way a DOS program would, by loading registers
 * and issuing INT 67h, and checks the outcome against direct queries such as EmsFreePages. The
 * driver is shared state: EmsConfigure sets its size in kilobytes and has to come before the
 * calls. Pages are then allocated to a handle, mapped into the four-page frame and given back. The
 * fixture removes the driver after each test and restores the environment variable that the
 * capacity test rewrites.
 */
#include "platform/pc/ems.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/pc/interrupts.h"

namespace platform {
namespace {

class Ems : public testing::Test {
 protected:
  void SetUp() override {
    const char* v = std::getenv("KIVO_EMS_KB");
    // The value is copied because a later setenv may invalidate the pointer from getenv; nullopt
    // keeps an unset variable apart from an empty one, so TearDown can restore either.
    saved_ = v ? std::optional<std::string>(v) : std::nullopt;
    SetInterruptHost(nullptr);
  }
  void TearDown() override {
    if (saved_) setenv("KIVO_EMS_KB", saved_->c_str(), 1);
    else unsetenv("KIVO_EMS_KB");
    EmsConfigure(0);
  }

  // BX carries the page count or logical page, DX the handle and AL the physical page; a register
  // left out is set to zero.
  static Registers Call(uint8_t ah, uint16_t bx = 0, uint16_t dx = 0, uint8_t al = 0) {
    Registers r;
    r.set_ah(ah);
    r.set_al(al);
    r.bx = bx;
    r.dx = dx;
    Intr(0x67, r);
    return r;
  }
  static uint16_t AllocateOk(uint16_t pages) {
    Registers r = Call(kEmsAllocate, pages);
    EXPECT_EQ(r.ah(), kEmsOk);
    return r.dx;
  }
  static uint8_t MapStatus(uint16_t handle, uint16_t logical, uint8_t physical) {
    return Call(kEmsMapPage, logical, handle, physical).ah();
  }
  // The driver as a program finds it: the INT 67h vector's segment holds
  // the device name at offset 0Ah.
  static bool DriverFoundByName() {
    Registers r;
    // AH=35h asks DOS for an interrupt vector and AL=67h names it; the segment comes back in ES.
    r.ax = 0x3567;
    Intr(0x21, r);
    char name[9] = {};
    ReadRealMemory(Linear(r.es, kEmsNameOffset), name, 8);
    return std::string(name) == kEmsDeviceName;
  }

  std::optional<std::string> saved_;
};

TEST_F(Ems, CapacityComesFromTheEnvironmentAndDefaultsToNoDriver) {
  struct Case {
    const char* value;  // nullptr: unset
    bool present;
    int pages;
  };
  // A page is 16 KB and the size rounds down: 15 gives a driver with no pages, 1024 gives 64, and
  // 1000000 ends at kEmsMaxPages. Trailing text rejects the whole value, so 64k does not count as
  // 64.
  const Case cases[] = {
      {nullptr, false, 0}, {"", false, 0},     {"0", false, 0},      {"abc", false, 0},  {"64k", false, 0},
      {"-16", false, 0},   {"15", true, 0},    {"16", true, 1},      {"1024", true, 64}, {"1000000", true, kEmsMaxPages},
  };
  for (const Case& c : cases) {
    if (c.value) setenv("KIVO_EMS_KB", c.value, 1);
    else unsetenv("KIVO_EMS_KB");
    // -1 makes the driver take its size from the variable just set.
    EmsConfigure(-1);
    const std::string label = c.value ? c.value : "(unset)";
    EXPECT_EQ(EmsPresent(), c.present) << label;
    EXPECT_EQ(DriverFoundByName(), c.present) << label;
    EXPECT_EQ(EmsTotalPages(), c.pages) << label;
    if (c.present) {
      Registers r = Call(kEmsGetPageCounts);
      EXPECT_EQ(r.ah(), kEmsOk) << label;
      EXPECT_EQ(r.dx, c.pages) << label;
      EXPECT_EQ(r.bx, c.pages) << label;
    }
  }
}

TEST_F(Ems, WithoutADriverNothingAnswers) {
  EmsConfigure(0);
  Registers in;
  in.ax = 0x4000;
  in.bx = 0x1234;
  Registers r = in;
  Intr(0x67, r);
  // Unchanged registers mean that AH still holds 40h, the function number, and does not read as
  // success.
  EXPECT_EQ(r, in);
  EXPECT_FALSE(DriverFoundByName());
  EXPECT_EQ(EmsFramePage(0), nullptr);
}

TEST_F(Ems, StatusFrameAndVersion) {
  EmsConfigure(256);
  EXPECT_EQ(Call(kEmsGetStatus).ah(), kEmsOk);
  Registers f = Call(kEmsGetFrame);
  EXPECT_EQ(f.ah(), kEmsOk);
  EXPECT_EQ(f.bx, kEmsFrameSegment);
  Registers v = Call(kEmsGetVersion);
  EXPECT_EQ(v.ah(), kEmsOk);
  EXPECT_EQ(v.al(), 0x40);
  EmsSetVersion(0x32);
  EXPECT_EQ(Call(kEmsGetVersion).al(), 0x32);
  EXPECT_EQ(Call(0x4F).ah(), kEmsUndefinedFunction);
}

TEST_F(Ems, PagesKeepTheirBytesThroughTheFrame) {
  EmsConfigure(256);  // 16 pages
  const uint16_t a = AllocateOk(3);
  const uint16_t b = AllocateOk(2);
  EXPECT_NE(a, b);
  EXPECT_EQ(EmsFreePages(), 11);
  EXPECT_EQ(EmsOpenHandles(), 2);
  // Each logical page gets its own pattern through physical page 0.
  for (uint16_t h : {a, b}) {
    for (uint16_t page = 0; page < (h == a ? 3 : 2); ++page) {
      ASSERT_EQ(MapStatus(h, page, 0), kEmsOk);
      // The fill byte combines handle and page, for example 12h for page 2 of handle 1, so a
      // mix-up of either shows. Reusing frame page 0 replaces the previous mapping, and the bytes
      // must survive that.
      std::memset(EmsFramePage(0), (h * 16 + page) & 0xFF, kEmsPageBytes);
    }
  }
  // Read back through other physical pages, in another order.
  ASSERT_EQ(MapStatus(a, 2, 3), kEmsOk);
  ASSERT_EQ(MapStatus(b, 0, 1), kEmsOk);
  ASSERT_EQ(MapStatus(a, 0, 2), kEmsOk);
  EXPECT_EQ(EmsFramePage(3)[0], (a * 16 + 2) & 0xFF);
  EXPECT_EQ(EmsFramePage(3)[kEmsPageBytes - 1], (a * 16 + 2) & 0xFF);
  EXPECT_EQ(EmsFramePage(1)[100], (b * 16) & 0xFF);
  EXPECT_EQ(EmsFramePage(2)[9], (a * 16) & 0xFF);
  // One logical page at two physical pages is the same memory.
  ASSERT_EQ(MapStatus(a, 2, 0), kEmsOk);
  EmsFramePage(0)[5] = 0xEE;
  EXPECT_EQ(EmsFramePage(3)[5], 0xEE);
  // Unmapping (logical FFFFh) leaves the frame page empty.
  ASSERT_EQ(MapStatus(a, 0xFFFF, 0), kEmsOk);
  EXPECT_EQ(EmsFramePage(0), nullptr);
}

TEST_F(Ems, DeallocationReturnsPagesAndUnmapsThem) {
  EmsConfigure(128);  // 8 pages
  const uint16_t h = AllocateOk(8);
  EXPECT_EQ(EmsFreePages(), 0);
  ASSERT_EQ(MapStatus(h, 7, 1), kEmsOk);
  EXPECT_EQ(Call(kEmsDeallocate, 0, h).ah(), kEmsOk);
  EXPECT_EQ(EmsFreePages(), 8);
  EXPECT_EQ(EmsOpenHandles(), 0);
  EXPECT_EQ(EmsFramePage(1), nullptr);
  EXPECT_EQ(Call(kEmsDeallocate, 0, h).ah(), kEmsInvalidHandle);
}

TEST_F(Ems, EachRefusalHasTheDriversStatus) {
  EmsConfigure(128);  // 8 pages
  const uint16_t h = AllocateOk(5);
  struct Case {
    const char* what;
    Registers regs;
    uint8_t status;
  };
  auto regs = [](uint8_t ah, uint16_t bx, uint16_t dx, uint8_t al) {
    Registers r;
    r.set_ah(ah);
    r.set_al(al);
    r.bx = bx;
    r.dx = dx;
    return r;
  };
  // With 5 of 8 pages taken, 9 exceeds the total while 4 exceeds just the 3 free. The handle owns
  // logical pages 0 to 4 and the frame has 0 to 3, so 5 and 4 are the first values out of range.
  const Case cases[] = {
      {"zero pages", regs(kEmsAllocate, 0, 0, 0), kEmsZeroPages},
      {"more than exist", regs(kEmsAllocate, 9, 0, 0), kEmsMoreThanTotal},
      {"more than free", regs(kEmsAllocate, 4, 0, 0), kEmsMoreThanFree},
      {"map of an unknown handle", regs(kEmsMapPage, 0, static_cast<uint16_t>(h + 1), 0), kEmsInvalidHandle},
      {"logical page past the handle's", regs(kEmsMapPage, 5, h, 0), kEmsLogicalPageRange},
      {"physical page past the frame", regs(kEmsMapPage, 0, h, 4), kEmsPhysicalPageRange},
      {"free of an unknown handle", regs(kEmsDeallocate, 0, 0, 0), kEmsInvalidHandle},
  };
  for (const Case& c : cases) {
    Registers r = c.regs;
    Intr(0x67, r);
    EXPECT_EQ(r.ah(), c.status) << c.what;
  }
  EXPECT_EQ(EmsFreePages(), 3);  // nothing refused took pages
  EXPECT_EQ(EmsOpenHandles(), 1);
}

TEST_F(Ems, HandlesRunOut) {
  // One page per handle from the largest capacity makes handles run out before pages do.
  EmsConfigure(kEmsMaxPages * 16);
  int given = 0;
  for (;;) {
    Registers r = Call(kEmsAllocate, 1);
    if (r.ah() != kEmsOk) {
      EXPECT_EQ(r.ah(), kEmsNoMoreHandles);
      break;
    }
    ++given;
  }
  EXPECT_EQ(given, kEmsMaxHandles - 1);  // handle 0 is the system's
}

TEST_F(Ems, ArmedFailuresHitTheNthCallOfTheirFunctionOnly) {
  EmsConfigure(256);
  // Calls are counted per function: the first allocation passes and the second fails, while the
  // status call in between counts for neither.
  EmsFailNth(kEmsAllocate, 2, kEmsHardwareFault);
  EmsFailNth(kEmsMapPage, 1, kEmsInternalError);
  const uint16_t h = AllocateOk(1);
  ASSERT_EQ(MapStatus(h, 0, 0), kEmsInternalError);
  EXPECT_EQ(EmsFramePage(0), nullptr);  // the failed call did nothing
  EXPECT_EQ(MapStatus(h, 0, 0), kEmsOk);
  EXPECT_EQ(Call(kEmsGetStatus).ah(), kEmsOk);
  EXPECT_EQ(Call(kEmsAllocate, 2).ah(), kEmsHardwareFault);
  EXPECT_EQ(EmsFreePages(), 15);
  // An armed failure is used up once it fires, so this call succeeds and 15 free pages become 13.
  EXPECT_EQ(Call(kEmsAllocate, 2).ah(), kEmsOk);
  EXPECT_EQ(EmsFreePages(), 13);
}

}  // namespace
}  // namespace platform
