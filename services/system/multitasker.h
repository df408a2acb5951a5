// Polling loops give their time slice back to whatever multitasker runs the
// program.  Which one is present is found once at start-up by a fixed
// series of probes; each kind wants its own release call.
#pragma once
#include <cstdint>

namespace services {

// 0: no probe answered (plain DOS); 1 to 10: the first probe that passed.
enum MultitaskerKindCode : uint8_t {
  kPlainDos = 0,
  kDesqView = 1,
  kTopView = 2,
  kOs2 = 3,
  kWindowsEnhanced = 4,
  kIntF4 = 5,
  kWindowsStandard = 6,
  kTaskSwitcher = 7,
  kMdosPlus = 8,
  kInt15Dx0798 = 9,
  kDosVersion30 = 10,
};

// Module start-up: runs the probes in order through the platform's
// interrupt host and keeps the kind of the first that passes.
void DetectMultitasker();

// Releases the rest of the time slice in the way of the detected kind.
// Never waits for anything but that, never fails.
void GiveUpTimeSlice();

// The detected kind (tests and diagnostics).
uint8_t MultitaskerKind() noexcept;

}  // namespace services
