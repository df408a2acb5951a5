// DOS drives, folders and names over the host's file system.
//
// A DOS path ("C:\KIVOZQ\JPEG\PIC.GIF", "KIVODATA\NODE1.DAT", "\KIVOZQ\")
// names a file on a drive; both "\" and "/" separate its parts.  Drive L's
// root is the host folder named by KIVO_DRIVE_L; the current drive
// (KIVO_DRIVE, default C), when its variable is unset, has as root the
// folder holding the nearest enclosing KIVOZQ folder (any case) of the
// current folder, and otherwise the current folder.  Lookup of existing
// names ignores case; new names are made as given.  No path resolves outside
// its drive's root, by ".." or by a symbolic link.
//
// The drive table is process state, as it was on DOS: single-threaded use.
// Every function sets it up from the environment (InitDrives) on first use.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// DOS error codes, as INT 21h reports them and the runtime's IOResult.
enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNotEnoughMemory = 8,
  kDosInvalidDrive = 15,
  kDosCurrentDirectory = 16,  // the folder to remove is a current folder
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosFileExists = 80,
  kDosReadPastEnd = 100,
  kDosDiskFull = 101,
  kDosFileNotAssigned = 102,
  kDosFileNotOpen = 103,
  kDosFileNotOpenForInput = 104,
  kDosFileNotOpenForOutput = 105,
};

// The DOS error for an errno value.
int DosErrorFromErrno(int err) noexcept;
// A short text for a DOS error code ("file not found").
std::string DosErrorText(int code);

// Reads KIVO_DRIVE and KIVO_DRIVE_<L> and the current folder, fixes the
// drive roots and exports them into the environment (KIVO_DRIVE and
// KIVO_DRIVE_<L> for every drive with a root), so that a child started in
// another folder sees the same drives.  Called at program start-up; may be
// called again (tests).  Returns 0 or a DOS error (15 when the current
// drive has no root).
int InitDrives();

char CurrentDrive() noexcept;                   // 'C'
int SetCurrentDrive(char letter);               // 0 or 15
// The host folder of a drive's root, empty when the drive has none.
std::string DriveRoot(char letter);

// The current folder of a drive (0: the current drive) DOS-style, "C:\KIVOZQ"
// or "C:\" at the root, upper-cased as DOS gives it.  The current drive's
// current folder is the process's working folder; a working folder outside
// the drive's root reads as the root (and relative names start there).
// Other drives keep their own current folder (the root at first).  Empty
// for a letter that is not a drive letter.
std::string CurrentDir(char drive = 0);
// Changes the current folder of the drive the path names, as DOS does: the
// current drive stays; for the current drive the process changes its
// working folder.  3 when the folder does not exist.
int ChangeDir(std::string_view dosPath);

// The full DOS form of a path: drive, root, "." and ".." folded, "/" turned
// to "\", upper-cased (as DOS's name expansion gives it).  Purely textual:
// ".." stays at the root, and a trailing "\" is kept.
std::string ExpandDosPath(std::string_view dosPath);

// Whether a value is a host path as it stands (an absolute Linux path such
// as a COMSPEC, TMP or PATH entry on Linux): it starts with "/" and its
// first part is not a folder of the current drive's root.
bool IsHostPath(std::string_view path);

struct HostPath {
  std::string path;   // host path; empty on error
  int error = 0;      // DOS error
};

enum class Lookup {
  Existing,   // every part must exist: 2 for a missing file, 3 for a folder
  ForCreate,  // every folder must exist; the last part may be new (an
              // existing entry of another case is taken as it is)
};

// Maps a DOS path to the host.  allowHost lets a host path through as it
// stands (values from the environment); data-derived paths never pass it.
// A ".." above the root is 3; a path whose existing part leads out of the
// root through a link is 5, and so is a new name behind a dangling link.
// Control characters (NUL among them) and ":" inside a part are 3.  A
// trailing "." is dropped ("NAME." is "NAME"), as DOS does.
HostPath ResolvePath(std::string_view dosPath, Lookup lookup, bool allowHost = false);

// A name taken in any case makes MakeDir 5.  RemoveDir is 5 for a folder
// that is not empty or a drive root, 16 for a drive's current folder.
// EraseFile is 5 for a folder or a read-only file, as on DOS; allowHost
// lets a host path through as it stands (a swap file in a TMP folder).  RenameFile is
// 5 when the new name is taken (a change of case alone is allowed).  Names
// with wildcards or " < > | are never created (3).
int MakeDir(std::string_view dosPath);
int RemoveDir(std::string_view dosPath);
int EraseFile(std::string_view dosPath, bool allowHost = false);
int RenameFile(std::string_view from, std::string_view to);  // same drive: else 17

// Whether the name's last part is a valid DOS 8.3 name: 1 to 8 characters,
// then optionally "." and 1 to 3 more, none of them blanks, control
// characters or " * + , . / : ; < = > ? [ \ ] |.
bool IsValid83(std::string_view name) noexcept;
// DOS wildcard match of an 8.3 name ("*.DAT", "NODE?.DAT"), case-insensitive,
// over the padded 8+3 form as DOS compares them: "*" fills the rest of its
// part with "?" (so "A*B" is "A*"), "?" also matches the padding ("NODE?.DAT"
// matches "NODE.DAT"), "*.*" matches every name, and a pattern without "."
// has a blank extension, so "*" and "NODE?" match only names without one.
// A name that is not valid 8.3 matches nothing.
bool MatchDosWildcard(std::string_view pattern, std::string_view name) noexcept;

// Folder scans (find first/next).
enum DosAttr : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrAnyFile = 0x3F,
};

struct SearchRec {
  std::string name;     // upper-cased 8.3 name
  uint8_t attr = 0;
  uint32_t time = 0;    // packed DOS date (high word) and time (low word)
  int64_t size = 0;
  // Scan state.
  std::string hostRoot;   // the drive's root: links found must stay inside
  std::string hostDir;
  std::string pattern;
  uint8_t wantAttr = 0;
  std::size_t next = 0;
  std::vector<std::string> entries;  // host names, sorted
};

// Files and, when attr asks for them, folders (and hidden names); names that
// are not valid 8.3 are skipped (so are "." and ".."); the order is stable
// (sorted by upper-cased name).  Host names equal but for case come once, as
// the one a lookup of that name finds.  Files are read-only when their owner
// may not write them, and archive otherwise; folders are read-only the same
// way; there is no volume label.
// 18 when nothing (more) matches, 3 for a missing folder.  allowHost lets a
// host path through as it stands ("/tmp" from TMP), as ResolvePath does.
int FindFirst(std::string_view dosPattern, uint8_t attr, SearchRec& rec, bool allowHost = false);
int FindNext(SearchRec& rec);

// File dates and attributes.  Packing keeps each field in its range (years
// 1980 to 2107); host times outside that range come as its first or last day.
uint32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second) noexcept;
void UnpackDosDateTime(uint32_t packed, int& year, int& month, int& day, int& hour, int& minute, int& second) noexcept;
int GetFileTime(std::string_view dosPath, uint32_t& packed);
int SetFileTime(std::string_view dosPath, uint32_t packed);
int GetFileAttr(std::string_view dosPath, uint8_t& attr, bool allowHost = false);
int GetFileSize(std::string_view dosPath, int64_t& size);

// Free bytes on the file system that holds the path (folder or file), 64-bit.
// -1 when it cannot be measured.  The failure seam can stand in for the
// answer (fault::SetDiskFree in dos_file.h).
int64_t DiskFreeBytes(std::string_view dosPath, bool allowHost = false);

}  // namespace platform
