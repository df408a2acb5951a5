// An interrupt host for tests: it logs every interrupt and memory read,
// answers by rules the test sets, and can stand for any of the multitaskers
// the programs know, so detection and time-slice release can be checked
// call by call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc/interrupts.h"

namespace platform {

class ScriptedInterruptHost final : public InterruptHost {
 public:
  struct Call {
    uint8_t number;
    Registers in;   // as issued
    Registers out;  // as answered
  };
  struct MemoryRead {
    uint32_t linear;
    std::size_t count;
  };
  using Answer = std::function<void(Registers&)>;

  // Answers INT number issued with this AX; a later rule for the same pair
  // replaces the earlier one.
  void On(uint8_t number, uint16_t ax, Answer answer);
  // Answers INT number whatever AX holds (rules by AX come first).
  void OnAny(uint8_t number, Answer answer);
  // The vector that INT 21h AH = 35h reports for an interrupt (0000:0000
  // until set).
  void SetVector(uint8_t interrupt, uint16_t segment, uint16_t offset);
  // Bytes of real-mode memory; everything else reads as 0.
  void Poke(uint32_t linear, std::string_view bytes);

  // Answers as the multitasker of that kind would, with every earlier test
  // failing: 1 DESQview 2.26, 2 TopView, 3 OS/2 2.x, 4 enhanced-mode
  // Windows, 5 (INT 21h F4h), 6 real/standard Windows, 7 DOS task switcher,
  // 8 "MDOS+" before the INT 21h entry, 9 (INT 15h DX = 0798h), 10 DOS
  // version 30.  Kind 0 adds nothing (plain DOS).
  void AnswerAs(int kind);

  const std::vector<Call>& Calls() const noexcept { return calls_; }
  const std::vector<MemoryRead>& Reads() const noexcept { return reads_; }
  void ClearLog() noexcept;

  void Intr(uint8_t number, Registers& regs) override;
  void ReadMemory(uint32_t linear, void* dest, std::size_t n) override;

 private:
  std::map<std::pair<uint8_t, uint16_t>, Answer> byAx_;
  std::map<uint8_t, Answer> byNumber_;
  std::map<uint8_t, std::pair<uint16_t, uint16_t>> vectors_;
  std::map<uint32_t, uint8_t> memory_;
  std::vector<Call> calls_;
  std::vector<MemoryRead> reads_;
};

}  // namespace platform
