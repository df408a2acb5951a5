// The Desktop: windows added, found, stacked, raised and closed with the
// windows they covered repainted, and the events of its mouse poll.
#include "gfxui/window_manager.h"

#include "gfxui/gui_globals.h"
#include "platform/console/bios_keys.h"
#include "tests/gfxui/window_fixture.h"

namespace gfxui {
namespace {

using Desk = WindowTest;

// A window that notes the screen operations the manager asks of it.
class SpyWindow : public Window {
 public:
  // The log is borrowed, not owned: it must outlive every window that writes to it. The modal
  // argument is fixed at 0, so a spy never refuses a click elsewhere.
  SpyWindow(gfxui::Canvas* canvas, std::vector<std::string>* log) : Window(canvas, 0), log_(log) {}
  // Each override notes the call before it runs the real operation. The screen and the image slots
  // therefore change just as with a plain Window, and an outer call is logged ahead of any that it
  // makes itself.
  void DrawTitleActive() override { Note("TitleActive"), Window::DrawTitleActive(); }
  void DrawTitleInactive() override { Note("TitleInactive"), Window::DrawTitleInactive(); }
  void RestoreBackground() override { Note("RestoreBackground"), Window::RestoreBackground(); }
  void RestoreImage() override { Note("RestoreImage"), Window::RestoreImage(); }
  void SaveBackground() override { Note("SaveBackground"), Window::SaveBackground(); }
  void SaveImage() override { Note("SaveImage"), Window::SaveImage(); }

 private:
  // Name is read at the moment of the call, so entries carry the name the desktop gave the window,
  // as in "B:SaveImage".
  void Note(const char* what) { log_->push_back(Name + ":" + what); }
  std::vector<std::string>* log_;
};

// The log is a member of the fixture, and TearDown destroys the desktop before any member goes.
// Spies that are still open at the end of a test can therefore log while they close.
class Stacking : public WindowTest {
 protected:
  // Adding a window makes it the active one, which is why Active is the window just built. The
  // name doubles as the title.
  Window* Spy(const std::string& name, int16_t x, int16_t y, int16_t w, int16_t h) {
    desktop->AddWindow(std::make_unique<SpyWindow>(canvas.get(), &log), name, name, x, y, w, h);
    return desktop->Active;
  }
  std::vector<std::string> log;
};

// Slots count from 1 in the order of adding, here BAR 1, DUP 2 and Dup 3, and index 0 means not
// found.
TEST_F(Desk, WindowsAreFoundByNameInAnyCase) {
  OpenBackdrop();
  Open("DUP", 100, 100, 100, 100);
  Open("Dup", 300, 100, 100, 100);
  EXPECT_EQ(desktop->FindWindowIndex("bar"), 1);
  EXPECT_EQ(desktop->FindWindow("Bar"), desktop->FindWindow("BAR"));
  EXPECT_EQ(desktop->FindWindowIndex("nosuch"), 0);
  EXPECT_EQ(desktop->FindWindow("nosuch"), nullptr);
  // Of two windows of one name the lower slot is found and removed first.
  EXPECT_EQ(desktop->FindWindowIndex("dup"), 2);
  // Removal empties slot 2 and does not close the gap: Dup stays in slot 3, so an index held for
  // another window remains good.
  desktop->RemoveWindow("dUP");
  EXPECT_EQ(desktop->WindowAt(2), nullptr);
  ASSERT_NE(desktop->WindowAt(3), nullptr);
  EXPECT_EQ(desktop->WindowAt(3)->Name, "Dup");
  EXPECT_EQ(desktop->Active, desktop->WindowAt(3));
  EXPECT_EQ(desktop->DesktopActiveName(), "Dup");
  // An unknown name is ignored by both calls, and the active window stays as it was.
  desktop->RemoveWindow("nosuch");
  desktop->RaiseWindow("nosuch");
  EXPECT_EQ(desktop->DesktopActiveName(), "Dup");
}

// The two windows share the rectangle (150, 100) to (250, 200), and their names are equal when
// case is ignored. Removal has to tell them apart by slot: if it took the closed window for the
// active one, it would repaint or deactivate the wrong one.
TEST_F(Desk, ClosingACoveredWindowOfTheActiveOnesNameLeavesTheActiveOneWhole) {
  Pattern();
  Open("DUP", 50, 50, 200, 150);
  Window* second = Open("dup", 150, 100, 200, 150);
  const std::vector<uint8_t> secondShown = Area(*second);
  desktop->RemoveWindow("Dup");  // the lower slot: the covered one
  EXPECT_EQ(desktop->FindWindow("DUP"), second);
  EXPECT_EQ(desktop->Active, second);
  EXPECT_EQ(Area(*second), secondShown);
}

// B's slot 2 is freed before A's slot 1, yet D gets 1 and E gets 2. The search goes by slot
// number, not by which slot was freed first, and C keeps slot 3 throughout.
TEST_F(Desk, FreedSlotsAreReusedLowestFirst) {
  Open("A", 10, 10, 100, 100);
  Open("B", 200, 10, 100, 100);
  Open("C", 400, 10, 100, 100);
  desktop->RemoveWindow("B");
  desktop->RemoveWindow("A");
  Open("D", 10, 200, 100, 100);
  Open("E", 200, 200, 100, 100);
  EXPECT_EQ(desktop->FindWindowIndex("D"), 1);
  EXPECT_EQ(desktop->FindWindowIndex("E"), 2);
  EXPECT_EQ(desktop->FindWindowIndex("C"), 3);
  EXPECT_EQ(desktop->DesktopActiveName(), "E");
}

TEST_F(Desk, StackingOrderAndTheWindowUnderAPoint) {
  Window* a = Open("A", 0, 0, 100, 100);
  Window* b = Open("B", 100, 0, 100, 100);  // shares the edge x = 100
  Window* c = Open("C", 400, 300, 100, 100);
  EXPECT_LT(a->GetZ(), b->GetZ());
  EXPECT_LT(b->GetZ(), c->GetZ());
  // The point lies on the last column of A and the first of B, as both edges belong to a window. B
  // was opened later and has the larger Z, so slot 2 is the answer until A is raised.
  EXPECT_EQ(desktop->WindowAtPoint(100, 50), 2);
  EXPECT_EQ(desktop->WindowAtPoint(50, 50), 1);
  EXPECT_EQ(desktop->WindowAtPoint(300, 200), 0);
  EXPECT_EQ(desktop->NextLowerWindow(3), 2);
  EXPECT_EQ(desktop->NextLowerWindow(1), 0);
  EXPECT_EQ(desktop->NextHigherWindow(1), 2);
  EXPECT_EQ(desktop->NextHigherWindow(3), 0);
  // Slot 9 holds no window, and the answer is 0, the same as for a window with nothing above it.
  EXPECT_EQ(desktop->NextHigherWindow(9), 0);
  desktop->RaiseWindow("a");
  EXPECT_EQ(desktop->WindowAtPoint(100, 50), 1);
  EXPECT_EQ(desktop->Active, a);
  // The active window always has the largest Z.
  EXPECT_GT(a->GetZ(), c->GetZ());
  // A window with Z 0 is not counted; among equal Z values the lower slot wins.
  a->SetZ(0);
  // Only A covers (50, 50), so with A left out no window is found there.
  EXPECT_EQ(desktop->WindowAtPoint(50, 50), 0);
  a->SetZ(b->GetZ());
  EXPECT_EQ(desktop->WindowAtPoint(100, 50), 1);
  // C now stands one above A and B, which are tied. Going down from C meets both at the same Z,
  // and slot 1 is taken before slot 2.
  c->SetZ(static_cast<uint16_t>(b->GetZ() + 1));
  EXPECT_EQ(desktop->NextLowerWindow(3), 1);
}

// The slots are A 1, @SYSWIN 2 and B 3. Going down from B passes over slot 2 and gives 1, while
// going up from A does stop at slot 2, so the two searches are not mirror images.
TEST_F(Desk, SystemWindowIsLeftOutGoingDown) {
  Open("A", 0, 0, 100, 100);
  Open("@SYSWIN", 200, 400, 100, 60);
  Open("B", 300, 0, 100, 100);
  EXPECT_EQ(desktop->NextLowerWindow(3), 1);
  EXPECT_EQ(desktop->NextHigherWindow(1), 2);
  // Raising to it only switches the active window.
  const std::vector<uint8_t> shown = Snapshot();
  // B was active and its title would normally be redrawn as inactive. Here not one pixel may
  // change, so neither title is touched.
  desktop->RaiseWindow("@syswin");
  EXPECT_EQ(desktop->DesktopActiveName(), "@SYSWIN");
  EXPECT_EQ(Snapshot(), shown);
}

// Six positions are tried along each axis of the first rectangle, its ends included. For 0 to 100
// they are 0, 20, 40, 60, 80 and 100, so a second rectangle from 45 to 55 is missed. With the two
// swapped the samples run from 45 to 55, and all lie inside 0 to 100. The order of the arguments
// therefore matters to a caller.
TEST_F(Desk, RectsOverlapSamplesTheFirstRectangle) {
  struct Case {
    int16_t a[4], b[4];
    bool overlap;
  };
  const Case cases[] = {
      {{0, 0, 100, 100}, {0, 0, 100, 100}, true},
      {{0, 0, 100, 100}, {45, 45, 55, 55}, false},  // between the samples
      {{45, 45, 55, 55}, {0, 0, 100, 100}, true},
      {{0, 0, 100, 100}, {100, 100, 150, 150}, true},  // a shared corner is a sample
      {{0, 0, 100, 100}, {101, 0, 150, 100}, false},
      {{0, 0, 100, 100}, {150, 150, 101, 101}, false},
      {{0, 0, 100, 100}, {30, 110, 10, 30}, true},  // corners in any order
      {{10, 10, 13, 13}, {12, 12, 12, 12}, true},   // 3 / 5 steps round to 0, 1, 1, 2, 2, 3
  };
  for (const Case& c : cases) {
    // The coordinates are printed on failure because the cases have no names of their own.
    EXPECT_EQ(RectsOverlap(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]), c.overlap)
        << c.a[0] << "," << c.a[1] << "," << c.a[2] << "," << c.a[3] << " / " << c.b[0] << "," << c.b[1] << ","
        << c.b[2] << "," << c.b[3];
  }
}

// A ends at (210, 160) and B starts at (300, 200), so nothing has to be lifted off the screen. B
// is saved after its title has turned inactive, so its stored picture matches what the screen
// shows from then on.
TEST_F(Stacking, RaisingAWindowThatNothingCoversRedrawsOnlyTheTitles) {
  Spy("A", 10, 10, 200, 150);
  Spy("B", 300, 200, 200, 150);
  const std::vector<uint8_t> titlesApart = Snapshot();
  log.clear();
  desktop->RaiseWindow("A");
  EXPECT_EQ(log, (std::vector<std::string>{"B:TitleInactive", "B:SaveImage", "A:TitleActive"}));
  EXPECT_EQ(desktop->DesktopActiveName(), "A");
  EXPECT_NE(Snapshot(), titlesApart);  // only the two titles changed
  // Both areas start below the title bars, so they must be the same before and after the raise.
  EXPECT_EQ(Area(40, 60, 210, 160), AreaOf(titlesApart, 40, 60, 210, 160));
  EXPECT_EQ(Area(300, 230, 500, 350), AreaOf(titlesApart, 300, 230, 500, 350));
}

// The windows are peeled off from the top down, B before A, so each background goes back over the
// screen it was taken from. They are rebuilt from the bottom up with A last: B then saves a
// background without A in it, and A saves one that includes B. C begins at x = 420, clear of A's
// right edge at 250, so it only loses its active title.
TEST_F(Stacking, RaisingACoveredWindowRepaintsTheWindowsOverIt) {
  Spy("A", 50, 50, 200, 150);
  Spy("B", 150, 100, 200, 150);  // over A
  Spy("C", 420, 300, 150, 100);  // apart, active
  log.clear();
  desktop->RaiseWindow("A");
  const std::vector<std::string> want{
      "C:TitleInactive",   "C:SaveImage",    "B:RestoreBackground", "A:RestoreBackground",
      "B:SaveBackground",  "B:RestoreImage", "B:TitleInactive",     "A:SaveBackground",
      "A:RestoreImage",    "A:TitleInactive", "A:TitleActive"};
  EXPECT_EQ(log, want);
}

TEST_F(Desk, RaisedAndClosedWindowsRepaintTheirNeighbours) {
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  Window* a = Open("A", 50, 50, 200, 150);
  const std::vector<uint8_t> aShown = Area(*a);
  Window* b = Open("B", 150, 100, 200, 150);
  const std::vector<uint8_t> bShown = Area(*b);

  desktop->RaiseWindow("A");
  EXPECT_EQ(Area(*a), aShown);  // all of A, on top
  // Of B, what A does not cover is as it was, below its title (now inactive).
  std::vector<uint8_t> bRight;
  // A ends at x = 250 and B's client area starts at y = 124, so this part of B is clear of both A
  // and the title. B's picture has 201 pixels to a row because both edges count: (251, 125) is at
  // 25 * 201 + 101 = 5126.
  for (int y = 125; y <= 250; ++y)
    for (int x = 251; x <= 350; ++x) bRight.push_back(bShown[static_cast<size_t>((y - 100) * 201 + x - 150)]);
  EXPECT_EQ(Area(251, 125, 350, 250), bRight);

  desktop->RemoveWindow("A");
  EXPECT_EQ(desktop->Active, b);
  EXPECT_EQ(Area(*b), bShown);  // whole again, its title active
  // This is the part of A's old place that B does not cover. It must show the pattern again, while
  // B, which lay partly under A, is whole.
  EXPECT_EQ(Area(50, 50, 149, 200), AreaOf(before, 50, 50, 149, 200));
  desktop->RemoveWindow("B");
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(desktop->Active, nullptr);
}

// BIG is sampled at x = 100 and 200 and at y = 80 and 160, while SMALL spans 110 to 190 and 90 to
// 150. SMALL lies wholly under BIG and still no sample hits it, so raising it must not depend on
// that one test alone.
TEST_F(Desk, ASmallWindowComesOutFromBetweenTheSamplesOfALargeOne) {
  Pattern();
  Window* small = Open("SMALL", 110, 90, 80, 60);
  const std::vector<uint8_t> smallShown = Area(*small);
  Window* big = Open("BIG", 0, 0, 500, 400);
  const std::vector<uint8_t> bigShown = Area(*big);
  // This guards the setup: if the sampling changed so that SMALL was hit, the rest would pass
  // without trying the case it is meant for.
  ASSERT_FALSE(RectsOverlap(big->X1, big->Y1, big->X2, big->Y2, small->X1, small->Y1, small->X2, small->Y2));
  desktop->RaiseWindow("SMALL");
  EXPECT_EQ(Area(*small), smallShown);
  desktop->RemoveWindow("SMALL");
  EXPECT_EQ(Area(*big), bigShown);
}

TEST_F(Desk, AddingAWindowSavesThePictureWithItsTitleStillActive) {
  Window* a = Open("A", 20, 20, 200, 100);
  Open("B", 300, 150, 200, 100);
  EXPECT_EQ(Px(50, 25), 15);  // A's title bar is inactive on the screen...
  // The saved picture is copied to a free part of the screen to be looked at. Pixel (430, 375) is
  // 30 right and 5 down from its corner, the same spot as (50, 25) in A. Raising another window
  // differs: there the picture is saved after the title has turned inactive.
  RestoreImageSlot(1, 400, 370, a->OwnImageSlot);
  EXPECT_EQ(Px(430, 375), 11);  // ...and active in its saved picture
}

// The steps are one continuous mouse sequence, so their order matters: a release gives an event
// only for the press before it. The button covers (115, 84) to (175, 104) on the screen, as the
// client area starts at (105, 74). Code 7 is any press, 1 a release on a button, and the name and
// value are filled for the release alone.
TEST_F(Desk, ButtonClicksAndPresses) {
  Window* w = Open("MAIN", 100, 50, 300, 200);
  desktop->AddButtonToActive(std::make_unique<FramedButton>(canvas.get(), "OK", 10, 10, 60, 20));
  struct Step {
    const char* what;
    int x, y;
    uint8_t buttons;
    int16_t code;
    const char* target;
    int16_t value;
  };
  const Step steps[] = {
      {"moving", 300, 200, 0, 0, "", 0},
      {"pressed on the button", 130, 90, 1, 7, "", 0},
      {"released on it", 130, 90, 0, 1, "OK", 1},
      {"nothing", 130, 90, 0, 0, "", 0},
      {"the right button", 120, 95, 2, 7, "", 0},
      {"released again: the same value", 120, 95, 0, 1, "OK", 1},
      {"pressed on the empty client area", 300, 200, 1, 7, "", 0},
      {"released there", 300, 200, 0, 0, "", 0},
      {"pressed on no window", 600, 400, 1, 7, "", 0},
      {"released", 600, 400, 0, 0, "", 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(PollAt(s.x, s.y, s.buttons), s.code);
    EXPECT_EQ(desktop->EventName(), s.target);
    EXPECT_EQ(desktop->EventValue, s.value);
  }
  EXPECT_EQ(w->WindowEventValue(), 0);
}

TEST_F(Desk, AQuickClickIsNotLost) {
  Open("MAIN", 100, 50, 300, 200);
  desktop->AddButtonToActive(std::make_unique<FramedButton>(canvas.get(), "OK", 10, 10, 60, 20));
  // Press and release arrive before the program polls.
  platform::MouseDevicePixel(130, 90, 1);
  // Both steps wait in the queue, and each poll takes one of them. If a poll looked only at the
  // latest state, it would see no button held and miss the click.
  platform::MouseDevicePixel(130, 90, 0);
  EXPECT_EQ(desktop->PollDesktop(), 7);
  EXPECT_EQ(desktop->PollDesktop(), 1);
  EXPECT_EQ(desktop->EventName(), "OK");
}

TEST_F(Desk, ClicksOnOtherWindows) {
  OpenBackdrop();
  Open("LOW", 20, 20, 200, 150);
  struct Case {
    const char* what;
    uint8_t modal;
    int x, y;
    int16_t code;
    const char* target;
    const char* active;
  };
  const Case cases[] = {
      {"another window is raised", 0, 50, 100, 3, "LOW", "LOW"},
      {"a modal window refuses", 1, 50, 100, 8, "LOW", "TOP"},
      {"a modal window of another kind reports the press", 2, 50, 100, 7, "", "TOP"},
      {"the backdrop is never raised", 0, 500, 50, 7, "", "TOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // TOP is opened afresh for each case, so it is active at the start even after LOW was raised
    // in the case before.
    Open("TOP", 300, 200, 200, 150, c.modal);
    EXPECT_EQ(PollAt(c.x, c.y, 1), c.code);
    EXPECT_EQ(desktop->EventName(), c.target);
    EXPECT_EQ(desktop->DesktopActiveName(), c.active);
    // The release is polled here so that the next case does not begin with a button still held.
    PollAt(c.x, c.y, 0);
    desktop->RemoveWindow("TOP");
  }
}

TEST_F(Desk, FieldClicksGiveTheirCell) {
  Window* w = Open("MAIN", 100, 50, 300, 200);
  desktop->AddFieldToActive(std::make_unique<InputField>(canvas.get(), "NAME", "", "", 40, 30, 10));
  desktop->AddButtonToActive(std::make_unique<FieldHotArea>(canvas.get(), "NAME", 39, 29, 80, 16));
  const int left = w->ClientX + 39, top = w->ClientY + 29;
  struct Case {
    int dx, dy;
    int16_t column, row;
  };
  // The cell is measured from the hot area's corner at (144, 103), not from the field's own. One
  // pixel decides the column: 1 to the right is still column 0, 2 is column 1, and 33 is column 4.
  // A click 16 down lies on the area's last row, which still belongs to it, and gives row 1.
  for (const Case& c : {Case{2, 0, 1, 0}, Case{1, 0, 0, 0}, Case{0, 16, 0, 1}, Case{33, 5, 4, 0}}) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    PollAt(left + c.dx, top + c.dy, 1);
    EXPECT_EQ(PollAt(left + c.dx, top + c.dy, 0), 9);
    EXPECT_EQ(desktop->EventName(), "NAME");
    EXPECT_EQ(desktop->ClickColumn, c.column);
    EXPECT_EQ(desktop->ClickRow, c.row);
  }
  // Other events keep the cell.
  Click(300, 200);
  EXPECT_EQ(desktop->ClickColumn, 4);
}

TEST_F(Desk, TitleDragIsNoEvent) {
  Window* w = Open("MAIN", 100, 50, 200, 150);
  // The press is 50 right and 5 down from the corner, but the corner itself ends up where the
  // mouse was released. The poll turns the window's own drag code 4 into 0, so a program never
  // sees a drag.
  EXPECT_EQ(Drag(150, 55, 200, 100), 0);
  EXPECT_EQ(desktop->EventName(), "");
  EXPECT_EQ(w->X1, 200);
  EXPECT_EQ(w->Y1, 100);
  EXPECT_EQ(desktop->Active, w);
}

TEST_F(Desk, NoMousePollOutsideGraphicsOutput) {
  Open("MAIN", 100, 50, 300, 200);
  desktop->AddButtonToActive(std::make_unique<FramedButton>(canvas.get(), "OK", 10, 10, 60, 20));
  UiLayer().outputMode = 2;
  EXPECT_EQ(PollAt(130, 90, 1), 0);
  EXPECT_EQ(PollAt(130, 90, 0), 0);
  // TearDown closes the desktop and the screen before it resets the mode, so graphics output is
  // put back for them.
  UiLayer().outputMode = 1;
}

TEST_F(Desk, WithoutAWindowNothingHappens) {
  EXPECT_EQ(desktop->PollDesktop(), 0);
  EXPECT_EQ(desktop->DesktopActiveName(), "");
  // With no active window there is nothing to hold the button or the field. The calls must accept
  // them and do nothing else.
  desktop->AddButtonToActive(std::make_unique<HotArea>(canvas.get(), "X", 0, 0, 5, 5));
  desktop->AddFieldToActive(std::make_unique<InputField>(canvas.get(), "F", "", "", 10, 10, 5));
  desktop->FocusFieldInActive("F");
  desktop->RemoveFieldFromActive("F");
  EXPECT_EQ(desktop->KeyToActive('a', 2), 0);
  // The same must hold once the last window has gone: Active has to be null again, or the poll and
  // the key would reach a destroyed window.
  Open("ONLY", 100, 50, 200, 150);
  desktop->RemoveWindow("ONLY");
  EXPECT_EQ(desktop->Active, nullptr);
  EXPECT_EQ(PollAt(150, 100, 1), 0);
  EXPECT_EQ(desktop->KeyToActive('a', 2), 0);
}

// Both windows have a field named F, so only the active window decides which one gets a key. Each
// window keeps its own focus while another is active: ONE takes the 'y' after the raise without F
// being focused again.
TEST_F(Desk, KeysGoToTheActiveWindow) {
  Open("ONE", 10, 10, 300, 100);
  desktop->AddFieldToActive(std::make_unique<InputField>(canvas.get(), "F", "", "", 10, 10, 5));
  desktop->FocusFieldInActive("F");
  Window* two = Open("TWO", 10, 200, 300, 100);
  desktop->AddFieldToActive(std::make_unique<InputField>(canvas.get(), "F", "", "", 10, 10, 5));
  desktop->FocusFieldInActive("F");
  desktop->KeyToActive('x', 2);
  EXPECT_EQ(two->Focused->Text, "x");
  EXPECT_EQ(desktop->KeyToActive(platform::kKeyTab, 2), 3);
  desktop->RaiseWindow("ONE");
  desktop->KeyToActive('y', 2);
  EXPECT_EQ(desktop->FindWindow("ONE")->Focused->Text, "y");
  EXPECT_EQ(two->Focused->Text, "x");
}

TEST_F(Desk, TheTwentySixthWindowEndsTheProgram) {
  // Backdrops use no image slots, so the table of windows is what runs out here.
  for (int i = 0; i < kDesktopWindows; ++i)
    desktop->AddWindow(std::make_unique<BackdropWindow>(canvas.get(), 0), "W" + std::to_string(i), "", 0, 0, 10, 10);
  // The halt carries code 0, so the start value -1 is what tells a halt from no halt at all.
  int code = -1;
  try {
    desktop->AddWindow(std::make_unique<Window>(canvas.get(), 0), "ONEMORE", "", 0, 0, 100, 100);
  } catch (const platform::ProgramHalt& h) {
    code = h.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(platform::ScreenRowText(1).substr(0, 1), "2");
  ASSERT_FALSE(Tones().empty());
  EXPECT_EQ(Tones().back().hz, 300);
  EXPECT_EQ(Tones().back().ms, 50);
  EXPECT_EQ(desktop->FindWindowIndex("ONEMORE"), 0);
}

TEST_F(Desk, TheHookSeesTheSystemWindowFirst) {
  // The hook is a lambda without captures, so the list it fills has to be static. It outlives the
  // test, hence the clear before use.
  static std::vector<int16_t> seen;
  seen.clear();
  // The three arguments are packed into one number: code 1 with key and extra 0 gives 1000. The
  // press gives no entry, so the hook is called for the finished click alone.
  WindowManager().DesktopHook = [](int16_t code, uint8_t key, int16_t extra) { seen.push_back(static_cast<int16_t>(code * 1000 + key + extra)); };
  Open("@SYSWIN", 0, 400, 300, 79);
  desktop->AddButtonToActive(std::make_unique<HotArea>(canvas.get(), "SYS", 10, 10, 40, 20));
  Open("MAIN", 100, 50, 300, 200);
  desktop->AddButtonToActive(std::make_unique<HotArea>(canvas.get(), "OK", 10, 10, 40, 20));
  // A click in the system window goes to the hook and is no event.
  PollAt(20, 440, 1);
  EXPECT_EQ(PollAt(20, 440, 0), 0);
  EXPECT_EQ(seen, std::vector<int16_t>{1000});
  EXPECT_EQ(desktop->EventName(), "");
  EXPECT_EQ(desktop->DesktopActiveName(), "MAIN");
  // Elsewhere the active window has its events as ever.
  PollAt(120, 90, 1);
  EXPECT_EQ(PollAt(120, 90, 0), 1);
  EXPECT_EQ(desktop->EventName(), "OK");
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Desk, DesktopStartsTheStackingCounterAgain) {
  GuiGlobals().ZOrderCounter = 900;
  // The new Desktop is built before the old one is destroyed, so the counter must still be 5 after
  // the old one has closed. The first window then takes 6.
  desktop = std::make_unique<Desktop>();
  EXPECT_EQ(GuiGlobals().ZOrderCounter, 5);
  Window* w = Open("A", 10, 10, 100, 100);
  EXPECT_EQ(w->GetZ(), 6);
}

TEST_F(Desk, ADesktopThatOutlivesTheScreenClosesQuietly) {
  // The program's one desktop lives to the very end, past the screen's.
  OpenBackdrop();
  Open("A", 10, 10, 200, 150);
  Open("B", 100, 100, 200, 150);
  desktop->AddFieldToActive(std::make_unique<InputField>(canvas.get(), "F", "", "", 10, 10, 5));
  SetPointerKind(1);
  // The windows, a field and the shown pointer are still there when the screen closes, so
  // destroying them later must not draw or restore anything. TearDown calls ScreenDone once more,
  // which it has to bear.
  ScreenDone();
  desktop.reset();
  // Slot 5 is the lowest a window can get, so finding it free shows that the slots of A and B are
  // not still held.
  EXPECT_EQ(FindFreeImageSlot(), 5);
}

}  // namespace
}  // namespace gfxui
