// The text output path on the window fixture: the UI layer in a text output
// mode with the fixture's desktop (its backdrop active) as its own, the
// ANSI screen writing to the text screen, and a remote terminal attached
// that records every byte it is sent.  TerminalScreen feeds those bytes to
// a real terminal emulator (libvterm) and reads its cells, colours and
// cursor back, as a remote operator's terminal would show them.
#pragma once
#include <vterm.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfxui/ansi_renderer.h"
#include "gfxui/remote_mirror.h"
#include "gfxui/ui_layer.h"
#include "platform/console/console.h"
#include "platform/console/cp437.h"
#include "tests/gfxui/window_fixture.h"

// A remote terminal that only listens: the ANSI bytes, and how many
// graphical operations were mirrored to it.
class RecordingRemote : public gfxui::RemoteMirror {
 public:
  std::string bytes;
  int mirrored = 0;

  void SetTextColour(int16_t) override { ++mirrored; }
  void SetBackColour(int16_t) override { ++mirrored; }
  void DrawText(std::string_view, int16_t, int16_t, int16_t) override { ++mirrored; }
  void OpenWindow(std::string_view, std::string_view, int16_t, int16_t, int16_t, int16_t, uint8_t) override {
    ++mirrored;
  }
  void CloseWindow(std::string_view) override { ++mirrored; }
  void ActivateWindow(std::string_view) override { ++mirrored; }
  void AddButton(std::string_view, int16_t, int16_t, int16_t, int16_t, int16_t) override { ++mirrored; }
  void AddTemplateField(std::string_view, std::string_view, int16_t, int16_t, int16_t) override { ++mirrored; }
  void SetFieldText(std::string_view, std::string_view) override { ++mirrored; }
  void RemoveField(std::string_view) override { ++mirrored; }
  void FocusField(std::string_view) override { ++mirrored; }
  void FieldKey(uint8_t, int16_t) override { ++mirrored; }
  void PutByte(uint8_t b) override { bytes.push_back(static_cast<char>(b)); }
  void SendString(std::string_view s) override { bytes.append(s); }
  bool CharWaiting() override { return false; }
  uint8_t ReadInput() override { return 0; }
  int16_t DecodeEvent(std::string_view) override { return 0; }
};

// An 80 x 25 terminal that has been sent `bytes`.  It shows code page 437
// as a PC's ANSI terminal does, so bytes from 80h on are fed as their
// glyphs; CSI s and CSI u (the PC's save and restore of the position),
// which libvterm reads as xterm's left and right margins, are fed as
// DECSC and DECRC.
class TerminalScreen {
 public:
  struct Cell {
    uint8_t ch;   // the CP437 byte shown (blank for an empty cell)
    int fg, bg;   // PC colours 0..15; -1 for a colour no PC colour is
  };

  explicit TerminalScreen(std::string_view bytes) : vt_(vterm_new(kRows, kCols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    state_ = vterm_obtain_state(vt_);
    vterm_state_set_bold_highbright(state_, 1);
    const std::string in = AsTerminalInput(bytes);
    vterm_input_write(vt_, in.data(), in.size());
  }
  ~TerminalScreen() { vterm_free(vt_); }
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Cell (column, row), both from 1.
  Cell At(int col, int row) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    const int glyph = c.chars[0] == 0 ? ' ' : platform::UnicodeToCp437(c.chars[0]);
    return Cell{static_cast<uint8_t>(glyph < 0 ? '?' : glyph), PcColour(c.fg, true), PcColour(c.bg, false)};
  }
  // Columns from..to of a row as CP437 text.
  std::string Text(int row, int from, int to) const {
    std::string s;
    for (int col = from; col <= to; ++col) s.push_back(static_cast<char>(At(col, row).ch));
    return s;
  }
  // The cursor (column, row), from 1.
  std::pair<int, int> Cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(state_, &p);
    return {p.col + 1, p.row + 1};
  }

  static constexpr int kRows = 25, kCols = 80;

 private:
  static std::string AsTerminalInput(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b == 27 && i + 2 < bytes.size() && bytes[i + 1] == '[' && (bytes[i + 2] == 's' || bytes[i + 2] == 'u')) {
        out += '\x1b';
        out += bytes[i + 2] == 's' ? '7' : '8';
        i += 2;
      } else if (b >= 0x80) {
        platform::AppendUtf8(out, platform::Cp437ToUnicode(b));
      } else {
        out.push_back(static_cast<char>(b));
      }
    }
    return out;
  }

  // SGR 0 leaves the default colours, which the PC's ANSI driver shows as 7
  // on 0.
  static int PcColour(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return foreground ? 7 : 0;
    if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 15) return -1;
    static constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPcOfAnsi[c.indexed.idx & 7] + (c.indexed.idx >= 8 ? 8 : 0);
  }

  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
};

class AnsiTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenBackdrop();
    gfxui::ResetUiLayer();
    gfxui::InitUiLayer();
    gfxui::UiLayerState& ui = gfxui::UiLayer();
    ui.DataDir = "ZQDRAW\\";
    ui.desktop = std::move(desktop);
    ui.outputMode = 2;
    ui.remote = &remote;
    ui.remoteFlag = 1;
    ui.localOnly = 0;
    gfxui::ResetAnsiRenderer();
    gfxui::AnsiRenderer().AnsiTextOutput = 1;
    platform::SetTextMode(25);
  }
  void TearDown() override {
    console->onIdle = nullptr;
    // The desktop puts the screen back under its windows, so it goes while
    // the image slots are still there.
    gfxui::ResetUiLayer();
    gfxui::ResetAnsiRenderer();
    WindowTest::TearDown();
  }

  // What the remote terminal shows of everything it was sent, or of the
  // first `count` bytes.
  TerminalScreen Terminal() const { return TerminalScreen(remote.bytes); }
  TerminalScreen Terminal(size_t count) const { return TerminalScreen(std::string_view(remote.bytes).substr(0, count)); }
  // Every cell of row from column `from` to `to` in colours fg on bg.
  static void ExpectColours(const TerminalScreen& t, int from, int to, int row, int fg, int bg) {
    for (int col = from; col <= to; ++col) {
      EXPECT_EQ(t.At(col, row).fg, fg) << "column " << col << " row " << row;
      EXPECT_EQ(t.At(col, row).bg, bg) << "column " << col << " row " << row;
    }
  }

  // The bytes sent while f runs.
  template <class F>
  std::string Sent(F&& f) {
    const size_t from = remote.bytes.size();
    f();
    return remote.bytes.substr(from);
  }

  // Hands the program the keys one at a time, each on a keyboard pass of
  // GetKey while nothing else is queued, and notes in `sentBefore` how
  // many bytes the terminal had been sent before each key: Terminal(
  // sentBefore[i]) is the screen the operator saw when pressing key i.
  void PlayKeys(std::vector<platform::BiosKey> keys) {
    keys_ = std::move(keys);
    next_ = 0;
    lastPass_ = -1;
    sentBefore.clear();
    console->onIdle = [this](platform::MemoryConsole& c) {
      // While a remote terminal is attached GetKey looks at the keyboard on
      // every 45th pass only, right after the wait that brought us here.
      const int pass = gfxui::UiLayer().pollCounter;
      if (pass == 0 || pass % 45 != 0 || pass == lastPass_ || next_ >= keys_.size()) return;
      lastPass_ = pass;
      sentBefore.push_back(remote.bytes.size());
      c.Key(keys_[next_].ascii, keys_[next_].scan);
      ++next_;
    };
  }
  static platform::BiosKey Ordinary(char c) { return {static_cast<uint8_t>(c), 0}; }
  static platform::BiosKey Scan(uint8_t scan) { return {0, scan}; }
  bool AllKeysTaken() const { return next_ == keys_.size(); }

  // A text-screen cell, from 1: its character and attribute.
  static std::pair<uint8_t, uint8_t> LocalCell(int col, int row) {
    const uint8_t* cell = platform::TextMemory() + ((row - 1) * platform::kTextCols + (col - 1)) * 2;
    return {cell[0], cell[1]};
  }

  RecordingRemote remote;
  std::vector<size_t> sentBefore;

 private:
  std::vector<platform::BiosKey> keys_;
  size_t next_ = 0;
  int lastPass_ = -1;
};
