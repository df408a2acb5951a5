// An extended-memory driver (XMS 3.0, as HIMEM.SYS gave it) as the programs
// met it: found through INT 2Fh (AX = 4300h answers AL = 80h when it is
// loaded, AX = 4310h gives its entry point in ES:BX) and called far at that
// entry point with the function in AH.  It hands out blocks of extended
// memory in kilobytes under 16-bit handles and moves bytes between them and
// the program's own memory; a call answers AX = 1, or AX = 0 with the error
// in BL.
//
// A Linux machine has no such memory, so the driver is emulated: its
// capacity comes from KIVO_XMS_KB (kilobytes; unset, empty, 0 or not a
// number: no driver, as on a PC without one).  The plain DOS host answers
// INT 2Fh and the far call for it only when one is present.  Tests set the
// capacity and make single calls fail.
#pragma once
#include <cstdint>

#include "platform/pc/interrupts.h"

namespace platform {

// Where INT 2Fh AX = 4310h says the driver's entry point is.
constexpr uint16_t kXmsEntrySegment = 0x0D12;
constexpr uint16_t kXmsEntryOffset = 0x0000;
// The INT 2Fh calls that find it, and the answer of the first.
constexpr uint16_t kXmsInstallCheck = 0x4300;
constexpr uint16_t kXmsGetEntry = 0x4310;
constexpr uint8_t kXmsInstalled = 0x80;
// Sizes travel in 16-bit kilobyte counts, so a driver manages at most
// 65535 KB; HIMEM's default number of handles.
constexpr int kXmsMaxKb = 65535;
constexpr int kXmsMaxHandles = 32;
constexpr uint16_t kXmsVersion = 0x0300;  // BCD, in AX of function 00h

// The functions (AH).
enum XmsFunction : uint8_t {
  kXmsGetVersion = 0x00,   // AX version, BX revision, DX 1 when an HMA exists
  kXmsQueryFree = 0x08,    // AX largest free block, DX total free (KB)
  kXmsAllocate = 0x09,     // DX kilobytes in, DX handle out
  kXmsFreeBlock = 0x0A,    // DX handle
  kXmsMoveBlock = 0x0B,    // the move structure (see XmsMoveStruct)
  kXmsHandleInfo = 0x0E,   // DX handle in; BH lock count, BL free handles, DX size (KB)
};

// The error codes of BL.
enum XmsErrorCode : uint8_t {
  kXmsNotImplemented = 0x80,
  kXmsVdiskFound = 0x81,
  kXmsA20Error = 0x82,
  kXmsAllMemoryAllocated = 0xA0,
  kXmsAllHandlesInUse = 0xA1,
  kXmsInvalidHandle = 0xA2,
  kXmsInvalidSourceHandle = 0xA3,
  kXmsInvalidSourceOffset = 0xA4,
  kXmsInvalidDestHandle = 0xA5,
  kXmsInvalidDestOffset = 0xA6,
  kXmsInvalidLength = 0xA7,
  kXmsInvalidOverlap = 0xA8,
  kXmsParityError = 0xA9,
  kXmsBlockLocked = 0xAB,
};

// What function 0Bh moves: length bytes from the source to the destination.
// Handle 0 stands for the program's own memory, whose offset is then the
// address of the bytes.  On DOS that address was a far pointer packed into
// the 32-bit offset and the structure was 16 bytes at DS:SI; a Linux
// address needs 64 bits, so the offsets are wide and the structure goes
// with the call instead of in DS:SI.  The length must be even.
struct XmsMoveStruct {
  uint32_t length = 0;
  uint16_t sourceHandle = 0;
  uint64_t sourceOffset = 0;
  uint16_t destHandle = 0;
  uint64_t destOffset = 0;
};

// A far call to the emulated driver's entry point (the plain DOS host makes
// it for a FarCall to kXmsEntrySegment:kXmsEntryOffset).  Without a driver
// nothing answers: the registers come back as they went.  move is the
// structure of function 0Bh.
void XmsEntryCall(Registers& regs, XmsMoveStruct* move);

// Whether a driver is present (reads KIVO_XMS_KB on first use).
bool XmsPresent();

// Kilobytes free and in all, and handles in use, for tests and diagnostics.
int XmsFreeKb();
int XmsTotalKb();
int XmsOpenHandles();

// Test seams.  XmsConfigure sets a capacity in kilobytes (0 or less: no
// driver; more than kXmsMaxKb is cut to it) and drops every handle and
// armed failure; a negative value goes back to what KIVO_XMS_KB says.
void XmsConfigure(int kilobytes);
// The nth call of function from now (1 = the next) answers AX = 0 with
// error in BL and does nothing.  Several may be armed, each counting on
// its own.
void XmsFailNth(uint8_t function, int n, uint8_t error);

}  // namespace platform
