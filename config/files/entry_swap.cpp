#include "config/files/entry_swap.h"

#include <algorithm>
#include <array>

#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"

namespace config {

EntrySwapState& EntrySwap() noexcept {
  static EntrySwapState state;
  return state;
}

void InitEntrySize() noexcept { EntrySwap().EntrySize = static_cast<int32_t>(kFileEntrySize); }

namespace {

void SwapFilesExit() {
  EntrySwap().exit.HandOver();
  EraseLiveSwapFiles();
}

void InstallExit() {
  platform::ExitLink& exit = EntrySwap().exit;
  // A chain emptied under us (a test's reset) holds us no longer.
  if (platform::RuntimeState().ExitProc == nullptr) exit.installed = false;
  exit.Install(SwapFilesExit);
}

void Track(EntrySwapFile* f) {
  std::array<EntrySwapFile*, 4>& live = EntrySwap().live;
  for (EntrySwapFile*& slot : live) {
    if (slot == f) return;
  }
  for (EntrySwapFile*& slot : live) {
    if (slot == nullptr) {
      slot = f;
      return;
    }
  }
}

void Untrack(EntrySwapFile* f) {
  for (EntrySwapFile*& slot : EntrySwap().live)
    if (slot == f) slot = nullptr;
}

int64_t Offset(int32_t n) { return static_cast<int64_t>(n) * static_cast<int64_t>(kFileEntrySize); }

}  // namespace

EntrySwapFile::~EntrySwapFile() { Close(); }

int EntrySwapFile::Create(std::string_view name) {
  Close();
  if (EntrySwap().EntrySize == 0) InitEntrySize();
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
  std::array<EntrySwapFile*, 4>& live = EntrySwap().live;
  for (EntrySwapFile* f : live) {
    if (f == nullptr) continue;
    try {
      f->Close();
    } catch (...) {
      // Only memory for the file's host name can run out here.  The exit
      // chain goes on to the other files and procedures, and nothing can be
      // told while the program ends; a file left behind is no harm, as the
      // next manager replaces a swap file it finds under its name.
    }
  }
  live.fill(nullptr);
}

void ResetEntrySwap() noexcept {
  EraseLiveSwapFiles();
  EntrySwapState& s = EntrySwap();
  s.exit.Withdraw(SwapFilesExit);
  s = EntrySwapState{};
}

}  // namespace config
