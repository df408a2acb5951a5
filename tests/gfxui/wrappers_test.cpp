// The kit memory hooks, the drawing wrappers and the small helpers.
#include <cstring>

#include "gfxui/draw_wrappers.h"
#include "gfxui/gfx_helpers.h"
#include "gfxui/kit_memory.h"
#include "platform/dos/path.h"
#include "platform/gx/draw.h"
#include "tests/gfxui/gfx_fixture.h"
#include "tests/support/temp_board.h"

namespace gfxui {
namespace {

using KitMemory = GfxTest;

TEST_F(KitMemory, TenBlocksAtMostAndTheEleventhNeverAsksTheHeap) {
  void* blocks[kKitMemoryEntries];
  for (void*& b : blocks) {
    b = KitGetMem(1000);
    ASSERT_NE(b, nullptr);
  }
  // The next heap request is set to fail: if the eleventh asked the heap,
  // the request after it would succeed.
  platform::FailNthAllocation(1);
  EXPECT_EQ(KitGetMem(10), nullptr);
  EXPECT_EQ(platform::GetMem(10), nullptr);
  for (void* b : blocks) EXPECT_EQ(KitFreeMem(b), 0);
  for (const KitMemoryEntry& e : KitHeap().KitMemoryTable) EXPECT_EQ(e.block, nullptr);
}

TEST_F(KitMemory, FailedHeapLeavesTheEntryFreeAndStrangersAreIgnored) {
  platform::FailNthAllocation(1);
  EXPECT_EQ(KitGetMem(100), nullptr);
  EXPECT_EQ(KitHeap().KitMemoryTable[0].block, nullptr);
  EXPECT_EQ(KitHeap().KitMemoryTable[0].size, 0u);
  void* p = KitGetMem(100);
  ASSERT_NE(p, nullptr);
  int local = 0;
  KitFreeMem(&local);
  KitFreeMem(nullptr);
  EXPECT_EQ(KitHeap().KitMemoryTable[0].block, p);
  KitFreeMem(p);
  EXPECT_EQ(KitHeap().KitMemoryTable[0].block, nullptr);
  EXPECT_EQ(KitGetMem(0), nullptr);
}

TEST_F(KitMemory, LargeRequestsGetTheirWholeSize) {
  void* p = KitGetMem(70000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(KitHeap().KitMemoryTable[0].size, 70000u);
  std::memset(p, 0x5A, 70000);  // the sanitizer build would catch a short block
  KitFreeMem(p);
}

TEST_F(KitMemory, KitImagesComeFromTheTable) {
  SetScreen();
  platform::GxSetMemoryHooks(KitGetMem, KitFreeMem, KitMaxAvail);
  platform::GxImage image;
  ASSERT_EQ(platform::GxCreateOffscreen(0, image, Screen().DisplayCode, 30, 30), platform::kGxOk);
  EXPECT_EQ(KitHeap().KitMemoryTable[0].block, image.pixels);
  EXPECT_EQ(KitHeap().KitMemoryTable[0].size, 900u);
  platform::GxFreeOffscreen(image);
  EXPECT_EQ(KitHeap().KitMemoryTable[0].block, nullptr);
}

using Wrappers = GfxTest;

TEST_F(Wrappers, DrawModesMapToTheKitsWriteModes) {
  struct Case {
    int16_t mode, kit;
  };
  // Mode 7 lies outside 0 to 3 and falls back to copying.
  for (Case c : {Case{0, platform::kGxWriteCopy}, Case{1, platform::kGxWriteXor}, Case{2, platform::kGxWriteOr},
                 Case{3, platform::kGxWriteAnd}, Case{7, platform::kGxWriteCopy}}) {
    GfxSetDrawMode(c.mode);
    EXPECT_EQ(platform::GxGetWriteMode(), c.kit) << c.mode;
  }
}

TEST_F(Wrappers, LineKindsChooseTheirPattern) {
  SetScreen();
  struct Case {
    int16_t kind;
    uint16_t given, drawn;
  };
  int16_t row = 0;
  for (Case c : {Case{0, 0x1234, 0xFFFF}, Case{1, 0, 0xAAAA}, Case{3, 0, 0xF0F0}, Case{2, 0x8001, 0x8001}}) {
    SCOPED_TRACE(c.kind);
    GfxSetLineKind(c.kind, c.given, 1);
    GfxSetColour(1);
    GfxLine(0, row, 15, row);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(platform::GxScreenPixel(x, row), ((c.drawn >> (15 - x)) & 1) ? 1 : 0) << x;
    row = static_cast<int16_t>(row + 2);
  }
}

TEST_F(Wrappers, ClipWindowSetsOriginAndClipAlike) {
  SetScreen();
  GfxSetClipWindow(10, 10, 19, 19, 0);
  GfxSetFill(1, 4);
  GfxBar(-5, -5, 100, 100);
  int n = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) n += platform::GxScreenPixel(x, y) == 4;
  EXPECT_EQ(n, 100);
  GfxSetColour(2);
  GfxRectangle(0, 0, 9, 9);
  EXPECT_EQ(platform::GxScreenPixel(10, 10), 2);
  EXPECT_EQ(platform::GxScreenPixel(15, 15), 4);
}

TEST_F(Wrappers, DitherFillStartsWithBackColourZero) {
  SetScreen();
  platform::GxSetFillBackColour(9);
  GfxSetFill(11, 5);
  GfxBar(0, 0, 1, 0);
  EXPECT_EQ(platform::GxScreenPixel(0, 0), 5);
  EXPECT_EQ(platform::GxScreenPixel(1, 0), 0);
}

TEST_F(Wrappers, ImageSizeIsCappedAndNeverNegative) {
  SetScreen();
  EXPECT_EQ(GfxImageSize(0, 0, 9, 9), 100);
  EXPECT_EQ(GfxImageSize(0, 0, 1023, 767), 65000);
  EXPECT_EQ(GfxImageSize(0, 0, 639, 24), 16000);
  EXPECT_EQ(GfxImageSize(10, 0, 9, 9), 0);
  EXPECT_EQ(GfxImageSize(-32000, -32000, 32000, 32000), 65000);
}

TEST(Helpers, PointInRectTakesCornersInAnyOrder) {
  EXPECT_TRUE(PointInRect(5, 5, 10, 10, 0, 0));
  // A point on the edge is inside.
  EXPECT_TRUE(PointInRect(0, 10, 10, 10, 0, 0));
  EXPECT_FALSE(PointInRect(11, 5, 0, 0, 10, 10));
  EXPECT_FALSE(PointInRect(5, -1, 0, 0, 10, 10));
  int16_t a = 3, b = -7;
  ExchangeInts(a, b);
  EXPECT_EQ(a, -7);
  EXPECT_EQ(b, 3);
}

TEST(Helpers, DeleteMatchingErasesEveryMatchInItsFolderOnly) {
  testsupport::TempBoard board;
  board.Write("KIVOZQ/JPEG/ZQPHOTO.GIF", "x");
  board.Write("KIVOZQ/JPEG/OTHER.GIF", "x");
  board.Write("KIVOZQ/JPEG/KEEP.JPG", "x");
  board.Write("ZQPHOTO.GIF", "x");
  DeleteMatching("\\KIVOZQ\\JPEG\\*.GIF");
  EXPECT_FALSE(board.Exists("KIVOZQ/JPEG/ZQPHOTO.GIF"));
  EXPECT_FALSE(board.Exists("KIVOZQ/JPEG/OTHER.GIF"));
  EXPECT_TRUE(board.Exists("KIVOZQ/JPEG/KEEP.JPG"));
  EXPECT_TRUE(board.Exists("ZQPHOTO.GIF"));
  // A folder path longer than 42 characters: cut there, it would name the
  // folder above and erase the file of the same name in it.
  const std::string upper = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEE/";
  // With its leading backslash, the path down to "EEEE\" is exactly 42 characters: four names of
  // 8, one of 4 and six separators.
  board.Write(upper + "X.GIF", "x");
  board.Write(upper + "FFFFFFFF/X.GIF", "x");
  DeleteMatching("\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEE\\FFFFFFFF\\X.GIF");
  EXPECT_FALSE(board.Exists(upper + "FFFFFFFF/X.GIF"));
  EXPECT_TRUE(board.Exists(upper + "X.GIF"));
  DeleteMatching("\\NOWHERE\\*.*");
  DeleteMatching("");
}

}  // namespace
}  // namespace gfxui
