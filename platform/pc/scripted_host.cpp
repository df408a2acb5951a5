/*
 * Test double for the interrupt services: rules set beforehand decide how an interrupt changes the
 * registers, and a sparse map stands in for real-mode memory. Intr looks for a rule, lets it edit
 * the caller's registers and logs them before and after; ReadMemory logs the request and copies
 * bytes out of the map. Rules, vectors and memory must be in place before the code under test
 * runs, as nothing is answered retroactively.
 */
#include "platform/pc/scripted_host.h"

#include <utility>

namespace platform {

void ScriptedInterruptHost::On(uint8_t number, uint16_t ax, Answer answer) {
  byAx_[{number, ax}] = std::move(answer);
}

void ScriptedInterruptHost::OnAny(uint8_t number, Answer answer) {
  byNumber_[number] = std::move(answer);
}

void ScriptedInterruptHost::SetVector(uint8_t interrupt, uint16_t segment, uint16_t offset) {
  vectors_[interrupt] = {segment, offset};
}

void ScriptedInterruptHost::Poke(uint32_t linear, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The mask wraps addresses at the end of real-mode memory, as ReadMemory does, so both sides
    // agree on where a byte lies.
    memory_[(linear + i) & (kRealMemorySize - 1)] = static_cast<uint8_t>(bytes[i]);
  }
}

void ScriptedInterruptHost::AnswerAs(int kind) {
  switch (kind) {
    case 1:
      On(0x21, 0x2B01, [](Registers& r) {
        r.set_al(0);
        r.bx = 0x021A;
      });
      break;
    case 2:
      On(0x15, 0x1022, [](Registers& r) { r.bx = 0x0001; });
      break;
    case 3:
      On(0x21, 0x3000, [](Registers& r) {
        r.set_al(20);
        r.set_ah(0);
      });
      break;
    case 4:
      On(0x2F, 0x1600, [](Registers& r) { r.set_al(0x03); });
      break;
    case 5:
      On(0x21, 0xF400, [](Registers& r) { r.set_al(1); });
      break;
    case 6:
      On(0x2F, 0x4680, [](Registers& r) { r.ax = 0; });
      break;
    case 7:
      On(0x2F, 0x4B02, [](Registers& r) {
        r.ax = 0;
        r.es = 0x1234;
        r.di = 0x0010;
      });
      break;
    case 8:
      SetVector(0x21, 0x0123, 0x0040);
      // 0123:0040 is linear 1270h, so the five characters fill 126Bh to 126Fh and end right below
      // the entry point.
      Poke(Linear(0x0123, 0x0040) - 5, "MDOS+");
      break;
    case 9:
      On(0x15, 0x0000, [](Registers& r) { r.dx = 0x0798; });
      break;
    case 10:
      On(0x21, 0x3000, [](Registers& r) {
        r.set_al(30);
        r.set_ah(0);
      });
      break;
    default:
      break;
  }
}

void ScriptedInterruptHost::ClearLog() noexcept {
  calls_.clear();
  reads_.clear();
}

// An exact AX rule wins over a rule for the number, and both win over the built-in vector query.
// With no match the registers come back unchanged, but the call is still logged.
void ScriptedInterruptHost::Intr(uint8_t number, Registers& regs) {
  Call call{number, regs, regs};
  if (auto it = byAx_.find({number, regs.ax}); it != byAx_.end()) {
    it->second(regs);
  } else if (auto jt = byNumber_.find(number); jt != byNumber_.end()) {
    jt->second(regs);
  } else if (number == 0x21 && regs.ah() == 0x35) {
    auto v = vectors_.find(regs.al());
    regs.es = v == vectors_.end() ? 0 : v->second.first;
    regs.bx = v == vectors_.end() ? 0 : v->second.second;
  }
  call.out = regs;
  calls_.push_back(call);
}

void ScriptedInterruptHost::ReadMemory(uint32_t linear, void* dest, std::size_t n) {
  reads_.push_back({linear, n});
  auto* out = static_cast<uint8_t*>(dest);
  for (std::size_t i = 0; i < n; ++i) {
    auto it = memory_.find((linear + i) & (kRealMemorySize - 1));
    out[i] = it == memory_.end() ? 0 : it->second;
  }
}

}  // namespace platform
