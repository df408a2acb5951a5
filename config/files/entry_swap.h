// The file area manager's swap files: one FileEntry of 593 bytes per file
// of an area, entry n at byte n x 593, kept on disk rather than in memory.
// Each is a new file in the current folder, made for the manager alone and
// erased when it is closed, and by the exit chain however the program ends.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/records/file_entry.h"
#include "platform/runtime/runtime.h"
#include "textui/file_utils.h"

namespace config {

inline constexpr std::string_view kEntrySwapName = "CFGSWAP1.$$$";
inline constexpr std::string_view kSavedEntrySwapName = "CFGSWAP2.$$$";

class EntrySwapFile;

struct EntrySwapState {
  // The size of an entry in the swap files, set by InitEntrySize.
  int32_t EntrySize = 0;
  // The files open now, which the exit chain erases (the manager holds at
  // most two at a time).
  std::array<EntrySwapFile*, 4> live{};
  platform::ExitLink exit;
};

// The module's state.  Tests put it back with ResetEntrySwap.
EntrySwapState& EntrySwap() noexcept;
// Erases every swap file still open, takes the swap files' exit procedure
// out of the exit chain, and sets every field as declared.
void ResetEntrySwap() noexcept;

void InitEntrySize() noexcept;

class EntrySwapFile {
 public:
  EntrySwapFile() = default;
  ~EntrySwapFile();
  EntrySwapFile(const EntrySwapFile&) = delete;
  EntrySwapFile& operator=(const EntrySwapFile&) = delete;

  // Makes the file, readable by this user alone.  A file of that name left
  // by a program that could not erase it (killed outright) is replaced.
  // 0 or the DOS error that kept it from being made.
  int Create(std::string_view name);
  // Closes and erases the file; nothing when it is not open.
  void Close();
  bool IsOpen() const noexcept { return swap_.file.IsOpen(); }

  // Reads and writes discard their errors, as the block routines do; a
  // read that fails leaves the entry as it was.  Any failure is noted, so
  // that what the file holds is not taken for the area's entries.
  void Read(int32_t n, FileEntry& entry);
  void Write(int32_t n, const FileEntry& entry);
  bool Failed() const noexcept { return failed_; }

 private:
  textui::UntypedFile swap_;
  bool failed_ = false;
  int fatalSlot_ = -1;   // among the files a fatal signal erases
};

// Erases every swap file still open (the exit chain's work; tests).
void EraseLiveSwapFiles() noexcept;

}  // namespace config
