#include "platform/pc/pic.h"

namespace platform {

PicPair::PicPair() noexcept {
  // As the AT BIOS leaves them: vectors 08h and 70h, the cascade line and
  // the timer, keyboard and floppy lines open, the rest masked until a
  // driver unmasks its line.
  master_.vectorBase = 0x08;
  slave_.vectorBase = 0x70;
  master_.imr = 0xB8;
  slave_.imr = 0xFF;
}

void PicPair::Attach(IoBus& bus) {
  bus.Map(kMasterPort, 2, this);
  bus.Map(kSlavePort, 2, this);
}

void PicPair::SetLine(int irq, bool level) noexcept {
  if (irq < 0 || irq > 15) return;
  Chip& c = chip(irq >= 8);
  uint8_t bit = static_cast<uint8_t>(1u << (irq & 7));
  if (level && !(c.lines & bit)) c.irr |= bit;
  c.lines = level ? (c.lines | bit) : (c.lines & ~bit);
}

int PicPair::HighestInService(const Chip& c) noexcept {
  for (int i = 1; i <= 8; ++i) {
    int level = (c.lowest + i) & 7;
    if (c.isr & (1u << level)) return level;
  }
  return -1;
}

int PicPair::Granted(const Chip& c, uint8_t extra) noexcept {
  uint8_t requests = static_cast<uint8_t>((c.irr | extra) & ~c.imr);
  for (int i = 1; i <= 8; ++i) {
    int level = (c.lowest + i) & 7;
    // A level in service blocks itself and every level below it.
    if (c.isr & (1u << level)) return -1;
    if (requests & (1u << level)) return level;
  }
  return -1;
}

uint8_t PicPair::CascadeRequest() const noexcept {
  return Granted(slave_, 0) >= 0 ? static_cast<uint8_t>(1u << kCascadeIrq) : 0;
}

int PicPair::PendingIrq() const noexcept {
  int level = Granted(master_, CascadeRequest());
  if (level < 0) return -1;
  if (level != kCascadeIrq) return level;
  int s = Granted(slave_, 0);
  // A cascade request without a slave request is the master's own IRQ 2.
  return s >= 0 ? 8 + s : kCascadeIrq;
}

uint8_t PicPair::Acknowledge(int irq) noexcept {
  if (irq >= 8) {
    uint8_t sbit = static_cast<uint8_t>(1u << (irq & 7));
    slave_.irr &= static_cast<uint8_t>(~sbit);
    slave_.isr |= sbit;
    master_.irr &= static_cast<uint8_t>(~(1u << kCascadeIrq));
    master_.isr |= static_cast<uint8_t>(1u << kCascadeIrq);
    return static_cast<uint8_t>(slave_.vectorBase + (irq & 7));
  }
  uint8_t bit = static_cast<uint8_t>(1u << (irq & 7));
  master_.irr &= static_cast<uint8_t>(~bit);
  master_.isr |= bit;
  return static_cast<uint8_t>(master_.vectorBase + (irq & 7));
}

void PicPair::Command(Chip& c, uint8_t value) noexcept {
  if (value & 0x10) {  // ICW1
    c.imr = 0;
    c.isr = 0;
    c.irr = 0;
    c.lowest = 7;
    c.readIsr = false;
    c.single = (value & 0x02) != 0;
    c.needIcw4 = (value & 0x01) != 0;
    c.initStep = 2;
    return;
  }
  if (value & 0x08) {  // OCW3
    if (value & 0x02) c.readIsr = (value & 0x01) != 0;
    return;
  }
  // OCW2
  int level = value & 7;
  switch (value & 0xE0) {
    case kPicEndOfInterrupt: {  // non-specific
      int h = HighestInService(c);
      if (h >= 0) c.isr &= static_cast<uint8_t>(~(1u << h));
      break;
    }
    case 0xA0: {  // rotate on non-specific EOI
      int h = HighestInService(c);
      if (h >= 0) {
        c.isr &= static_cast<uint8_t>(~(1u << h));
        c.lowest = static_cast<uint8_t>(h);
      }
      break;
    }
    case 0x60:  // specific EOI
      c.isr &= static_cast<uint8_t>(~(1u << level));
      break;
    case 0xE0:  // rotate on specific EOI
      c.isr &= static_cast<uint8_t>(~(1u << level));
      c.lowest = static_cast<uint8_t>(level);
      break;
    case kPicSetPriority:
      c.lowest = static_cast<uint8_t>(level);
      break;
    default:  // automatic-EOI rotation and no-ops: not used on the AT
      break;
  }
}

void PicPair::Data(Chip& c, uint8_t value) noexcept {
  switch (c.initStep) {
    case 2:
      c.vectorBase = static_cast<uint8_t>(value & 0xF8);
      c.initStep = !c.single ? 3 : (c.needIcw4 ? 4 : 0);
      return;
    case 3:
      c.initStep = c.needIcw4 ? 4 : 0;
      return;
    case 4:
      c.initStep = 0;
      return;
    default:
      c.imr = value;
      return;
  }
}

uint8_t PicPair::In(uint16_t port) {
  Chip& c = chip((port & 0xF0) == kSlavePort);
  if (port & 1) return c.imr;
  return c.readIsr ? c.isr : c.irr;
}

void PicPair::Out(uint16_t port, uint8_t value) {
  Chip& c = chip((port & 0xF0) == kSlavePort);
  if (port & 1)
    Data(c, value);
  else
    Command(c, value);
}

}  // namespace platform
