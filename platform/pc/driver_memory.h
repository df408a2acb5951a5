// What the emulated expanded- and extended-memory drivers share: the memory
// a driver hands out, in units of its own (16 KB pages, kilobytes), with
// its capacity, read from the environment on first use or set by a test;
// the table of handles, each with the zero-filled memory given to it; and
// the failures a test arms for single calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace platform {

class DriverMemory {
 public:
  // variable: the setting that gives the capacity in kilobytes (unset,
  // empty, 0 or not a number: no driver); unitKb: the kilobytes of a unit;
  // maxUnits: the most the driver manages.
  DriverMemory(const char* variable, int unitKb, int maxUnits) noexcept
      : variable_(variable), unitKb_(unitKb), maxUnits_(maxUnits) {}

  // A capacity of kilobytes (0 or less: no driver), every handle and armed
  // failure dropped; a negative value reads the setting again.
  void Configure(int kilobytes);

  // These read the setting first when nothing has configured the driver.
  bool Present();
  int TotalUnits();
  int FreeUnits();
  int OpenHandles();

  // The nth call of function from now (1 = the next) is to fail with code;
  // several may be armed, each counting on its own.
  void FailNth(uint8_t function, int n, uint8_t code);
  // Counts this call of function against the armed failures: the code of
  // the first that falls due, or 0.
  uint8_t ArmedFailure(uint8_t function);

  // Whether a new handle may be given out while at most `most` are open.
  bool HandleFree(int most) { return OpenHandles() < most; }
  // The lowest free handle from 1, given units of memory (within the free
  // units, which the caller has checked).
  uint16_t Allocate(int units);
  // The memory of a handle, nil when it is not open.
  std::vector<uint8_t>* Find(uint16_t handle);
  // Units held by a handle (0 when it is not open).
  int UnitsOf(uint16_t handle);
  // Gives a handle's memory back; false when it is not open.
  bool Free(uint16_t handle);

  std::size_t UnitBytes() const noexcept { return static_cast<std::size_t>(unitKb_) * 1024; }

 private:
  struct Armed {
    uint8_t function;
    int left;
    uint8_t code;
  };

  void Ready();
  void Setup(int kilobytes);

  const char* variable_;
  int unitKb_;
  int maxUnits_;
  bool configured_ = false;  // capacity known (from the setting or a test)
  bool present_ = false;
  int totalUnits_ = 0;
  int freeUnits_ = 0;
  // Handle 0 is never given out: on EMS it belongs to the operating
  // system, on XMS it names the program's own memory in a move.
  std::map<uint16_t, std::vector<uint8_t>> handles_;
  std::vector<Armed> armed_;
};

}  // namespace platform
