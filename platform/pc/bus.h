// The PC's I/O port space: devices answer IN and OUT on the ports they
// decode; a port nothing decodes reads FFh (the floating ISA bus) and
// ignores writes.  The bus can log every access, so a test sees exactly
// what a driver wrote where.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

// A device on the bus, decoding a contiguous range of ports.
class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

struct IoAccess {
  bool write;
  uint16_t port;
  uint8_t value;  // written, or read back
  bool operator==(const IoAccess&) const = default;
};

class IoBus {
 public:
  // Ports first .. first + count - 1 go to device; a later mapping of the
  // same port wins.
  void Map(uint16_t first, uint16_t count, IoDevice* device);
  void Unmap(IoDevice* device) noexcept;
  bool Decoded(uint16_t port) const noexcept;

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  void StartLog() noexcept { logging_ = true; log_.clear(); }
  void StopLog() noexcept { logging_ = false; }
  const std::vector<IoAccess>& Log() const noexcept { return log_; }
  // The values written to one port, in order, from the log.
  std::vector<uint8_t> WritesTo(uint16_t port) const;

 private:
  struct Range {
    uint16_t first;
    uint16_t count;
    IoDevice* device;
  };
  IoDevice* Find(uint16_t port) const noexcept;

  std::vector<Range> ranges_;
  bool logging_ = false;
  std::vector<IoAccess> log_;
};

}  // namespace platform
