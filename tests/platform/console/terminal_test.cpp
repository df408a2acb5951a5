/*
 * Checks the terminal console at two levels. The Painter tests turn a text memory of character and
 * attribute pairs into a string of escape sequences, with no terminal involved, and Parse splits
 * that string for the checks. The TerminalOnPty tests run the backend on the slave side of a
 * pseudo-terminal while the test reads and types on the master side. Both painter and backend
 * remember what they last showed, so the order of paints matters, and output has to be drained
 * before a step whose own output is to be checked. The key queue and mouse state are shared by the
 * whole process.
 */
#include "platform/console/terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console/bios_keys.h"
#include "platform/console/cp437.h"
#include "platform/console/mouse.h"

namespace platform {
namespace {

// Splits terminal output into the text it shows and its CSI sequences, and
// fails on any other control: cell data must never reach the terminal as
// one.
struct Output {
  // UTF-8 bytes, not cells: a box-drawing glyph adds three to its size.
  std::string text;
  std::vector<std::string> sequences;
};
Output Parse(const std::string& out) {
  Output o;
  for (size_t i = 0; i < out.size();) {
    const auto b = static_cast<uint8_t>(out[i]);
    if (b == 0x1B) {
      EXPECT_TRUE(i + 1 < out.size() && out[i + 1] == '[') << "ESC not starting a CSI at " << i;
      // Parameter bytes lie in 0x20..0x3F and the final byte in 0x40..0x7E, so in "\x1b[5;10H" j
      // stops at the 'H', and the sequence is stored whole.
      size_t j = i + 2;
      while (j < out.size() && static_cast<uint8_t>(out[j]) >= 0x20 && static_cast<uint8_t>(out[j]) <= 0x3F) ++j;
      EXPECT_LT(j, out.size());
      EXPECT_TRUE(out[j] >= 0x40 && out[j] <= 0x7E) << "bad CSI end at " << j;
      o.sequences.push_back(out.substr(i, j + 1 - i));
      i = j + 1;
      continue;
    }
    EXPECT_FALSE(b < 0x20 || b == 0x7F) << "raw control byte " << int(b) << " at " << i;
    // C1 controls in UTF-8 (U+0080..U+009F) act as controls on some terminals.
    if (b == 0xC2 && i + 1 < out.size()) {
      // Only C2 80 to C2 9F are controls; C2 A0, the glyph of byte FFh, is text.
      const auto c = static_cast<uint8_t>(out[i + 1]);
      EXPECT_FALSE(c >= 0x80 && c <= 0x9F) << "C1 control at " << i;
    }
    o.text += out[i];
    ++i;
  }
  return o;
}

bool Has(const Output& o, const std::string& seq) {
  for (const std::string& s : o.sequences)
    if (s == seq) return true;
  return false;
}

class Painter : public testing::Test {
 protected:
  Painter() {
    for (int i = 0; i < kTextMemoryBytes; i += 2) {
      memory[i] = ' ';
      memory[i + 1] = 0x07;
    }
  }
  void Put(int col, int row, uint8_t ch, uint8_t attr) {
    // Column and row count from 1, as in CursorInfo. Column 10 of row 5 is at ((5-1)*80 + 9)*2 =
    // 658, with its attribute in the byte after it.
    memory[((row - 1) * kTextCols + col - 1) * 2] = ch;
    memory[((row - 1) * kTextCols + col - 1) * 2 + 1] = attr;
  }
  std::string Paint(int termCols = 80, int termRows = 25, int rows = 25) {
    // A fresh string for each call, while the painter keeps its picture of the screen: the result
    // of a second call is just the difference from the first.
    std::string out;
    painter.Paint(memory, rows, cursor, termCols, termRows, out);
    return out;
  }
  uint8_t memory[kTextMemoryBytes];
  // Column and row, then the first and last line of the cursor shape: 6 to 7 is the thin line, 0
  // to 7 the full block.
  CursorInfo cursor{1, 1, 6, 7};
  TerminalPainter painter;
};

TEST_F(Painter, EveryByteGoesOutAsItsGlyphNeverAsAControl) {
  std::string expected;
  for (int b = 0; b < 256; ++b) {
    // The 256 bytes fill three rows and 16 cells of the fourth, each byte also serving as its
    // attribute. Byte 100 goes to column 21 of row 2.
    Put(b % 80 + 1, b / 80 + 1, static_cast<uint8_t>(b), static_cast<uint8_t>(b));
  }
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) AppendUtf8(expected, Cp437ToUnicode(memory[(r * 80 + c) * 2]));
  Output o = Parse(Paint());
  EXPECT_EQ(o.text, expected);
}

TEST_F(Painter, SecondPaintWritesOnlyTheChangedCell) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) Put(c, r, 'A', 0x1E);
  Paint();
  Put(10, 5, 0xDB, 0x1E);
  Output o = Parse(Paint());
  EXPECT_EQ(o.text, "█");
  // The sequence names the row first, so column 10 of row 5 is 5;10.
  EXPECT_TRUE(Has(o, "\x1b[5;10H"));
  EXPECT_FALSE(Has(o, "\x1b[2J"));
  // Nothing changed: nothing at all goes out.
  EXPECT_EQ(Paint(), "");
  // A change of colour alone repaints the cell.
  Put(10, 5, 0xDB, 0x4F);
  o = Parse(Paint());
  EXPECT_EQ(o.text, "█");
  EXPECT_TRUE(Has(o, "\x1b[0;97;41m"));
}

TEST_F(Painter, RunsOfChangedCellsNeedOneCursorMove) {
  // Brings the painter level with the memory, so that the next paint holds nothing but the run.
  Paint();
  for (int c = 20; c < 25; ++c) Put(c, 3, 'x', 0x07);
  Output o = Parse(Paint());
  EXPECT_EQ(o.text, "xxxxx");
  int moves = 0;
  for (const std::string& s : o.sequences) moves += s.back() == 'H';
  EXPECT_EQ(moves, 2);  // to the run, and the cursor back home
}

TEST_F(Painter, SgrUsesThePcColourOrder) {
  // The PC has blue in bit 0 and red in bit 2 of a colour, SGR the other way round, so 1 and 4
  // change places, as do 3 and 6. For 1Eh the foreground Eh is bright 6, which becomes 93, and the
  // background 1 becomes 44. Bit 7 is blinking, not a bright background: 81h gives 34;40;5. The
  // leading 0 clears what an earlier attribute left on.
  const std::pair<uint8_t, const char*> cases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x1E, "\x1b[0;93;44m"}, {0x4F, "\x1b[0;97;41m"},
      {0x08, "\x1b[0;90;40m"}, {0x34, "\x1b[0;31;46m"}, {0x62, "\x1b[0;32;43m"},
      {0x59, "\x1b[0;94;45m"}, {0x5B, "\x1b[0;96;45m"}, {0x81, "\x1b[0;34;40;5m"}, {0x70, "\x1b[0;30;47m"},
  };
  for (auto [attr, sgr] : cases) {
    std::string out;
    TerminalPainter::AppendSgr(out, attr);
    EXPECT_EQ(out, sgr) << "attr " << int(attr);
  }
}

TEST_F(Painter, CursorShapeAndVisibility) {
  cursor = {5, 2, 0, 7};
  Output o = Parse(Paint());
  EXPECT_TRUE(Has(o, "\x1b[1 q"));
  EXPECT_TRUE(Has(o, "\x1b[2;5H"));
  EXPECT_TRUE(Has(o, "\x1b[?25h"));
  // Only the cursor moved and took the line shape.
  cursor = {6, 2, 6, 7};
  o = Parse(Paint());
  EXPECT_EQ(o.text, "");
  // The whole list is compared, so a repeated "show cursor" would fail here too.
  EXPECT_EQ(o.sequences, (std::vector<std::string>{"\x1b[3 q", "\x1b[2;6H"}));
  // Bit 5 of the start line hides it.
  cursor = {6, 2, 0x20, 0};
  o = Parse(Paint());
  // Hiding sends neither shape nor position. The terminal still has the old ones, which is why
  // showing the same cursor again below takes a single sequence.
  EXPECT_EQ(o.sequences, (std::vector<std::string>{"\x1b[?25l"}));
  cursor = {6, 2, 6, 7};
  o = Parse(Paint());
  EXPECT_EQ(o.sequences, (std::vector<std::string>{"\x1b[?25h"}));
}

TEST_F(Painter, SmallTerminalIsPaintedAsFarAsItFitsWithAWarning) {
  // Each row gets a letter of its own, 'A' for row 1 up to 'Y' for row 25, so the text found tells
  // which rows were painted: 'S' is row 19 and 'T' row 20.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) Put(c, r, static_cast<uint8_t>('A' + r - 1), 0x07);
  cursor = {70, 3, 6, 7};  // beyond the terminal's 60 columns
  Output o = Parse(Paint(60, 20));
  EXPECT_NE(o.text.find("Terminal is 60x20"), std::string::npos);
  // Two letters are searched for because the warning itself has a single 'T' in "Terminal".
  EXPECT_EQ(o.text.find("TT"), std::string::npos);  // row 20 is the warning's
  EXPECT_NE(o.text.find(std::string(60, 'S')), std::string::npos);
  // Exactly 60 in a row: the line is cut at the terminal's width and does not run on.
  EXPECT_EQ(o.text.find(std::string(61, 'S')), std::string::npos);
  EXPECT_TRUE(Has(o, "\x1b[?25l"));
  for (const std::string& s : o.sequences) {
    // The bare home sequence has no numbers to read.
    if (s.back() != 'H' || s == "\x1b[H") continue;
    int row = 0, col = 0;
    ASSERT_EQ(std::sscanf(s.c_str(), "\x1b[%d;%dH", &row, &col), 2) << s;
    EXPECT_LE(row, 20);
    EXPECT_LE(col, 60);
  }
  // Back to a full size: everything again.
  o = Parse(Paint(80, 25));
  EXPECT_TRUE(Has(o, "\x1b[2J"));
  // The letters are ASCII, one byte each, so bytes equal cells here, and the warning must be gone
  // for the count to fit.
  EXPECT_EQ(o.text.size(), 80u * 25u);
}

TEST_F(Painter, InvalidateRepaintsEverything) {
  Paint();
  painter.Invalidate();
  Output o = Parse(Paint());
  EXPECT_TRUE(Has(o, "\x1b[2J"));
  EXPECT_EQ(o.text, std::string(80 * 25, ' '));
  // So does a change of the number of rows shown.
  o = Parse(Paint(80, 50, 50));
  EXPECT_EQ(o.text, std::string(80 * 50, ' '));
}

// The backend on a pseudo-terminal, whose other side the test reads and
// writes as the terminal would.
class TerminalOnPty : public testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    SetSize(80, 25);
    // Taken before any backend touches the modes; SameModes compares against this to tell whether
    // the terminal was given back.
    tcgetattr(slave, &original);
    ClearKeys();
    for (int i = 0; i < kTextMemoryBytes; i += 2) {
      memory[i] = ' ';
      memory[i + 1] = 0x07;
    }
  }
  void TearDown() override {
    // The backend goes first because it works on the slave descriptor and may still write to it
    // while it ends.
    backend.reset();
    // TearDown runs even when an ASSERT ended SetUp early; -1 marks a descriptor that was not
    // opened.
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
    ClearKeys();
  }
  void SetSize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &ws);
  }
  void Start() {
    backend = MakeTerminalBackendOn(slave, slave);
    // A failed ASSERT leaves only Start, not the test that called it.
    ASSERT_NE(backend, nullptr);
  }
  // A text into row `row` (from 0) of the memory.
  void Put(int row, const std::string& text) {
    // Rows count from 0 here, unlike in Painter's Put, and the attributes stay as they are. Text
    // longer than 80 characters would run on into the next row.
    for (size_t c = 0; c < text.size(); ++c) memory[(row * 80 + c) * 2] = static_cast<uint8_t>(text[c]);
  }
  // What the program side wrote so far.
  std::string Drain() {
    std::string got;
    char buf[65536];
    pollfd p{master, POLLIN, 0};
    // Reading ends after 50 ms of silence, so even an empty answer takes that long. Calling this
    // before a step also throws away earlier output, which would otherwise mix with that step's.
    while (poll(&p, 1, 50) > 0) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Polls until n keys came (or a generous number of tries went by).
  std::vector<BiosKey> KeysAfterPolling(size_t n) {
    std::vector<BiosKey> keys;
    for (int i = 0; i < 100 && keys.size() < n; ++i) {
      backend->Poll(20);
      // No backend is installed, so KeyPressed only looks at the queue.
      while (keys.size() < n && KeyPressed()) keys.push_back(ReadBiosKey());
    }
    return keys;
  }
  termios Now() {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
  bool SameModes(const termios& a, const termios& b) {
    // Compares the flag words only; control characters and line speeds are left out.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag;
  }

  int master = -1, slave = -1;
  termios original{};
  uint8_t memory[kTextMemoryBytes];
  std::unique_ptr<ConsoleBackend> backend;
};

TEST_F(TerminalOnPty, NoTerminalNoBackend) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(MakeTerminalBackendOn(fds[0], fds[1]), nullptr);
  // One end being a terminal is not enough: here the input is one and the output is a pipe.
  EXPECT_EQ(MakeTerminalBackendOn(slave, fds[1]), nullptr);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(TerminalOnPty, TakesTheTerminalInRawModeAndGivesItBack) {
  Start();
  termios raw = Now();
  // Without ISIG, Ctrl-C arrives as byte 3 instead of a signal; without IXON, Ctrl-S arrives as
  // 13h instead of stopping the output; without ICRNL, Enter stays a carriage return. OPOST off
  // keeps the kernel from rewriting line ends.
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  // The alternate screen, no wrapping at the right edge, then mouse buttons, mouse motion and the
  // SGR form of the reports.
  const std::string setup = Drain();
  for (const char* seq : {"\x1b[?1049h", "\x1b[?7l", "\x1b[?1000h", "\x1b[?1003h", "\x1b[?1006h"})
    EXPECT_NE(setup.find(seq), std::string::npos) << testing::PrintToString(std::string(seq));
  EXPECT_TRUE(MousePresent());

  backend->Suspend();
  EXPECT_TRUE(SameModes(Now(), original));
  EXPECT_FALSE(MousePresent());
  const std::string left = Drain();
  for (const char* seq : {"\x1b[?1049l", "\x1b[?7h", "\x1b[?1000l", "\x1b[?1003l", "\x1b[?25h"})
    EXPECT_NE(left.find(seq), std::string::npos) << testing::PrintToString(std::string(seq));

  backend->Resume();
  EXPECT_FALSE(SameModes(Now(), original));
  Drain();
  backend->Present(memory, 25, CursorInfo{1, 1, 6, 7});
  EXPECT_NE(Drain().find("\x1b[2J"), std::string::npos);  // all painted again

  backend->EmergencyRestore();
  EXPECT_TRUE(SameModes(Now(), original));
}

// xterm's "Meta sends Escape" (1036) is saved before it is set and put back
// from what was saved on every way out, and a continue after a stop sets it
// again without saving our own setting over the operator's.
TEST_F(TerminalOnPty, AltSendsEscapeIsSavedSetAndPutBack) {
  auto count = [](const std::string& out, const std::string& seq) {
    size_t n = 0;
    for (size_t at = out.find(seq); at != std::string::npos; at = out.find(seq, at + 1)) ++n;
    return n;
  };
  Start();
  std::string out = Drain();
  const size_t saved = out.find("\x1b[?1036s"), set = out.find("\x1b[?1036h");
  ASSERT_NE(saved, std::string::npos);
  ASSERT_NE(set, std::string::npos);
  EXPECT_LT(saved, set);

  // The process is not stopped, so raising the signal does no more than deliver it; the output is
  // checked after the Poll that follows.
  raise(SIGCONT);
  backend->Poll(0);
  out = Drain();
  EXPECT_EQ(count(out, "\x1b[?1036h"), 1u) << "set again after a continue";
  EXPECT_EQ(count(out, "\x1b[?1036s"), 0u) << "saved over the operator's setting";

  backend->Suspend();   // a child gets the operator's setting
  EXPECT_EQ(count(Drain(), "\x1b[?1036r"), 1u);
  backend->Resume();
  out = Drain();
  EXPECT_LT(out.find("\x1b[?1036s"), out.find("\x1b[?1036h"));

  backend->Shutdown(memory, 25);
  out = Drain();
  EXPECT_EQ(count(out, "\x1b[?1036r"), 1u);
  // The setting goes back before the alternate screen is left.
  EXPECT_LT(out.find("\x1b[?1036r"), out.find("\x1b[?1049l"));
  backend.reset();

  Start();
  Drain();
  backend->EmergencyRestore();
  EXPECT_EQ(count(Drain(), "\x1b[?1036r"), 1u);
}

TEST_F(TerminalOnPty, AChildGetsAClearedScreenWithTheRowsAboveTheCursor) {
  Start();
  const std::string banner = "DOS SHELL, Type <EXIT> to return.";
  for (size_t i = 0; i < banner.size(); ++i) memory[i * 2] = static_cast<uint8_t>(banner[i]);
  memory[(80 * 10) * 2] = 'X';  // below the cursor: not the child's business
  // With the cursor on row 4 the child is shown rows 1 to 3, the banner and two blank ones, which
  // makes the three line ends expected below.
  backend->Present(memory, 25, CursorInfo{1, 4, 6, 7});
  Drain();
  backend->Suspend();
  const std::string out = Drain();
  const size_t left = out.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  // Cooked output again: the terminal turns each line end into CR LF.
  EXPECT_EQ(out.substr(out.find("\x1b[H\x1b[2J", left)), "\x1b[H\x1b[2J" + banner + "\r\n\r\n\r\n");
  backend->Resume();
}

TEST_F(TerminalOnPty, PresentPaintsChangesOnly) {
  Start();
  Drain();
  // Two cells, each a character and its attribute; the length 4 leaves off the literal's closing
  // null. memory[2] below is therefore the second character.
  std::memcpy(memory, "H\x07i\x07", 4);
  backend->Present(memory, 25, CursorInfo{3, 1, 6, 7});
  Output first = Parse(Drain());
  EXPECT_EQ(first.text.substr(0, 2), "Hi");
  memory[2] = '!';
  backend->Present(memory, 25, CursorInfo{3, 1, 6, 7});
  Output second = Parse(Drain());
  EXPECT_EQ(second.text, "!");
  backend->Present(memory, 25, CursorInfo{3, 1, 6, 7});
  EXPECT_EQ(Drain(), "");
  // The bell goes out at once, without a Present.
  backend->Bell();
  EXPECT_EQ(Drain(), "\a");
}

TEST_F(TerminalOnPty, ResizeBringsAFullRepaint) {
  Start();
  backend->Present(memory, 25, CursorInfo{1, 1, 6, 7});
  Drain();
  SetSize(60, 20);
  raise(SIGWINCH);  // the test is not the pty's foreground process group
  backend->Poll(0);
  // The memory is the same as before, so the repaint comes from the new size alone.
  backend->Present(memory, 25, CursorInfo{1, 1, 6, 7});
  const Output o = Parse(Drain());
  EXPECT_TRUE(Has(o, "\x1b[2J"));
  EXPECT_NE(o.text.find("Terminal is 60x20"), std::string::npos);
}

TEST_F(TerminalOnPty, KeysAndMouseReportsArriveInTheQueues) {
  Start();
  // Done after Start, which attaches the mouse: the reset empties the button queue and restores
  // the default range, and 8 by 8 cells let the position be divided back into cells.
  MouseReset();
  MouseSetCellSize(8, 8);
  Type("\x1b[A\x1bx" "a\x03\x13");
  std::vector<BiosKey> keys = KeysAfterPolling(5);
  EXPECT_EQ(keys, (std::vector<BiosKey>{{0, kScanUp}, {0, AltScan('x')}, {'a', ScanOf('a')},
                                        {CtrlChar('c'), ScanOf('c')}, {CtrlChar('s'), ScanOf('s')}}));
  // Reports count from 1, so 11;6 is cell 10,5. The final 'M' is the press and 'm' the release,
  // and both must survive as separate button reads.
  Type("\x1b[<0;11;6M\x1b[<0;11;6m");
  // No key marks the arrival of a mouse report, so the polls run a fixed number of times.
  for (int i = 0; i < 20; ++i) backend->Poll(10);
  int x, y;
  MouseGetPosition(x, y);
  EXPECT_EQ(x / 8, 10);
  EXPECT_EQ(y / 8, 5);
  EXPECT_EQ(MouseButtons(), 1);
  EXPECT_EQ(MouseButtons(), 0);
}

TEST_F(TerminalOnPty, LoneEscBecomesTheEscKey) {
  Start();
  // No byte follows to settle what the ESC means, so the key comes only once the decoder's delay
  // has passed, and polling has to go on until then.
  Type("\x1b");
  EXPECT_EQ(KeysAfterPolling(1), (std::vector<BiosKey>{{kKeyEsc, kScanEsc}}));
}

TEST_F(TerminalOnPty, ShutdownRestoresAndPrintsTheLastScreen) {
  Start();
  // The empty first row must come out as a blank line, the blanks after the second text must be
  // dropped, and the CP437 box bytes must come out as UTF-8. The blank rows below the last text
  // are not printed.
  const char* lines[] = {"", "Runtime error 2 at 0000:0000.   ", "\xC9\xCD\xBB"};
  for (int r = 0; r < 3; ++r)
    for (size_t c = 0; c < std::strlen(lines[r]); ++c) memory[(r * 80 + c) * 2] = static_cast<uint8_t>(lines[r][c]);
  backend->Present(memory, 25, CursorInfo{1, 1, 6, 7});
  Drain();
  backend->Shutdown(memory, 25);
  EXPECT_TRUE(SameModes(Now(), original));
  const std::string out = Drain();
  // The sequence is 8 bytes long, so leave + 8 is where the text for the main screen begins.
  const size_t leave = out.find("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  // With the terminal back in its own mode, "\n" is a new line again.
  EXPECT_EQ(out.substr(leave + 8), "\r\nRuntime error 2 at 0000:0000.\r\n╔═╗\r\n");
  backend->Shutdown(memory, 25);
  EXPECT_EQ(Drain(), "");
}

TEST_F(TerminalOnPty, RowsAChildWasShownArePrintedOnceAtTheEnd) {
  Start();
  Put(0, "Saving as PIC.JPG, One Moment...");
  backend->Present(memory, 25, CursorInfo{1, 2, 6, 7});
  backend->Suspend();
  backend->Resume();
  // Row 0 already went to the main screen at Suspend and has not changed since, so only this row
  // is new at the end.
  Put(1, "No photo was made.");
  backend->Present(memory, 25, CursorInfo{1, 3, 6, 7});
  Drain();
  backend->Shutdown(memory, 25);
  const std::string out = Drain();
  EXPECT_EQ(out.substr(out.find("\x1b[?1049l") + 8), "No photo was made.\r\n");
}

TEST_F(TerminalOnPty, AScreenThatChangedSinceTheChildPrintsWholeAtTheEnd) {
  Start();
  Put(0, "DOS shell banner");
  backend->Present(memory, 25, CursorInfo{1, 2, 6, 7});
  backend->Suspend();
  backend->Resume();
  // Overwrites the row the child was shown. What stands on the main screen no longer matches, so
  // nothing is left out at the end.
  Put(0, "The editor's last screen");
  backend->Present(memory, 25, CursorInfo{1, 2, 6, 7});
  Drain();
  backend->Shutdown(memory, 25);
  const std::string out = Drain();
  EXPECT_EQ(out.substr(out.find("\x1b[?1049l") + 8), "The editor's last screen\r\n");
}

TEST_F(TerminalOnPty, ATerminalThatIgnoresTheMouseNeverAsksForItsReports) {
  // The mouse state belongs to the process; clearing it first means that a device found below
  // could only have come from this backend.
  MouseDeviceAttached(false);
  backend = MakeTerminalBackendOn(slave, slave, TerminalMouse::Ignored);
  ASSERT_NE(backend, nullptr);
  const std::string entered = Drain();
  EXPECT_NE(entered.find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(entered.find("\x1b[?1000h"), std::string::npos);
  EXPECT_EQ(entered.find("\x1b[?1003h"), std::string::npos);
  EXPECT_FALSE(MousePresent());
  backend.reset();
  EXPECT_FALSE(MousePresent());
}

TEST_F(TerminalOnPty, EmergencyRestorePrintsTheLastScreenAsShutdownDoes) {
  // Leading blanks are kept and trailing ones dropped, an empty row between texts stays, and byte
  // 01h prints as its glyph.
  const char* lines[] = {"  first", "", "\x01 last \xDB  "};
  for (int r = 0; r < 3; ++r)
    for (size_t c = 0; c < std::strlen(lines[r]); ++c) memory[(r * 80 + c) * 2] = static_cast<uint8_t>(lines[r][c]);
  // This cell is on the fifth row, yet the output must end after the third: a zero byte may not
  // make a row count as text.
  memory[(4 * 80 + 10) * 2] = 0;  // byte 0 shows blank
  // Runs the same memory through either way out, with a new backend each time, and returns what
  // follows the switch to the main screen.
  auto printed = [this](bool emergency) {
    Start();
    backend->Present(memory, 25, CursorInfo{1, 1, 6, 7});
    Drain();
    if (emergency)
      backend->EmergencyRestore();
    else
      backend->Shutdown(memory, 25);
    EXPECT_TRUE(SameModes(Now(), original));
    std::string out = Drain();
    const size_t leave = out.find("\x1b[?1049l");
    // ASSERT cannot be used in a function that returns a value, so the missing sequence is dealt
    // with again at the return.
    EXPECT_NE(leave, std::string::npos);
    // Whatever comes after it is the end: nothing more reaches the terminal.
    backend->Resume();
    backend->Shutdown(memory, 25);
    EXPECT_EQ(Drain(), "");
    backend.reset();
    return leave == std::string::npos ? out : out.substr(leave + 8);
  };
  const std::string shutdown = printed(false);
  EXPECT_EQ(shutdown, "  first\r\n\r\n☺ last █\r\n");
  EXPECT_EQ(printed(true), shutdown);
}

}  // namespace
}  // namespace platform
