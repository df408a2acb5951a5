#include "config/files/entry_swap.h"

#include <algorithm>
#include <array>

#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"

namespace config {

int32_t EntrySize = 0;

void InitEntrySize() noexcept { EntrySize = static_cast<int32_t>(kFileEntrySize); }

namespace {

// The manager holds at most two swap files at a time.
std::array<EntrySwapFile*, 4> g_live{};
platform::ExitProcedure g_savedExit = nullptr;
bool g_exitInstalled = false;

void SwapFilesExit() {
  platform::RuntimeState().ExitProc = g_savedExit;
  g_exitInstalled = false;
  EraseLiveSwapFiles();
}

void InstallExit() {
  // A chain emptied under us (a test's reset) holds us no longer.
  if (g_exitInstalled && platform::RuntimeState().ExitProc != nullptr) return;
  g_savedExit = platform::RuntimeState().ExitProc;
  platform::RuntimeState().ExitProc = SwapFilesExit;
  g_exitInstalled = true;
}

void Track(EntrySwapFile* f) {
  for (EntrySwapFile*& slot : g_live) {
    if (slot == f) return;
  }
  for (EntrySwapFile*& slot : g_live) {
    if (slot == nullptr) {
      slot = f;
      return;
    }
  }
}

void Untrack(EntrySwapFile* f) {
  for (EntrySwapFile*& slot : g_live)
    if (slot == f) slot = nullptr;
}

int64_t Offset(int32_t n) { return static_cast<int64_t>(n) * static_cast<int64_t>(kFileEntrySize); }

}  // namespace

EntrySwapFile::~EntrySwapFile() { Close(); }

int EntrySwapFile::Create(std::string_view name) {
  Close();
  if (EntrySize == 0) InitEntrySize();
  failed_ = false;
  // Kept with its folder, so that the file is erased where it was made.
  std::string folder = platform::CurrentDir();
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  swap_.name = folder + std::string(name);
  int err = swap_.file.CreateNew(swap_.name);
  if (err == platform::kDosFileExists) {
    // Only this editor makes files of this name; one that is there was
    // left behind.  Its name is unlinked, never followed, and an editor
    // still working with it keeps its open file.
    platform::EraseFile(swap_.name);
    err = swap_.file.CreateNew(swap_.name);
  }
  if (err != 0) {
    swap_.name.clear();
    return err;
  }
  Track(this);
  InstallExit();
  fatalSlot_ = platform::EraseOnFatalSignal(swap_.file.HostName());
  return 0;
}

void EntrySwapFile::Close() {
  Untrack(this);
  // Forgotten first: once erased, the name may be another editor's.
  platform::ForgetOnFatalSignal(fatalSlot_);
  fatalSlot_ = -1;
  if (!IsOpen()) return;
  // The file is erased even when its close fails: the name is ours alone.
  swap_.file.Close();
  platform::EraseFile(swap_.name);
  swap_.name.clear();
}

void EntrySwapFile::Read(int32_t n, FileEntry& entry) {
  if (n < 0 || !IsOpen()) {
    failed_ = true;
    return;
  }
  std::array<uint8_t, kFileEntrySize> buffer;
  std::size_t got = 0;
  if (swap_.file.Seek(Offset(n)) != 0 || swap_.file.Read(buffer.data(), buffer.size(), &got) != 0 ||
      got != buffer.size()) {
    failed_ = true;
    return;
  }
  entry.bytes = buffer;
}

void EntrySwapFile::Write(int32_t n, const FileEntry& entry) {
  if (n < 0 || !IsOpen() || swap_.file.Seek(Offset(n)) != 0 ||
      swap_.file.Write(entry.bytes.data(), entry.bytes.size()) != 0) {
    failed_ = true;
  }
}

void EraseLiveSwapFiles() noexcept {
  for (EntrySwapFile* f : g_live) {
    if (f == nullptr) continue;
    try {
      f->Close();
    } catch (...) {
    }
  }
  g_live.fill(nullptr);
}

}  // namespace config
