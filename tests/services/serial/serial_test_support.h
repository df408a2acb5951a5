// Shared by the serial tests: an emulated PC with UARTs whose lines the
// test plays on socketpairs, installed as the current machine, the serial
// layers started, the clock virtual; every port still open at the end is
// closed through the exit chain.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/line.h"
#include "platform/pc/machine.h"
#include "platform/runtime/runtime.h"
#include "services/serial/bios.h"
#include "services/serial/fossil.h"
#include "services/serial/port.h"
#include "services/serial/port_table.h"
#include "services/serial/uart.h"
#include "tests/platform/pc/pc_test_support.h"
#include "tests/support/pattern.h"

namespace serialtest {

inline void StartLayers() {
  services::PortTableInit();
  services::UartLayerInit();
  services::FossilLayerInit();
  services::BiosLayerInit();
}

// Puts the COM tables back as the layer starts with them.
inline void ResetComTables() {
  const services::UartLayerGlobals start;
  services::UartLayerGlobals& now = services::UartLayerState();
  std::ranges::copy(start.UartComBase, now.UartComBase);
  std::ranges::copy(start.UartComIrq, now.UartComIrq);
  std::ranges::copy(start.UartComVector, now.UartComVector);
}

class SerialMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunExitChain();
    platform::ResetRuntime();
    services::ResetPortTable();
    services::ResetUartLayer();
    pctest::StartVirtualClock();
    platform::SetCurrentPc(&pc_);
    StartLayers();
    services::LinkState().LinkStatus = 0;
  }
  void TearDown() override {
    platform::RunExitChain();
    platform::ResetRuntime();
    platform::SetCurrentPc(nullptr);
    platform::UseRealClock();
    ResetComTables();
  }

  // A UART at base on irq with its line on a fresh socketpair.
  platform::Uart& AddPort(uint16_t base, int irq, platform::UartKind kind = platform::UartKind::k16550A,
                          platform::HostLineOptions options = {}) {
    pairs_.push_back(std::make_unique<pctest::SocketPair>());
    lines_.push_back(std::make_unique<platform::HostLine>(pairs_.back()->Near(), options));
    platform::Uart& u = pc_.AddUart(base, irq, kind);
    u.AttachLine(lines_.back().get());
    return u;
  }
  pctest::SocketPair& Peer(std::size_t i = 0) { return *pairs_[i]; }
  platform::HostLine& Line(std::size_t i = 0) { return *lines_[i]; }
  void Advance(uint64_t micros) { pctest::Advance(pc_, micros); }

  platform::PcMachine pc_;
  std::vector<std::unique_ptr<pctest::SocketPair>> pairs_;
  std::vector<std::unique_ptr<platform::HostLine>> lines_;
};

using testsupport::Pattern;

}  // namespace serialtest
