// An expanded-memory driver (LIM EMS 4.0) as the programs met it through
// INT 67h: logical pages of 16 KB given out to handles, a page frame of four
// physical pages at segment E000h through which a mapped logical page is
// read and written, and the status the driver answers in AH.
//
// A Linux machine has no such memory, so the driver is emulated: its
// capacity comes from KIVO_EMS_KB (kilobytes, whole 16 KB pages; unset,
// empty, 0 or not a number: no driver, as on a PC without one).  The plain
// DOS host routes INT 67h here and reports the driver's INT 67h vector and
// device name ("EMMXXXX0") only when one is present.  Tests set the
// capacity and the version and make single calls fail.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/pc/interrupts.h"

namespace platform {

constexpr uint16_t kEmsFrameSegment = 0xE000;
constexpr std::size_t kEmsPageBytes = 16384;
constexpr int kEmsPhysicalPages = 4;
// Where the INT 67h vector points: the driver's device header, whose name
// lies at offset 0Ah.
constexpr uint16_t kEmsDriverSegment = 0x0C90;
constexpr uint16_t kEmsEntryOffset = 0x0012;
constexpr uint16_t kEmsNameOffset = 0x000A;
constexpr char kEmsDeviceName[] = "EMMXXXX0";
// The most a LIM 4.0 driver manages (32 MB) and the handles it gives out.
constexpr int kEmsMaxPages = 2048;
constexpr int kEmsMaxHandles = 255;

// The status codes of AH.
enum EmsStatus : uint8_t {
  kEmsOk = 0x00,
  kEmsInternalError = 0x80,
  kEmsHardwareFault = 0x81,
  kEmsInvalidHandle = 0x83,
  kEmsUndefinedFunction = 0x84,
  kEmsNoMoreHandles = 0x85,
  kEmsContextSaved = 0x86,
  kEmsMoreThanTotal = 0x87,
  kEmsMoreThanFree = 0x88,
  kEmsZeroPages = 0x89,
  kEmsLogicalPageRange = 0x8A,
  kEmsPhysicalPageRange = 0x8B,
};

// The functions the programs call (AH).
enum EmsFunction : uint8_t {
  kEmsGetStatus = 0x40,       // AH status
  kEmsGetFrame = 0x41,        // BX frame segment
  kEmsGetPageCounts = 0x42,   // BX free pages, DX total pages
  kEmsAllocate = 0x43,        // BX pages in, DX handle out
  kEmsMapPage = 0x44,         // AL physical, BX logical (FFFFh unmaps), DX handle
  kEmsDeallocate = 0x45,      // DX handle
  kEmsGetVersion = 0x46,      // AL version in BCD (40h: 4.0)
};

// INT 67h of the emulated driver.  Without a driver nothing answers: the
// registers come back as they went (a program must test for the device
// name first, as it did on DOS).
void EmsInterrupt(Registers& regs);

// Whether a driver is present (reads KIVO_EMS_KB on first use).
bool EmsPresent();

// The 16 KB of the logical page mapped at a physical page of the frame,
// nullptr when none is mapped there (or physical is out of 0..3).  This is
// the page frame's memory: what is written through it is the page's.
uint8_t* EmsFramePage(int physical);

// Pages and handles in use, for tests and diagnostics.
int EmsFreePages();
int EmsTotalPages();
int EmsOpenHandles();

// Test seams.  EmsConfigure sets a capacity in kilobytes (0 or less: no
// driver) and drops every handle, mapping and armed failure; a negative
// value goes back to what KIVO_EMS_KB says.  The version is in BCD.
void EmsConfigure(int kilobytes);
void EmsSetVersion(uint8_t bcd);
// The nth call of function from now (1 = the next) answers status and does
// nothing.  Several may be armed, each counting on its own.
void EmsFailNth(uint8_t function, int n, uint8_t status);

}  // namespace platform
