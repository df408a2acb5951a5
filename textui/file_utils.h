// The editor's file routines: copying a file, testing for a folder, the
// size and date of a file found by name, and byte-file access for the file
// manager's swap files in which every error is swallowed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/file.h"

namespace textui {

constexpr std::size_t kCopyBlockSize = 16000;

// Copies source to dest (replacing dest) in blocks, giving the time slice
// back before every read and every write.  Returns 0, or the DOS error that
// stopped it: a source that cannot be opened or a target that cannot be
// created leave the target as it was; a target that is the source itself
// (by any name) is refused with 5 and left alone; a full disk removes the
// partial target (101).  Any other read, write or close failure removes
// the partial target and ends the program with a run-time error.
int CopyFile(std::string_view source, std::string_view dest);

// Whether the folder exists; "" is the current drive's root.
bool DirExists(std::string_view dir);
// The size of the first entry matching name (wildcards allowed); 0 when
// none matches or it is a folder.
int32_t FileSizeOf(std::string_view name);
// The first matching entry's date as (year - 1900) * 10000 + month * 100 +
// day (941231; 1000101 for 1 January 2000); 0 when none matches.
int32_t FileDateOf(std::string_view name);

// Each file operation here hands its error back where it happens, so
// nothing is left pending between calls; this is kept for callers that
// discard errors the DOS way.
void ClearIOResult() noexcept;

// A byte file with the name it was created under (needed to erase it).
struct UntypedFile {
  platform::DosFile file;
  std::string name;
};

// Creates (or truncates) the file; true when that worked.
bool CreateUntypedFile(UntypedFile& f, std::string_view name);
// Closes the file and, when the close worked, erases it.
void CloseAndErase(UntypedFile& f);
// These swallow every error; a short read leaves the rest of the buffer
// as it was.
void SeekFile(UntypedFile& f, int32_t position);
void WriteUntypedBlock(UntypedFile& f, const void* buffer, uint16_t n);
void ReadUntypedBlock(UntypedFile& f, void* buffer, uint16_t n);

}  // namespace textui
