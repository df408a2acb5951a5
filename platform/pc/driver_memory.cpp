/*
 * Keeps a map from handle to a memory block, whose size is the only record of the units it holds,
 * beside a running count of free units. The capacity queries configure the driver on first use
 * through Ready. Allocate checks neither capacity nor handle limit, so a caller asks first.
 */
#include "platform/pc/driver_memory.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/dos/env.h"

namespace platform {

void DriverMemory::Setup(int kilobytes) {
  handles_.clear();
  armed_.clear();
  configured_ = true;
  present_ = kilobytes > 0;
  // Part units are dropped: 100 KB in 16 KB units gives 6. With 10 KB the driver is present but
  // has no units.
  totalUnits_ = present_ ? std::min(kilobytes / unitKb_, maxUnits_) : 0;
  freeUnits_ = totalUnits_;
}

void DriverMemory::Ready() {
  if (configured_) return;
  const std::string v = GetEnv(variable_);
  int kb = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), kb);
  Setup(v.empty() || ec != std::errc() || end != v.data() + v.size() ? 0 : kb);
}

void DriverMemory::Configure(int kilobytes) {
  if (kilobytes < 0) {
    configured_ = false;
    Ready();
    return;
  }
  Setup(kilobytes);
}

bool DriverMemory::Present() {
  Ready();
  return present_;
}

int DriverMemory::TotalUnits() {
  Ready();
  return totalUnits_;
}

int DriverMemory::FreeUnits() {
  Ready();
  return freeUnits_;
}

int DriverMemory::OpenHandles() {
  Ready();
  return static_cast<int>(handles_.size());
}

void DriverMemory::FailNth(uint8_t function, int n, uint8_t code) {
  if (n < 1 || code == 0) return;
  // Must come before arming: a first configuration later on would clear armed_ and lose the
  // failure.
  Ready();
  armed_.push_back(Armed{function, n, code});
}

uint8_t DriverMemory::ArmedFailure(uint8_t function) {
  uint8_t code = 0;
  for (auto it = armed_.begin(); it != armed_.end();) {
    // Only entries for this function count down, and they do so even after a code is found. If two
    // fall due on one call, both are removed and the one armed first gives the code.
    if (it->function == function && --it->left == 0) {
      if (code == 0) code = it->code;
      it = armed_.erase(it);
      continue;
    }
    ++it;
  }
  return code;
}

uint16_t DriverMemory::Allocate(int units) {
  uint16_t handle = 1;
  while (handles_.count(handle)) ++handle;
  handles_.emplace(handle, std::vector<uint8_t>(static_cast<std::size_t>(units) * UnitBytes()));
  freeUnits_ -= units;
  return handle;
}

std::vector<uint8_t>* DriverMemory::Find(uint16_t handle) {
  const auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

int DriverMemory::UnitsOf(uint16_t handle) {
  const std::vector<uint8_t>* memory = Find(handle);
  return memory == nullptr ? 0 : static_cast<int>(memory->size() / UnitBytes());
}

bool DriverMemory::Free(uint16_t handle) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return false;
  freeUnits_ += static_cast<int>(it->second.size() / UnitBytes());
  handles_.erase(it);
  return true;
}

}  // namespace platform
