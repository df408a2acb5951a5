// Icons and canvas areas: the named icon cache, the icon file (shipped,
// short, missing), drawing with transparency, flood fill, scrolling, saved
// areas, bevels, thumbs and the scroll bar, and the GUI globals.
#include "gfxui/icons.h"

#include "gfxui/builtin_icons.h"
#include "gfxui/gui_globals.h"
#include "gfxui/image_slots.h"
#include "platform/pc/bios_tick.h"
#include "tests/gfxui/canvas_fixture.h"
#include "tests/support/temp_board.h"

namespace gfxui {
namespace {

// An icon is 30 x 30 pixels in 900 bytes, stored column by column: pixel (x, y) is at 30 * x + y.
Icon Filled(uint8_t c) {
  Icon icon;
  icon.fill(c);
  return icon;
}

// The frame picture and the pointer to the built-in icons are shared by the whole screen module
// and outlive a test, so they are kept here and put back for the tests that change them.
class Icons : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    savedFrame_ = Screen().FrameIcon;
    savedBuiltins_ = Screen().BuiltinIconsPointer;
  }
  void TearDown() override {
    Screen().FrameIcon = savedFrame_;
    Screen().BuiltinIconsPointer = savedBuiltins_;
    CanvasTest::TearDown();
  }

 private:
  Icon savedFrame_{};
  const uint8_t* savedBuiltins_ = nullptr;
};

TEST_F(Icons, CacheGivesUpTheIconStoredLongestAgo) {
  EXPECT_TRUE(canvas->HasIcon(""));  // free entries have empty names
  const char* names[] = {"A", "B", "C", "D", "E"};
  // Fills all five entries, with stamps 1 to 5 and the pixel value i + 1 to tell the pictures
  // apart.
  for (int i = 0; i < 5; ++i) canvas->StoreIcon(names[i], Filled(static_cast<uint8_t>(i + 1)));
  EXPECT_FALSE(canvas->HasIcon(""));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(canvas->IconDirectory[static_cast<size_t>(i)].name, names[i]);  // filled in order
    ASSERT_NE(canvas->IconPtr(names[i]), nullptr);
    EXPECT_EQ((*canvas->IconPtr(names[i]))[0], i + 1);
  }
  EXPECT_EQ(canvas->IconPtr("a"), nullptr);  // case counts
  canvas->StoreIcon("B", Filled(99));        // already cached: the old picture stays
  // Index 899 is the last pixel and 0 the first, so the two checks see a picture copied whole.
  EXPECT_EQ((*canvas->IconPtr("B"))[899], 2);
  canvas->StoreIcon("F", Filled(6));
  EXPECT_FALSE(canvas->HasIcon("A"));
  EXPECT_EQ(canvas->IconDirectory[0].name, "F");
  (void)canvas->IconPtr("B");  // looking up refreshes nothing
  // B holds the oldest stamp by now. Had the refused store or the lookup given it a new one, C
  // would be dropped instead.
  canvas->StoreIcon("G", Filled(7));
  EXPECT_FALSE(canvas->HasIcon("B"));
  EXPECT_TRUE(canvas->HasIcon("C"));
  // Five first stores plus F and G make 7: the refused second store of B took no stamp.
  EXPECT_EQ(canvas->IconStampCounter, 7);
}

TEST_F(Icons, LongNamesAreStoredCutAndNeverFound) {
  canvas->StoreIcon("ABCDEFGHIJKLM", Filled(1));
  // The 13-letter name is kept as 12 letters, while the search compares all 13. The first entry is
  // therefore not recognised, and a second one with the same cut name is made.
  canvas->StoreIcon("ABCDEFGHIJKLM", Filled(2));
  EXPECT_FALSE(canvas->HasIcon("ABCDEFGHIJKLM"));
  EXPECT_EQ(canvas->IconDirectory[0].name, "ABCDEFGHIJKL");
  EXPECT_EQ(canvas->IconDirectory[1].name, "ABCDEFGHIJKL");
  EXPECT_EQ((*canvas->IconPtr("ABCDEFGHIJKL"))[0], 1);  // the first match counts
}

TEST_F(Icons, StampsKeepTheirOrderWhenTheCounterWouldWrap) {
  const char* names[] = {"A", "B", "C", "D", "E"};
  for (const char* n : names) canvas->StoreIcon(n, Filled(1));
  // As after 65535 stores: C oldest, then A, E, B, D.
  const uint16_t stamps[] = {65532, 65534, 65531, 65535, 65533};
  for (size_t k = 0; k < 5; ++k) canvas->IconDirectory[k].stamp = stamps[k];
  // The stamp has 16 bits, so the next store would get 0. The new icon would then look like the
  // oldest and be thrown out by the store after it, while A, E, B and D stayed.
  canvas->IconStampCounter = 65535;
  for (const char* gone : {"C", "A", "E", "B", "D"}) {
    SCOPED_TRACE(gone);
    EXPECT_TRUE(canvas->HasIcon(gone));
    canvas->StoreIcon(std::string("new") + gone, Filled(2));
    EXPECT_FALSE(canvas->HasIcon(gone));
  }
  // All five new icons being present together shows that none of them was given up for a later
  // one.
  for (const char* n : names) EXPECT_TRUE(canvas->HasIcon(std::string("new") + n));
}

TEST_F(Icons, DrawIconByNameLeavesTransparentPixelsAlone) {
  Icon icon;
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 30; ++y) icon[static_cast<size_t>(30 * x + y)] = static_cast<uint8_t>(1 + (x + 2 * y) % 14);
  // Pixels (3, 4) and (4, 3) get the two values that are not drawn. The rest are 1 to 14, and x +
  // 2 * y is not symmetrical, so a picture drawn with x and y swapped would fail.
  icon[30 * 3 + 4] = 16;
  icon[30 * 4 + 3] = 255;
  canvas->StoreIcon("PIC", icon);
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  canvas->DrawIconByName("NOPE", 0, 0);
  EXPECT_EQ(Changed(before), 0);
  canvas->SetViewport(100, 80, 400, 300);
  canvas->DrawIconByName("PIC", 5, 6);
  for (int x = 0; x < 30; ++x) {
    for (int y = 0; y < 30; ++y) {
      const uint8_t c = icon[static_cast<size_t>(30 * x + y)];
      // The viewport's origin (100, 80) plus the position (5, 6) puts the icon's corner at (105,
      // 86) on the screen.
      const size_t at = static_cast<size_t>((86 + y) * 640 + 105 + x);
      ASSERT_EQ(Px(105 + x, 86 + y), c == 16 || c == 255 ? before[at] : c) << x << "," << y;
    }
  }
}

// ------------------------------------------------------------ icon file

class IconFile : public Icons {
 protected:
  // Gives the test its own data directory for the icon file. The frame is filled with 77 as a
  // mark, so that a frame picture that was not read can be told from one that was.
  void SetUp() override {
    Icons::SetUp();
    board = std::make_unique<testsupport::TempBoard>();
    UiLayer().DataDir = "ZQDRAW\\";
    Screen().FrameIcon = Filled(77);
  }
  void TearDown() override {
    board.reset();
    Icons::TearDown();
  }
  // The file must hold the record whole, as the comparison does not check its length. A picture
  // that was not read is null and counts as different.
  static bool Same(const std::unique_ptr<Icon>& icon, const std::string& file, int record) {
    return icon != nullptr && std::memcmp(icon->data(), file.data() + 900 * record, 900) == 0;
  }
  std::unique_ptr<testsupport::TempBoard> board;
};

TEST_F(IconFile, ShippedFileGivesTheButtonAndFramePictures) {
  const std::string file = Shipped("ZQWIN.ICO");
  ASSERT_EQ(file.size(), 900u * 10);
  board->Write("ZQDRAW/ZQWIN.ICO", file);
  ButtonIconSet set;
  ASSERT_TRUE(ReadIconFile(set));
  EXPECT_TRUE(Same(set.released3, file, 1));
  EXPECT_TRUE(Same(set.pressed3, file, 2));
  EXPECT_TRUE(Same(set.released4, file, 5));
  EXPECT_TRUE(Same(set.pressed4, file, 6));
  EXPECT_EQ(std::memcmp(Screen().FrameIcon.data(), file.data() + 900 * 9, 900), 0);
  // The pictures fit the 16 x 16 hot rectangle of an icon button and the
  // frame's 16 x 16 corner box: all else is transparent.
  for (int record : {1, 2, 5, 6, 9}) {
    for (int x = 0; x < 30; ++x)
      for (int y = 0; y < 30; ++y)
        if (x >= 16 || y >= 16) {
          ASSERT_EQ(static_cast<uint8_t>(file[static_cast<size_t>(900 * record + 30 * x + y)]), 16) << record;
        }
  }
  // Compares pixel (8, 8), in the middle of the 16 x 16 part.
  EXPECT_NE(set.released3->at(30 * 8 + 8), set.released4->at(30 * 8 + 8));  // two different pictures
}

TEST_F(IconFile, ShortOrOddFilesGiveTheRecordsTheyHoldWhole) {
  std::string full;
  // Record r is filled with 100 + r, so any pixel tells which record it came from; the frame's
  // record 9 gives 109.
  for (int r = 0; r < 12; ++r) full += std::string(900, static_cast<char>(100 + r));
  struct Case {
    size_t size;
    bool r1, r2, r5, r6, r9;
  };
  // A record counts only if all its 900 bytes are there. 1810 bytes hold records 0 and 1 and 10
  // bytes of record 2, so just the first picture is read; 900 * 9 + 899 is one byte short of the
  // frame. Records past 9 make no difference.
  const Case cases[] = {
      {0, false, false, false, false, false},     {900 * 2 + 10, true, false, false, false, false},
      {900 * 6, true, true, true, false, false}, {900 * 9 + 899, true, true, true, true, false},
      {900 * 10, true, true, true, true, true},   {900 * 12 + 5, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    board->Write("ZQDRAW/ZQWIN.ICO", full.substr(0, c.size));
    // Marked afresh for each case, since an earlier one may have read the frame.
    Screen().FrameIcon = Filled(77);
    ButtonIconSet set;
    // Even an empty file counts as read: the result tells whether the file was there, not whether
    // it held pictures.
    ASSERT_TRUE(ReadIconFile(set));
    EXPECT_EQ(set.released3 != nullptr, c.r1);
    EXPECT_EQ(set.pressed3 != nullptr, c.r2);
    EXPECT_EQ(set.released4 != nullptr, c.r5);
    EXPECT_EQ(set.pressed4 != nullptr, c.r6);
    if (c.r1) {
      EXPECT_TRUE(Same(set.released3, full, 1));
    }
    if (c.r6) {
      EXPECT_TRUE(Same(set.pressed4, full, 6));
    }
    EXPECT_EQ(Screen().FrameIcon[450], c.r9 ? 109 : 77);  // unchanged unless read whole
  }
}

TEST_F(IconFile, MissingFileReadsNothing) {
  ButtonIconSet set;
  EXPECT_FALSE(ReadIconFile(set));
  EXPECT_EQ(set.released3, nullptr);
  EXPECT_EQ(Screen().FrameIcon[0], 77);
  Icon icon = Filled(5);
  EXPECT_NE(ReadIconRecord("ZQDRAW\\NONE.ICO", 0, icon), 0);
  board->Write("ZQDRAW/ONE.ICO", std::string(900, '\x09'));
  // The file has one record, so record 1 starts at its end. 100 is the Pascal run-time code for a
  // disk read error, and the icon keeps its old pixels.
  EXPECT_EQ(ReadIconRecord("ZQDRAW\\ONE.ICO", 1, icon), 100);
  EXPECT_EQ(icon[0], 5);
  EXPECT_EQ(ReadIconRecord("ZQDRAW\\ONE.ICO", 0, icon), 0);
  EXPECT_EQ(icon[0], 9);
}

// ------------------------------------------------------------ areas

TEST_F(Icons, FloodFillStopsAtTheBorderAndMapsItsSeed) {
  // With this origin the border runs from (70, 70) to (110, 90) on the screen.
  canvas->SetViewport(50, 50, 400, 300);
  canvas->Rectangle(20, 20, 60, 40, 4);
  canvas->SetPerspective(100, 100, 20, 20, 120, 20, 120, 120, 20, 120);  // moved by (20, 20)
  canvas->PerspectiveOn();
  // Without the mapping the seed would be at (55, 55) on the screen, outside the border, and the
  // fill would run over the pixels checked last.
  canvas->FloodFill(5, 5, 9, 4);  // lands at (25, 25), inside
  EXPECT_TRUE(AllOf(71, 71, 109, 89, 9));
  EXPECT_EQ(Px(70, 80), 4);
  EXPECT_EQ(Px(69, 80), 0);
  EXPECT_EQ(Px(55, 55), 0);
}

TEST_F(Icons, ScrollAreaMovesThePictureAndKeepsTheUncoveredStrip) {
  struct Shift {
    int16_t dx, dy;
  };
  // The rectangle (10, 10)-(59, 39) of the viewport at (100, 100): 50 x 30.
  for (Shift s : {Shift{5, 0}, Shift{-5, 0}, Shift{0, 7}, Shift{0, -7}, Shift{3, -4}, Shift{-49, 29}, Shift{0, 0},
                  Shift{50, 0}, Shift{-50, 0}, Shift{0, 30}, Shift{0, -31}, Shift{400, 400}}) {
    SCOPED_TRACE(testing::Message() << s.dx << "," << s.dy);
    Pattern();
    const std::vector<uint8_t> before = Snapshot();
    canvas->SetViewport(100, 100, 300, 300);
    canvas->ScrollArea(10, 10, 59, 39, s.dx, s.dy);
    auto old = [&](int x, int y) { return before[static_cast<size_t>(y * 640 + x)]; };
    auto inRect = [](int x, int y) { return x >= 110 && x <= 159 && y >= 110 && y <= 139; };
    for (int y = 100; y < 150; ++y) {
      for (int x = 100; x < 170; ++x) {
        const int sx = x - s.dx, sy = y - s.dy;
        // A pixel changes only if both it and the place it comes from are in the rectangle. With a
        // shift of (5, 0), columns 110 to 114 keep their picture and 115 gets that of 110. At
        // (-49, 29) a single pixel moves, from (159, 110) to (110, 139); a shift as large as the
        // rectangle moves nothing.
        const uint8_t want = inRect(x, y) && inRect(sx, sy) ? old(sx, sy) : old(x, y);
        ASSERT_EQ(Px(x, y), want) << x << "," << y;
      }
    }
  }
}

TEST_F(Icons, SavedAreaComesBackWhereAsked) {
  testsupport::TempBoard board;
  ScreenInit();
  SetScreen();
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  canvas->SaveArea(10, 20, 49, 39, 7);
  EXPECT_EQ(ImageSlotTable().ImageSlots[7].saved, 1);
  // Paints over both the saved place and the target, so the pixels found later can come only from
  // the slot.
  canvas->FilledBox(0, 0, 300, 300, 3);
  canvas->RestoreArea(200, 100, 7);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(Px(200 + x, 100 + y), before[static_cast<size_t>((20 + y) * 640 + 10 + x)]);
  // The columns beside the 40 restored ones still show the fill, so nothing was drawn too wide.
  EXPECT_EQ(Px(199, 100), 3);
  EXPECT_EQ(Px(240, 100), 3);
  ScreenDone();
}

TEST_F(Icons, BevelsAndThumbsInTheViewport) {
  canvas->SetViewport(20, 30, 600, 400);
  canvas->Bevel(1, 10, 10, 40, 30, 15, 8, 0);
  ExpectBevel(30, 40, 60, 60, 15, 8);
  EXPECT_EQ(Px(45, 50), 0);  // style 1 fills nothing
  struct Thumb {
    void (Canvas::*draw)(int16_t, int16_t);
    int w, h, light, dark;
  };
  // A flat thumb has 7 on all its edges, so its light and dark colours are the same.
  const Thumb thumbs[] = {{&Canvas::HThumbRaised, 7, 10, 15, 8},
                          {&Canvas::HThumbFlat, 7, 10, 7, 7},
                          {&Canvas::VThumbRaised, 10, 7, 15, 8},
                          {&Canvas::VThumbFlat, 10, 7, 7, 7}};
  int x = 100;
  for (const Thumb& t : thumbs) {
    (canvas.get()->*t.draw)(static_cast<int16_t>(x), 100);
    // The frame starts one pixel right of and below the given point: y is 30 + 100 + 1 = 131. The
    // thumbs are at most 10 wide and stand 30 apart, so they do not touch.
    ExpectBevel(20 + x + 1, 131, 20 + x + 1 + t.w, 131 + t.h, t.light, t.dark);
    x += 30;
  }
}

TEST_F(Icons, ScrollBarsDrawArrowsTroughAndThumb) {
  // Points the screen at the built-in table that the expected pixels are read from; the fixture
  // puts the old pointer back.
  Screen().BuiltinIconsPointer = BuiltinIcons;
  auto expectIcon = [&](int index, int x0, int y0, int w, int h) {
    const uint8_t* icon = BuiltinIcons + 900 * index;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        const uint8_t c = icon[30 * x + y];
        // Value 16 is not drawn, so what shows there belongs to the parts underneath and is not
        // compared.
        if (c != 16) {
          ASSERT_EQ(Px(x0 + x, y0 + y), c) << index << ": " << x << "," << y;
        }
      }
  };
  canvas->ScrollBar(1, 50, 40, 60, 10);
  expectIcon(7, 50, 40, 17, 12);  // up arrow at the top
  expectIcon(6, 50, 89, 17, 12);  // down arrow at y + length - 11
  ExpectBevel(51, 53, 65, 87, 8, 15);  // the sunken trough, y + 13 to y + 47
  EXPECT_EQ(Px(53, 58), 7);            // its grey inside
  ExpectBevel(53, 65, 63, 72, 15, 8);  // the thumb, 10 pixels down the trough
  // The same layout lying down: the trough runs from x + 13 = 113 to x + length - 13 = 167, and a
  // position of 20 puts the thumb at 113 + 20 + 2 = 135.
  canvas->ScrollBar(0, 100, 200, 80, 20);
  expectIcon(10, 100, 200, 12, 17);
  EXPECT_EQ(Px(113, 208), 8);   // the trough's left edge
  EXPECT_EQ(Px(167, 208), 15);  // and its right edge
  EXPECT_EQ(Px(168, 208), 7);   // the grey runs on to x + length - 11
  ExpectBevel(135, 203, 142, 213, 15, 8);
}

TEST(GuiGlobals, StartUpSetsTheStackingCounterAndTheTickCount) {
  // Wrong values first, so the checks cannot pass on what an earlier start-up left.
  GuiGlobals().ZOrderCounter = 999;
  GuiGlobals().TickPointer = nullptr;
  GuiGlobalsInit();
  EXPECT_EQ(GuiGlobals().ZOrderCounter, 5);
  EXPECT_EQ(GuiGlobals().TickPointer, &platform::BiosTickCount);
}

}  // namespace
}  // namespace gfxui
