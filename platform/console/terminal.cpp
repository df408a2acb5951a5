#include "platform/console/terminal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <vector>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console/cp437.h"
#include "platform/console/key_decoder.h"
#include "platform/console/mouse.h"
#include "platform/runtime/clock.h"

namespace platform {
namespace {

// Each cell byte's glyph in UTF-8, worked out once: the painter's inner loop.
struct Glyph {
  char bytes[4];
  uint8_t length;
};
const Glyph* GlyphTable() {
  static const auto table = [] {
    std::array<Glyph, 256> t{};
    for (int b = 0; b < 256; ++b) {
      std::string s;
      AppendUtf8(s, Cp437ToUnicode(static_cast<uint8_t>(b)));
      t[b].length = static_cast<uint8_t>(s.size());
      std::copy(s.begin(), s.end(), t[b].bytes);
    }
    return t;
  }();
  return table.data();
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendCursorTo(std::string& out, int row, int col) {
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, col + 1);
  out += 'H';
}

}  // namespace

void TerminalPainter::AppendSgr(std::string& out, uint8_t attr) {
  // The PC numbers its colours blue = 1, red = 4; ANSI the other way round.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  out += "\x1b[0;";
  AppendNumber(out, (fg & 8 ? 90 : 30) + kAnsi[fg & 7]);
  out += ';';
  AppendNumber(out, 40 + kAnsi[bg]);
  if (attr & 0x80) out += ";5";
  out += 'm';
}

void TerminalPainter::Paint(const uint8_t* memory, int rows, const CursorInfo& cursor, int termCols,
                            int termRows, std::string& out) {
  rows = std::clamp(rows, 1, kTextMaxRows);
  termCols = std::max(termCols, 1);
  termRows = std::max(termRows, 1);
  if (rows != shownRows_ || termCols != termCols_ || termRows != termRows_) valid_ = false;
  const bool small = termCols < kTextCols || termRows < rows;
  const int paintCols = std::min(kTextCols, termCols);
  const int paintRows = small ? std::min(rows, termRows - 1) : rows;
  const bool full = !valid_;
  const Glyph* glyphs = GlyphTable();

  if (full) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    attr_ = -1;
    atCol_ = atRow_ = 0;
    cursorVisible_ = cursorStyle_ = -1;
    if (small) {
      std::string warning = "Terminal is " + std::to_string(termCols) + "x" + std::to_string(termRows) +
                            ": this program needs 80x" + std::to_string(rows) + ", make it larger";
      warning.resize(std::min(warning.size(), static_cast<size_t>(termCols)));
      AppendCursorTo(out, termRows - 1, 0);
      AppendSgr(out, 0x70);
      out += warning;
      out += "\x1b[K";
      attr_ = 0x70;
      atCol_ = atRow_ = -1;
    }
    shownRows_ = rows;
    termCols_ = termCols;
    termRows_ = termRows;
    valid_ = true;
  }

  for (int r = 0; r < paintRows; ++r) {
    for (int c = 0; c < paintCols; ++c) {
      const int i = (r * kTextCols + c) * 2;
      const uint8_t ch = memory[i], a = memory[i + 1];
      if (!full && shown_[i] == ch && shown_[i + 1] == a) continue;
      if (atRow_ != r || atCol_ != c) AppendCursorTo(out, r, c);
      if (attr_ != a) {
        AppendSgr(out, a);
        attr_ = a;
      }
      out.append(glyphs[ch].bytes, glyphs[ch].length);
      shown_[i] = ch;
      shown_[i + 1] = a;
      atRow_ = r;
      // Without autowrap the cursor stays on the last column.
      atCol_ = c + 1 < termCols ? c + 1 : -1;
    }
  }

  const int col = cursor.col - 1, row = cursor.row - 1;
  const bool visible = (cursor.start & 0x20) == 0 && col >= 0 && col < paintCols && row >= 0 && row < paintRows;
  if (visible) {
    // The PC's block cursor starts at the top of the cell; anything lower
    // is a line cursor, which terminals show as an underline.
    const int style = (cursor.start & 0x1F) <= 2 ? 1 : 3;
    if (cursorStyle_ != style) {
      out += "\x1b[";
      AppendNumber(out, style);
      out += " q";
      cursorStyle_ = style;
    }
    if (atRow_ != row || atCol_ != col) {
      AppendCursorTo(out, row, col);
      atRow_ = row;
      atCol_ = col;
    }
    if (cursorVisible_ != 1) out += "\x1b[?25h";
    cursorVisible_ = 1;
  } else {
    if (cursorVisible_ != 0) out += "\x1b[?25l";
    cursorVisible_ = 0;
  }
}

namespace {

// What the terminal's signal handler shares with the back end: the write
// end of the self-pipe that wakes Poll for SIGWINCH and SIGCONT, and which
// of them came.  Set before any code runs, never built on first use.
struct TerminalSignals {
  volatile sig_atomic_t wakeFd = -1;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
};
constinit TerminalSignals g_signals{};

void OnTerminalSignal(int sig) {
  const int savedErrno = errno;
  if (sig == SIGCONT)
    g_signals.continued = 1;
  else
    g_signals.resized = 1;
  const int fd = g_signals.wakeFd;
  if (fd >= 0) {
    const char b = 0;
    ssize_t r = write(fd, &b, 1);
    (void)r;
  }
  errno = savedErrno;
}

// The terminal's own setting of xterm's "Meta sends Escape" (mode 1036),
// saved before it is changed: the operator's xterm may have it either way.
constexpr char kSaveSequence[] = "\x1b[?1036s";
// Alternate screen, no autowrap (a cell in column 80 must not scroll the
// screen), mouse reports of presses, releases and any motion, SGR encoded,
// and Alt+key as Esc and the key: a stock xterm sends Alt+S as an 8-bit
// "ó" otherwise, and no pull-down would open by its Alt key.
constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?7l\x1b[?1000h\x1b[?1003h\x1b[?1006h\x1b[?1036h";
// The same without the mouse, for a program whose mouse is a graphics
// window's: the terminal's reports would move its pointer too.
constexpr char kEnterWithoutMouse[] = "\x1b[?1049h\x1b[?7l\x1b[?1036h";
// Everything put back, usable from a signal handler as it stands.
constexpr char kLeaveSequence[] =
    "\x1b[?1036r\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

// The shown rows as Shutdown prints them (ScreenTextLines), made without
// allocating, for a fatal signal's handler.
void WriteScreenTextSignalSafe(int fd, const uint8_t* memory, int rows) noexcept {
  static char text[kTextMaxRows * (kTextCols * 3 + 1)];
  const Glyph* glyphs = GlyphTable();  // made when the backend started
  size_t n = 0, end = 0;
  for (int r = 0; r < rows && r < kTextMaxRows; ++r) {
    const size_t start = n;
    size_t used = n;
    for (int c = 0; c < kTextCols; ++c) {
      const uint8_t ch = memory[(r * kTextCols + c) * 2];
      for (int i = 0; i < glyphs[ch].length; ++i) text[n++] = glyphs[ch].bytes[i];
      if (ch != ' ' && ch != 0) used = n;
    }
    n = used;
    text[n++] = '\n';
    if (used > start) end = n;
  }
  for (size_t done = 0; done < end;) {
    const ssize_t w = write(fd, text + done, end - done);
    if (w <= 0 && errno != EINTR) return;
    if (w > 0) done += static_cast<size_t>(w);
  }
}

uint64_t RealMicros() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

class TerminalBackend final : public ConsoleBackend {
 public:
  TerminalBackend(int in, int out, const termios& saved, bool mouse)
      : in_(in), out_(out), saved_(saved), mouse_(mouse), enter_(mouse ? kEnterSequence : kEnterWithoutMouse) {
    GlyphTable();
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
    g_signals.wakeFd = wakePipe_[1];
    struct sigaction sa {};
    sa.sa_handler = OnTerminalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;  // poll is woken by the pipe, and other calls need not see EINTR
    sigaction(SIGWINCH, &sa, &oldWinch_);
    sigaction(SIGCONT, &sa, &oldCont_);
    Enter();
  }

  ~TerminalBackend() override {
    if (active_) Leave();
    sigaction(SIGWINCH, &oldWinch_, nullptr);
    sigaction(SIGCONT, &oldCont_, nullptr);
    g_signals.wakeFd = -1;
    for (int fd : wakePipe_)
      if (fd >= 0) close(fd);
  }

  void Present(const uint8_t* memory, int rows, const CursorInfo& cursor) override {
    if (!active_) return;
    TakeTerminalSignals();
    lastMemory_ = memory;
    lastRows_ = rows;
    lastCursor_ = cursor;
    frame_.clear();
    try {
      painter_.Paint(memory, rows, cursor, cols_, rows_, frame_);
    } catch (...) {
      painter_.Invalidate();  // what it noted as shown may not have gone out
      throw;
    }
    WriteAll(frame_);
  }

  void Poll(int timeoutMs) override {
    if (!active_) {
      SleepMicros(static_cast<uint64_t>(timeoutMs) * 1000);
      return;
    }
    int timeout = std::max(timeoutMs, 0);
    if (decoder_.Pending()) {
      // Wake when a lone ESC has waited long enough to be the Esc key.
      const uint64_t age = RealMicros() - lastInputMicros_;
      const uint64_t left = age >= KeyDecoder::kEscWaitMicros ? 0 : KeyDecoder::kEscWaitMicros - age;
      timeout = std::min(timeout, static_cast<int>((left + 999) / 1000));
    }
    pollfd fds[2] = {{wakePipe_[0], POLLIN, 0}, {in_, POLLIN, 0}};
    const int n = poll(fds, inputClosed_ ? 1 : 2, timeout);
    if (n > 0 && !inputClosed_ && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) ReadInput();
    TakeTerminalSignals();
    Deliver(decoder_.Take(RealMicros()));
  }

  void Bell() override {
    if (active_) WriteAll("\a");
  }

  // The child gets the terminal as a DOS program got the plain screen: the
  // rows above the cursor as the program left them (the DOS shell's
  // banner), the cursor on the next line.
  void Suspend() override {
    if (!active_) return;
    Leave();
    std::string text = "\x1b[H\x1b[2J";
    if (lastMemory_ != nullptr) {
      const int above = std::clamp(lastCursor_.row - 1, 0, lastRows_);
      std::vector<std::string> lines = ScreenTextLines(lastMemory_, above);
      lines.resize(static_cast<std::size_t>(above));
      for (const std::string& line : lines) {
        text += line;
        text += '\n';
      }
      suspendedLines_ = std::move(lines);
    }
    WriteAll(text);
  }

  void Resume() override {
    if (!active_ && !shutDown_) Enter();
  }

  void Shutdown(const uint8_t* memory, int rows) override {
    if (shutDown_) return;
    if (active_) Leave();
    shutDown_ = true;
    std::vector<std::string> lines = ScreenTextLines(memory, rows);
    // Rows that the last hand-over to a child already left on the plain
    // screen, unchanged since, are not printed a second time ("Saving as
    // ..." before the converter ran, then the program's end).
    std::size_t from = 0;
    if (!suspendedLines_.empty() && suspendedLines_.size() <= lines.size() &&
        std::equal(suspendedLines_.begin(), suspendedLines_.end(), lines.begin()))
      from = suspendedLines_.size();
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i) {
      text += lines[i];
      text += '\n';
    }
    WriteAll(text);
  }

  void EmergencyRestore() noexcept override {
    if (!active_) return;
    active_ = false;
    shutDown_ = true;  // the program is dying: nothing is to follow
    ssize_t r = write(out_, kLeaveSequence, sizeof kLeaveSequence - 1);
    (void)r;
    tcsetattr(in_, TCSANOW, &saved_);
    if (lastMemory_ != nullptr) WriteScreenTextSignalSafe(out_, lastMemory_, lastRows_);
  }

 private:
  void Enter() {
    SetRawMode();
    active_ = true;
    WriteAll(kSaveSequence);
    WriteAll(enter_);
    UpdateSize();
    painter_.Invalidate();
    if (mouse_) MouseDeviceAttached(true);
  }

  void SetRawMode() noexcept {
    termios raw = saved_;
    // No signals from keys (Ctrl-C, Ctrl-Z and Ctrl-\ are keys of the
    // programs), no flow control (Ctrl-S, Ctrl-Q), bytes as they come.
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_, TCSANOW, &raw);
  }

  void Leave() noexcept {
    WriteAll(kLeaveSequence);
    tcsetattr(in_, TCSANOW, &saved_);
    active_ = false;
    if (mouse_) MouseDeviceAttached(false);
  }

  void UpdateSize() noexcept {
    winsize ws{};
    if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      cols_ = ws.ws_col;
      rows_ = ws.ws_row;
    } else {
      cols_ = kTextCols;
      rows_ = kTextMaxRows;
    }
  }

  // After SIGWINCH the new size, after SIGCONT (a shell may have reset the
  // terminal while we were stopped) raw mode and our settings again; either
  // way a full repaint at the next Present.
  void TakeTerminalSignals() noexcept {
    if (!g_signals.resized && !g_signals.continued) return;
    const bool continued = g_signals.continued;
    g_signals.resized = 0;
    g_signals.continued = 0;
    char buf[64];
    while (wakePipe_[0] >= 0 && read(wakePipe_[0], buf, sizeof buf) > 0) {
    }
    if (continued) {
      // Set again, not saved again: what was saved is still the
      // operator's setting, which the leave sequence puts back.
      SetRawMode();
      WriteAll(enter_);
    }
    UpdateSize();
    painter_.Invalidate();
  }

  void ReadInput() {
    char buf[4096];
    const ssize_t r = read(in_, buf, sizeof buf);
    if (r > 0) {
      lastInputMicros_ = RealMicros();
      // What waited too long already is flushed before the new bytes join it.
      Deliver(decoder_.Take(lastInputMicros_));
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(r)), lastInputMicros_);
    } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal is gone: end the program as a hangup does.
      inputClosed_ = true;
      raise(SIGHUP);
    }
  }

  static void Deliver(const std::vector<TerminalEvent>& events) noexcept {
    for (const TerminalEvent& e : events) {
      if (e.kind == TerminalEvent::Key)
        PushKey(e.key);
      else
        MouseDeviceCell(e.col, e.row, e.buttons);
    }
  }

  void WriteAll(std::string_view data) noexcept {
    int stalls = 0;
    while (!data.empty()) {
      const ssize_t w = write(out_, data.data(), data.size());
      if (w > 0) {
        data.remove_prefix(static_cast<size_t>(w));
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && errno == EAGAIN && ++stalls < 50) {
        pollfd p{out_, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;  // a terminal that takes nothing more is past helping
    }
  }

  int in_, out_;
  termios saved_;
  bool mouse_;
  const char* enter_;
  bool active_ = false;
  bool shutDown_ = false;
  bool inputClosed_ = false;
  int wakePipe_[2] = {-1, -1};
  struct sigaction oldWinch_ {}, oldCont_ {};
  // The memory last presented, for EmergencyRestore to print.
  const uint8_t* lastMemory_ = nullptr;
  int lastRows_ = 0;
  CursorInfo lastCursor_{1, 1, 6, 7};
  int cols_ = kTextCols, rows_ = kTextMaxRows;
  uint64_t lastInputMicros_ = 0;
  TerminalPainter painter_;
  KeyDecoder decoder_;
  std::string frame_;
  // The rows the last Suspend left on the plain screen.
  std::vector<std::string> suspendedLines_;
};

}  // namespace

std::unique_ptr<ConsoleBackend> MakeTerminalBackendOn(int inFd, int outFd, TerminalMouse mouse) {
  if (!isatty(inFd) || !isatty(outFd)) return nullptr;
  termios saved{};
  if (tcgetattr(inFd, &saved) != 0) return nullptr;
  return std::make_unique<TerminalBackend>(inFd, outFd, saved, mouse == TerminalMouse::Reported);
}

std::unique_ptr<ConsoleBackend> MakeTerminalBackend(TerminalMouse mouse) {
  return MakeTerminalBackendOn(STDIN_FILENO, STDOUT_FILENO, mouse);
}

}  // namespace platform
