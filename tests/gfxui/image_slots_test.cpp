// Image slots: screen rectangles into the swap store in strips and back,
// pixel for pixel, with the blocks they take and give back.
#include "gfxui/image_slots.h"

#include <cstring>

#include "gfxui/draw_wrappers.h"
#include "platform/console/console.h"
#include "tests/gfxui/gfx_fixture.h"
#include "tests/support/temp_board.h"

namespace gfxui {
namespace {

// Saves patterned screen rectangles to image slots, wipes the screen and checks what a restore
// brings back. SetUp draws the pattern and keeps it in background, the reference that ExpectAt and
// the whole-screen comparisons read. A save cuts its rectangle into strips and gives each strip
// one swap block, which UsedBlocks counts through the block map. TearDown undoes the set-up in
// reverse, so the temporary board outlives what ScreenInit opened on it.
class Slots : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    board = std::make_unique<testsupport::TempBoard>();
    ScreenInit();
    ASSERT_NE(ImageSlotTable().SlotStore, nullptr);
    SetScreen();
    Pattern();
    background = Snapshot();
  }
  void TearDown() override {
    ScreenDone();
    board.reset();
    GfxTest::TearDown();
  }
  // Leaves colour 0 everywhere, so a later pixel of 0 shows that a restore did not draw there.
  static void Clear() {
    GfxSetFill(1, 0);
    GfxBar(0, 0, Screen().ScreenMaxX, Screen().ScreenMaxY);
  }
  int UsedBlocks() const {
    int n = 0;
    // The sum is a count only because map entries are 0 for free and 1 for taken.
    for (uint8_t b : ImageSlotTable().BlockMap) n += b;
    return n;
  }
  // The rectangle of the background at (x1, y1)..(x2, y2) is on the screen
  // at (x, y).
  void ExpectAt(int x1, int y1, int x2, int y2, int x, int y) const {
    // background has no width of its own: a test that changes the screen mode must take a new
    // snapshot before calling this.
    const int w = platform::GxScreenWidth();
    for (int j = 0; j <= y2 - y1; ++j)
      for (int i = 0; i <= x2 - x1; ++i)
        ASSERT_EQ(platform::GxScreenPixel(x + i, y + j), background[static_cast<size_t>((y1 + j) * w + x1 + i)]) << i << "," << j;
  }
  std::unique_ptr<testsupport::TempBoard> board;
  std::vector<uint8_t> background;
};

TEST_F(Slots, RectangleComesBackWhereverItIsPut) {
  // Both corners are inside the rectangle: 309 - 10 + 1 = 300 columns and 219 - 20 + 1 = 200 rows.
  SaveImageSlot(1, 10, 20, 309, 219, 3);
  const ImageSlot& s = ImageSlotTable().ImageSlots[3];
  ASSERT_EQ(s.saved, 1);
  EXPECT_EQ(s.width, 300);
  // (h + 1) x 300 must fit 16000 bytes: 200, 198, ... 52.
  EXPECT_EQ(s.stripHeight, 52);
  ASSERT_EQ(s.strips.size(), 4u);
  // Three full strips hold 156 rows, so the last one has 44 and leaves 8 rows of its block unused.
  EXPECT_EQ(s.strips[3].height, 200 - 3 * 52);
  EXPECT_EQ(UsedBlocks(), 4);
  Clear();
  RestoreImageSlot(1, 10, 20, 3);
  ExpectAt(10, 20, 309, 219, 10, 20);
  // Somewhere else: the picture and nothing more, not even the unused rows
  // of the last strip's block.
  Clear();
  RestoreImageSlot(1, 200, 100, 3);
  ExpectAt(10, 20, 309, 219, 200, 100);
  // The copy covers columns 200 to 499 and rows 100 to 299, so rows 99 and 300 are the first ones
  // outside it.
  for (int x = 195; x < 505; ++x) {
    EXPECT_EQ(platform::GxScreenPixel(x, 300), 0) << x;
    EXPECT_EQ(platform::GxScreenPixel(x, 99), 0) << x;
  }
}

TEST_F(Slots, BlocksHoldTheRowsInTheSwapStore) {
  SaveImageSlot(1, 0, 0, 639, 479, 1);
  const ImageSlot& s = ImageSlotTable().ImageSlots[1];
  // 25 x 640 is exactly 16000 bytes, so 24 rows just fit, and 480 / 24 gives 20 strips.
  EXPECT_EQ(s.stripHeight, 24);
  ASSERT_EQ(s.strips.size(), 20u);
  // Strip 5 read straight from the store: rows 120.. of the screen.
  std::vector<uint8_t> block(kSwapBlockSize);
  // Block numbers count from 1, as 0 marks a strip without a block; hence the - 1 for the byte
  // offset.
  services::SwapSeek(ImageSlotTable().SlotStore, (s.strips[5].block - 1) * kSwapBlockSize);
  services::SwapRead(ImageSlotTable().SlotStore, block.data(), kSwapBlockSize);
  ASSERT_EQ(services::SwapState().SwapError, 0);
  EXPECT_EQ(std::memcmp(block.data(), background.data() + 120 * 640, 24 * 640), 0);
  Clear();
  RestoreImageSlot(1, 0, 0, 1);
  EXPECT_EQ(Snapshot(), background);
}

TEST_F(Slots, WholeLargeScreenFitsInMoreThanTwentyFiveStrips) {
  SetScreen(3);
  Pattern();
  background = Snapshot();
  SaveImageSlot(1, 0, 0, 1023, 767, 7);
  // 15 x 1024 = 15360 fits a block and 17 x 1024 does not; 54 strips of 14 rows leave 12 rows for
  // the 55th.
  EXPECT_EQ(ImageSlotTable().ImageSlots[7].stripHeight, 14);
  EXPECT_EQ(ImageSlotTable().ImageSlots[7].strips.size(), 55u);
  Clear();
  RestoreImageSlot(1, 0, 0, 7);
  EXPECT_EQ(Snapshot(), background);
}

TEST_F(Slots, SavingAgainFreesFirstAndFreeGivesTheBlocksBack) {
  SaveImageSlot(1, 0, 0, 99, 99, 2);
  SaveImageSlot(1, 0, 0, 99, 99, 4);
  EXPECT_EQ(UsedBlocks(), 2);
  // Slot 2 already holds a block; without freeing it first the count would rise to 3.
  SaveImageSlot(1, 0, 0, 99, 99, 2);
  EXPECT_EQ(UsedBlocks(), 2);
  FreeImageSlot(2);
  EXPECT_EQ(UsedBlocks(), 1);
  EXPECT_EQ(ImageSlotTable().ImageSlots[2].saved, 0);
  EXPECT_EQ(FindFreeBlock(), 1);
  EXPECT_TRUE(Tones().empty());
  // The slot is already empty, and freeing it again is answered with one short tone.
  FreeImageSlot(2);
  ASSERT_EQ(Tones().size(), 1u);
  EXPECT_EQ(Tones()[0].hz, 300);
  EXPECT_EQ(Tones()[0].ms, 5);
  // Restoring a freed slot draws nothing.
  Clear();
  RestoreImageSlot(1, 0, 0, 2);
  EXPECT_EQ(platform::GxScreenPixel(50, 50), 0);
}

TEST_F(Slots, SlotNumbersOutsideTheTableDoNothing) {
  for (int16_t slot : {0, -1, 51, 1000}) {
    SaveImageSlot(1, 0, 0, 9, 9, slot);
    RestoreImageSlot(1, 0, 0, slot);
    FreeImageSlot(slot);
  }
  EXPECT_EQ(UsedBlocks(), 0);
  // Unlike a second free of a slot in the table, a free with these numbers makes no sound.
  EXPECT_TRUE(Tones().empty());
}

TEST_F(Slots, StripsWithoutABlockLeaveTheScreenAlone) {
  // Only the blocks the store can hold count as free.
  ImageSlotTable().BlockMap.fill(1);
  for (int b = kUsableSwapBlocks; b < kSwapBlocks; ++b) ImageSlotTable().BlockMap[static_cast<size_t>(b)] = 0;
  EXPECT_EQ(FindFreeBlock(), 0);
  ImageSlotTable().BlockMap[0] = 0;  // one block for three strips
  SaveImageSlot(1, 0, 0, 639, 71, 5);
  ASSERT_EQ(ImageSlotTable().ImageSlots[5].strips.size(), 3u);
  EXPECT_EQ(ImageSlotTable().ImageSlots[5].strips[0].block, 1);
  EXPECT_EQ(ImageSlotTable().ImageSlots[5].strips[1].block, 0);
  Clear();
  RestoreImageSlot(1, 0, 0, 5);
  ExpectAt(0, 0, 639, 23, 0, 0);
  EXPECT_EQ(platform::GxScreenPixel(5, 30), 0);
  EXPECT_EQ(platform::GxScreenPixel(5, 60), 0);
  // Strips with block 0 must be skipped here, since block - 1 would index before the start of the
  // map.
  FreeImageSlot(5);
  EXPECT_EQ(ImageSlotTable().BlockMap[0], 0);
}

TEST_F(Slots, BlockThatCannotBeWrittenIsLeftOut) {
  // Each strip is one write, so the second failure point hits the strip of rows 24 to 47.
  platform::fault::FailNth(platform::fault::Op::Write, 2, 101);
  SaveImageSlot(1, 0, 0, 639, 71, 6);
  ASSERT_EQ(ImageSlotTable().ImageSlots[6].strips.size(), 3u);
  EXPECT_NE(ImageSlotTable().ImageSlots[6].strips[0].block, 0);
  EXPECT_EQ(ImageSlotTable().ImageSlots[6].strips[1].block, 0);
  EXPECT_NE(ImageSlotTable().ImageSlots[6].strips[2].block, 0);
  // The block meant for the failed strip is free again, and the third strip was still saved.
  EXPECT_EQ(UsedBlocks(), 2);
  Clear();
  RestoreImageSlot(1, 0, 0, 6);
  ExpectAt(0, 48, 639, 71, 0, 48);
  EXPECT_EQ(platform::GxScreenPixel(5, 30), 0);
}

TEST_F(Slots, EmptyOrBackwardsRectanglesSaveNothing) {
  SaveImageSlot(1, 10, 10, 20, 5, 8);
  EXPECT_EQ(ImageSlotTable().ImageSlots[8].saved, 0);
  SaveImageSlot(1, 20, 10, 10, 20, 8);
  EXPECT_EQ(ImageSlotTable().ImageSlots[8].saved, 0);
  EXPECT_EQ(UsedBlocks(), 0);
}

TEST_F(Slots, WithoutAStoreTheProgramEndsWithAnErrorLine) {
  services::SwapClose(ImageSlotTable().SlotStore);
  ImageSlotTable().SlotStore = nullptr;
  // Set by hand so that the number can be recognised in the error line, after the slot number 3.
  services::SwapState().SwapError = 8005;
  try {
    SaveImageSlot(1, 0, 0, 9, 9, 3);
    FAIL() << "the program went on";
  } catch (const platform::ProgramHalt& h) {
    EXPECT_EQ(h.code, 0);
  }
  // Graphics must be off by then, because the error is read back as a row of text.
  EXPECT_FALSE(platform::GxGraphicsActive());
  EXPECT_EQ(platform::ScreenRowText(1).substr(0, 16), "ERROR @   3 8005");
}

}  // namespace
}  // namespace gfxui
