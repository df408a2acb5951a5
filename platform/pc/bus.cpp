/*
 * Keeps the mapped ranges in the order they were added and searches them from the newest back, so
 * removing an overlay uncovers the older mapping. The bus holds plain device pointers and does not
 * own them: a device must be unmapped before it is destroyed.
 */
#include "platform/pc/bus.h"

#include <algorithm>

namespace platform {

void IoBus::Map(uint16_t first, uint16_t count, IoDevice* device) {
  if (device == nullptr || count == 0) return;
  ranges_.push_back({first, count, device});
}

void IoBus::Unmap(IoDevice* device) noexcept {
  std::erase_if(ranges_, [device](const Range& r) { return r.device == device; });
}

IoDevice* IoBus::Find(uint16_t port) const noexcept {
  for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it) {
    if (port >= it->first && port - it->first < it->count) return it->device;
  }
  return nullptr;
}

bool IoBus::Decoded(uint16_t port) const noexcept { return Find(port) != nullptr; }

uint8_t IoBus::In(uint16_t port) {
  IoDevice* d = Find(port);
  uint8_t v = d ? d->In(port) : 0xFF;
  if (logging_) log_.push_back({false, port, v});
  return v;
}

void IoBus::Out(uint16_t port, uint8_t value) {
  // Logged before the device acts, so accesses the device makes in response come after the write
  // that caused them.
  if (logging_) log_.push_back({true, port, value});
  if (IoDevice* d = Find(port)) d->Out(port, value);
}

std::vector<uint8_t> IoBus::WritesTo(uint16_t port) const {
  std::vector<uint8_t> v;
  for (const IoAccess& a : log_)
    if (a.write && a.port == port) v.push_back(a.value);
  return v;
}

}  // namespace platform
