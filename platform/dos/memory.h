// Conventional memory as DOS keeps it: from segment 0 (the interrupt
// vectors) to the top of memory, with the free and used blocks above DOS
// in a chain of memory control blocks (MCBs).  An MCB is the paragraph just
// below its block: a signature ('M' for a block in the middle, 'Z' for the
// last), the owner (the PSP of the program the block belongs to, 0 when
// free) and the block's size in paragraphs.  A program's first block starts
// with its program segment prefix (PSP).
//
// On Linux nothing executes in this memory.  It holds the running program's
// image as DOS would have seen it, so that the program runner swaps a real
// image out to expanded memory or a swap file and back, and what the child
// program does to memory (allocating it, leaving it allocated, scribbling
// over it) can be followed and tested.  The process's own memory is never
// part of it.  The DOS memory calls work on it as DOS does: allocation by
// first fit, coalescing free neighbours on the way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

constexpr uint8_t kMcbMiddle = 'M';
constexpr uint8_t kMcbLast = 'Z';
constexpr uint16_t kParagraph = 16;
// DOS's error for a broken chain, and for a segment that is not a block.
constexpr int kDosMcbDestroyed = 7;
constexpr int kDosInvalidBlock = 9;

// The fields of a program segment prefix, by their offsets in it.
constexpr uint16_t kPspExitCall = 0x00;     // INT 20h, the old way out
constexpr uint16_t kPspMemoryTop = 0x02;    // the segment just past the program's block
constexpr uint16_t kPspParent = 0x16;       // the parent's PSP
constexpr uint16_t kPspEnvironment = 0x2C;  // the environment block's segment
constexpr uint16_t kPspDosCall = 0x50;      // INT 21h, RETF
constexpr uint16_t kPspFcb1 = 0x5C;         // the two default FCBs, from the command tail
constexpr uint16_t kPspFcb2 = 0x6C;
constexpr uint16_t kPspTail = 0x80;         // the command tail: its length, its characters, kTailEnd
constexpr uint16_t kPspBytes = 0x100;
constexpr uint8_t kTailEnd = 0x0D;          // a command tail ends with a carriage return

class DosMemory {
 public:
  // Memory below `top` (A000h: 640 KB), all of it free in one 'Z' block
  // whose MCB is at firstMcb; below that, DOS (owner 8).
  explicit DosMemory(uint16_t firstMcb = 0x0100, uint16_t top = 0xA000);

  uint16_t FirstMcb() const noexcept { return firstMcb_; }
  uint16_t Top() const noexcept { return top_; }
  std::size_t Bytes() const noexcept { return memory_.size(); }

  // Raw access by linear address; false (nothing copied) when the range
  // leaves the memory.
  bool Read(uint32_t linear, void* dest, std::size_t n) const noexcept;
  bool Write(uint32_t linear, const void* src, std::size_t n) noexcept;
  // A byte and a word at segment:offset (outside the memory: read as 0,
  // written nowhere).
  uint8_t Byte(uint16_t segment, uint16_t offset) const noexcept;
  void SetByte(uint16_t segment, uint16_t offset, uint8_t value) noexcept;
  uint16_t Word(uint16_t segment, uint16_t offset) const noexcept;
  void SetWord(uint16_t segment, uint16_t offset, uint16_t value) noexcept;
  // The whole memory (tests compare images).
  const std::vector<uint8_t>& Image() const noexcept { return memory_; }

  // The fields of the MCB at a segment.
  uint8_t McbSignature(uint16_t mcb) const noexcept { return Byte(mcb, 0); }
  uint16_t McbOwner(uint16_t mcb) const noexcept { return Word(mcb, 1); }
  uint16_t McbSize(uint16_t mcb) const noexcept { return Word(mcb, 3); }
  void SetMcb(uint16_t mcb, uint8_t signature, uint16_t owner, uint16_t size) noexcept;
  // The MCB after this one (segment + size + 1).
  static uint32_t NextMcb(uint16_t mcb, uint16_t size) noexcept { return uint32_t{mcb} + size + 1; }

  // The MCBs from the first to the last, in order; empty when the chain is
  // broken (a bad signature, a block past the top of memory).
  std::vector<uint16_t> Chain() const;
  bool ChainIntact() const { return !Chain().empty(); }

  // DOS's current process: the owner of the blocks Allocate gives out.
  uint16_t CurrentPsp = 0;

  // INT 21h AH = 48h: 0 and the new block's segment; 8 (not enough memory)
  // with the largest free block in `largest`; 7 for a broken chain.
  int Allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest);
  // The largest free block (AH = 48h with BX = FFFFh), after coalescing.
  uint16_t LargestFree();
  // INT 21h AH = 49h: 9 when segment is not the start of a block in the
  // chain, 7 for a broken chain.
  int Free(uint16_t segment);
  // INT 21h AH = 4Ah: shrinks or grows the block at segment (growing into
  // the free blocks after it); 8 with the most it can have in `largest`.
  int Resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);

  // Loads a program the way DOS's EXEC lays it out: an environment block
  // holding `environment` (NUL-separated entries, then the empty entry, the
  // word 1 and the program's name), then the program's block of
  // `paragraphs` starting with its PSP (INT 20h, the top of memory, the
  // parent, the environment segment, an empty command tail).  The program
  // becomes the current process.  The PSP's segment, or 0 without room.
  uint16_t LoadProgram(uint16_t paragraphs, std::string_view environment, std::string_view programName);

 private:
  bool ValidMcb(uint32_t mcb) const noexcept;
  // Merges the free blocks that follow a free block into it.
  void Coalesce(uint16_t mcb);
  // Splits the block at mcb after `paragraphs`, the rest a free block.
  void Split(uint16_t mcb, uint16_t paragraphs);
  int FindBlock(uint16_t segment, uint16_t& mcb) const;

  uint16_t firstMcb_, top_;
  std::vector<uint8_t> memory_;
};

// The machine's conventional memory: on first use the running program is
// loaded into it (a block of a typical DOS program's size and one more
// block it took from DOS).  Tests install their own.
DosMemory& ConventionalMemory();
void SetConventionalMemory(DosMemory* memory) noexcept;  // nullptr: the machine's

}  // namespace platform
