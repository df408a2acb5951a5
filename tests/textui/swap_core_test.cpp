// The program runner over an emulated DOS memory: the caller's image goes
// out to expanded memory or the swap file while the child runs and comes
// back byte for byte, and every way that can fail gives its result.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/env.h"
#include "platform/dos/memory.h"
#include "platform/dos/path.h"
#include "platform/pc/ems.h"
#include "platform/pc/scripted_host.h"
#include "tests/textui/runner_fixture.h"
#include "textui/program_runner.h"

namespace textui {
namespace {

namespace fs = std::filesystem;
namespace ra = resident;
using platform::DosMemory;

constexpr uint16_t kMain = 0x2345;      // the program's block: 8 pieces and some
constexpr uint16_t kBlock1 = 0x0801;    // a block of its own: two pieces and some
constexpr uint16_t kBlock2 = 0x0003;    // and a small one, after a stranger's
constexpr uint16_t kStranger = 0x7777;  // the owner of a block between them
constexpr uint16_t kChildPsp = 0x6666;

// One memory control block of the DOS chain. Comparing lists of rows checks the order, owners and
// sizes of the whole chain at once.
struct Row {
  uint16_t mcb;
  char sig;
  uint16_t owner, size;
  bool operator==(const Row&) const = default;
};
// Lets a failed comparison print its rows, in hexadecimal like the segments in the tests.
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << std::hex << r.mcb << ":" << r.sig << "/" << r.owner << "/" << r.size;
}
std::vector<Row> Rows(const DosMemory& m) {
  std::vector<Row> rows;
  for (uint16_t mcb : m.Chain())
    rows.push_back({mcb, static_cast<char>(m.McbSignature(mcb)), m.McbOwner(mcb), m.McbSize(mcb)});
  return rows;
}

class Swap : public testsupport::RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    arena = std::make_unique<DosMemory>(0x0100, 0xA000);
    // The length is given because the text holds a NUL: eight characters, the written NUL and the
    // literal's own NUL make 10 bytes, an environment ending in two NULs.
    psp = arena->LoadProgram(kMain, std::string("PATH=C:\\\0", 10), "C:\\KIVOZQ\\KIVOCFG.EXE");
    uint16_t largest = 0, stranger = 0;
    arena->Allocate(kBlock1, b1, largest);
    // Allocate gives a block to CurrentPsp. Switching it for one call puts a foreign block between
    // b1 and b2, which the runner must leave in place while it moves its neighbours.
    arena->CurrentPsp = kStranger;
    arena->Allocate(0x10, stranger, largest);
    arena->CurrentPsp = psp;
    arena->Allocate(kBlock2, b2, largest);
    // A fixed seed gives the same bytes in each run, so a reported difference can be reproduced.
    std::mt19937 random(20240601);
    auto fill = [&](uint16_t seg, uint32_t paragraphs) {
      std::vector<uint8_t> bytes(paragraphs * 16);
      for (auto& b : bytes) b = static_cast<uint8_t>(random());
      arena->Write(uint32_t{seg} * 16, bytes.data(), bytes.size());
    };
    // Starts 0x10 paragraphs up to keep the 256-byte PSP; its upper part is filled separately
    // below.
    fill(static_cast<uint16_t>(psp + 0x10), kMain - 0x10);
    fill(b1, kBlock1);
    fill(stranger, 0x10);
    fill(b2, kBlock2);
    // 0x40 paragraphs are 1024 bytes, the 256 vectors of 4 bytes. The runner changes the
    // divide-error vector while the child runs, so these bytes must be compared too.
    fill(0, 0x40);  // the interrupt vectors
    // The PSP's own bytes that the ResidentArea covers must come back too.
    std::vector<uint8_t> psparea(0x100 - 0x5C);
    for (auto& b : psparea) b = static_cast<uint8_t>(random());
    arena->Write(uint32_t{psp} * 16 + 0x5C, psparea.data(), psparea.size());
    platform::SetConventionalMemory(arena.get());
    // Both snapshots have to be taken after the last fill and before a swap, since later checks
    // compare against them.
    before = arena->Image();
    chainBefore = Rows(*arena);
    swapDir = board.Path("swap") + "/";
    fs::create_directories(swapDir);
  }

  // A control block is the one paragraph in front of the memory it describes.
  uint16_t Mcb1() const { return static_cast<uint16_t>(b1 - 1); }
  uint16_t Mcb2() const { return static_cast<uint16_t>(b2 - 1); }

  // The child as a test plays it: looks at the memory, then scribbles over
  // everything that is free, as a child that uses its memory would.
  void Child(std::function<void()> look, platform::ChildResult result = {}) {
    // The look and the result are captured by value, because the starter is called after Child has
    // returned. The look runs before the scribbling, so it sees memory as the runner left it.
    SetChildStarter([this, look, result](const platform::ChildCommand& c) {
      started.push_back(c);
      if (look) look();
      // Owner 0 marks a free block. While the program is swapped out this includes its own former
      // memory, so the old contents can come back from the saved copy alone. The control blocks
      // themselves are spared to keep the chain readable.
      for (uint16_t mcb : arena->Chain()) {
        if (arena->McbOwner(mcb) != 0) continue;
        std::vector<uint8_t> junk(arena->McbSize(mcb) * 16u, 0xCC);
        arena->Write((uint32_t{mcb} + 1) * 16, junk.data(), junk.size());
      }
      return result;
    });
  }

  uint16_t Core(uint8_t flags, std::string_view env = {}) {
    // With kSwapUnique the runner gets a folder and makes up the file's name there; without it, it
    // gets a complete file name.
    swapName = (flags & kSwapUnique) ? swapDir : swapDir + "$$AAAAAA.AAA";
    return SwapCore(flags, swapName, "C:\\COMMAND.COM", " /c ZQPHOTO.EXE", env, platform::ChildCommand{"/bin/true", {"true"}, true, {}});
  }

  // The directory's order is unspecified, so a test that expects several names has to sort them
  // first.
  std::vector<std::string> SwapFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(swapDir)) names.push_back(e.path().filename().string());
    return names;
  }

  // The image as it was, but for what was free (and may hold the child's
  // leftovers) and the list entries that travel in the blocks' MCBs.
  void ExpectImageRestored() {
    EXPECT_EQ(Rows(*arena), chainBefore);
    std::vector<bool> skip(before.size(), false);
    for (uint16_t mcb : arena->Chain()) {
      if (arena->McbOwner(mcb) == 0) {
        // Bytes 0 to 4 of a control block are its signature, owner and size. They are compared
        // even for a free block; the rest, up to the block's end, is skipped.
        for (uint32_t i = uint32_t{mcb} * 16 + 5; i < (uint32_t{mcb} + 1 + arena->McbSize(mcb)) * 16; ++i) skip[i] = true;
      }
    }
    // Bytes 8 to 15 of these two control blocks hold list entries that were not in the snapshot.
    // They are left out here and checked by value at the end.
    for (uint16_t mcb : {Mcb1(), Mcb2()})
      for (uint32_t i = 0; i < 8; ++i) skip[uint32_t{mcb} * 16 + 8 + i] = true;
    const auto& now = arena->Image();
    std::size_t differ = 0, first = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (!skip[i] && now[i] != before[i]) {
        // Counts the differing bytes and remembers the first address, so a damaged image gives one
        // short message.
        if (differ++ == 0) first = i;
      }
    }
    EXPECT_EQ(differ, 0u) << "first difference at " << std::hex << first;
    // Block 1's MCB carries block 2's entry, block 2's the end of the list.
    EXPECT_EQ(arena->Word(Mcb1(), 8), Mcb2());
    EXPECT_EQ(arena->Word(Mcb1(), 10), kBlock2);
    EXPECT_EQ(arena->Word(Mcb2(), 8), 0);
  }

  // What the swap file must hold: the main block from PSP:04E0h, then each
  // block from its MCB, with the list entries in place.
  std::string ExpectedSwapBytes() const {
    // Built from the snapshot and not from the arena, so it can be used while the child runs and
    // the program's memory is already free.
    std::vector<uint8_t> image = before;
    auto put = [&](uint16_t seg, uint16_t off, std::initializer_list<uint16_t> words) {
      uint32_t at = uint32_t{seg} * 16 + off;
      for (uint16_t w : words) {
        image[at++] = static_cast<uint8_t>(w);
        image[at++] = static_cast<uint8_t>(w >> 8);
      }
    };
    // An entry is four words: the next control block, its size, the number of full 16 KB pieces
    // and the bytes left over. Block 2 with its control block is (3 + 1) * 16 = 64 bytes, so 0
    // pieces and 64. Zeros end the list.
    put(Mcb1(), 8, {Mcb2(), kBlock2, 0, (kBlock2 + 1) * 16});
    put(Mcb2(), 8, {0, 0, 0, 0});
    std::string bytes;
    auto take = [&](uint32_t from, uint32_t to) { bytes.append(image.begin() + from, image.begin() + to); };
    // The first 0x4E0 bytes stay behind as the ResidentArea and are not saved. The two blocks
    // follow with their control blocks, and the stranger's block between them is left out.
    take(uint32_t{psp} * 16 + 0x4E0, (uint32_t{psp} + kMain) * 16);
    take(uint32_t{Mcb1()} * 16, (uint32_t{b1} + kBlock1) * 16);
    take(uint32_t{Mcb2()} * 16, (uint32_t{b2} + kBlock2) * 16);
    return bytes;
  }

  // Held by pointer because one test replaces the whole memory for each of its cases. The
  // fixture's TearDown detaches the platform from it before it is destroyed.
  std::unique_ptr<DosMemory> arena;
  uint16_t psp = 0, b1 = 0, b2 = 0;
  std::vector<uint8_t> before;
  std::vector<Row> chainBefore;
  std::string swapDir, swapName;
};

TEST_F(Swap, ToExpandedMemoryAndBack) {
  platform::EmsConfigure(4096);  // 256 pages
  Child([&] {
    EXPECT_EQ(arena->Byte(psp, ra::kFlags), 0x07);
    EXPECT_EQ(arena->Word(psp, ra::kEmsFrame), platform::kEmsFrameSegment);
    EXPECT_EQ(platform::EmsOpenHandles(), 1);
    // 9 pages for the main block, 3 for block 1, 1 for block 2.
    EXPECT_EQ(platform::EmsFreePages(), 256 - 13);
    EXPECT_TRUE(SwapFiles().empty());
    EXPECT_EQ(arena->McbSize(static_cast<uint16_t>(psp - 1)), ra::kParagraphs);
    EXPECT_EQ(arena->McbOwner(Mcb1()), 0);
    EXPECT_EQ(arena->McbOwner(Mcb2()), 0);
    // The image in expanded memory is the image, page by page.
    const std::string expected = ExpectedSwapBytes();
    platform::Registers r;
    // Function 44h of the expanded memory driver maps logical page BX of handle DX into the
    // frame's page 0. Pages count from 0: the main block has 0 to 8, block 1 has 9 to 11, and
    // block 2 has 12.
    r.ax = 0x4400;
    r.bx = 12;  // block 2's page
    r.dx = arena->Word(psp, ra::kHandle);
    platform::Intr(0x67, r);
    ASSERT_EQ(r.ah(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(platform::EmsFramePage(0)), 64), expected.substr(expected.size() - 64));
  });
  EXPECT_EQ(Core(0x07), 0);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(platform::EmsOpenHandles(), 0);
  EXPECT_EQ(platform::EmsFreePages(), 256);
  ExpectImageRestored();
}

TEST_F(Swap, ToTheSwapFileAndBack) {
  Child([&] {
    EXPECT_EQ(arena->Byte(psp, ra::kFlags), 0x05);
    EXPECT_EQ(arena->Word(psp, ra::kEmsFrame), 0);
    const auto files = SwapFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0][0], '.');  // hidden
    const std::string path = swapDir + files[0];
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // Compared inside EXPECT_TRUE so that a mismatch reports the size and not the contents. The
    // full size is 143216 + 32800 + 64 = 176080 bytes.
    EXPECT_TRUE(content.str() == ExpectedSwapBytes()) << "swap file of " << content.str().size() << " bytes";
    // Its full name is in the ResidentArea.
    char name[81] = {};
    arena->Read(uint32_t{psp} * 16 + ra::kSwapName, name, 80);
    EXPECT_EQ(std::string(name), path);
  });
  EXPECT_EQ(Core(0x05), 0);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(SwapFiles().empty());
  ExpectImageRestored();
}

TEST_F(Swap, TheResidentAreaHoldsWhatTheChildIsStartedWith) {
  Child([&] {
    const uint16_t envSeg = arena->Word(psp, ra::kExecBlock);
    EXPECT_EQ(envSeg, psp + ra::kParagraphs);
    // After the environment segment, the DOS exec block holds three far pointers, offset before
    // segment: the command tail and the two FCBs.
    const uint16_t ptrs[6] = {ra::kTail, psp, ra::kFcb1, psp, ra::kFcb2, psp};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(arena->Word(psp, static_cast<uint16_t>(ra::kExecBlock + 2 + 2 * i)), ptrs[i]);
    EXPECT_EQ(arena->Word(psp, ra::kBlockSize), kMain);
    // 0x2345 - 0x4E paragraphs are 143216 bytes: 8 pieces of 16384 and a rest of 12144.
    EXPECT_EQ(arena->Word(psp, ra::kMainPieces), 8);
    EXPECT_EQ(arena->Word(psp, ra::kMainRest), (kMain - ra::kParagraphs) * 16 - 8 * 16384);
    EXPECT_EQ(arena->Word(psp, ra::kFirstEntry), Mcb1());
    EXPECT_EQ(arena->Word(psp, ra::kFirstEntry + 2), kBlock1);
    // Block 1 and its control block are 0x802 paragraphs, 32800 bytes: 2 pieces and 0x20 bytes.
    EXPECT_EQ(arena->Word(psp, ra::kFirstEntry + 4), 2);
    EXPECT_EQ(arena->Word(psp, ra::kFirstEntry + 6), 0x20);
    // Low byte first in memory: length 0, then a carriage return, which is an empty command tail.
    EXPECT_EQ(arena->Word(psp, ra::kOwnTail), 0x0D00);
    EXPECT_EQ(arena->Word(psp, ra::kResidentSp), ra::kStackTop);
    char path[80];
    arena->Read(uint32_t{psp} * 16 + ra::kPath, path, sizeof path);
    EXPECT_EQ(std::string(path), "C:\\COMMAND.COM");
    std::string tail(17, '\0');
    arena->Read(uint32_t{psp} * 16 + ra::kTail, tail.data(), tail.size());
    // The length byte 0x0F counts the 15 characters and leaves out the carriage return, so the
    // field takes 17 bytes.
    EXPECT_EQ(tail, std::string("\x0F /c ZQPHOTO.EXE\r", 17));
    // The FCBs as DOS's parse fills them: "/c" stops the first at once.
    std::string fcb1(12, '\0'), fcb2(12, '\0');
    arena->Read(uint32_t{psp} * 16 + ra::kFcb1, fcb1.data(), 12);
    arena->Read(uint32_t{psp} * 16 + ra::kFcb2, fcb2.data(), 12);
    // Drive 0, the default, and eleven blanks: an FCB without a name.
    EXPECT_EQ(fcb1, std::string("\0           ", 12));
    EXPECT_EQ(fcb2, std::string("\0           ", 12));
    // The divide-error vector points at the resident interrupt return.
    EXPECT_EQ(arena->Word(0, 0), ra::kIret);
    EXPECT_EQ(arena->Word(0, 2), psp);
    // 0xCF is the IRET instruction, so a divide error while the child runs returns at once. The
    // old vector is kept so that it can be put back.
    EXPECT_EQ(arena->Byte(psp, ra::kIret), 0xCF);
    EXPECT_EQ(arena->Word(psp, ra::kOldDivideVector), before[0] | (before[1] << 8));
    // The environment block follows the ResidentArea, which is all that is kept.
    std::string env(11, '\0');
    arena->Read(uint32_t{envSeg} * 16, env.data(), env.size());
    EXPECT_EQ(env, std::string("A=1\0BB=22\0\0", 11));
    // The 11 bytes of environment take one paragraph, hence the one added to the kept size.
    EXPECT_EQ(arena->McbSize(static_cast<uint16_t>(psp - 1)), ra::kParagraphs + 1);
  });
  EXPECT_EQ(Core(0x05, std::string_view("A=1\0BB=22\0\0", 11)), 0);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_FALSE(started[0].inheritEnvironment);
  EXPECT_EQ(started[0].environment, (std::vector<std::string>{"A=1", "BB=22"}));
  ExpectImageRestored();
}

TEST_F(Swap, TheDosFieldsHoldWhatTheyCanTheChildGetsEverything) {
  // The path has 107 characters and the tail 204, both too long for their fields. The path is cut
  // to 79 and a NUL, the tail to kTailChars with its carriage return still behind it, while the
  // host child's argv stays uncut.
  const std::string path = "C:\\" + std::string(100, 'P') + ".EXE";
  const std::string tail = " /c " + std::string(200, 't');
  platform::ChildCommand child{"/bin/true", {"true", std::string(200, 't')}, true, {}};
  Child([&] {
    EXPECT_EQ(arena->Byte(psp, ra::kTail), ra::kTailChars);
    EXPECT_EQ(arena->Byte(psp, static_cast<uint16_t>(ra::kTail + 1 + ra::kTailChars)), 0x0D);
    char field[80];
    arena->Read(uint32_t{psp} * 16 + ra::kPath, field, sizeof field);
    EXPECT_EQ(std::string(field, 79), path.substr(0, 79));
    EXPECT_EQ(field[79], '\0');
  });
  swapName = swapDir;
  EXPECT_EQ(SwapCore(0x05, swapName, path, tail, {}, child), 0);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].argv, child.argv);
  ExpectImageRestored();
}

TEST_F(Swap, ExpandedMemoryThatFailsIsNoErrorTheFileTakesOver) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  // Expanded memory is given up at a different step in each case. 12 pages are one fewer than the
  // 13 needed. The tenth mapping fails after a handle has been allocated, so the handle must be
  // released before the file is used: the child sees no open handle.
  const Case cases[] = {
      {"no driver", [] { platform::EmsConfigure(0); }},
      {"a driver older than 3.0", [] { platform::EmsConfigure(4096); platform::EmsSetVersion(0x20); }},
      {"a bad status", [] { platform::EmsConfigure(4096); platform::EmsFailNth(platform::kEmsGetStatus, 1, 0x80); }},
      {"no page frame", [] { platform::EmsConfigure(4096); platform::EmsFailNth(platform::kEmsGetFrame, 1, 0x80); }},
      {"too few pages", [] { platform::EmsConfigure(12 * 16); }},
      {"no handle", [] { platform::EmsConfigure(4096); platform::EmsFailNth(platform::kEmsAllocate, 1, 0x85); }},
      {"a mapping failing halfway", [] { platform::EmsConfigure(4096); platform::EmsFailNth(platform::kEmsMapPage, 10, 0x80); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    started.clear();
    Child([&] {
      // A zero frame word tells the way back to read from the file, whatever the flags asked for.
      EXPECT_EQ(arena->Word(psp, ra::kEmsFrame), 0);
      EXPECT_EQ(SwapFiles().size(), 1u);
      EXPECT_EQ(platform::EmsOpenHandles(), 0);
    });
    EXPECT_EQ(Core(0x07), 0);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(SwapFiles().empty());
    ExpectImageRestored();
    platform::EmsConfigure(0);
  }
}

TEST_F(Swap, ASwapFileThatCannotBeMadeOrWrittenIs256AndNothingRuns) {
  struct Case {
    const char* what;
    platform::fault::Op op;
    int nth, error;
  };
  const Case cases[] = {
      {"create refused", platform::fault::Op::Create, 1, platform::kDosAccessDenied},
      {"first write short", platform::fault::Op::Write, 1, platform::kDosDiskFull},
      {"a later write short", platform::fault::Op::Write, 9, platform::kDosDiskFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::fault::Reset();
    platform::fault::FailNth(c.op, c.nth, c.error);
    Child(nullptr);
    EXPECT_EQ(Core(0x05), kRunSwapFileFailed);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(SwapFiles().empty());
    // Holds after a refused create too, which means that the list entries are written into the
    // control blocks before the file is made and stay there on failure.
    ExpectImageRestored();
  }
}

TEST_F(Swap, ResidentCodeInsideItsOwnAreaIs1280AndTouchesNothing) {
  // The first segment behind the kept area still counts as inside it; one paragraph further is
  // accepted, as the second half of the test shows.
  ProgramRunner().ResidentCodeSegment = static_cast<uint16_t>(psp + ra::kParagraphs);
  Child(nullptr);
  EXPECT_EQ(Core(0x05), kRunResidentOverlap);
  EXPECT_TRUE(started.empty());
  // The whole image is compared without exceptions, because this check comes before even the list
  // entries are written.
  EXPECT_TRUE(arena->Image() == before);
  ProgramRunner().ResidentCodeSegment = static_cast<uint16_t>(psp + ra::kParagraphs + 1);
  EXPECT_EQ(Core(0x05), 0);
  EXPECT_EQ(started.size(), 1u);
}

TEST_F(Swap, MemoryThatCannotComeBackIsReportedAndTheCallerGoesOn) {
  const uint16_t keep = ra::kParagraphs;
  // What is freed when the program shrinks to keep paragraphs, less one paragraph for the control
  // block of the free part.
  const uint16_t remainder = kMain - keep - 1;
  struct Case {
    const char* what;
    uint8_t flags;
    std::function<void()> child;
  };
  const Case cases[] = {
      {"the child left a block where the program grows", 0x05,
       [&] {
         uint16_t seg = 0, largest = 0;
         // The child's block lands directly behind the ResidentArea, so the program cannot grow to
         // its old size.
         arena->CurrentPsp = kChildPsp;
         arena->Allocate(0x100, seg, largest);
       }},
      {"the child left a block where block 1 was", 0x05,
       [&] {
         uint16_t x = 0, y = 0, largest = 0;
         arena->CurrentPsp = kChildPsp;
         // The first block fills the freed part of the program exactly, so the second one lands
         // where block 1 was. Freeing the first lets the program grow again, and the failure comes
         // at block 1.
         arena->Allocate(remainder, x, largest);
         arena->Allocate(0x10, y, largest);
         arena->Free(x);
       }},
      {"the swap file was erased", 0x05, [&] { fs::remove(swapDir + SwapFiles().at(0)); }},
      {"the swap file was cut short", 0x05, [&] { fs::resize_file(swapDir + SwapFiles().at(0), 20000); }},
      {"expanded memory failing on the way back", 0x07,
       [&] { platform::EmsFailNth(platform::kEmsMapPage, 3, 0x80); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed return leaves memory incomplete, so each case starts from a new arena holding the
    // snapshot. The current PSP and the platform's pointer are not part of the image and have to
    // be set again.
    arena = std::make_unique<DosMemory>(0x0100, 0xA000);
    arena->Write(0, before.data(), before.size());
    arena->CurrentPsp = psp;
    platform::SetConventionalMemory(arena.get());
    platform::EmsConfigure(4096);
    // The child ends with code 3, which must give way to kRunSwapBackFailed.
    Child(c.child, platform::ChildResult{0, false, 3});
    EXPECT_EQ(Core(c.flags), kRunSwapBackFailed);
    EXPECT_EQ(platform::EmsOpenHandles(), 0);
    EXPECT_TRUE(SwapFiles().empty());
    // The ResidentArea's bytes are the program's own again.
    EXPECT_TRUE(std::equal(before.begin() + psp * 16 + 0x5C, before.begin() + psp * 16 + 0x4E0,
                           arena->Image().begin() + psp * 16 + 0x5C));
  }
}

TEST_F(Swap, TheChildsEndBecomesTheResultWord) {
  struct Case {
    platform::ChildResult child;
    uint16_t result;
  };
  // The low byte carries the code, the high byte the kind of end: 0 normal, 1 Ctrl-C, 2 another
  // signal, 3 could not be started. Exit code 300 is cut to 44, start error 2 gives 0x0302, and
  // SIGINT gives 0x0100 | 130 = 0x0182.
  const Case cases[] = {
      {{0, false, 0}, 0x0000},       {{0, false, 1}, 0x0001},       {{0, false, 300}, 300 & 0xFF},
      {{2, false, 0}, 0x0302},       {{11, false, 0}, 0x030B},      {{0, true, SIGINT}, 0x0100 | (128 + SIGINT)},
      {{0, true, SIGKILL}, 0x0200 | (128 + SIGKILL)},
  };
  for (const Case& c : cases) {
    Child(nullptr, c.child);
    EXPECT_EQ(Core(0x05), c.result) << c.child.startError << "/" << c.child.signalled << "/" << c.child.code;
    ExpectImageRestored();
  }
}

TEST_F(Swap, TheSwapFileIsGoneWhateverEndsTheProgram) {
  // The exit chain, as a signal's end runs it while the child runs.
  Child([&] {
    ASSERT_EQ(SwapFiles().size(), 1u);
    platform::RunExitChain();
    EXPECT_TRUE(SwapFiles().empty());
  });
  // The exit chain has deleted the file the image was in, so the way back must fail and report it.
  EXPECT_EQ(Core(0x05), kRunSwapBackFailed);
  // A Halt through the runner.
  SetChildStarter([&](const platform::ChildCommand&) -> platform::ChildResult {
    EXPECT_EQ(SwapFiles().size(), 1u);
    platform::Halt(255);
  });
  EXPECT_THROW(Core(0x05), platform::ProgramHalt);
  EXPECT_TRUE(SwapFiles().empty());
}

TEST_F(Swap, WithoutSavingNothingMovesAndTheEnvironmentGetsABlockOfItsOwn) {
  platform::EmsConfigure(4096);
  Child([&] {
    EXPECT_EQ(arena->Byte(psp, ra::kFlags), 0x00);
    EXPECT_EQ(arena->McbSize(static_cast<uint16_t>(psp - 1)), kMain);
    EXPECT_EQ(arena->McbOwner(Mcb1()), psp);
    EXPECT_TRUE(SwapFiles().empty());
    EXPECT_EQ(platform::EmsOpenHandles(), 0);
    const uint16_t envSeg = arena->Word(psp, ra::kExecBlock);
    // The program keeps its full size here, so there is no room behind the ResidentArea and the
    // environment needs an allocation owned by the program.
    EXPECT_NE(envSeg, psp + ra::kParagraphs);
    EXPECT_EQ(arena->McbOwner(static_cast<uint16_t>(envSeg - 1)), psp);
    std::string env(5, '\0');
    arena->Read(uint32_t{envSeg} * 16, env.data(), env.size());
    EXPECT_EQ(env, std::string("A=1\0\0", 5));
  });
  EXPECT_EQ(Core(0x00, std::string_view("A=1\0\0", 5)), 0);
  // Without this call the chain could have an extra row where the environment block was, and would
  // not equal chainBefore.
  arena->LargestFree();  // the freed block and its free neighbour are one again
  ExpectImageRestored();
}

// ------------------------------------------------------------ RunProgram's choice

class Decision : public Swap {
 protected:
  void SetUp() override {
    Swap::SetUp();
    board.Write("CHILD.EXE", "#!/bin/sh\n");
    chmod(board.Path("CHILD.EXE").c_str(), 0755);
    // Points RunProgram's choice of folder at the one that SwapFiles lists.
    platform::SetEnv("TMP", swapDir);
  }
};

TEST_F(Decision, TheSwapDecisionTable) {
  // Saving depends on a strict comparison: with minFree at largest - 1 there is more free than
  // asked for and the child runs beside the program, while at largest itself the program is saved.
  const uint16_t largest = arena->LargestFree();
  struct Case {
    // 1 allows expanded memory or the file, -1 allows the file alone. 0 does not return to the
    // caller and has its own test.
    int16_t swap;
    uint16_t minFree;
    bool ems;
    uint8_t flags;
    bool emsUsed;
  };
  const Case cases[] = {
      {1, static_cast<uint16_t>(largest - 1), true, 0x00, false},  // enough free: nothing saved
      {1, largest, true, 0x07, true},                              // not above minFree: saved
      {1, 0xFFFF, true, 0x07, true},
      {1, 0xFFFF, false, 0x07, false},
      {-1, 0xFFFF, true, 0x05, false},  // the swap file only
      {-1, static_cast<uint16_t>(largest - 1), true, 0x00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "swap " << c.swap << " minFree " << c.minFree);
    platform::EmsConfigure(c.ems ? 4096 : 0);
    // Starts at a value no case expects, so a child that was not run cannot pass.
    uint8_t flags = 0xFF;
    bool usedEms = false, usedFile = false;
    Child([&] {
      flags = arena->Byte(psp, ra::kFlags);
      usedEms = platform::EmsOpenHandles() == 1;
      usedFile = !SwapFiles().empty();
    });
    EXPECT_EQ(RunProgram("CHILD", "", c.swap, c.minFree, false), 0);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(usedEms, c.emsUsed);
    // The flags stay 0x07 when there is no expanded memory, so they cannot tell which store was
    // used; the file's presence does.
    EXPECT_EQ(usedFile, (c.flags & kSwapOut) && !c.emsUsed);
    ExpectImageRestored();
  }
}

TEST_F(Decision, NoSwapRunsTheChildAndEndsTheProgram) {
  Child([&] { EXPECT_EQ(arena->Byte(psp, ra::kFlags), 0x80); });
  // With swap 0 RunProgram ends the program by Halt with the child's code once the child is done.
  // Coming back normally is the failure.
  try {
    RunProgram("CHILD", "", 0, 0xFFFF, false);
    ADD_FAILURE() << "returned";
  } catch (const platform::ProgramHalt& h) {
    EXPECT_EQ(h.code, 0);
  }
  EXPECT_EQ(started.size(), 1u);
}

TEST_F(Decision, OldDosGetsANamedSwapFileCountedUp) {
  platform::ScriptedInterruptHost dos2;
  // Int 21h function 30h returns the major version in AL and the minor in AH, so 0x0002 is DOS
  // 2.0. The expected flags 0x03 lack kSwapUnique, and a complete file name is used.
  dos2.On(0x21, 0x3000, [](platform::Registers& r) { r.ax = 0x0002; });
  platform::SetInterruptHost(&dos2);
  // The first name is occupied, so the swap file becomes .AAB. The occupying file must still be
  // there after the swap file is removed.
  board.Write("swap/$$AAAAAA.AAA", "taken");
  std::vector<std::string> seen;
  Child([&] {
    EXPECT_EQ(arena->Byte(psp, ra::kFlags), 0x03);
    // Noted while the child runs, because the swap file is gone when RunProgram returns.
    seen = SwapFiles();
  });
  EXPECT_EQ(RunProgram("CHILD", "", 1, 0xFFFF, false), 0);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"$$AAAAAA.AAA", "$$AAAAAA.AAB"}));
  EXPECT_EQ(SwapFiles(), (std::vector<std::string>{"$$AAAAAA.AAA"}));
  ExpectImageRestored();
}

TEST_F(Decision, WithoutTmpAndTempTheSwapFileGoesToTmpdir) {
  platform::UnsetEnv("TMP");
  platform::SetEnv("TMPDIR", swapDir);
  bool inTmpdir = false;
  Child([&] { inTmpdir = SwapFiles().size() == 1; });
  EXPECT_EQ(RunProgram("CHILD", "", 1, 0xFFFF, false), 0);
  EXPECT_TRUE(inTmpdir);
  EXPECT_TRUE(SwapFiles().empty());
}

TEST_F(Decision, WhenNoSwapIsPossibleTheChildRunsUnswapped) {
  // The fixture leaves no expanded memory, so with the file refused nothing can hold the image.
  // RunProgram then tries again without saving, and the child is started once, in the second
  // attempt.
  platform::fault::FailNth(platform::fault::Op::Create, 1, platform::kDosAccessDenied);
  uint8_t flags = 0xFF;
  Child([&] { flags = arena->Byte(psp, ra::kFlags); }, platform::ChildResult{0, false, 4});
  EXPECT_EQ(RunProgram("CHILD", "", 1, 0xFFFF, false), 4);
  EXPECT_EQ(started.size(), 1u);
  EXPECT_EQ(flags, 0x00);
  ExpectImageRestored();
}

// ------------------------------------------------------------ RecreateBlock

class Recreate : public testing::Test {
 public:
  // [prog M 0x10][gap ... ][Z]: the program's block at 0x100, then what
  // each test lays out.
  void SetUp() override { m.SetMcb(0x100, 'M', 0x101, 0x10); }
  void Block(uint16_t mcb, char sig, uint16_t owner, uint16_t size) { m.SetMcb(mcb, static_cast<uint8_t>(sig), owner, size); }
  // The blocks below fill memory up to segment 0x1000: the one at 0x111 has 0x1000 - 0x112 = 0xEEE
  // paragraphs.
  DosMemory m{0x0100, 0x1000};
};

TEST_F(Recreate, AnMcbExactlyThereIsUsedAndItsExcessSplitOff) {
  Block(0x111, 'Z', 0, 0x0EEE);
  // The rest gets a control block of its own at 0x111 + 1 + 0x20 = 0x132, and 0xEEE - 0x20 - 1 =
  // 0xECD paragraphs remain. The Z that marks the chain's end moves to it.
  ASSERT_TRUE(RecreateBlock(m, 0x100, 0x111, 0x20, 0x101));
  EXPECT_EQ(Rows(m), (std::vector<Row>{{0x100, 'M', 0x101, 0x10}, {0x111, 'M', 0x101, 0x20}, {0x132, 'Z', 0, 0x0ECD}}));
}

TEST_F(Recreate, AFreeBlockAroundItIsSplitAtIt) {
  Block(0x111, 'Z', 0, 0x0EEE);
  // The free block is cut twice: 0x3E paragraphs stay in front of 0x150, and behind the 0x20
  // wanted a free block begins at 0x171.
  ASSERT_TRUE(RecreateBlock(m, 0x100, 0x150, 0x20, 0x101));
  EXPECT_EQ(Rows(m), (std::vector<Row>{{0x100, 'M', 0x101, 0x10},
                                       {0x111, 'M', 0, 0x3E},
                                       {0x150, 'M', 0x101, 0x20},
                                       {0x171, 'Z', 0, 0x0E8E}}));
}

TEST_F(Recreate, FreeFollowersAreMergedUntilItFits) {
  Block(0x111, 'M', 0, 0x05);
  Block(0x117, 'M', 0, 0x05);
  Block(0x11D, 'M', 0, 0x05);
  Block(0x123, 'Z', 0x999, 0x0EDC);
  // Merging gains the absorbed control blocks too: 5 + 1 + 5 + 1 + 5 = 0x11 paragraphs. Nothing is
  // left over, so no new block is split off.
  ASSERT_TRUE(RecreateBlock(m, 0x100, 0x111, 0x11, 0x101));  // all three, exactly
  EXPECT_EQ(Rows(m), (std::vector<Row>{{0x100, 'M', 0x101, 0x10}, {0x111, 'M', 0x101, 0x11}, {0x123, 'Z', 0x999, 0x0EDC}}));
}

TEST_F(Recreate, TheWalkPassesTheBlocksBefore) {
  Block(0x111, 'M', 0x555, 0x08);
  Block(0x11A, 'M', 0, 0x04);
  Block(0x11F, 'Z', 0, 0x0EE0);
  // The walk starts at 0x100 and steps over a used and a free block; the used one must keep its
  // owner.
  ASSERT_TRUE(RecreateBlock(m, 0x100, 0x11F, 0x08, 0x101));
  EXPECT_EQ(m.McbOwner(0x11F), 0x101);
  EXPECT_EQ(m.McbSize(0x11F), 0x08);
  EXPECT_EQ(m.McbOwner(0x111), 0x555);
}

TEST_F(Recreate, MemoryInTheWayFails) {
  struct Case {
    const char* what;
    std::function<void(Recreate&)> layout;
    uint16_t mcb, size;
  };
  // The wanted place is used, needs a used follower, lies in or beyond a last block that is too
  // small, or sits behind a signature that is neither M nor Z. Each of these must give false.
  const Case cases[] = {
      {"used block around it", [](Recreate& t) { t.Block(0x111, 'Z', 0x555, 0x0EEE); }, 0x150, 0x10},
      {"used block exactly there", [](Recreate& t) { t.Block(0x111, 'Z', 0x555, 0x0EEE); }, 0x111, 0x10},
      {"used follower needed",
       [](Recreate& t) {
         t.Block(0x111, 'M', 0, 0x05);
         t.Block(0x117, 'Z', 0x555, 0x0EE8);
       },
       0x111, 0x10},
      {"the last block too small", [](Recreate& t) { t.Block(0x111, 'Z', 0, 0x05); }, 0x111, 0x10},
      {"the chain ends before it", [](Recreate& t) { t.Block(0x111, 'Z', 0, 0x05); }, 0x200, 0x10},
      {"a broken chain", [](Recreate& t) { t.Block(0x111, 'X', 0, 0x05); }, 0x150, 0x10},
  };
  for (const Case& c : cases) {
    // The cases share one fixture object, so the memory and the program's block are set up anew
    // before each layout.
    m = DosMemory(0x0100, 0x1000);
    SetUp();
    c.layout(*this);
    EXPECT_FALSE(RecreateBlock(m, 0x100, c.mcb, c.size, 0x101)) << c.what;
  }
  // The walk must start at a middle block.
  m = DosMemory(0x0100, 0x1000);
  // SetUp is not called on this memory, so 0x100 has not been made the M block that the walk needs
  // to start from.
  EXPECT_FALSE(RecreateBlock(m, 0x100, 0x150, 0x10, 0x101));
}

}  // namespace
}  // namespace textui
