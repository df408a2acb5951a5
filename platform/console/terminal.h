// The terminal backend of the console, and the painter inside it that turns
// text memory into the bytes an xterm-like terminal needs.  The painter
// writes to a string, so what goes to the terminal can be checked without
// one; the backend takes its file descriptors, so it can run on a pty.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/console/console.h"

namespace platform {

class TerminalPainter {
 public:
  // Appends to `out` what brings a terminal of termCols x termRows from
  // what this painter last painted to `rows` rows of `memory` and the
  // cursor: only the cells that changed, each as its CP437 glyph in UTF-8
  // (so no cell byte reaches the terminal as a control), in 16-colour SGR.
  // A terminal smaller than 80 x rows is painted as far as it fits, with a
  // one-line warning on its last line.  Nothing is appended when nothing
  // changed.
  void Paint(const uint8_t* memory, int rows, const CursorInfo& cursor, int termCols, int termRows,
             std::string& out);
  // Forgets what the terminal shows: the next Paint clears it and paints
  // everything (after a resize, or when something else wrote on it).
  void Invalidate() noexcept { valid_ = false; }

  // The SGR sequence for a PC attribute: foreground bits 0-3, background
  // bits 4-6, blink bit 7.
  static void AppendSgr(std::string& out, uint8_t attr);

 private:
  bool valid_ = false;
  uint8_t shown_[kTextMemoryBytes] = {};
  int shownRows_ = 0, termCols_ = 0, termRows_ = 0;
  // What the terminal is known to have now; -1 for not known.
  int attr_ = -1;
  int atCol_ = -1, atRow_ = -1;   // 0-based cursor position
  int cursorVisible_ = -1;
  int cursorStyle_ = -1;          // DECSCUSR value
};

// The terminal backend on the given descriptors (both must be a terminal,
// else nullptr): raw mode, alternate screen, mouse reporting; Shutdown
// and the destructor put the terminal back as they found it.
std::unique_ptr<ConsoleBackend> MakeTerminalBackendOn(int inFd, int outFd,
                                                     TerminalMouse mouse = TerminalMouse::Reported);

}  // namespace platform
