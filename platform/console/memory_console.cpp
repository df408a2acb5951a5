/*
 * Plays a queue of scripted steps to the program in place of a real keyboard, mouse and clock. The
 * script methods append to the queue and Poll takes from its front, so input arrives in the order
 * written. Present and Shutdown only record what the program did, for a test to inspect.
 */
#include "platform/console/memory_console.h"

#include "platform/console/mouse.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"

namespace platform {

MemoryConsole& MemoryConsole::Install() {
  if (!VirtualClockActive()) {
    // Monday 1 January 1996, noon: a date the DOS programs handle.
    LocalDateTime start{};
    start.year = 1996;
    start.month = 1;
    start.day = 1;
    start.dayOfWeek = 1;
    start.hour = 12;
    UseVirtualClock(start);
  }
  auto console = std::make_unique<MemoryConsole>();
  // Taken before the move, which leaves `console` null.
  MemoryConsole& ref = *console;
  SetConsoleBackend(std::move(console));
  MouseDeviceAttached(true);
  return ref;
}

void MemoryConsole::Key(uint8_t ascii, uint8_t scan) {
  Step s{};
  s.kind = Step::Key;
  s.key = BiosKey{ascii, scan};
  script_.push_back(s);
}

void MemoryConsole::Text(std::string_view cp437) {
  for (char c : cp437) Key(static_cast<uint8_t>(c), 0);
}

void MemoryConsole::Extended(uint8_t scan) { Key(0, scan); }

void MemoryConsole::Mouse(int col, int row, uint8_t buttons) {
  Step s{};
  s.kind = Step::Mouse;
  s.col = col;
  s.row = row;
  s.buttons = buttons;
  script_.push_back(s);
}

void MemoryConsole::Pause(uint64_t micros) {
  Step s{};
  s.kind = Step::Wait;
  s.micros = micros;
  script_.push_back(s);
}

void MemoryConsole::Present(const uint8_t*, int, const CursorInfo& cursor) {
  ++presents;
  lastCursor = cursor;
}

void MemoryConsole::Poll(int timeoutMs) {
  if (script_.empty()) {
    AdvanceVirtualClock(static_cast<uint64_t>(timeoutMs < 0 ? 0 : timeoutMs) * 1000);
    // Runs after the clock has moved; steps pushed here are played in this same poll.
    if (onIdle) onIdle(*this);
    if (script_.empty()) {
      if (++idleWithoutInput_ >= kIdleLimit) Halt(99);
      return;
    }
  }
  // Only consecutive empty polls count towards the limit.
  idleWithoutInput_ = 0;
  while (!script_.empty()) {
    // A copy, since pop_front destroys the queued step.
    Step s = script_.front();
    script_.pop_front();
    switch (s.kind) {
      case Step::Key:
        PushKey(s.key);
        continue;
      case Step::Mouse:
        MouseDeviceCell(s.col, s.row, s.buttons);
        // Ends the poll so the program can read this position before the next mouse step
        // overwrites it.
        return;
      case Step::Wait:
        AdvanceVirtualClock(s.micros);
        return;
    }
  }
}

void MemoryConsole::Shutdown(const uint8_t* memory, int rows) {
  shutDown = true;
  shutdownRows = ScreenTextLines(memory, rows);
}

}  // namespace platform
