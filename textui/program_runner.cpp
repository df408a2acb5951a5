/*
 * Runs a child program the way a swapping DOS runner does, on a modelled conventional memory,
 * while the host starts the real process. RunProgram and RunCommandWords find the program and
 * build the host command; RunChildSwapped packs the private environment and picks the flags;
 * SwapCore saves the image to expanded memory or a file and fills the ResidentArea in the PSP;
 * ResidentPart frees memory, starts the child and has SwapBack restore the image. The two ends of
 * a swap share the block list, sizes and handle through the ResidentArea, and ProgramRunner()
 * holds the environment table, swap file name and exit link.
 */
#include "textui/program_runner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstring>

#include "platform/dos/env.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/pc/ems.h"
#include "platform/pc/interrupts.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"

namespace textui {

ProgramRunnerState& ProgramRunner() noexcept {
  static ProgramRunnerState state;
  return state;
}

namespace {

using platform::DosMemory;
using platform::Registers;
namespace ra = resident;

// The resident part's code as it lies in the ResidentArea: nothing here
// executes it, but the image holds it where DOS would, ending in the
// interrupt return the divide-error vector points at.
const std::array<uint8_t, ra::kCodeBytes>& ResidentCode() {
  static const auto code = [] {
    std::array<uint8_t, ra::kCodeBytes> c{};
    c.fill(0x90);
    c.back() = 0xCF;
    return c;
  }();
  return code;
}

DosMemory& Memory() { return platform::ConventionalMemory(); }

// Widened to 32 bits before the multiplication, so the result may pass 64 KB: 0x1234:0x0010 is
// 0x12350.
constexpr uint32_t Linear(uint16_t segment, uint32_t offset) noexcept { return uint32_t{segment} * 16 + offset; }

// INT 0's vector, the divide error's, heads the vector table at 0000:0000.
constexpr uint16_t kDivideVectorOffset = 0, kDivideVectorSegment = 2;
// Where the program's code starts unless a test moves it: this many
// paragraphs above its PSP.
constexpr uint16_t kCodeAbovePsp = 0x100;

// The cast matters: toupper is undefined for the negative values a plain char can hold.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsSep(char c) { return c == '\\' || c == '/'; }
std::string UpperCopy(std::string_view s) {
  std::string u(s);
  std::transform(u.begin(), u.end(), u.begin(), Upper);
  return u;
}

// ------------------------------------------------------------ names

std::size_t LastPartStart(std::string_view name) {
  // Gives 7 for "C:\DOS\EDIT", 2 for "C:EDIT" and 0 for "EDIT". A name ending in a separator gives
  // its own length, that is, an empty last part.
  const std::size_t sep = name.find_last_of("\\/");
  if (sep != std::string_view::npos) return sep + 1;
  return name.size() >= 2 && name[1] == ':' ? 2 : 0;
}

// Only the last part of a name can carry its extension: "..\DIR.X\PROG"
// has none.
bool HasExtension(std::string_view name) {
  const std::string_view last = name.substr(LastPartStart(name));
  const std::size_t dot = last.find_last_of('.');
  // A dot at either end of the last part does not count, so ".PROFILE" and "PROG." have no
  // extension.
  return dot != std::string_view::npos && dot > 0 && dot + 1 < last.size();
}

bool IsComOrExe(std::string_view name) {
  // The last part must be longer than the extension itself: "A.COM" passes, a bare ".COM" does
  // not.
  if (name.size() - LastPartStart(name) <= 4) return false;
  const std::string ext = UpperCopy(name.substr(name.size() - 4));
  return ext == ".COM" || ext == ".EXE";
}

bool NamesAFolder(std::string_view name) {
  return name.find_first_of("\\/") != std::string_view::npos || (name.size() >= 2 && name[1] == ':');
}

// A candidate tested as DOS tested it (the name with its extension, or
// ".COM" and ".EXE" added), then as the host names its programs (without
// ".COM" or ".EXE", or bare).
bool TestCandidate(std::string& candidate, bool hasExt) {
  // candidate is changed only on success. "EDIT.EXE" is tried as it stands and then as "EDIT";
  // "RUN.BAT" only as it stands; "EDIT" as "EDIT.COM", "EDIT.EXE" and last as "EDIT".
  if (hasExt) {
    if (FileFound(candidate)) return true;
    if (!IsComOrExe(candidate)) return false;
    std::string bare = candidate.substr(0, candidate.size() - 4);
    if (!FileFound(bare)) return false;
    candidate = std::move(bare);
    return true;
  }
  if (TryComExe(candidate)) return true;
  return FileFound(candidate);
}

// PATH parts: ";" separates them as on DOS, ":" as on the host, but not
// the colon of a drive ("C:\DOS").
std::vector<std::string> PathParts(std::string_view value) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Runs one step past the last character so that the final part is closed as well.
  // "C:\DOS;D:\BIN:/usr/bin" gives "C:\DOS", "D:\BIN" and "/usr/bin".
  for (std::size_t i = 0; i <= value.size(); ++i) {
    const bool end = i == value.size();
    if (!end && value[i] != ';' && value[i] != ':') continue;
    // A colon counts as a drive's only when it directly follows a single letter that starts the
    // part.
    if (!end && value[i] == ':' && i == start + 1 && std::isalpha(static_cast<unsigned char>(value[start]))) continue;
    // Empty parts are dropped; JoinPath relies on this, as it looks at the last character of its
    // folder.
    if (i > start) parts.emplace_back(value.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  if (IsSep(folder.back())) return folder + std::string(name);
  return folder + (platform::IsHostPath(folder) ? "/" : "\\") + std::string(name);
}

std::string HostProgramOf(const std::string& name) { return platform::FindProgramFile(name); }

// ------------------------------------------------------------ the image

struct Extent {
  uint16_t pieces;
  // Bytes left after the whole pieces, 0 to kPieceBytes - 1.
  uint16_t rest;
};
// With 16 KB pieces, 2500 paragraphs are 40000 bytes: 2 pieces and a rest of 7232.
Extent ExtentOf(uint32_t paragraphs) {
  const uint32_t bytes = paragraphs * 16;
  return {static_cast<uint16_t>(bytes / kPieceBytes), static_cast<uint16_t>(bytes % kPieceBytes)};
}

// Four words make eight bytes, which just fit bytes 8 to 15 of a 16-byte MCB. ReadEntry must keep
// the same order.
void WriteEntry(DosMemory& m, uint16_t seg, uint16_t off, const SwapBlockEntry& e) {
  m.SetWord(seg, off, e.mcb);
  m.SetWord(seg, static_cast<uint16_t>(off + 2), e.paragraphs);
  m.SetWord(seg, static_cast<uint16_t>(off + 4), e.pieces);
  m.SetWord(seg, static_cast<uint16_t>(off + 6), e.rest);
}

SwapBlockEntry ReadEntry(const DosMemory& m, uint16_t seg, uint16_t off) {
  return {m.Word(seg, off), m.Word(seg, static_cast<uint16_t>(off + 2)), m.Word(seg, static_cast<uint16_t>(off + 4)),
          m.Word(seg, static_cast<uint16_t>(off + 6))};
}

// The SwapBlockList: every block after the program's own whose MCB names
// the program.  The first entry goes into the ResidentArea, each next one
// into bytes 8 to 15 of the MCB of the block before it, so that the list
// leaves and comes back with the blocks.
std::vector<SwapBlockEntry> BuildBlockList(DosMemory& m, uint16_t psp) {
  std::vector<SwapBlockEntry> list;
  // Starts at the MCB of the program's own block and steps on before looking, so that block never
  // enters the list. The position is kept in 32 bits so that it can be compared with Top() before
  // it is narrowed.
  uint32_t at = uint32_t{psp} - 1;
  while (at < m.Top() && m.McbSignature(static_cast<uint16_t>(at)) == platform::kMcbMiddle) {
    at = DosMemory::NextMcb(static_cast<uint16_t>(at), m.McbSize(static_cast<uint16_t>(at)));
    if (at >= m.Top()) break;
    const auto mcb = static_cast<uint16_t>(at);
    const uint8_t sig = m.McbSignature(mcb);
    if (sig != platform::kMcbMiddle && sig != platform::kMcbLast) break;
    if (m.McbOwner(mcb) != psp) continue;
    const uint16_t size = m.McbSize(mcb);
    // The extra paragraph is the MCB itself: it is saved with its block because it carries the
    // link to the next entry.
    const Extent e = ExtentOf(uint32_t{size} + 1);
    list.push_back({mcb, size, e.pieces, e.rest});
  }
  uint16_t seg = psp, off = ra::kFirstEntry;
  for (const SwapBlockEntry& e : list) {
    WriteEntry(m, seg, off, e);
    seg = e.mcb;
    off = 8;
  }
  // An entry with mcb 0 ends the list. With no further blocks it is the first entry in the
  // ResidentArea.
  WriteEntry(m, seg, off, SwapBlockEntry{});
  return list;
}

// Where the saved image goes and comes from, a 16 KB piece at a time.
class PieceStore {
 public:
  virtual ~PieceStore() = default;
  // Pieces come back only in the order they went in: both stores just move forward, and neither
  // records which region a piece belongs to. n is at most kPieceBytes.
  virtual bool Put(const uint8_t* data, std::size_t n) = 0;
  virtual bool Get(uint8_t* data, std::size_t n) = 0;
};

// Returns the driver's status from AH; callers that need other result registers pass out.
uint8_t EmsCall(uint8_t function, uint16_t bx = 0, uint16_t dx = 0, uint8_t al = 0, Registers* out = nullptr) {
  Registers r;
  r.set_ah(function);
  r.set_al(al);
  r.bx = bx;
  r.dx = dx;
  platform::Intr(0x67, r);
  if (out) *out = r;
  return r.ah();
}

// Expanded memory through physical page 0: every piece maps the next
// logical page.
class EmsPieces final : public PieceStore {
 public:
  explicit EmsPieces(uint16_t handle) : handle_(handle) {}
  bool Put(const uint8_t* data, std::size_t n) override {
    uint8_t* frame = Map();
    if (!frame) return false;
    std::memcpy(frame, data, n);
    return true;
  }
  bool Get(uint8_t* data, std::size_t n) override {
    const uint8_t* frame = Map();
    if (!frame) return false;
    std::memcpy(data, frame, n);
    return true;
  }

 private:
  uint8_t* Map() {
    // Each call maps a further logical page into the same physical page, so the returned address
    // is good only until the next piece. Reading back needs a new EmsPieces, which starts at page
    // 0 again.
    if (EmsCall(platform::kEmsMapPage, page_++, handle_, 0) != platform::kEmsOk) return nullptr;
    return platform::EmsFramePage(0);
  }
  uint16_t handle_;
  uint16_t page_ = 0;
};

class FilePieces final : public PieceStore {
 public:
  explicit FilePieces(platform::DosFile& file) : file_(file) {}
  bool Put(const uint8_t* data, std::size_t n) override { return file_.Write(data, n) == 0; }
  bool Get(uint8_t* data, std::size_t n) override {
    std::size_t got = 0;
    // A short read counts as a failure, so a truncated swap file cannot pass for a whole image.
    return file_.Read(data, n, &got) == 0 && got == n;
  }

 private:
  // Only borrowed: the file must outlive the store. SwapBack declares the file first, so the store
  // is destroyed before it.
  platform::DosFile& file_;
};

bool PutRegion(DosMemory& m, PieceStore& store, uint32_t linear, Extent e) {
  std::vector<uint8_t> buf(kPieceBytes);
  // One turn more than there are whole pieces: the last one carries the rest, or ends the loop
  // when there is none. Extent {2, 7232} is written as 16384, 16384 and 7232 bytes.
  for (uint32_t i = 0; i <= e.pieces; ++i) {
    const std::size_t n = i < e.pieces ? kPieceBytes : e.rest;
    if (n == 0) break;
    if (!m.Read(linear, buf.data(), n) || !store.Put(buf.data(), n)) return false;
    linear += static_cast<uint32_t>(n);
  }
  return true;
}

bool GetRegion(DosMemory& m, PieceStore& store, uint32_t linear, Extent e) {
  // Has to be called with the extents PutRegion had, and in the same order; different sizes would
  // shift all the data that follows.
  std::vector<uint8_t> buf(kPieceBytes);
  for (uint32_t i = 0; i <= e.pieces; ++i) {
    const std::size_t n = i < e.pieces ? kPieceBytes : e.rest;
    if (n == 0) break;
    if (!store.Get(buf.data(), n) || !m.Write(linear, buf.data(), n)) return false;
    linear += static_cast<uint32_t>(n);
  }
  return true;
}

// Each region starts on a page of its own, so a rest takes a whole page: {2, 7232} needs 3 pages,
// {2, 0} needs 2.
uint32_t PagesFor(Extent e) { return uint32_t{e.pieces} + (e.rest ? 1 : 0); }

bool EmsDriverThere() {
  Registers r;
  // DOS function 35h returns the vector of interrupt 67h in ES:BX. An expanded memory driver
  // carries its device name at a fixed offset in that segment, so it can be recognised before any
  // call goes through the vector.
  r.ax = 0x3567;
  platform::Intr(0x21, r);
  char name[8] = {};
  platform::ReadRealMemory(platform::Linear(r.es, platform::kEmsNameOffset), name, sizeof name);
  return std::memcmp(name, platform::kEmsDeviceName, sizeof name) == 0;
}

// Any failure here is no error: the swap file takes over.
bool SwapOutToEms(DosMemory& m, uint16_t psp, Extent main, const std::vector<SwapBlockEntry>& list) {
  uint32_t pages = PagesFor(main);
  for (const SwapBlockEntry& e : list) pages += PagesFor({e.pieces, e.rest});
  // The page count goes to the driver in a 16-bit register, so a larger one is refused here
  // instead of being cut short.
  if (pages > 0xFFFF || !EmsDriverThere()) return false;
  Registers r;
  if (EmsCall(platform::kEmsGetStatus) != platform::kEmsOk) return false;
  // The version comes as two decimal digits, 0x30 for 3.0; an older driver is not used.
  if (EmsCall(platform::kEmsGetVersion, 0, 0, 0, &r) != platform::kEmsOk || r.al() < 0x30) return false;
  if (EmsCall(platform::kEmsGetFrame, 0, 0, 0, &r) != platform::kEmsOk) return false;
  const uint16_t frame = r.bx;
  if (EmsCall(platform::kEmsAllocate, static_cast<uint16_t>(pages), 0, 0, &r) != platform::kEmsOk) return false;
  const uint16_t handle = r.dx;
  EmsPieces store(handle);
  // The main region goes first and the listed blocks follow in list order, which is the order
  // SwapBack reads them in.
  bool ok = PutRegion(m, store, Linear(psp, ra::kEnvironment), main);
  for (std::size_t i = 0; ok && i < list.size(); ++i)
    ok = PutRegion(m, store, Linear(list[i].mcb, 0), {list[i].pieces, list[i].rest});
  if (!ok) {
    // Without this the pages would stay allocated after the caller has turned to the swap file.
    EmsCall(platform::kEmsDeallocate, 0, handle);
    return false;
  }
  // Written only once every piece is stored. A non-zero frame is what later tells SwapBack that
  // the image lies in expanded memory.
  m.SetWord(psp, ra::kEmsFrame, frame);
  m.SetWord(psp, ra::kHandle, handle);
  return true;
}

void EraseLiveSwapFile() {
  ProgramRunnerState& s = ProgramRunner();
  // The exit procedure, SwapFileGuard, a failed save and the reset all come here; an empty name
  // makes a repeated call do nothing.
  if (s.liveSwapFile.empty()) return;
  // Forgotten first: once erased, the name may be another program's.
  platform::ForgetOnFatalSignal(s.fatalSlot);
  s.fatalSlot = -1;
  platform::EraseFile(s.liveSwapFile, true);
  s.liveSwapFile.clear();
}

void SwapFileExit() {
  ProgramRunner().exit.HandOver();
  EraseLiveSwapFile();
}

void InstallSwapFileExit() { ProgramRunner().exit.Install(SwapFileExit); }

uint16_t SwapOutToFile(DosMemory& m, uint16_t psp, uint8_t flags, std::string& swapName, Extent main,
                       const std::vector<SwapBlockEntry>& list) {
  m.SetWord(psp, ra::kEmsFrame, 0);
  platform::DosFile file;
  std::string fullName = swapName;
  // A unique name is hidden: a leading dot keeps it out of folder scans
  // and listings.
  const int err = (flags & kSwapUnique) ? platform::CreateUniqueFile(file, swapName + ".", 8, "", fullName, true)
                                        : file.CreateNew(fullName, true);
  if (err != 0) return kRunSwapFileFailed;
  // The exit procedure, the live name and the signal slot are set up before the first byte is
  // written, so the file is known to the clean-up even if the program ends while saving.
  InstallSwapFileExit();
  ProgramRunner().liveSwapFile = fullName;
  ProgramRunner().fatalSlot = platform::EraseOnFatalSignal(file.HostName());
  // The caller's name becomes the one really created, and SwapBack opens the file by it.
  swapName = fullName;
  std::array<uint8_t, ra::kSwapNameBytes> name{};
  // Copies at most size - 1 bytes, so the field keeps a closing zero. A longer name is cut here
  // only; the full one travels in swapName.
  std::memcpy(name.data(), fullName.data(), std::min(fullName.size(), name.size() - 1));
  m.Write(Linear(psp, ra::kSwapName), name.data(), name.size());
  m.SetWord(psp, ra::kHandle, 0);
  FilePieces store(file);
  bool ok = PutRegion(m, store, Linear(psp, ra::kEnvironment), main);
  for (std::size_t i = 0; ok && i < list.size(); ++i)
    ok = PutRegion(m, store, Linear(list[i].mcb, 0), {list[i].pieces, list[i].rest});
  // An error on closing also counts as a failed save, because the image may not be complete.
  if (file.Close() != 0) ok = false;
  if (!ok) {
    EraseLiveSwapFile();
    return kRunSwapFileFailed;
  }
  return 0;
}

// DOS's parse-file-name call (INT 21h AX = 2901h) into a 16-byte FCB:
// leading separators skipped, a drive, then 8 + 3 characters upper-cased
// and blank-padded, "*" filled with "?".  Returns where it stopped.
std::size_t ParseFcb(std::string_view s, std::size_t pos, uint8_t* fcb) {
  std::memset(fcb, 0, 16);
  std::memset(fcb + 1, ' ', 11);
  auto terminator = [](char c) {
    return static_cast<unsigned char>(c) < 0x21 || std::strchr(".\"/\\[]:|<>+=;,", c) != nullptr;
  };
  while (pos < s.size() && std::strchr(" \t:.;,=+", s[pos]) != nullptr && s[pos] != '\0') ++pos;
  if (pos + 1 < s.size() && s[pos + 1] == ':' && std::isalpha(static_cast<unsigned char>(s[pos]))) {
    // Drive letters become numbers, A as 1 and B as 2; 0 stays when no drive is given.
    fcb[0] = static_cast<uint8_t>(Upper(s[pos]) - 'A' + 1);
    pos += 2;
  }
  // Characters beyond the width are dropped, but pos still passes them, so "LONGFILENAME.TXT"
  // yields "LONGFILE" and "TXT".
  auto field = [&](int start, int width) {
    int n = 0;
    while (pos < s.size() && !terminator(s[pos])) {
      if (s[pos] == '*') {
        while (n < width) fcb[start + n++] = '?';
      } else if (n < width) {
        fcb[start + n++] = static_cast<uint8_t>(Upper(s[pos]));
      }
      ++pos;
    }
  };
  field(1, 8);
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    field(9, 3);
  }
  return pos;
}

// Builds DOS's result word, with the kind of ending in the high byte and the code in the low one.
// An exit with 3 gives 0x0003 and an end by signal 9 gives 0x0289, 0x89 being 128 + 9; an
// interrupt from the keyboard has kind 1. A child that never started gives kRunExecFailed plus the
// error.
uint16_t ChildWord(const platform::ChildResult& r) {
  if (r.startError != 0) return static_cast<uint16_t>(kRunExecFailed + (r.startError & 0xFF));
  if (r.signalled) {
    const uint16_t type = r.code == SIGINT ? 1 : 2;
    return static_cast<uint16_t>((type << 8) | ((128 + r.code) & 0xFF));
  }
  return static_cast<uint16_t>(r.code & 0xFF);
}

std::vector<std::string> EnvironmentAt(const DosMemory& m, uint16_t seg, std::size_t size) {
  std::string block(size, '\0');
  m.Read(Linear(seg, 0), block.data(), size);
  std::vector<std::string> entries;
  std::size_t at = 0;
  // Entries are zero-terminated strings, and an empty one ends the block. An entry without its
  // zero runs to the end of the block and is the last.
  while (at < block.size() && block[at] != '\0') {
    const std::size_t end = block.find('\0', at);
    entries.push_back(block.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return entries;
}

// Brings the image back after the child: the main block grown again, its
// saved part read back, every listed block re-created and read back, the
// expanded memory released or the file closed.
bool SwapBack(DosMemory& m, uint16_t psp, const std::string& fileName) {
  uint16_t largest = 0;
  // The main block must have its old size again before its contents are read back into it.
  bool ok = m.Resize(psp, m.Word(psp, ra::kBlockSize), largest) == 0;
  const uint16_t frame = m.Word(psp, ra::kEmsFrame);
  const uint16_t handle = m.Word(psp, ra::kHandle);
  platform::DosFile file;
  std::unique_ptr<PieceStore> store;
  if (frame != 0) store = std::make_unique<EmsPieces>(handle);
  else if ((platform::IsHostPath(fileName) ? file.OpenHost(fileName, platform::DosFile::Mode::ReadWrite)
                                             : file.Open(fileName, platform::DosFile::Mode::ReadWrite)) == 0)
    store = std::make_unique<FilePieces>(file);
  else ok = false;
  // The store is null only when ok is already false, so this test also guards the dereference.
  if (ok) ok = GetRegion(m, *store, Linear(psp, ra::kEnvironment), {m.Word(psp, ra::kMainPieces), m.Word(psp, ra::kMainRest)});
  SwapBlockEntry e = ReadEntry(m, psp, ra::kFirstEntry);
  uint16_t from = static_cast<uint16_t>(psp - 1);
  while (ok && e.mcb != 0) {
    // The block must exist before it is filled. The read covers its MCB as well, which brings back
    // the link in bytes 8 to 15.
    ok = RecreateBlock(m, from, e.mcb, e.paragraphs, psp) && GetRegion(m, *store, Linear(e.mcb, 0), {e.pieces, e.rest});
    from = e.mcb;
    // Can be read only after GetRegion: until then the MCB does not hold the saved link.
    e = ReadEntry(m, e.mcb, 8);
  }
  // The pages are released or the file closed even after a failure, so a failed restore does not
  // keep them.
  if (frame != 0) {
    if (EmsCall(platform::kEmsDeallocate, 0, handle) != platform::kEmsOk) ok = false;
  } else if (file.IsOpen()) {
    file.Close();
  }
  return ok;
}

// The resident part: everything it needs is in the ResidentArea.
uint16_t ResidentPart(DosMemory& m, uint16_t psp, std::string_view envBlock, uint16_t keep,
                      const platform::ChildCommand& child, const std::string& fileName) {
  const uint8_t flags = m.Byte(psp, ra::kFlags);
  const uint16_t envSeg = m.Word(psp, ra::kExecBlock);
  // When swapping, this overwrites program memory just behind the ResidentArea, so it must come
  // after the image is saved; SwapBack puts the old bytes back.
  if (envSeg != 0) m.Write(Linear(envSeg, 0), envBlock.data(), envBlock.size());
  if (flags & kSwapOut) {
    uint16_t largest = 0;
    m.Resize(psp, keep, largest);
    SwapBlockEntry e = ReadEntry(m, psp, ra::kFirstEntry);
    while (e.mcb != 0) {
      // The link lies in the MCB of the block about to be freed, so it is fetched first.
      const SwapBlockEntry next = ReadEntry(m, e.mcb, 8);
      // DOS names a block by the segment after its MCB, hence the 1.
      m.Free(static_cast<uint16_t>(e.mcb + 1));
      e = next;
    }
  }
  platform::ChildCommand command = child;
  // With no environment segment, the command keeps the environment settings it came with.
  if (envSeg != 0) {
    command.inheritEnvironment = false;
    command.environment = EnvironmentAt(m, envSeg, envBlock.size());
  }
  const ChildStarter& starter = ProgramRunner().starter;
  // A starter that has been set takes the place of the real process start.
  uint16_t result = ChildWord(starter ? starter(command) : platform::RunChild(command));
  // The child's result is not passed on in this mode: the program halts with code 0.
  if (flags & kSwapRunAndEnd) {
    if (m.Word(psp, ra::kEmsFrame) != 0) EmsCall(platform::kEmsDeallocate, 0, m.Word(psp, ra::kHandle));
    platform::Halt(0);
  }
  if (!(flags & kSwapOut)) return result;
  // A failed restore replaces the child's own result, as the image can no longer be relied on.
  if (!SwapBack(m, psp, fileName)) result = kRunSwapBackFailed;
  return result;
}

// Erases the swap file when SwapCore is left, also by a Halt.
struct SwapFileGuard {
  ~SwapFileGuard() { EraseLiveSwapFile(); }
};

int DosMajorVersion() {
  Registers r;
  r.set_ah(0x30);
  platform::Intr(0x21, r);
  // DOS 1 does not know this function and leaves AL at 0, so 0 is read as version 1.
  return r.al() == 0 ? 1 : r.al();
}

// Where the swap file goes when neither TMP nor TEMP gives a folder: the
// host's own temporary folder rather than the board's folders.
std::string HostTempFolder() {
  // TMPDIR counts only as a host path to an existing folder that is not read-only. The result ends
  // in a separator, because the file name is appended directly.
  const std::string tmpdir = platform::GetEnv("TMPDIR");
  uint8_t attr = 0;
  if (!tmpdir.empty() && platform::IsHostPath(tmpdir) && platform::GetFileAttr(tmpdir, attr, true) == 0 &&
      (attr & platform::kAttrDirectory) && !(attr & platform::kAttrReadOnly))
    return IsSep(tmpdir.back()) ? tmpdir : tmpdir + "/";
  return "/tmp/";
}

struct FreeBlock {
  // The block comes from GetMem, so it has to go back through FreeMem and not through delete.
  void operator()(char* p) const noexcept { platform::FreeMem(p); }
};

}  // namespace

// ------------------------------------------------------------ environment

bool EnvEntryMatches(std::string_view name, std::string_view entry) {
  std::size_t i = 0;
  while (i < name.size() && i < entry.size()) {
    if (Upper(name[i]) != Upper(entry[i])) return false;
    ++i;
  }
  // The "=" must follow at once: "path" matches "PATH=C:\DOS" but not "PATHEXT=.COM".
  return i == name.size() && i < entry.size() && entry[i] == '=';
}

int16_t FindEnvEntry(std::string_view name) {
  const std::unique_ptr<EnvTable>& env = ProgramRunner().table;
  if (!env) return -1;
  for (std::size_t i = 0; i < env->size(); ++i) {
    const auto& slot = (*env)[i];
    // Deleted entries stay in the table as empty slots, so each slot is tested before use.
    if (slot && EnvEntryMatches(name, *slot)) return static_cast<int16_t>(i);
  }
  return -1;
}

void CopyEnvironment() {
  const std::vector<std::string> entries = platform::EnvironmentEntries();
  // Filled aside and installed at the end, so when the table cannot be allocated the previous one
  // stays in place.
  std::unique_ptr<EnvTable> table(platform::NewChecked<EnvTable>());
  if (!table) return;
  table->resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) (*table)[i].reset(platform::NewChecked<std::string>(entries[i]));
  ProgramRunner().table = std::move(table);
}

std::string GetEnvValue(std::string_view name) {
  const std::unique_ptr<EnvTable>& env = ProgramRunner().table;
  // Without a private table the program's own environment answers. Once there is one, a name
  // missing from it gives an empty string, with no look at the real environment.
  if (!env) return platform::GetEnv(std::string(name));
  const int16_t i = FindEnvEntry(name);
  if (i < 0) return {};
  const std::string& entry = *(*env)[static_cast<std::size_t>(i)];
  return entry.substr(entry.find('=') + 1);
}

void SetEnvValue(std::string_view entry) {
  std::unique_ptr<EnvTable>& env = ProgramRunner().table;
  // The first change creates the private copy; the program's real environment is not touched.
  if (!env) CopyEnvironment();
  if (!env) return;
  const std::size_t eq = entry.find('=');
  if (eq == std::string_view::npos) return;
  // Only the name is upper-cased: "path=c:\Dos" is stored as "PATH=c:\Dos".
  std::string e = UpperCopy(entry.substr(0, eq + 1)) + std::string(entry.substr(eq + 1));
  const std::string_view name = std::string_view(e).substr(0, eq);
  // An entry with nothing after the "=" removes the variable: "TMP=" empties its slot, and does
  // nothing if there is none.
  const bool deleting = eq + 1 == e.size();
  const int16_t i = FindEnvEntry(name);
  if (i >= 0) {
    auto& slot = (*env)[static_cast<std::size_t>(i)];
    slot.reset();
    if (!deleting) slot.reset(platform::NewChecked<std::string>(e));
    return;
  }
  if (deleting) return;
  // The larger table takes over the old strings by pointer. If it cannot be allocated, the present
  // one stays as it was.
  std::unique_ptr<EnvTable> grown(platform::NewChecked<EnvTable>());
  if (!grown) return;
  grown->reserve(env->size() + 1);
  for (auto& slot : *env) grown->push_back(std::move(slot));
  grown->emplace_back(platform::NewChecked<std::string>(e));
  env = std::move(grown);
}

// Null while there is no private table. The pointer is only borrowed: adding a variable through
// SetEnvValue replaces the table and leaves it dangling.
const EnvTable* PrivateEnvTable() noexcept { return ProgramRunner().table.get(); }

// ------------------------------------------------------------ names

bool FileFound(std::string_view name) { return !platform::FindProgramFile(name).empty(); }

bool TryComExe(std::string& name) {
  // ".COM" comes before ".EXE", as in DOS, so it wins when both exist. name is changed only on
  // success.
  for (const char* ext : {".COM", ".EXE"}) {
    std::string candidate = name + ext;
    if (FileFound(candidate)) {
      name = std::move(candidate);
      return true;
    }
  }
  return false;
}

bool ResolveProgram(std::string& name) {
  // Looks for the name as given, then along PATH, then among the program's own fallbacks. An empty
  // name stands for COMSPEC, and on failure the caller's name is left unchanged.
  std::string n = name.empty() ? GetEnvValue("COMSPEC") : name;
  if (n.find_first_of("*?") != std::string::npos) return false;
  const std::size_t last = LastPartStart(n);
  // A trailing dot is dropped, so "PROG." is searched like "PROG", with the usual extensions; "."
  // and ".." are folders and keep theirs.
  if (n.size() > last && n.back() == '.' && n.substr(last) != "." && n.substr(last) != "..") n.pop_back();
  const bool hasExt = HasExtension(n);
  std::string candidate = n;
  if (TestCandidate(candidate, hasExt)) {
    name = std::move(candidate);
    return true;
  }
  // A name with a folder or a drive says where to look, so PATH is not searched for it.
  if (!NamesAFolder(n)) {
    for (const std::string& part : PathParts(GetEnvValue("PATH"))) {
      candidate = JoinPath(part, n);
      if (TestCandidate(candidate, hasExt)) {
        name = std::move(candidate);
        return true;
      }
    }
  }
  std::string own = platform::OwnProgramFallback(n);
  if (own.empty()) return false;
  name = std::move(own);
  return true;
}

void SwapDirectory(std::string& dir) {
  dir.clear();
  std::string v = GetEnvValue("TMP");
  // TEMP is asked only when TMP is empty. A TMP that turns out unusable leaves dir empty, and the
  // caller then takes the host's folder.
  if (v.empty()) v = GetEnvValue("TEMP");
  if (v.empty()) return;
  if (IsSep(v.back())) v.pop_back();
  std::string drive, rest = v;
  if (v.size() >= 2 && v[1] == ':' && std::isalpha(static_cast<unsigned char>(v[0]))) {
    if (platform::DriveRoot(Upper(v[0])).empty()) return;
    drive = v.substr(0, 2);
    rest = v.substr(2);
  }
  const std::size_t sep = rest.find_last_of("\\/");
  const std::string namePart = sep == std::string::npos ? rest : rest.substr(sep + 1);
  if (namePart.empty()) {
    // A bare drive or root: "C:\" has lost its separator above and becomes "C:\" again here,
    // without an attribute test.
    if (sep == std::string::npos) dir = drive + "\\";
    return;
  }
  uint8_t attr = 0;
  if (platform::GetFileAttr(v, attr, true) != 0) return;
  if (!(attr & platform::kAttrDirectory) || (attr & platform::kAttrReadOnly)) return;
  // The folder is returned with a separator, so a file name can be added directly: "C:\TEMP" gives
  // "C:\TEMP\".
  dir = v + (platform::IsHostPath(v) ? "/" : "\\");
}

std::string CountUpSwapName(std::string name) {
  if (name.empty()) return name;
  std::size_t k = name.size() - 1;
  while (FileFound(name)) {
    // Counts the last character up to "Z", then leaves it there and goes on one place to the left:
    // after "AAZ" comes "ABZ". The dot is stepped over, so "AAAAAA.ZZZ" is followed by
    // "AAAAAB.ZZZ".
    if (static_cast<unsigned char>(name[k]) >= 'Z') {
      if (k == 0) break;
      --k;
      if (name[k] == '.') {
        if (k == 0) break;
        --k;
      }
    }
    ++name[k];
  }
  return name;
}

// ------------------------------------------------------------ memory

bool RecreateBlock(DosMemory& m, uint16_t from, uint16_t mcb, uint16_t paragraphs, uint16_t owner) {
  auto valid = [&](uint32_t at) {
    if (at >= m.Top()) return false;
    const uint8_t sig = m.McbSignature(static_cast<uint16_t>(at));
    return sig == platform::kMcbMiddle || sig == platform::kMcbLast;
  };
  if (m.McbSignature(from) != platform::kMcbMiddle) return false;
  uint32_t next = DosMemory::NextMcb(from, m.McbSize(from));
  if (next > mcb || !valid(next)) return false;
  // Steps over whole blocks until next is the block that starts at mcb or contains it.
  while (next < mcb && DosMemory::NextMcb(static_cast<uint16_t>(next), m.McbSize(static_cast<uint16_t>(next))) <= mcb) {
    if (m.McbSignature(static_cast<uint16_t>(next)) != platform::kMcbMiddle) return false;
    next = DosMemory::NextMcb(static_cast<uint16_t>(next), m.McbSize(static_cast<uint16_t>(next)));
    if (!valid(next)) return false;
  }
  if (next != mcb) {
    // mcb lies inside the block at next: only a free block may be split.
    const auto b = static_cast<uint16_t>(next);
    if (m.McbOwner(b) != 0) return false;
    const uint8_t sig = m.McbSignature(b);
    const uint32_t end = uint32_t{b} + m.McbSize(b);  // the block's last paragraph
    // A free block at 0x2000 of 0x0FFF paragraphs, split at 0x2400, leaves 0x3FF in front and
    // 0xBFF behind the new MCB. The rear part takes over the old signature, so a last block stays
    // last.
    m.SetMcb(b, platform::kMcbMiddle, 0, static_cast<uint16_t>(mcb - (b + 1)));
    m.SetMcb(mcb, sig, 0, static_cast<uint16_t>(end - mcb));
  }
  if (m.McbOwner(mcb) != 0) return false;
  while (m.McbSize(mcb) < paragraphs) {
    if (m.McbSignature(mcb) != platform::kMcbMiddle) return false;
    const uint32_t f = DosMemory::NextMcb(mcb, m.McbSize(mcb));
    if (!valid(f) || m.McbOwner(static_cast<uint16_t>(f)) != 0) return false;
    // The 1 is the MCB of the swallowed block, whose paragraph becomes usable space.
    const uint32_t size = uint32_t{m.McbSize(mcb)} + m.McbSize(static_cast<uint16_t>(f)) + 1;
    if (size > 0xFFFF) return false;
    m.SetMcb(mcb, m.McbSignature(static_cast<uint16_t>(f)), 0, static_cast<uint16_t>(size));
  }
  if (m.McbSize(mcb) > paragraphs) {
    // The remainder is written first, since it needs the size and signature still in mcb. A block
    // of 0xBFF at 0x2400 cut to 0x400 leaves an MCB at 0x2801 with 0x7FE paragraphs.
    m.SetMcb(static_cast<uint16_t>(mcb + paragraphs + 1), m.McbSignature(mcb), 0,
             static_cast<uint16_t>(m.McbSize(mcb) - paragraphs - 1));
    m.SetMcb(mcb, platform::kMcbMiddle, 0, paragraphs);
  }
  // Only the owner word changes; the signature before it and the size after it stay.
  m.SetWord(mcb, 1, owner);
  return true;
}

uint16_t SwapCore(uint8_t flags, std::string& swapName, std::string_view path, std::string_view tail,
                  std::string_view envBlock, const platform::ChildCommand& child) {
  DosMemory& m = Memory();
  const uint16_t psp = m.CurrentPsp;
  const uint16_t residentCode = ProgramRunner().ResidentCodeSegment;
  const uint16_t code = residentCode != 0 ? residentCode : static_cast<uint16_t>(psp + kCodeAbovePsp);
  // The ResidentArea must end below the program's code, as it is written over what lies there.
  // These checks come before any memory is changed.
  if (psp == 0 || code <= psp + ra::kParagraphs) return kRunResidentOverlap;
  const uint16_t blockSize = m.McbSize(static_cast<uint16_t>(psp - 1));
  if (blockSize < ra::kParagraphs) return kRunResidentOverlap;
  const bool swapping = (flags & kSwapOut) != 0;
  // Rounded up to whole paragraphs: 33 bytes take 3.
  const uint32_t envParas = static_cast<uint32_t>((envBlock.size() + 15) / 16);
  uint32_t keep = ra::kParagraphs;
  uint16_t envSeg = 0;
  bool envAllocated = false;
  if (!envBlock.empty()) {
    if (swapping) {
      // The block goes right after the ResidentArea, in what is kept.
      keep += envParas;
      if (keep > blockSize) return kRunNoEnvMemory;
      envSeg = static_cast<uint16_t>(psp + ra::kParagraphs);
    } else if (envParas > 0xFFFF) {
      return kRunNoEnvMemory;
    }
  }

  std::array<uint8_t, ra::kSaveBytes>& pspSave = ProgramRunner().pspSave;
  // These bytes are about to be overwritten by the ResidentArea, so every return after this point
  // first writes them back.
  m.Read(Linear(psp, ra::kSaveStart), pspSave.data(), pspSave.size());
  SwapFileGuard guard;
  m.SetWord(psp, ra::kBlockSize, blockSize);
  const std::vector<SwapBlockEntry> list = BuildBlockList(m, psp);
  if (!envBlock.empty() && !swapping) {
    // Nothing is given up, so the environment gets a block of its own
    // (after the ResidentArea lies the running program), not on the list.
    uint16_t largest = 0;
    if (m.Allocate(static_cast<uint16_t>(envParas), envSeg, largest) != 0) {
      m.Write(Linear(psp, ra::kSaveStart), pspSave.data(), pspSave.size());
      return kRunNoEnvMemory;
    }
    envAllocated = true;
  }
  // Zero means no image in expanded memory; only a complete save there sets it.
  m.SetWord(psp, ra::kEmsFrame, 0);
  m.SetByte(psp, ra::kFlags, flags);
  if (swapping) {
    // Covers what the program's block holds beyond the ResidentArea, which itself stays in memory.
    const Extent main = ExtentOf(uint32_t{blockSize} - ra::kParagraphs);
    m.SetWord(psp, ra::kMainPieces, main.pieces);
    m.SetWord(psp, ra::kMainRest, main.rest);
    const bool inEms = (flags & kSwapEmsFirst) && SwapOutToEms(m, psp, main, list);
    if (!inEms) {
      if (const uint16_t failed = SwapOutToFile(m, psp, flags, swapName, main, list)) {
        m.Write(Linear(psp, ra::kSaveStart), pspSave.data(), pspSave.size());
        return failed;
      }
    }
  }

  // DOS's EXEC data.
  m.SetWord(psp, ra::kExecBlock, envSeg);
  // Offset and segment pairs for the command tail and the two FCBs; they follow the environment
  // segment in the EXEC parameter block.
  const uint16_t pointers[6] = {ra::kTail, psp, ra::kFcb1, psp, ra::kFcb2, psp};
  for (int i = 0; i < 6; ++i) m.SetWord(psp, static_cast<uint16_t>(ra::kExecBlock + 2 + 2 * i), pointers[i]);
  m.SetByte(psp, ra::kOwnTail, 0);
  m.SetByte(psp, ra::kOwnTail + 1, platform::kTailEnd);
  uint8_t fcb[16];
  const std::size_t stop = ParseFcb(tail, 0, fcb);
  m.Write(Linear(psp, ra::kFcb1), fcb, sizeof fcb);
  // Goes on where the first parse stopped, so the two FCBs hold the first two names of the tail.
  ParseFcb(tail, stop, fcb);
  m.Write(Linear(psp, ra::kFcb2), fcb, sizeof fcb);
  // The fields hold what DOS could take; the child gets everything.
  std::array<uint8_t, ra::kPathBytes> pathField{};
  std::memcpy(pathField.data(), path.data(), std::min(path.size(), pathField.size() - 1));
  m.Write(Linear(psp, ra::kPath), pathField.data(), pathField.size());
  const std::size_t tailLength = std::min(tail.size(), ra::kTailChars);
  // The length byte counts the characters only, not the end mark behind them.
  m.SetByte(psp, ra::kTail, static_cast<uint8_t>(tailLength));
  m.Write(Linear(psp, ra::kTail + 1), tail.data(), tailLength);
  m.SetByte(psp, static_cast<uint16_t>(ra::kTail + 1 + tailLength), platform::kTailEnd);

  // The resident part takes over: its stack, its code, the divide-error
  // vector at its interrupt return.
  m.SetWord(psp, ra::kCallerStack, 0);
  m.SetWord(psp, ra::kCallerStack + 2, 0);
  m.SetWord(psp, ra::kResidentSp, ra::kStackTop);
  m.Write(Linear(psp, ra::kCode), ResidentCode().data(), ResidentCode().size());
  // The old vector is saved before it is replaced, because the restore below has no other source
  // for it.
  m.SetWord(psp, ra::kOldDivideVector, m.Word(0, kDivideVectorOffset));
  m.SetWord(psp, ra::kOldDivideVector + 2, m.Word(0, kDivideVectorSegment));
  m.SetWord(0, kDivideVectorOffset, ra::kIret);
  m.SetWord(0, kDivideVectorSegment, psp);

  const uint16_t result = ResidentPart(m, psp, envBlock, static_cast<uint16_t>(keep), child, swapName);

  // Taken from the ResidentArea, so it has to be done while that area is still in place, before
  // the saved bytes return.
  m.SetWord(0, kDivideVectorOffset, m.Word(psp, ra::kOldDivideVector));
  m.SetWord(0, kDivideVectorSegment, m.Word(psp, ra::kOldDivideVector + 2));
  m.Write(Linear(psp, ra::kSaveStart), pspSave.data(), pspSave.size());
  if (envAllocated) m.Free(envSeg);
  return result;
}

// ------------------------------------------------------------ running

namespace {

// The command interpreter as the runner plays it on the host: COMSPEC when
// it names a host program, else the operator's shell.  `path` is what DOS's
// EXEC would have been given.
std::string CommandInterpreter(std::string& path) {
  std::string comspec;
  // comspec is empty at this point, which makes ResolveProgram look up COMSPEC.
  const std::string comspecHost = ResolveProgram(comspec) ? HostProgramOf(comspec) : std::string();
  const std::string shell = platform::InteractiveShell(comspecHost, GetEnvValue("SHELL"));
  // When the shell is COMSPEC's own program, path keeps the name resolved from COMSPEC; otherwise
  // it takes the shell's.
  path = shell == comspecHost ? comspec : shell;
  return shell;
}

// A "/C" command's words: its own program, found as RunProgram finds one,
// run directly with the words as its arguments.
uint16_t CommandChild(std::vector<std::string> words, platform::ChildCommand& child) {
  // words must not be empty; both callers test that first.
  std::string command = words[0];
  if (!ResolveProgram(command)) return kRunExecFailed + platform::kDosFileNotFound;
  child.program = HostProgramOf(command);
  words[0] = child.program;
  child.argv = std::move(words);
  return 0;
}

uint16_t RunChildSwapped(const std::string& path, std::string_view tail, const platform::ChildCommand& child,
                         int16_t swap, uint16_t minFree, bool useEnv);

}  // namespace

uint16_t RunProgram(std::string_view program, std::string_view tail, int16_t swap, uint16_t minFree, bool useEnv) {
  std::string name(program);
  std::string path;
  platform::ChildCommand child;
  if (name.empty()) {
    // On the host the runner is the command interpreter's "/C".
    const std::string shell = CommandInterpreter(path);
    std::string_view rest = tail;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    // The letter may be in either case: " /c edit a.txt" runs edit directly with the argument
    // a.txt, with no shell between.
    if (rest.size() >= 2 && rest[0] == '/' && Upper(rest[1]) == 'C') {
      std::vector<std::string> words = platform::SplitCommandWords(rest.substr(2));
      if (words.empty()) return 0;  // nothing to do, as COMMAND /C without a command
      if (const uint16_t failed = CommandChild(std::move(words), child)) return failed;
    } else {
      child.program = shell;
      child.argv = {shell};
    }
  } else {
    if (!ResolveProgram(name)) return kRunNotFound;
    path = name;
    child.program = HostProgramOf(name);
    child.argv = platform::SplitCommandWords(tail);
    // The program itself becomes argument 0, in front of the words of the tail.
    child.argv.insert(child.argv.begin(), child.program);
  }
  return RunChildSwapped(path, tail, child, swap, minFree, useEnv);
}

uint16_t RunCommandWords(const std::vector<std::string>& words, int16_t swap, uint16_t minFree, bool useEnv) {
  if (words.empty()) return 0;
  std::string path;
  CommandInterpreter(path);
  std::string tail = "/C";
  // The joined tail only fills the DOS fields. The child receives the words as they are, so a word
  // with a blank in it stays one argument.
  for (const std::string& w : words) tail += " " + w;
  platform::ChildCommand child;
  if (const uint16_t failed = CommandChild(words, child)) return failed;
  return RunChildSwapped(path, tail, child, swap, minFree, useEnv);
}

namespace {

uint16_t RunChildSwapped(const std::string& path, std::string_view tail, const platform::ChildCommand& child,
                         int16_t swap, uint16_t minFree, bool useEnv) {
  if (child.program.empty()) return kRunExecFailed + platform::kDosFileNotFound;
  const std::unique_ptr<EnvTable>& env = ProgramRunner().table;

  std::unique_ptr<char, FreeBlock> block;
  std::size_t envSize = 0;
  if (useEnv && env) {
    for (const auto& slot : *env)
      if (slot) envSize += slot->size() + 1;
    if (envSize > 0) {
      // One more zero closes the block: "A=1" and "B=22" take 4 + 5 + 1 = 10 bytes.
      ++envSize;
      block.reset(static_cast<char*>(platform::GetMem(envSize)));
      if (!block) return kRunNoEnvMemory;
      char* p = block.get();
      for (const auto& slot : *env) {
        if (!slot) continue;
        std::memcpy(p, slot->data(), slot->size());
        p += slot->size();
        *p++ = '\0';
      }
      *p = '\0';
    }
  }
  // Only a view into block, which therefore has to live until SwapCore is done. It is empty when
  // there is nothing private to pass on.
  const std::string_view envBlock(block.get(), block ? envSize : 0);

  uint8_t flags = 0;
  std::string swapName;
  // Zero runs the child and ends the program. Otherwise swapping happens only if the largest free
  // block is not above minFree; a negative swap uses a file alone, a positive one tries expanded
  // memory first.
  if (swap == 0) {
    flags = kSwapRunAndEnd;
  } else if (minFree >= Memory().LargestFree()) {
    flags = swap < 0 ? kSwapOut : static_cast<uint8_t>(kSwapOut | kSwapEmsFirst);
    SwapDirectory(swapName);
    if (swapName.empty()) swapName = HostTempFolder();
    // From DOS 3 on, swapName is only the folder and SwapOutToFile makes up the name; before that,
    // a name not yet taken is counted out here.
    if (DosMajorVersion() >= 3) flags |= kSwapUnique;
    else swapName = CountUpSwapName(swapName + "$$AAAAAA.AAA");
  }
  uint16_t result = SwapCore(flags, swapName, path, tail, envBlock, child);
  // Where nothing could take the memory, the child still runs: the host
  // has room for both.
  if (result == kRunSwapFileFailed && (flags & kSwapOut)) {
    std::string none;
    result = SwapCore(0, none, path, tail, envBlock, child);
  }
  return result;
}

}  // namespace

void InitProgramRunner() {
  ProgramRunnerState& s = ProgramRunner();
  // Drops the private environment and the exit link only; a child starter that has been set stays.
  s.table.reset();
  s.exit = platform::ExitLink{};
}

void ResetProgramRunner() {
  ProgramRunnerState& s = ProgramRunner();
  // The file is erased while its name is still known, and the exit procedure withdrawn while its
  // link still exists; the assignment below clears both.
  EraseLiveSwapFile();
  s.exit.Withdraw(SwapFileExit);
  s = ProgramRunnerState{};
}

// An empty function brings back the real process start.
void SetChildStarter(ChildStarter starter) { ProgramRunner().starter = std::move(starter); }

}  // namespace textui
