#include "platform/runtime/heap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/runtime/runtime.h"

namespace platform {

namespace {

// The heap's state, with the test seam's count.
struct Heap : HeapGlobals {
  int failIn = 0;  // allocations until the one that fails; 0 disarmed
};

Heap& H() noexcept {
  static Heap heap;
  return heap;
}

constexpr uint64_t kUnlimited = UINT64_MAX;

// A small text file of /proc or /sys, whole; empty when it cannot be read.
std::string ReadSmallFile(const char* path) {
  std::string text;
  if (std::FILE* f = std::fopen(path, "re")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 20)) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

uint64_t Number(const std::string& text, std::size_t at = 0) {
  return std::strtoull(text.c_str() + std::min(at, text.size()), nullptr, 10);
}

// MemAvailable of /proc/meminfo, in bytes.
uint64_t MachineAvailable() {
  const std::string info = ReadSmallFile("/proc/meminfo");
  const std::size_t at = info.find("MemAvailable:");
  if (at == std::string::npos) return kUnlimited;
  return Number(info, at + std::strlen("MemAvailable:")) * 1024;
}

// What a control group's memory limit leaves, from the group's own folder
// up to the hierarchy's root (in a container, the container's group);
// levels without a limit (or without the files) are skipped.
uint64_t GroupLeft(const std::string& mount, std::string group, const char* limitFile, const char* usedFile) {
  uint64_t least = kUnlimited;
  for (;;) {
    const std::string base = mount + (group == "/" ? std::string() : group);
    const std::string limit = ReadSmallFile((base + "/" + limitFile).c_str());
    if (!limit.empty() && limit[0] >= '0' && limit[0] <= '9') {
      const uint64_t max = Number(limit), used = Number(ReadSmallFile((base + "/" + usedFile).c_str()));
      least = std::min(least, max > used ? max - used : 0);
    }
    if (group.size() <= 1) return least;
    group.erase(std::max<std::size_t>(group.find_last_of('/'), 1));
  }
}

// The tightest limit of the process's control groups: the unified
// hierarchy's ("0::/path") and the memory controller's of the older one.
uint64_t CgroupAvailable() {
  const std::string self = ReadSmallFile("/proc/self/cgroup");
  uint64_t least = kUnlimited;
  std::size_t from = 0;
  while (from < self.size()) {
    std::size_t end = self.find('\n', from);
    if (end == std::string::npos) end = self.size();
    const std::string line = self.substr(from, end - from);
    from = end + 1;
    const std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1), group = line.substr(second + 1);
    if (group.empty() || group[0] != '/') continue;
    if (line.compare(0, first, "0") == 0 && controllers.empty())
      least = std::min(least, GroupLeft("/sys/fs/cgroup", group, "memory.max", "memory.current"));
    else if (("," + controllers + ",").find(",memory,") != std::string::npos)
      least = std::min(least, GroupLeft("/sys/fs/cgroup/memory", group, "memory.limit_in_bytes", "memory.usage_in_bytes"));
  }
  return least;
}

// A resource limit less what the process uses of it (pages from statm).
uint64_t LimitLeft(int resource, uint64_t usedPages) {
  rlimit r{};
  if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return kUnlimited;
  const uint64_t used = usedPages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  return r.rlim_cur > used ? r.rlim_cur - used : 0;
}

}  // namespace

HeapGlobals& HeapState() noexcept { return H(); }

void ResetHeap() noexcept { H() = Heap{}; }

void FailNthAllocation(int n) noexcept { H().failIn = n; }

bool SeamFailsAllocation() noexcept {
  if (H().failIn <= 0) return false;
  return --H().failIn == 0;
}

void* HeapFailure(std::size_t size) {
  const HeapErrorFunction error = H().HeapError;
  if (error != nullptr && error(size) == 1) return nullptr;
  RunError(203);
}

void* GetMem(std::size_t size) {
  if (SeamFailsAllocation()) return HeapFailure(size);
  void* p = std::malloc(size == 0 ? 1 : size);
  return p ? p : HeapFailure(size);
}

void FreeMem(void* block) noexcept { std::free(block); }

uint64_t MemoryAvailable() noexcept {
  try {
    uint64_t least = std::min(MachineAvailable(), CgroupAvailable());
    // statm: size resident shared text lib data (in pages).
    unsigned long long size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
    const std::string statm = ReadSmallFile("/proc/self/statm");
    if (std::sscanf(statm.c_str(), "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &lib, &data) == 6) {
      least = std::min(least, LimitLeft(RLIMIT_AS, size));
      least = std::min(least, LimitLeft(RLIMIT_DATA, data));
    }
    return least;
  } catch (...) {
    return kUnlimited;  // no memory even to find out: the allocation will tell
  }
}

}  // namespace platform
