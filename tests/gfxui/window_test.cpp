// Windows on their own: frame and title, the screen under them saved and
// put back, buttons and fields inside, the focus moving between fields,
// pointer shapes following the mouse, and dragging by the title bar.
#include "gfxui/window.h"

#include <set>

#include "tests/gfxui/window_fixture.h"

namespace gfxui {
namespace {

using Windows = WindowTest;

// The comparison counts as 1 or 0, so the sum is the number of pixels of that colour.
int CountIn(const std::vector<uint8_t>& pixels, int colour) {
  int n = 0;
  for (uint8_t p : pixels) n += p == colour;
  return n;
}

// The right and bottom edges are X1 + width and Y1 + height, so a width of 200 covers 201 columns.
// The client area is inset by 5 at the left and 24 at the top and is 10 narrower and 29 lower: 200
// - 10 = 190 and 150 - 29 = 121.
TEST_F(Windows, FrameTitleAndRectangles) {
  Pattern();
  Window* w = Open("MAIN", 100, 50, 200, 150, 0, "A title far longer than the bar");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->X1, 100);
  EXPECT_EQ(w->Y1, 50);
  EXPECT_EQ(w->X2, 300);
  EXPECT_EQ(w->Y2, 200);
  EXPECT_EQ(w->ClientX, 105);
  EXPECT_EQ(w->ClientY, 74);
  EXPECT_EQ(w->ClientW, 190);
  EXPECT_EQ(w->ClientH, 121);
  EXPECT_EQ(w->Title, "A title far longer t");  // 20 characters fit
  EXPECT_EQ(canvas->ViewX1, 105);  // the client area is the viewport
  EXPECT_EQ(canvas->ViewY1, 74);
  EXPECT_EQ(canvas->ViewX2, 295);
  EXPECT_EQ(canvas->ViewY2, 195);

  // The body: black outline, raised and sunken edges, grey client area.
  EXPECT_EQ(Px(100, 50), 0);
  EXPECT_EQ(Px(300, 200), 0);
  EXPECT_EQ(Px(101, 120), 15);
  EXPECT_EQ(Px(299, 120), 8);
  EXPECT_EQ(Px(104, 120), 0);
  EXPECT_TRUE(AllOf(106, 75, 294, 194, 7));

  // The title bar, active: edges 11 and 1, filled 9, the title in white.
  for (int x = 125; x <= 294; ++x) EXPECT_EQ(Px(x, 55), 11) << x;
  for (int x = 125; x <= 133; ++x) EXPECT_EQ(Px(x, 72), 1) << x;
  for (int y = 56; y <= 71; ++y) {
    EXPECT_EQ(Px(124, y), 11);
    EXPECT_EQ(Px(295, y), 1);
  }
  EXPECT_EQ(Px(130, 60), 9);
  const std::vector<uint8_t> bar = Area(125, 56, 294, 71);
  // White appears inside the bar only as the title's letters, and black must not appear at all.
  // The counts prove that the text was drawn in the right colour without tying the test to the
  // letter shapes.
  EXPECT_GT(CountIn(bar, 15), 0);
  EXPECT_EQ(CountIn(bar, 0), 0);

  // Another window opening makes the title inactive: 15 and 8, filled 7,
  // the title in black.
  Open("OTHER", 350, 250, 200, 100);
  for (int x = 125; x <= 294; ++x) EXPECT_EQ(Px(x, 55), 15) << x;
  EXPECT_EQ(Px(295, 60), 8);
  EXPECT_EQ(Px(130, 60), 7);
  const std::vector<uint8_t> inactive = Area(125, 56, 294, 71);
  EXPECT_GT(CountIn(inactive, 0), 0);
  EXPECT_EQ(CountIn(inactive, 15), 0);
}

TEST_F(Windows, TitleIsCutToTheBar) {
  struct Case {
    int16_t width;
    size_t given, kept;
  };
  // The bar holds (width - 40) / 8 characters: 200 gives 20, 48 gives 1 and 40 gives 0. Below 40
  // the bar sets no limit, so at 39 all 30 characters stay. A limit of 72 holds at any width: 1000
  // would leave room for 120 and still keeps 72.
  for (const Case& c : {Case{200, 30, 20}, Case{48, 5, 1}, Case{40, 5, 0}, Case{39, 30, 30}, Case{30, 80, 72},
                        Case{1000, 100, 72}}) {
    SCOPED_TRACE(c.width);
    // This window is never added to a desktop. The cut needs only X1 and X2, which must be set
    // before the title.
    Window w(canvas.get(), 0);
    w.X1 = 10;
    w.X2 = static_cast<int16_t>(10 + c.width);
    w.SetWindowTitle(std::string(c.given, 'T'));
    EXPECT_EQ(w.Title.size(), c.kept);
  }
}

TEST_F(Windows, ScreenUnderTheWindowComesBackWithThePointerShown) {
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  // With the pointer standing here, its pixels must be taken off the screen before the background
  // is saved. Otherwise they would be saved too and come back as a stain when the window closes.
  SetMousePos(150, 100);  // inside the window to come
  SetPointerKind(1);
  Open("MAIN", 100, 50, 200, 150);
  EXPECT_NE(Area(100, 50, 300, 200), AreaOf(before, 100, 50, 300, 200));
  desktop->RemoveWindow("main");
  // The pointer is drawn into the same screen memory, so it is hidden before the whole screen is
  // compared.
  SetPointerKind(0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(desktop->Active, nullptr);
}

TEST_F(Windows, ButtonsAndFieldsLiveInTheClientArea) {
  Window* w = Open("MAIN", 100, 50, 300, 200);
  desktop->AddButtonToActive(std::make_unique<RaisedButton>(canvas.get(), "OK", 10, 10, 60, 20));
  // Places inside a window are relative to its client area at (105, 74), so (10, 10) becomes (115,
  // 84).
  ExpectBevel(115, 84, 175, 104, 8, 15);
  EXPECT_EQ(w->FindButtonIndex("ok"), 1);
  desktop->AddFieldToActive(std::make_unique<InputField>(canvas.get(), "NAME", "", "", 20, 60, 5));
  // The field's text starts at (125, 134). Its box reaches 8 pixels to the left, to 117, and for 5
  // characters of 8 pixels as far right as 173. The ring lies one pixel outside the box and is
  // plain grey without the focus.
  for (int x = 117; x <= 173; ++x) EXPECT_EQ(Px(x, 134), 0) << x;  // the field's box
  ExpectBevel(116, 133, 174, 152, 7, 7);
  EXPECT_EQ(w->FindFieldIndex("name"), 1);
}

// A full table gives 0 as its first free slot. A further button or field is still drawn at its
// place but gets no slot, so it cannot be found by name afterwards.
TEST_F(Windows, FullTablesStillDrawWhatTheyCannotKeep) {
  Window* w = Open("MAIN", 0, 0, 639, 399);
  for (int i = 0; i < kWindowButtons; ++i)
    desktop->AddButtonToActive(std::make_unique<HotArea>(canvas.get(), "H" + std::to_string(i), 0, 0, 5, 5));
  EXPECT_EQ(w->FirstFreeButtonSlot(), 0);
  desktop->AddButtonToActive(std::make_unique<RaisedButton>(canvas.get(), "LAST", 100, 100, 60, 20));
  ExpectBevel(105, 124, 165, 144, 8, 15);
  EXPECT_EQ(w->FindButtonIndex("LAST"), 0);
  for (int i = 0; i < kWindowFields; ++i)
    desktop->AddFieldToActive(std::make_unique<InputField>(canvas.get(), "F" + std::to_string(i), "", "", 300, 10, 2));
  EXPECT_EQ(w->FirstFreeFieldSlot(), 0);
  desktop->AddFieldToActive(std::make_unique<InputField>(canvas.get(), "EXTRA", "", "", 40, 200, 3));
  EXPECT_EQ(w->FindFieldIndex("EXTRA"), 0);
  EXPECT_EQ(Px(5 + 40 - 8, 24 + 200), 0);  // its box is on the screen all the same
}

// The name asked for is put into upper case, but the stored one is compared as it is. "no" is
// looked up as "NO" and so never matches the button stored as "no". Buttons that are to be found
// by name need upper-case names, unlike windows, where "Dup" is found as "dup".
TEST_F(Windows, ButtonLookupUpperCasesOnlyTheKey) {
  Window* w = Open("MAIN", 100, 50, 300, 200);
  desktop->AddButtonToActive(std::make_unique<HotArea>(canvas.get(), "no", 0, 0, 10, 10));
  desktop->AddButtonToActive(std::make_unique<HotArea>(canvas.get(), "YES", 20, 0, 10, 10));
  EXPECT_EQ(w->FindButtonIndex("yes"), 2);
  EXPECT_EQ(w->FindButtonIndex("YES"), 2);
  EXPECT_EQ(w->FindButtonIndex("no"), 0);
  EXPECT_EQ(w->FindButtonIndex("NO"), 0);
}

class Focus : public WindowTest {
 protected:
  // A and B share a row and C stands below A. The client area starts at (55, 74), and the places
  // are far enough apart that the rings do not touch.
  void SetUp() override {
    WindowTest::SetUp();
    w = Open("FORM", 50, 50, 500, 300);
    for (auto [name, x, y] : {std::tuple{"A", 10, 10}, {"B", 100, 10}, {"C", 10, 40}})
      desktop->AddFieldToActive(std::make_unique<InputField>(canvas.get(), name, "", "", static_cast<int16_t>(x),
                                                             static_cast<int16_t>(y), 5));
  }
  // The field's ring on the screen: focused (8 and 15) or not (7 and 7).
  void ExpectRing(const char* name, bool focused) {
    // The offsets hold for fields of 5 characters: 5 * 8 + 9 = 49 to the right. A field of another
    // length would need its own numbers. For A, with its text at (65, 84), the ring runs from (56,
    // 83) to (114, 102).
    const InputField* f = w->FieldAt(w->FindFieldIndex(name));
    // A failed assertion leaves this helper only, and the calling test goes on.
    ASSERT_NE(f, nullptr);
    const int x = w->ClientX + f->X, y = w->ClientY + f->Y;
    SCOPED_TRACE(name);
    if (focused) {
      ExpectBevel(x - 9, y - 1, x + 49, y + 18, 8, 15);
    } else {
      ExpectBevel(x - 9, y - 1, x + 49, y + 18, 7, 7);
    }
  }
  // The desktop owns the window, and this pointer is good until the desktop is reset in TearDown.
  Window* w = nullptr;
};

TEST_F(Focus, MovesBetweenFieldsByTheirPlaces) {
  // Without a focus there is no place to move from, so the answer is an empty name, and a Tab is
  // reported as 0, not as a move.
  EXPECT_EQ(w->FieldAbove(), "");  // no focused field
  EXPECT_EQ(desktop->KeyToActive(9, 2), 0);
  desktop->FocusFieldInActive("b");
  ExpectRing("B", true);
  struct Step {
    const char* what;
    uint8_t key;
    int16_t kind;
    int16_t nav;
    const char* focus;
  };
  // Each step starts from the focus the one before left, so the order cannot be changed. The
  // result names the move asked for, 1 down, 2 up, 3 next and 4 previous, even if the focus stays:
  // Up in the top row still gives 2. Left and Right leave at once because the fields are empty, so
  // the cursor is at both the start and the end.
  const Step steps[] = {
      {"next from (100, 10)", 9, 2, 3, "C"},
      {"next from (10, 40) wraps", 13, 2, 3, "A"},
      {"previous from (10, 10) wraps", 15, 1, 4, "C"},
      {"up from (10, 40)", 72, 1, 2, "A"},
      {"up from (10, 10) stays", 72, 1, 2, "A"},
      {"down from (10, 10)", 80, 1, 1, "C"},
      {"Left at the start: previous", 75, 1, 4, "B"},
      {"Right at the end: next", 77, 1, 3, "C"},
      {"typing stays", 'x', 2, 0, "C"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(desktop->KeyToActive(s.key, s.kind), s.nav);
    ASSERT_NE(w->Focused, nullptr);
    EXPECT_EQ(w->Focused->Name, s.focus);
    // All three rings are checked after each step, so a field that lost the focus must also have
    // been redrawn without it.
    for (const char* n : {"A", "B", "C"}) ExpectRing(n, std::string(n) == s.focus);
  }
  EXPECT_EQ(w->Focused->Text, "x");
}

TEST_F(Focus, RemovingTheFocusedFieldByAnyCaseDropsTheFocus) {
  desktop->FocusFieldInActive("A");
  // Removing another field leaves the focus alone.
  desktop->RemoveFieldFromActive("c");
  ASSERT_NE(w->Focused, nullptr);
  EXPECT_EQ(w->Focused->Name, "A");
  // Focused must be cleared along with the field, or the next key would go to one that no longer
  // exists.
  desktop->RemoveFieldFromActive("a");
  EXPECT_EQ(w->Focused, nullptr);
  EXPECT_EQ(w->FindFieldIndex("A"), 0);
  EXPECT_EQ(desktop->KeyToActive('z', 2), 0);
  desktop->RemoveFieldFromActive("nosuch");
  desktop->FocusFieldInActive("nosuch");
  EXPECT_EQ(w->Focused, nullptr);
}

// The leading '!' is a mark and not part of the text: "!hello" stores "hello", while "plain" is
// ignored and the old text stays. Setting a text redraws the field with the ring it had, so B does
// not look focused afterwards.
TEST_F(Focus, SetFieldTextTakesOnlyTextsStartingWithBang) {
  desktop->FocusFieldInActive("A");
  w->SetFieldText("a", "plain");
  EXPECT_EQ(w->Focused->Text, "");
  w->SetFieldText("a", "!hello");
  EXPECT_EQ(w->Focused->Text, "hello");
  ExpectRing("A", true);
  w->SetFieldText("b", "!abc");
  EXPECT_EQ(w->FieldAt(w->FindFieldIndex("B"))->GetText(), "abc");
  ExpectRing("B", false);
  w->SetFieldText("nosuch", "!x");
}

TEST_F(Windows, PointerShapeFollowsTheMouse) {
  Window* w = Open("MAIN", 100, 50, 300, 200);
  desktop->AddButtonToActive(std::make_unique<RaisedButton>(canvas.get(), "OK", 10, 10, 60, 20));
  desktop->AddButtonToActive(std::make_unique<FieldHotArea>(canvas.get(), "NAME", 10, 50, 40, 16));
  SetPointerKind(1);
  struct Step {
    const char* what;
    int x, y;
    int16_t shape;
  };
  // The button's area includes its last corner, (175, 104). The field's hot area runs from (115,
  // 124) to (155, 140). Leaving both, or the whole window, brings shape 0 back, and no change of
  // shape is reported as an event.
  for (const Step& s : {Step{"over the button", 120, 90, 1}, Step{"over the field", 120, 130, 2},
                        Step{"on the empty client area", 300, 200, 0}, Step{"the button again", 175, 104, 1},
                        Step{"outside the window", 500, 400, 0}}) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(PollAt(s.x, s.y, 0), 0);
    EXPECT_EQ(w->CurrentPointer, s.shape);
    EXPECT_EQ(MousePointer().PointerShapeBuffer, BuiltinPointerShape(s.shape));
  }
}

// The strip is 19 rows high, y = 50 to 68, over the full width with both edges included. It ends
// before the drawn title bar does: row 69 is still inside the bar but gives an ordinary press.
TEST_F(Windows, OnlyTheTitleStripStartsADrag) {
  Window* w = Open("MAIN", 100, 50, 200, 150);
  struct Case {
    int x, y;
    int16_t code;
  };
  for (const Case& c : {Case{100, 50, 4}, Case{300, 68, 4}, Case{200, 68, 4}, Case{200, 69, 7}, Case{200, 73, 7},
                        Case{200, 120, 7}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    platform::MouseDevicePixel(c.x, c.y, 1);
    platform::MouseDevicePixel(c.x, c.y, 0);  // queued: the drag sees the release
    // The drag runs to its end within this one call, so the release has to be queued beforehand.
    // The next call gives 0 in either case, and a press and release on one spot leave the window
    // where it was.
    EXPECT_EQ(w->WindowMouse(), c.code);
    EXPECT_EQ(w->WindowMouse(), 0);
    EXPECT_EQ(w->X1, 100);
  }
}

// A backdrop has no frame, so its client area begins at its corner and is as wide and high as the
// window. It keeps no pictures, hence both slots are 0. Row 0 counts as its title strip, and row 1
// already gives an ordinary press.
TEST_F(Windows, BackdropTitleStripIsItsTopRow) {
  Window* bar = OpenBackdrop();
  EXPECT_EQ(bar->ClientX, 0);
  EXPECT_EQ(bar->ClientY, 0);
  EXPECT_EQ(bar->ClientW, 639);
  EXPECT_EQ(bar->ClientH, 399);
  EXPECT_EQ(bar->OwnImageSlot, 0);
  EXPECT_EQ(bar->BackgroundSlot, 0);
  const uint16_t z = bar->GetZ();
  platform::MouseDevicePixel(300, 0, 1);
  platform::MouseDevicePixel(300, 0, 0);
  EXPECT_EQ(bar->WindowMouse(), 4);
  EXPECT_EQ(bar->GetZ(), z);  // its drag does nothing, not even a new Z
  platform::MouseDevicePixel(300, 1, 1);
  EXPECT_EQ(bar->WindowMouse(), 7);
}

TEST_F(Windows, DraggingMovesTheWindowAndItsPictures) {
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  Window* w = Open("MAIN", 100, 50, 200, 150);
  const std::vector<uint8_t> picture = Area(*w);
  const uint16_t z = w->GetZ();
  // The window's corner goes to (300, 150), where the button was released. The pointer had hold of
  // it at 50 right and 5 down, and is put back at that offset afterwards.
  EXPECT_EQ(Drag(150, 55, 300, 150), 0);
  EXPECT_EQ(desktop->EventName(), "");
  EXPECT_EQ(w->X1, 300);
  EXPECT_EQ(w->Y1, 150);
  EXPECT_EQ(w->X2, 500);
  EXPECT_EQ(w->Y2, 300);
  EXPECT_EQ(w->ClientX, 305);
  EXPECT_EQ(w->ClientY, 174);
  EXPECT_EQ(canvas->ViewX1, 305);
  EXPECT_GT(w->GetZ(), z);
  EXPECT_EQ(MousePointer().MousePlace, (MousePoint{350, 155}));  // back at the grab offset
  EXPECT_EQ(MousePointer().PointerKind, 1);
  // A drag leaves the pointer shown even if it was hidden before, so it has to go before the
  // screens are compared.
  SetPointerKind(0);
  // The old place shows the screen as it was, the new one the window, and
  // no pixel of the outline is left.
  std::vector<uint8_t> expected = before;
  const int sw = platform::GxScreenWidth();
  // The window's picture, 201 pixels to a row, is laid over the untouched pattern at the new
  // place; its first pixel goes to 150 * 640 + 300 = 96300.
  for (int y = 0; y <= 150; ++y)
    for (int x = 0; x <= 200; ++x) expected[static_cast<size_t>((150 + y) * sw + 300 + x)] = picture[static_cast<size_t>(y * 201 + x)];
  EXPECT_EQ(Snapshot(), expected);
  // And it goes from there.
  desktop->RemoveWindow("MAIN");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Windows, DragWithoutMovingLeavesEverythingButZ) {
  Pattern();
  Window* w = Open("MAIN", 100, 50, 200, 150);
  const std::vector<uint8_t> shown = Snapshot();
  const uint16_t z = w->GetZ();
  // The target is the window's own corner, so the new place equals the old one. The window still
  // gets a new Z, as any drag raises it.
  EXPECT_EQ(Drag(150, 55, 100, 50), 0);
  SetPointerKind(0);
  EXPECT_EQ(w->X1, 100);
  EXPECT_EQ(w->Y1, 50);
  EXPECT_GT(w->GetZ(), z);
  EXPECT_EQ(Snapshot(), shown);
}

TEST_F(Windows, DragKeepsTheWindowOnTheScreen) {
  Window* w = Open("MAIN", 100, 50, 200, 150);
  // The furthest corner is 639 - 200 = 439 across and 399 - 150 = 249 down, and the release in the
  // screen's corner is held to both.
  Drag(150, 55, 639, 479);
  EXPECT_EQ(w->X1, 439);
  EXPECT_EQ(w->Y1, 249);  // above the bottom 80 pixels
  // A window taller than the room above the bottom strip is held at the
  // top instead of being pushed past it.
  Window* tall = Open("TALL", 10, 20, 300, 420);
  Drag(20, 25, 60, -10);
  EXPECT_EQ(tall->X1, 60);
  EXPECT_EQ(tall->Y1, 0);
  int16_t x = 0, y = 0;
  // A drag narrows the range of the mouse. If it left that range in place, this far position would
  // be cut to the window's limits and not to the screen's.
  SetMousePos(5000, 5000);  // the limits are the screen's again
  ReadMouse(x, y);
  EXPECT_EQ(x, 639 - 16);
  EXPECT_EQ(y, 479 - 10);
}

// A slot has to count as taken from the moment it is given out, not from when a picture is stored
// in it. Otherwise EMPTY could get one number twice, and MAIN could be given the same slots and
// overwrite them.
TEST_F(Windows, ImageSlotsAreNeverShared) {
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  // A window of no size saves nothing; its slots must still be its own.
  Window* empty = Open("EMPTY", 20, 20, -10, -10);
  EXPECT_NE(empty->BackgroundSlot, empty->OwnImageSlot);
  Window* w = Open("MAIN", 200, 100, 200, 150);
  const std::set<int16_t> slots{empty->BackgroundSlot, empty->OwnImageSlot, w->BackgroundSlot, w->OwnImageSlot};
  EXPECT_EQ(slots.size(), 4u);
  // Closing EMPTY must free its own two slots and leave MAIN's saved background alone.
  desktop->RemoveWindow("EMPTY");
  desktop->RemoveWindow("MAIN");
  EXPECT_EQ(Area(200, 100, 400, 250), AreaOf(before, 200, 100, 400, 250));
}

TEST_F(Windows, WithoutAFreeSlotAWindowKeepsNoImages) {
  Pattern();
  std::vector<Window*> ws;
  std::set<int16_t> slots;
  // Windows take two slots each, so 23 of them use 46. They are 60 wide and 70 apart, eight to a
  // row, so none covers another.
  for (int i = 0; i < 23; ++i) {
    ws.push_back(Open("W" + std::to_string(i), static_cast<int16_t>(10 + 70 * (i % 8)),
                      static_cast<int16_t>(10 + 70 * (i / 8)), 60, 60));
    slots.insert(ws.back()->BackgroundSlot);
    slots.insert(ws.back()->OwnImageSlot);
  }
  // With 46 different numbers between 5 and 50, every slot in that range is in use.
  EXPECT_EQ(slots.size(), 46u);
  EXPECT_EQ(*slots.begin(), 5);
  EXPECT_EQ(*slots.rbegin(), 50);
  const std::vector<uint8_t> last = Area(*ws.back());
  // The window still opens, with 0 for both slots. It stands clear of the others, whose lowest
  // edge is at y = 210.
  Window* extra = Open("EXTRA", 500, 300, 60, 60);
  EXPECT_EQ(extra->BackgroundSlot, 0);
  EXPECT_EQ(extra->OwnImageSlot, 0);
  EXPECT_EQ(FindFreeImageSlot(), 0);
  // The others' pictures are untouched.
  const Window& w22 = *ws.back();
  // W22's title turned inactive when EXTRA opened, but its picture was saved before that, so it
  // equals the view taken while W22 was active.
  RestoreImageSlot(1, w22.X1, w22.Y1, w22.OwnImageSlot);
  EXPECT_EQ(Area(w22), last);
  // Slot 0 means no slot, so closing EXTRA must not free one that belongs to another window.
  desktop->RemoveWindow("EXTRA");
  EXPECT_EQ(FindFreeImageSlot(), 0);
  desktop->RemoveWindow("W22");
  EXPECT_NE(FindFreeImageSlot(), 0);
}

TEST_F(Windows, NothingIsDrawnWithoutADisplay) {
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  UiLayer().NoDisplay = 1;
  // The window and the field draw on this local canvas, which is gone when the test body ends.
  // MAIN is therefore removed before then and not left for TearDown.
  NullCanvas silent;
  desktop->AddWindow(std::make_unique<Window>(&silent, 0), "MAIN", "Title", 100, 50, 200, 150);
  Window* w = desktop->FindWindow("MAIN");
  ASSERT_NE(w, nullptr);
  // Without a display a number is handed out but not marked as taken, so slot 50 is still reported
  // as free afterwards.
  EXPECT_EQ(w->BackgroundSlot, 50);
  EXPECT_EQ(FindFreeImageSlot(), 50);
  desktop->AddFieldToActive(std::make_unique<InputField>(&silent, "F", "", "", 10, 10, 5));
  desktop->FocusFieldInActive("F");
  desktop->KeyToActive('a', 2);
  // Typing still changes the field's text, as it does not depend on anything being drawn.
  EXPECT_EQ(w->Focused->Text, "a");
  EXPECT_EQ(desktop->PollDesktop(), 0);
  desktop->RemoveWindow("MAIN");
  // The display is switched on again before the snapshot and before TearDown closes the screen.
  UiLayer().NoDisplay = 0;
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace gfxui
