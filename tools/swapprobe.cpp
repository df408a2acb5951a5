// Keeps a disk swap store open until the program is told to end, as a
// program holding saved screen areas would: prints the store's host file
// name, then waits, checking for signals as every wait does.  The
// end-to-end tests signal it and look for the file afterwards.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "services/swap/store.h"

namespace {

constexpr uint64_t kWaitStepMicros = 10000;
constexpr int kMaxSteps = 6000;  // a minute, so a lost signal cannot leave it running

// Held for the whole run, as the screen services hold theirs: the exit
// chain closes the store, the handle stays the program's.
services::SwapHandle* g_store = nullptr;

int SwapProbe(const std::vector<std::string>&) {
  g_store = services::SwapCreate(services::kSwapDisk, 4096, 1 << 20);
  services::SwapHandle* h = g_store;
  if (h == nullptr) {
    std::fprintf(stderr, "swapprobe: no swap store (%d)\n", services::SwapState().SwapError);
    return 1;
  }
  std::vector<char> bytes(40000, 'S');
  services::SwapWrite(h, bytes.data(), static_cast<int32_t>(bytes.size()));
  const auto* store = static_cast<services::DiskStore*>(h->store);
  std::printf("%s\n", store->file.HostName().c_str());
  std::fflush(stdout);
  for (int i = 0; i < kMaxSteps; ++i) {
    platform::CheckSignals();
    platform::SleepMicros(kWaitStepMicros);
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) { return platform::RunMain(argc, argv, SwapProbe); }
