#include "services/swap/store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos/env.h"
#include "platform/dos/path.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/swap/ems.h"
#include "services/swap/open_stores.h"
#include "services/swap/xms.h"

namespace services {
namespace {

constexpr int kDriveCount = 26;
// The name is drawn from the clock: one draw after a hundredth of a second
// always gives a new name, so a handful of draws meets any clash that is
// not made on purpose.
constexpr int kMaxNameDraws = 64;
constexpr uint64_t kHundredthMicros = 10000;
static_assert(kSwapNoMemory == kSwapDiskBase + int16_t{platform::kDosNotEnoughMemory});

// The swap store's state, with the disk back end's open stores.
struct SwapStore : SwapGlobals {
  OpenStores<DiskStore> disks;
};

SwapStore& S() noexcept {
  static SwapStore store;
  return store;
}

int16_t DiskCode(int dosError) noexcept { return static_cast<int16_t>(kSwapDiskBase + dosError); }

bool IsSeparator(char c) noexcept { return c == '\\' || c == '/'; }

char Upper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsDriveLetter(char c) noexcept {
  c = Upper(c);
  return c >= 'A' && c <= 'Z';
}

// The number (A = 0) of the first drive after the current one that has no
// root: the drives below it are the usable ones.
int UsableDriveCount() {
  int n = platform::CurrentDrive() - 'A' + 1;
  while (n < kDriveCount && !platform::DriveRoot(static_cast<char>('A' + n)).empty()) ++n;
  return n;
}

// A folder exists when it is a root or a bare drive (taken on trust, as the
// DOS original did) or when it names an existing folder, DOS path or host
// path.
bool FolderExists(const std::string& dir) {
  if (dir.size() == 1 && IsSeparator(dir[0])) return true;
  if (dir.size() >= 2 && dir.size() <= 3 && IsDriveLetter(dir[0]) && dir[1] == ':' &&
      (dir.size() == 2 || IsSeparator(dir[2]))) {
    return true;
  }
  std::string probe = dir;
  if (probe.size() > 1 && IsSeparator(probe.back())) probe.pop_back();
  uint8_t attr = 0;
  return platform::GetFileAttr(probe, attr, true) == platform::kDosOk && attr == platform::kAttrDirectory;
}

// Everything up to and including the last separator.
std::string UpToLastSeparator(const std::string& path) {
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool RoomFor(const std::string& dir) {
  return platform::DiskFreeBytes(dir, true) > static_cast<int64_t>(S().SwapMinFree);
}

// The folder a new swap file goes to, ending in its separator.
std::string ChooseSwapFolder() {
  const int usable = UsableDriveCount();
  // TMP is taken whole: Linux folders are often longer than DOS allowed.
  std::string dir = platform::GetEnv("TMP");
  if (dir.size() >= 2 && IsDriveLetter(dir[0]) && dir[1] == ':' && Upper(dir[0]) - 'A' + 1 > usable) {
    dir.clear();
  }
  if (!dir.empty() && !FolderExists(dir)) {
    dir = UpToLastSeparator(dir);
    if (!FolderExists(dir)) dir.clear();
  }
  const bool host = !dir.empty() && platform::IsHostPath(dir);
  if (!dir.empty()) {
    if (!host) dir = platform::ExpandDosPath(dir);
  } else if (RoomFor(platform::CurrentDir())) {
    dir = platform::CurrentDir();
  } else {
    for (int d = 'C' - 'A'; d < usable && dir.empty(); ++d) {
      char letter = static_cast<char>('A' + d);
      if (platform::DriveRoot(letter).empty()) continue;
      std::string cwd = platform::CurrentDir(letter);
      if (RoomFor(cwd)) dir = cwd;
    }
    if (dir.empty()) dir = platform::CurrentDir();
  }
  if (dir.empty() || !IsSeparator(dir.back())) dir += host ? '/' : '\\';
  return dir;
}

// A new name in place of one that is taken: the clock's name, once it has
// moved on from the taken one.
std::string RedrawName(const std::string& taken) {
  std::string name = MakeSwapName();
  if (name == taken) {
    platform::SleepMicros(kHundredthMicros);
    name = MakeSwapName();
  }
  return name;
}

// Anything under the name but nothing at all takes it: a file, a folder, a
// link that leads out of the drive.
bool NameTaken(const std::string& path) {
  uint8_t attr = 0;
  int e = platform::GetFileAttr(path, attr, true);
  return e != platform::kDosFileNotFound && e != platform::kDosPathNotFound;
}

struct SwapPath {
  std::string dir;
  std::string name;
  std::string Full() const { return dir + name; }
};

SwapPath ChooseSwapPathParts() {
  SwapPath p{ChooseSwapFolder(), MakeSwapName()};
  for (int draw = 0; draw < kMaxNameDraws && NameTaken(p.Full()); ++draw) p.name = RedrawName(p.name);
  return p;
}

void DiskExitHandler() { S().disks.CloseAllAtExit(DiskClose); }

}  // namespace

SwapGlobals& SwapState() noexcept { return S(); }

// ------------------------------------------------------------ dispatcher

SwapHandle* SwapCreate(int16_t kind, int32_t initialSize, int32_t maxSize) {
  S().SwapError = kSwapOk;
  SwapHandle* h = platform::NewChecked<SwapHandle>();
  if (h == nullptr) {
    S().SwapError = kSwapNoMemory;
    return nullptr;
  }
  h->kind = kind;
  bool known = true;
  switch (kind) {
    case kSwapDisk: h->store = DiskStoreCreate(initialSize, maxSize); break;
    case kSwapEms: h->store = EmsStoreCreate(initialSize, maxSize); break;
    case kSwapXms: h->store = XmsStoreCreate(initialSize, maxSize); break;
    default: known = false; break;
  }
  if (S().SwapError != kSwapOk || (known && h->store == nullptr)) {
    if (S().SwapError == kSwapOk) S().SwapError = kSwapNoMemory;
    delete h;
    return nullptr;
  }
  return h;
}

void SwapSeek(SwapHandle* h, int32_t position) {
  if (h == nullptr) return;
  switch (h->kind) {
    case kSwapDisk: DiskSeek(static_cast<DiskStore*>(h->store), position); break;
    case kSwapEms: EmsStoreSeek(static_cast<EmsStore*>(h->store), position); break;
    case kSwapXms: XmsStoreSeek(static_cast<XmsStore*>(h->store), position); break;
    default: break;
  }
}

void SwapRead(SwapHandle* h, void* buffer, int32_t count) {
  if (h == nullptr) return;
  switch (h->kind) {
    case kSwapDisk: DiskRead(static_cast<DiskStore*>(h->store), buffer, count); break;
    case kSwapEms: EmsStoreRead(static_cast<EmsStore*>(h->store), buffer, count); break;
    case kSwapXms: XmsStoreRead(static_cast<XmsStore*>(h->store), buffer, count); break;
    default: break;
  }
}

void SwapWrite(SwapHandle* h, const void* buffer, int32_t count) {
  if (h == nullptr) return;
  switch (h->kind) {
    case kSwapDisk: DiskWrite(static_cast<DiskStore*>(h->store), buffer, count); break;
    case kSwapEms: EmsStoreWrite(static_cast<EmsStore*>(h->store), buffer, count); break;
    case kSwapXms: XmsStoreWrite(static_cast<XmsStore*>(h->store), buffer, count); break;
    default: break;
  }
}

void SwapClose(SwapHandle* h) {
  if (h == nullptr) return;
  switch (h->kind) {
    case kSwapDisk: DiskClose(static_cast<DiskStore*>(h->store)); break;
    case kSwapEms: EmsStoreClose(static_cast<EmsStore*>(h->store)); break;
    case kSwapXms: XmsStoreClose(static_cast<XmsStore*>(h->store)); break;
    default: break;
  }
  delete h;
}

// ------------------------------------------------------------ disk back end

std::string MakeSwapName() {
  platform::LocalDateTime t = platform::LocalNow();
  char name[32];
  std::snprintf(name, sizeof name, "~%03d%02d%02d.V%02d", t.hundredths % 1000, t.second % 100, t.minute % 100,
                t.hour % 100);
  return name;
}

std::string ChooseSwapPath() { return ChooseSwapPathParts().Full(); }

DiskStore* DiskStoreList() noexcept { return S().disks.head; }

DiskStore* DiskStoreCreate(int32_t initialSize, int32_t maxSize) {
  S().disks.InstallExitHandler(DiskExitHandler);
  S().SwapError = kSwapOk;
  S().SwapMinFree = initialSize;
  SwapPath path = ChooseSwapPathParts();
  // Measured on the file system that will hold the file; a path whose space
  // cannot be measured is left to the creation to report.
  int64_t free = platform::DiskFreeBytes(path.Full(), true);
  if (free >= 0 && free < static_cast<int64_t>(initialSize)) {
    S().SwapError = kSwapDiskNoSpace;
    return nullptr;
  }
  DiskStore* store = platform::NewChecked<DiskStore>();
  if (store == nullptr) {
    S().SwapError = kSwapNoMemory;
    return nullptr;
  }
  // Made new, never opened over a file or a link planted under the name;
  // a name taken since it was chosen is drawn again.
  int error = store->file.CreateNew(path.Full(), true);
  for (int draw = 0; error == platform::kDosFileExists && draw < kMaxNameDraws; ++draw) {
    path.name = RedrawName(path.name);
    error = store->file.CreateNew(path.Full(), true);
  }
  if (error != platform::kDosOk) {
    S().SwapError = DiskCode(error);
    delete store;
    return nullptr;
  }
  store->maxSize = maxSize;
  store->fileName = path.Full();
  store->mode = 2;
  S().disks.Add(store);
  return store;
}

void DiskSeek(DiskStore* store, int32_t position) {
  if (store == nullptr) return;
  S().SwapError = kSwapOk;
  if (position < 0 || position > store->maxSize) {
    S().SwapError = kSwapDiskBeyondMax;
    return;
  }
  if (int e = store->file.Seek(position)) S().SwapError = DiskCode(e);
}

void DiskWrite(DiskStore* store, const void* buffer, int32_t count) {
  if (store == nullptr) return;
  S().SwapError = kSwapOk;
  if (store->file.Position() + int64_t{count} > int64_t{store->maxSize}) {
    S().SwapError = kSwapDiskBeyondMax;
    return;
  }
  const char* p = static_cast<const char*>(buffer);
  for (int64_t left = count; left > 0;) {
    std::size_t chunk = static_cast<std::size_t>(std::min<int64_t>(left, kDiskChunk));
    if (int e = store->file.Write(p, chunk)) {
      S().SwapError = DiskCode(e);
      return;
    }
    p += chunk;
    left -= static_cast<int64_t>(chunk);
  }
}

void DiskRead(DiskStore* store, void* buffer, int32_t count) {
  if (store == nullptr) return;
  S().SwapError = kSwapOk;
  if (count <= 0) return;
  const int64_t end = store->file.Position() + int64_t{count};
  char* p = static_cast<char*>(buffer);
  for (int64_t left = count; left > 0;) {
    std::size_t chunk = static_cast<std::size_t>(std::min<int64_t>(left, kDiskChunk));
    std::size_t got = 0;
    int e = store->file.Read(p, chunk, &got);
    if (e != platform::kDosOk || got < chunk) {
      // What the file did not give is zeros, never stale buffer contents.
      std::memset(p + got, 0, static_cast<std::size_t>(left) - got);
      if (e != platform::kDosOk) {
        S().SwapError = DiskCode(e);
        return;
      }
      // The end of the file: the rest of the range was never written and
      // reads as zeros; the position moves on as if it had been read.
      if (int s = store->file.Seek(end)) S().SwapError = DiskCode(s);
      return;
    }
    p += chunk;
    left -= static_cast<int64_t>(chunk);
  }
}

void DiskClose(DiskStore* store) {
  if (store == nullptr) return;
  S().disks.Unlink(store);
  int e = store->file.Close();
  // The file goes whatever the close said; a failed erase is not reported.
  (void)platform::EraseFile(store->fileName, true);
  delete store;
  S().SwapError = e != platform::kDosOk ? DiskCode(e) : kSwapOk;
}

}  // namespace services
