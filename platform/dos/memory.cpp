/*
 * Simulates DOS conventional memory as a byte array holding a chain of memory control blocks
 * (MCBs), each one paragraph placed just before the block it describes. Allocate, Free and Resize
 * work by rewriting those headers inside the array, so a stray Write can damage the chain, and the
 * walkers check it before they trust it. LoadProgram builds an environment and a PSP on top of
 * Allocate and makes the new program current, which decides the owner of later blocks.
 * ConventionalMemory hands out an installed instance or a default one built on first use.
 */
#include "platform/dos/memory.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/dos/path.h"

namespace platform {

namespace {
// The instructions a PSP holds, and an FCB's name: eight characters and three.
constexpr uint8_t kOpInt = 0xCD, kOpRetf = 0xCB;
constexpr uint16_t kFcbNameChars = 11;
}  // namespace

// memory_ is sized from top_, so top_ must be initialised first. The whole range starts as one
// free last block: 0x0700 and 0xA000 give a size of 0x98FF paragraphs, the MCB itself taking the
// one left over.
DosMemory::DosMemory(uint16_t firstMcb, uint16_t top)
    : firstMcb_(firstMcb), top_(std::max<uint16_t>(top, static_cast<uint16_t>(firstMcb + 2))),
      memory_(static_cast<std::size_t>(top_) * kParagraph, 0) {
  SetMcb(firstMcb_, kMcbLast, 0, static_cast<uint16_t>(top_ - firstMcb_ - 1));
}

bool DosMemory::Read(uint32_t linear, void* dest, std::size_t n) const noexcept {
  // The first test keeps the subtraction from wrapping; adding linear and n instead could
  // overflow.
  if (linear > memory_.size() || n > memory_.size() - linear) return false;
  if (n) std::memcpy(dest, memory_.data() + linear, n);
  return true;
}

bool DosMemory::Write(uint32_t linear, const void* src, std::size_t n) noexcept {
  if (linear > memory_.size() || n > memory_.size() - linear) return false;
  if (n) std::memcpy(memory_.data() + linear, src, n);
  return true;
}

uint8_t DosMemory::Byte(uint16_t segment, uint16_t offset) const noexcept {
  // Segment 0xFFFF with a high offset lies past 1 MB, so the sum needs 32 bits. Outside the array
  // reads give 0 and SetByte does nothing.
  const uint32_t at = uint32_t{segment} * kParagraph + offset;
  return at < memory_.size() ? memory_[at] : 0;
}

void DosMemory::SetByte(uint16_t segment, uint16_t offset, uint8_t value) noexcept {
  const uint32_t at = uint32_t{segment} * kParagraph + offset;
  if (at < memory_.size()) memory_[at] = value;
}

uint16_t DosMemory::Word(uint16_t segment, uint16_t offset) const noexcept {
  // Low byte first. The offset wraps within the segment: a word at 0xFFFF takes its high byte from
  // offset 0.
  return static_cast<uint16_t>(Byte(segment, offset) | (Byte(segment, static_cast<uint16_t>(offset + 1)) << 8));
}

void DosMemory::SetWord(uint16_t segment, uint16_t offset, uint16_t value) noexcept {
  SetByte(segment, offset, static_cast<uint8_t>(value & 0xFF));
  SetByte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void DosMemory::SetMcb(uint16_t mcb, uint8_t signature, uint16_t owner, uint16_t size) noexcept {
  SetByte(mcb, 0, signature);
  SetWord(mcb, 1, owner);
  SetWord(mcb, 3, size);
}

// Takes 32 bits because the paragraph after a large block may exceed 0xFFFF; the test against top_
// makes the narrowing below lossless.
bool DosMemory::ValidMcb(uint32_t mcb) const noexcept {
  if (mcb >= top_) return false;
  const auto m = static_cast<uint16_t>(mcb);
  const uint8_t sig = McbSignature(m);
  if (sig != kMcbMiddle && sig != kMcbLast) return false;
  const uint32_t next = NextMcb(m, McbSize(m));
  // A middle block must leave room for the MCB after it.
  return sig == kMcbLast ? next <= top_ : next < top_;
}

// An empty result means a damaged chain, since an intact one holds at least the first MCB.
std::vector<uint16_t> DosMemory::Chain() const {
  std::vector<uint16_t> chain;
  uint32_t mcb = firstMcb_;
  for (;;) {
    if (!ValidMcb(mcb)) return {};
    const auto m = static_cast<uint16_t>(mcb);
    chain.push_back(m);
    if (McbSignature(m) == kMcbLast) return chain;
    mcb = NextMcb(m, McbSize(m));
  }
}

// Absorbs the free blocks that follow, keeping this block's owner and taking over the absorbed
// signature, so the last mark moves down with the merge. Each absorbed header becomes usable
// space: sizes 3 and 4 merge to 8.
void DosMemory::Coalesce(uint16_t mcb) {
  while (McbSignature(mcb) == kMcbMiddle) {
    const uint32_t next = NextMcb(mcb, McbSize(mcb));
    if (!ValidMcb(next) || McbOwner(static_cast<uint16_t>(next)) != 0) return;
    const auto n = static_cast<uint16_t>(next);
    const uint32_t size = uint32_t{McbSize(mcb)} + McbSize(n) + 1;
    if (size > 0xFFFF) return;  // a block cannot span more than 1 MB of paragraphs
    SetMcb(mcb, McbSignature(n), McbOwner(mcb), static_cast<uint16_t>(size));
  }
}

// Cuts the block down and turns the remainder into a free one, whose header costs a paragraph: 10
// split at 4 leaves 5. With just one paragraph over, the remainder is a free block of size 0.
void DosMemory::Split(uint16_t mcb, uint16_t paragraphs) {
  const uint16_t size = McbSize(mcb);
  if (paragraphs >= size) return;
  const auto rest = static_cast<uint16_t>(mcb + paragraphs + 1);
  // Written before the block's own header, because it inherits the signature that the next line
  // overwrites.
  SetMcb(rest, McbSignature(mcb), 0, static_cast<uint16_t>(size - paragraphs - 1));
  SetMcb(mcb, kMcbMiddle, McbOwner(mcb), paragraphs);
}

int DosMemory::FindBlock(uint16_t segment, uint16_t& mcb) const {
  const std::vector<uint16_t> chain = Chain();
  if (chain.empty()) return kDosMcbDestroyed;
  for (uint16_t m : chain) {
    // Only the exact start of a block matches; a segment inside one is refused.
    if (uint32_t{m} + 1 == segment) {
      mcb = m;
      return 0;
    }
  }
  return kDosInvalidBlock;
}

// First fit, merging free runs as it reaches them. On kDosNotEnoughMemory, largest holds the
// biggest free block met; the merges stay even when the request fails.
int DosMemory::Allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
  largest = 0;
  if (!ChainIntact()) return kDosMcbDestroyed;
  uint32_t mcb = firstMcb_;
  for (;;) {
    const auto m = static_cast<uint16_t>(mcb);
    if (McbOwner(m) == 0) {
      Coalesce(m);
      const uint16_t size = McbSize(m);
      if (size >= paragraphs) {
        Split(m, paragraphs);
        // An owner of 0 would leave the block marked free, so a nonzero one stands in when no
        // program is current.
        SetWord(m, 1, CurrentPsp != 0 ? CurrentPsp : 8);
        segment = static_cast<uint16_t>(m + 1);
        return 0;
      }
      largest = std::max(largest, size);
    }
    if (McbSignature(m) == kMcbLast) break;
    mcb = NextMcb(m, McbSize(m));
    if (!ValidMcb(mcb)) return kDosMcbDestroyed;
  }
  return kDosNotEnoughMemory;
}

uint16_t DosMemory::LargestFree() {
  uint16_t segment = 0, largest = 0;
  // Nothing is 65535 paragraphs in real mode, so this only measures (and
  // coalesces, as DOS does on every allocation).
  if (Allocate(0xFFFF, segment, largest) == 0) {
    Free(segment);
    return 0xFFFF;
  }
  // A damaged chain gives 0 too, as Allocate clears largest before checking.
  return largest;
}

int DosMemory::Free(uint16_t segment) {
  uint16_t mcb = 0;
  if (int e = FindBlock(segment, mcb)) return e;
  // Neighbours are not merged here; a later Allocate or a growing Resize does that.
  SetWord(mcb, 1, 0);
  return 0;
}

int DosMemory::Resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
  uint16_t mcb = 0;
  largest = 0;
  if (int e = FindBlock(segment, mcb)) return e;
  const uint16_t size = McbSize(mcb);
  if (paragraphs <= size) {
    Split(mcb, paragraphs);
    return 0;
  }
  // What the block could reach: itself and the free blocks after it.
  uint32_t reach = size;
  // Measures without writing, so a request that cannot be met leaves the chain unchanged. A block
  // of 4 followed by a free 5 can reach 10.
  uint16_t at = mcb;
  while (McbSignature(at) == kMcbMiddle) {
    const uint32_t next = NextMcb(at, McbSize(at));
    if (!ValidMcb(next) || McbOwner(static_cast<uint16_t>(next)) != 0) break;
    at = static_cast<uint16_t>(next);
    reach += uint32_t{McbSize(at)} + 1;
  }
  if (reach < paragraphs) {
    largest = static_cast<uint16_t>(std::min<uint32_t>(reach, 0xFFFF));
    return kDosNotEnoughMemory;
  }
  // Merging may take in more than was asked for; Split gives the excess back as a free block.
  Coalesce(mcb);
  Split(mcb, paragraphs);
  return 0;
}

// Returns the new PSP segment, or 0 with CurrentPsp unchanged when either block cannot be had.
// Entries in environment must carry their own terminating zeros, as only the list's end is added
// here.
uint16_t DosMemory::LoadProgram(uint16_t paragraphs, std::string_view environment, std::string_view programName) {
  std::string env(environment);
  env += '\0';  // the empty entry that ends the list
  env += '\1';
  env += '\0';
  env += programName;
  env += '\0';
  // Rounds up to whole paragraphs: an empty environment and a 14-character name make 18 bytes, so
  // 2.
  const auto envParas = static_cast<uint16_t>((env.size() + kParagraph - 1) / kParagraph);
  const uint16_t parent = CurrentPsp;
  uint16_t envSeg = 0, psp = 0, largest = 0;
  if (Allocate(envParas, envSeg, largest) != 0) return 0;
  if (Allocate(paragraphs, psp, largest) != 0) {
    Free(envSeg);
    return 0;
  }
  // Allocate gave both blocks to the previous owner, as the PSP segment was not yet known; the MCB
  // lies one paragraph below each.
  SetWord(static_cast<uint16_t>(envSeg - 1), 1, psp);
  SetWord(static_cast<uint16_t>(psp - 1), 1, psp);
  Write(uint32_t{envSeg} * kParagraph, env.data(), env.size());
  const uint32_t base = uint32_t{psp} * kParagraph;
  std::memset(memory_.data() + base, 0, kPspBytes);
  SetByte(psp, kPspExitCall, kOpInt);  // INT 20h
  SetByte(psp, kPspExitCall + 1, 0x20);
  SetWord(psp, kPspMemoryTop, static_cast<uint16_t>(psp + paragraphs));
  // A program started with no current one becomes its own parent.
  SetWord(psp, kPspParent, parent != 0 ? parent : psp);
  SetWord(psp, kPspEnvironment, envSeg);
  SetByte(psp, kPspDosCall, kOpInt);  // INT 21h, RETF
  SetByte(psp, kPspDosCall + 1, 0x21);
  SetByte(psp, kPspDosCall + 2, kOpRetf);
  // Names are blank-padded from byte 1; byte 0 of each FCB stays zero from the memset.
  for (uint16_t fcb : {kPspFcb1, kPspFcb2})
    for (uint16_t i = 1; i <= kFcbNameChars; ++i) SetByte(psp, static_cast<uint16_t>(fcb + i), ' ');
  SetByte(psp, kPspTail, 0);
  SetByte(psp, kPspTail + 1, kTailEnd);
  CurrentPsp = psp;
  return psp;
}

namespace {

DosMemory* g_installed = nullptr;

// The running program as DOS would have held it: code and data in its
// block (a pattern stands for them: the image is what is swapped, not the
// process), and a block it allocated from DOS after it.
DosMemory& Machine() {
  // Built once, on the first call, so the drive letter in the program name is the one current
  // then.
  static DosMemory machine = [] {
    DosMemory memory(0x0700, 0xA000);
    DosMemory* m = &memory;
    std::string name = "PROGRAM.EXE";
    char self[4096];
    // readlink adds no terminator, so the length it returns bounds the string; on failure the
    // default name stays.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
      std::string base(self, static_cast<std::size_t>(n));
      base = base.substr(base.find_last_of('/') + 1);
      std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      if (!base.empty()) name = base + ".EXE";
    }
    constexpr uint16_t kProgramParagraphs = 0x5000;  // 320 KB
    constexpr uint16_t kHeapParagraphs = 0x0400;     // 16 KB
    const uint16_t psp = m->LoadProgram(kProgramParagraphs, {}, std::string(1, CurrentDrive()) + ":\\" + name);
    uint32_t seed = 0x2F6E2B1u;
    auto fill = [&](uint32_t from, uint32_t to) {
      for (uint32_t a = from; a < to; ++a) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so a higher byte is used. The fixed
        // seed gives the same sequence in every run.
        const auto b = static_cast<uint8_t>(seed >> 16);
        m->Write(a, &b, 1);
      }
    };
    // Starts 0x10 paragraphs (256 bytes) in, leaving the PSP just built intact.
    fill((uint32_t{psp} + 0x10) * kParagraph, (uint32_t{psp} + kProgramParagraphs) * kParagraph);
    uint16_t heap = 0, largest = 0;
    if (m->Allocate(kHeapParagraphs, heap, largest) == 0)
      fill(uint32_t{heap} * kParagraph, (uint32_t{heap} + kHeapParagraphs) * kParagraph);
    return memory;
  }();
  return machine;
}

}  // namespace

DosMemory& ConventionalMemory() { return g_installed ? *g_installed : Machine(); }

// The pointer is borrowed, so the object must outlive its use here; null brings back the default
// machine.
void SetConventionalMemory(DosMemory* memory) noexcept { g_installed = memory; }

}  // namespace platform
