// The console backend for tests: keys and mouse events come from a script,
// waits advance the virtual clock instead of sleeping, and what the program
// drew is read back from text memory.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/console/console.h"

namespace platform {

class MemoryConsole : public ConsoleBackend {
 public:
  struct Step {
    enum Kind { Key, Mouse, Wait } kind;
    BiosKey key;
    int col = 0, row = 0;  // mouse, 0-based cell
    uint8_t buttons = 0;
    uint64_t micros = 0;   // wait
  };

  // Installs a memory console as the backend (switching to the virtual
  // clock when it is not in use yet, and attaching the mouse) and returns
  // it.  Each poll takes the scripted keys up to the next mouse event or
  // pause, and that one: a pause moves the virtual clock on by its time.
  // A poll on an empty script moves the clock on by its timeout.
  static MemoryConsole& Install();

  void Key(uint8_t ascii, uint8_t scan = 0);
  void Text(std::string_view cp437);   // each byte a key, scan 0
  void Extended(uint8_t scan);         // character 0
  void Mouse(int col, int row, uint8_t buttons);
  void Pause(uint64_t micros);         // script: time passes before the next step
  // Called when the script is empty and the program waits for input; may
  // push more steps.  When the script stays empty through kIdleLimit polls
  // in a row, the program halts with code 99, so a test can never hang.
  static constexpr int kIdleLimit = 10000;
  std::function<void(MemoryConsole&)> onIdle;

  int presents = 0;
  int bells = 0;
  int suspends = 0, resumes = 0;
  bool shutDown = false;
  std::vector<std::string> shutdownRows;   // what Shutdown printed

  void Present(const uint8_t* memory, int rows, const CursorInfo& cursor) override;
  void Poll(int timeoutMs) override;
  void Bell() override { ++bells; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  void Shutdown(const uint8_t* memory, int rows) override;

  CursorInfo lastCursor{1, 1, 6, 7};
  // Whether every scripted step has been taken.
  bool ScriptDone() const noexcept { return script_.empty(); }

 private:
  std::deque<Step> script_;
  int idleWithoutInput_ = 0;
};

}  // namespace platform
