// Files opened through the DOS path layer, with DOS error codes.  Every
// descriptor is close-on-exec.  A failure seam makes the Nth open, create,
// read or write fail with a chosen code, so tests can provoke errors that
// root cannot otherwise meet (access denied, disk full).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DosFile {
 public:
  enum class Mode { Read, Write, ReadWrite };

  DosFile() = default;
  ~DosFile();
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // An existing file (2, 3, 5, 15 on failure; 5 for a folder, and for a
  // read-only file opened for writing, as on DOS).  An open file is closed
  // first.
  int Open(std::string_view dosPath, Mode mode = Mode::ReadWrite);
  // A new empty file, or an existing one truncated (DOS create).
  int Create(std::string_view dosPath);
  // A file that must not exist yet, mode 0600, no symbolic link followed
  // (work files, swap files): 80 when the name is taken.
  int CreateNew(std::string_view dosPath, bool allowHost = false);
  // An existing file by a host path as it stands (values from the
  // environment), as Open; any kind of file but a folder.
  int OpenHost(const std::string& hostPath, Mode mode);

  // 103 when the file is not open (Close too).
  int Close() noexcept;
  bool IsOpen() const noexcept { return fd_ >= 0; }

  // Reads up to n bytes at the position; *got is what was read.  A read at
  // or past the end is not an error here (got = 0).  104 on a file opened
  // for writing only.
  int Read(void* buffer, std::size_t n, std::size_t* got);
  // Writes n bytes; a short write is 101 (disk full).  105 on a file opened
  // for reading only.
  int Write(const void* buffer, std::size_t n);
  int Seek(int64_t position);   // past the end is allowed; negative is 5
  int64_t Position() const noexcept;
  int Size(int64_t& size) const;
  int Truncate();           // at the position; the seam counts it as a write
  int Flush();              // to the disk (fsync)

  const std::string& HostName() const noexcept { return host_; }

 private:
  // The file is open on fd, at its start; kDosOk.
  int Adopt(int fd, std::string host);

  int fd_ = -1;
  int64_t pos_ = 0;
  std::string host_;
};

// DOS's create-unique call: file made new (as CreateNew) under a name drawn
// afresh, prefix (folder included) then `digits` random hex digits (at most
// 8) then suffix; a name found taken is drawn again, up to 64 times.  0
// with name set to the file's, or the DOS error (name empty).  The draws
// are seeded anew in every run, so two programs making files in one folder
// seldom draw the same.
int CreateUniqueFile(DosFile& file, std::string_view prefix, int digits, std::string_view suffix, std::string& name,
                     bool allowHost = false);

// A file of fixed-size records, as a typed Pascal file: positions and sizes
// count records.  Reading past the end is 100, a short write 101; after
// either the position is still at the record, and a failed read leaves the
// caller's record untouched (a partial record at the end is not consumed).
class RecordFile {
 public:
  explicit RecordFile(std::size_t recordSize = 1) : recordSize_(recordSize ? recordSize : 1) {}
  int Open(std::string_view dosPath, DosFile::Mode mode = DosFile::Mode::ReadWrite);
  int Create(std::string_view dosPath);
  int Close() noexcept { return file_.Close(); }
  bool IsOpen() const noexcept { return file_.IsOpen(); }
  int Seek(int64_t record);
  int Read(void* record);           // one record
  int Write(const void* record);    // one record
  int Records(int64_t& count) const;   // whole records in the file
  int64_t Position() const noexcept;   // in records
  int Truncate() { return file_.Truncate(); }
  std::size_t RecordSize() const noexcept { return recordSize_; }
  DosFile& Raw() noexcept { return file_; }

 private:
  std::size_t recordSize_;
  DosFile file_;
  std::vector<unsigned char> scratch_;
};

// Whole-file helpers.
int ReadWholeFile(std::string_view dosPath, std::string& bytes);
// Writes through a work file beside the target and renames it over the
// target, so a crash never leaves half a file: on any failure the target is
// as it was and the work file is gone.  The file keeps the mode (and, where
// allowed, the owner) of the one it replaces; a new one is 0644.  A target
// that is a link (inside the drive) is replaced where the link leads.
// 5 for a folder or a read-only file.
int WriteWholeFile(std::string_view dosPath, std::string_view bytes);
// Puts a finished work file in the place of the file it replaces, in one
// step: there is never a moment without the file, as an erase followed by a
// rename would leave.  The file keeps the mode (and, where allowed, the
// owner) of the one it replaces; with none to replace it is 0644.  A target
// that is a link (inside the drive) is replaced where the link leads.  5 for
// a folder or a read-only target, or a work file that is not a plain file;
// 17 when they lie on different devices.  On a failure both files are as
// they were.  The failure seam counts it as a create.
int ReplaceFile(std::string_view workPath, std::string_view dosPath);
// Several files that belong together (a database kept in four files): each
// is written to its own work file as WriteWholeFile does, and only when all
// of them are complete are they renamed over their targets.  A failure
// while they are written leaves every target as it was; `failed`, when
// given, is set to the index of the file the error was on.
struct WholeFile {
  std::string_view dosPath;
  std::string_view bytes;
};
int WriteWholeFiles(std::span<const WholeFile> files, std::size_t* failed = nullptr);

namespace fault {
// Open: Open, OpenHost.  Create: Create, CreateNew, a whole-file write's
// work file.  Read: every Read.  Write: every Write and Truncate.
enum class Op { Open, Create, Read, Write, Any };
// The nth operation of that kind from now (1 = the next) fails with the
// DOS error given; Any counts operations of every kind.  Several may be
// armed, each counting on its own.  n < 1 or error 0 arms nothing.
void FailNth(Op op, int n, int dosError);
void Reset();
// Called by the file layer before each operation: the error to give, or 0.
int Check(Op op);
// DiskFreeBytes reports bytes for every path at or below hostFolder (a
// canonical host folder), so tests can fill a disk; the deepest folder set
// wins, and a negative count is "cannot be measured".  Reset clears it.
void SetDiskFree(const std::string& hostFolder, int64_t bytes);
// Called by DiskFreeBytes with the host path it measures: true and the
// stand-in count when one applies.
bool DiskFreeStandIn(const std::string& hostPath, int64_t& bytes);
}  // namespace fault

}  // namespace platform
