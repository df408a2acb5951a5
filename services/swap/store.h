// Growable random-access byte stores kept outside the program's own memory:
// in a temporary disk file, in expanded memory (EMS) or in extended memory
// (XMS).  A caller creates a store of one kind and works on it through its
// handle whatever the kind; every operation reports through SwapError.
// Each back end closes its open stores at program exit (for the disk kind
// that erases the swap files), through the runtime's exit chain, which also
// runs when the program ends on SIGTERM, SIGHUP or SIGINT.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dos/file.h"

namespace services {

enum SwapKind : int16_t {
  kSwapDisk = 0,
  kSwapEms = 1,
  kSwapXms = 2,
};

// SwapError: 0, or the back end's code.
constexpr int16_t kSwapOk = 0;
constexpr int16_t kSwapXmsBase = 7000;        // + the XMS driver's error; 7000 alone: no driver
constexpr int16_t kSwapXmsBeyondMax = 7500;
constexpr int16_t kSwapDiskBase = 8000;       // + the DOS error of the file operation (101: short write)
constexpr int16_t kSwapDiskBeyondMax = 8500;  // a position or a write beyond the maximum size
constexpr int16_t kSwapDiskNoSpace = 8501;    // the drive has less free space than the initial size
constexpr int16_t kSwapEmsBase = 9000;        // + the EMS driver's status; 9000 alone: no driver
constexpr int16_t kSwapEmsBeyondMax = 9500;
// A handle or a store record that cannot be allocated (DOS's "not enough
// memory"), when the heap-error policy returns nil.
constexpr int16_t kSwapNoMemory = 8008;

// The swap store's state.
struct SwapGlobals {
  // The result of the last swap-store operation.
  int16_t SwapError = kSwapOk;
  // The free space a drive must have over it to be chosen for a new swap
  // file; every DiskStoreCreate sets it to its initial size.
  int32_t SwapMinFree = 0;
};
SwapGlobals& SwapState() noexcept;

struct SwapHandle {
  int16_t kind = kSwapDisk;
  void* store = nullptr;  // the back end's store record
};

// Creates a store of the kind (initial size: the free space it needs; it
// is not reserved) that may grow to maxSize bytes.  Nil with SwapError set
// when the back end cannot; a kind that is none of the three gives a handle
// on which every operation does nothing.  A handle that cannot be allocated
// is 8008 (not enough memory), when the heap-error policy returns nil.
SwapHandle* SwapCreate(int16_t kind, int32_t initialSize, int32_t maxSize);
// Positions and counts are taken in 64 bits; a negative position lies
// beyond the store.  On a nil handle these do nothing (SwapError stays).
void SwapSeek(SwapHandle* h, int32_t position);
void SwapRead(SwapHandle* h, void* buffer, int32_t count);
void SwapWrite(SwapHandle* h, const void* buffer, int32_t count);
// Closes the store (its file erased, its memory freed) and frees the handle.
void SwapClose(SwapHandle* h);

// The back ends' buffer arithmetic.  On DOS a buffer was a far pointer,
// stepped through its linear address so that it could cross segments; on
// Linux it is an ordinary address, and these only turn it into a number
// and back (the extended-memory move takes the program's bytes so).
inline std::uintptr_t PtrToLinear(const void* p) noexcept { return reinterpret_cast<std::uintptr_t>(p); }
inline void* LinearToPtr(std::uintptr_t a) noexcept { return reinterpret_cast<void*>(a); }

// ------------------------------------------------------------ disk back end

// One open disk store, on the list of all of them (newest first).
struct DiskStore {
  DiskStore* next = nullptr;
  platform::DosFile file;
  int32_t maxSize = 0;
  std::string fileName;  // the full name of the swap file
  int16_t mode = 2;      // created new, erased when closed
};

// The disk back end; the dispatcher calls these with the handle's store.
// The file is made new (never an existing one, no link followed, mode 0600);
// a name that is taken meanwhile is drawn again.
DiskStore* DiskStoreCreate(int32_t initialSize, int32_t maxSize);
void DiskSeek(DiskStore* store, int32_t position);
// Reads count bytes; what the file does not hold is zero-filled (a range
// never written reads as zeros, successfully) and the position still
// advances by count.  A read that fails is 8000 + its DOS error, with the
// rest of the buffer zero-filled.
void DiskRead(DiskStore* store, void* buffer, int32_t count);
void DiskWrite(DiskStore* store, const void* buffer, int32_t count);
void DiskClose(DiskStore* store);

// Bytes a disk transfer moves at a time.
constexpr int32_t kDiskChunk = 32768;

// A swap file name from the clock: "~", the hundredths of a second in three
// digits, the seconds and the minutes in two, ".V" and the hour in two, so
// 13:45:07.89 gives "~0890745.V13".
std::string MakeSwapName();
// The full name of a new swap file: in TMP's folder when that names one
// (a DOS path or a host path), else in the current folder of the current
// drive, or of the first drive from C, that has more free space than
// SwapMinFree, else in the current folder; never the name of an existing
// file.
std::string ChooseSwapPath();

// The open disk stores, newest first (tests and diagnostics).
DiskStore* DiskStoreList() noexcept;

}  // namespace services
