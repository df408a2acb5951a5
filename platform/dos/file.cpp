/*
 * Carries out DOS-style file calls on host descriptors and answers with DOS error numbers, 0
 * meaning success. A DOS path goes through ResolvePath first; DosFile then holds the descriptor
 * with its own count of the position, and RecordFile turns record numbers into byte offsets on top
 * of it. Whole-file writes take another road: all files are first staged as complete, flushed work
 * files beside their targets, and only then renamed into place. The fault namespace keeps
 * process-wide lists that opening, creating, reading and writing consult, so that an error can be
 * provoked on purpose.
 */
#include "platform/dos/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include "platform/dos/path.h"

namespace platform {

namespace fault {
namespace {
// One planned failure: left counts down at each matching Check, and the entry is erased when it
// reaches zero, so it strikes once.
struct Armed {
  Op op;
  int left;
  int code;
};
std::vector<Armed> g_armed;
std::vector<std::pair<std::string, int64_t>> g_diskFree;

// Compares whole path parts: "/a/b" is below "/a" but "/ab" is not, since a slash must follow the
// prefix. The root is handled apart because its own slash is already that separator.
bool AtOrBelow(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == '/';
}
}  // namespace

// FailNth(Op::Read, 3, 5) lets two reads pass and makes the third return 5. A count below 1 would
// miss the zero that Check waits for, and code 0 would look like success, so both are ignored.
void FailNth(Op op, int n, int dosError) {
  if (n < 1 || dosError == 0) return;
  g_armed.push_back(Armed{op, n, dosError});
}

void Reset() {
  g_armed.clear();
  g_diskFree.clear();
}

void SetDiskFree(const std::string& hostFolder, int64_t bytes) {
  // Trailing slashes go, so that "/data/" and "/data" share one entry and AtOrBelow finds its
  // separator; a lone "/" stays.
  std::string folder = hostFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  for (auto& entry : g_diskFree) {
    if (entry.first == folder) {
      entry.second = bytes;
      return;
    }
  }
  g_diskFree.emplace_back(std::move(folder), bytes);
}

// The longest matching folder wins: with entries for "/" and "/data", the path "/data/x" gets the
// count of "/data". Without a match, bytes is left untouched.
bool DiskFreeStandIn(const std::string& hostPath, int64_t& bytes) {
  std::size_t best = 0;
  bool found = false;
  for (const auto& [folder, count] : g_diskFree) {
    if (AtOrBelow(hostPath, folder) && (!found || folder.size() > best)) {
      best = folder.size();
      bytes = count;
      found = true;
    }
  }
  return found;
}

// Each matching entry counts down, even after another has struck. When two fall due in the same
// call, the one armed first gives the code and both are erased.
int Check(Op op) {
  int result = 0;
  for (auto it = g_armed.begin(); it != g_armed.end();) {
    if (it->op == Op::Any || it->op == op) {
      if (--it->left == 0) {
        if (result == 0) result = it->code;
        it = g_armed.erase(it);
        continue;
      }
    }
    ++it;
  }
  return result;
}
}  // namespace fault

namespace {

// Upper bound for one read or write call, 1 GiB, so the count returned fits ssize_t; larger
// requests are finished by the loops around the calls.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

int OpenFlags(DosFile::Mode mode) noexcept {
  switch (mode) {
    case DosFile::Mode::Read: return O_RDONLY;
    case DosFile::Mode::Write: return O_WRONLY;
    case DosFile::Mode::ReadWrite: return O_RDWR;
  }
  return O_RDONLY;
}

// Close-on-exec keeps the descriptor out of child programs. After a failure fd is negative and the
// result is a DOS error.
int OpenFd(const std::string& host, int flags, mode_t perms, int& fd) {
  do {
    fd = ::open(host.c_str(), flags | O_CLOEXEC, perms);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? DosErrorFromErrno(errno) : kDosOk;
}

// Files of a drive are plain files: a folder or a device is access denied.
// They are opened without blocking (a FIFO would hang the open), then made
// blocking again.
int CheckPlainFile(int fd, bool forWriting) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) return DosErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
  // The mode bit is tested here because root can open a file for writing even when its owner has
  // no write permission.
  if (forWriting && !(st.st_mode & S_IWUSR)) return kDosAccessDenied;
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return kDosOk;
}

std::string ParentFolder(const std::string& host) {
  std::size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

// Returns an errno value, not a DOS error, and sets done even on failure so that the caller can
// keep its position right. A write that accepts nothing counts as a full disk; without that the
// loop could spin forever.
int WriteAll(int fd, const char* p, std::size_t n, std::size_t& done) {
  done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, p + done, std::min(n - done, kMaxChunk));
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (w == 0) return ENOSPC;
    done += static_cast<std::size_t>(w);
  }
  return 0;
}

}  // namespace

DosFile::~DosFile() { Close(); }

// The source is left closed with fd_ at -1, so its destructor does not close the descriptor that
// now belongs here.
DosFile::DosFile(DosFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), pos_(std::exchange(other.pos_, 0)), host_(std::move(other.host_)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    pos_ = std::exchange(other.pos_, 0);
    host_ = std::move(other.host_);
  }
  return *this;
}

int DosFile::Open(std::string_view dosPath, Mode mode) {
  // The old file is closed before anything can fail, so after an error the object is closed rather
  // than still on its former file.
  if (IsOpen()) Close();
  if (int e = fault::Check(fault::Op::Open)) return e;
  HostPath hp = ResolvePath(dosPath, Lookup::Existing);
  if (hp.error) return hp.error;
  int fd = -1;
  if (int e = OpenFd(hp.path, OpenFlags(mode) | O_NONBLOCK, 0, fd)) return e;
  if (int e = CheckPlainFile(fd, mode != Mode::Read)) {
    ::close(fd);
    return e;
  }
  return Adopt(fd, std::move(hp.path));
}

int DosFile::Create(std::string_view dosPath) {
  if (IsOpen()) Close();
  if (int e = fault::Check(fault::Op::Create)) return e;
  HostPath hp = ResolvePath(dosPath, Lookup::ForCreate);
  if (hp.error) return hp.error;
  // A read-only file is not emptied, even for root.
  struct stat st{};
  // This test must come before OpenFd, whose O_TRUNC empties the file at once; CheckPlainFile
  // would notice too late. A name that does not exist yet fails the stat and goes on to be
  // created.
  if (::stat(hp.path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))) {
    return kDosAccessDenied;
  }
  int fd = -1;
  if (int e = OpenFd(hp.path, O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK, 0666, fd)) return e;
  if (int e = CheckPlainFile(fd, false)) {
    ::close(fd);
    return e;
  }
  return Adopt(fd, std::move(hp.path));
}

int DosFile::Adopt(int fd, std::string host) {
  fd_ = fd;
  pos_ = 0;
  host_ = std::move(host);
  return kDosOk;
}

// O_EXCL makes the open fail if the name exists, even as a link, so an existing file is never
// emptied here. CreateUniqueFile relies on that error to try another name. Mode 0600 leaves the
// new file to its owner alone.
int DosFile::CreateNew(std::string_view dosPath, bool allowHost) {
  if (IsOpen()) Close();
  if (int e = fault::Check(fault::Op::Create)) return e;
  HostPath hp = ResolvePath(dosPath, Lookup::ForCreate, allowHost);
  if (hp.error) return hp.error;
  int fd = -1;
  if (int e = OpenFd(hp.path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, fd)) return e;
  return Adopt(fd, std::move(hp.path));
}

int CreateUniqueFile(DosFile& file, std::string_view prefix, int digits, std::string_view suffix, std::string& name,
                     bool allowHost) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static std::mt19937 draw(static_cast<uint32_t>(std::random_device{}()) ^
                           static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  // Eight hex digits of 4 bits use up the 32 bits of one draw, hence the limit. The lowest digit
  // comes first: a draw ending in hex 1A3 with three digits gives "3A1".
  digits = std::clamp(digits, 0, 8);
  int err = kDosFileExists;
  // Only a name already taken is worth another draw; any other error ends the loop at once. After
  // 64 taken names the caller gets kDosFileExists.
  for (int tries = 0; tries < 64 && err == kDosFileExists; ++tries) {
    name.assign(prefix);
    uint32_t v = draw();
    for (int i = 0; i < digits; ++i, v >>= 4) name += kHex[v & 0xF];
    name.append(suffix);
    err = file.CreateNew(name, allowHost);
  }
  if (err != 0) name.clear();
  return err;
}

// The host path is used as it stands, without ResolvePath, and devices and pipes are accepted;
// only folders are refused. An embedded NUL is turned away because c_str would end the name there
// and open a different file.
int DosFile::OpenHost(const std::string& hostPath, Mode mode) {
  if (IsOpen()) Close();
  if (int e = fault::Check(fault::Op::Open)) return e;
  if (hostPath.empty() || hostPath.find('\0') != std::string::npos) return kDosFileNotFound;
  int fd = -1;
  if (int e = OpenFd(hostPath, OpenFlags(mode), 0, fd)) return e;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  return Adopt(fd, hostPath);
}

// A second Close is harmless and returns kDosFileNotOpen. The object counts as closed even when
// the host reports an error, so errno is saved before the fields are reset.
int DosFile::Close() noexcept {
  if (fd_ < 0) return kDosFileNotOpen;
  // The descriptor is gone after close whatever it says, so no retry.
  int r = ::close(fd_);
  int err = r == 0 ? 0 : errno;
  fd_ = -1;
  pos_ = 0;
  host_.clear();
  return (r == 0 || err == EINTR) ? kDosOk : DosErrorFromErrno(err);
}

// Reads until n bytes or the end of the file. Reaching the end is not an error: the result is
// kDosOk and only the count shows the shortfall, so a caller that passes no got cannot see it.
int DosFile::Read(void* buffer, std::size_t n, std::size_t* got) {
  std::size_t local = 0;
  std::size_t& done = got ? *got : local;
  done = 0;
  if (fd_ < 0) return kDosFileNotOpen;
  if (int e = fault::Check(fault::Op::Read)) return e;
  char* p = static_cast<char*>(buffer);
  while (done < n) {
    ssize_t r = ::read(fd_, p + done, std::min(n - done, kMaxChunk));
    if (r < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      // Bytes read before the error have already moved the host's file offset, so pos_ must
      // follow. EBADF on a descriptor that is open means it was not opened for reading.
      pos_ += static_cast<int64_t>(done);
      return err == EBADF ? kDosFileNotOpenForInput : DosErrorFromErrno(err);
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  pos_ += static_cast<int64_t>(done);
  return kDosOk;
}

int DosFile::Write(const void* buffer, std::size_t n) {
  if (fd_ < 0) return kDosFileNotOpen;
  if (int e = fault::Check(fault::Op::Write)) return e;
  std::size_t done = 0;
  int err = WriteAll(fd_, static_cast<const char*>(buffer), n, done);
  pos_ += static_cast<int64_t>(done);
  if (err == EBADF) return kDosFileNotOpenForOutput;
  return err ? DosErrorFromErrno(err) : kDosOk;
}

// The position is not checked against the file's size, so seeking beyond the end succeeds. pos_
// changes only once the host has moved, which keeps the two in step.
int DosFile::Seek(int64_t position) {
  if (fd_ < 0) return kDosFileNotOpen;
  if (position < 0) return kDosAccessDenied;
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return DosErrorFromErrno(errno);
  pos_ = position;
  return kDosOk;
}

int64_t DosFile::Position() const noexcept { return pos_; }

int DosFile::Size(int64_t& size) const {
  if (fd_ < 0) return kDosFileNotOpen;
  struct stat st{};
  if (::fstat(fd_, &st) != 0) return DosErrorFromErrno(errno);
  size = static_cast<int64_t>(st.st_size);
  return kDosOk;
}

// The file ends at the current position afterwards, which lengthens it with zero bytes if the
// position lies beyond the end. EINVAL and EBADF are how ftruncate reports a descriptor not open
// for writing.
int DosFile::Truncate() {
  if (fd_ < 0) return kDosFileNotOpen;
  if (int e = fault::Check(fault::Op::Write)) return e;
  int r;
  do {
    r = ::ftruncate(fd_, static_cast<off_t>(pos_));
  } while (r != 0 && errno == EINTR);
  if (r != 0) return errno == EINVAL || errno == EBADF ? kDosFileNotOpenForOutput : DosErrorFromErrno(errno);
  return kDosOk;
}

int DosFile::Flush() {
  if (fd_ < 0) return kDosFileNotOpen;
  if (::fsync(fd_) != 0) {
    // Terminals and pipes have nothing to sync.
    if (errno == EINVAL || errno == EROFS) return kDosOk;
    return DosErrorFromErrno(errno);
  }
  return kDosOk;
}

int RecordFile::Open(std::string_view dosPath, DosFile::Mode mode) { return file_.Open(dosPath, mode); }

int RecordFile::Create(std::string_view dosPath) { return file_.Create(dosPath); }

int RecordFile::Seek(int64_t record) {
  if (!file_.IsOpen()) return kDosFileNotOpen;
  // Dividing the limit first keeps the multiplication below from overflowing. With 128-byte
  // records the highest number accepted is 2^56 - 1.
  if (record < 0 || static_cast<uint64_t>(record) > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / recordSize_) {
    return kDosAccessDenied;
  }
  return file_.Seek(record * static_cast<int64_t>(recordSize_));
}

// All or nothing: the bytes go to scratch_ first, and the caller's record changes only when a
// whole one has arrived. With 100-byte records and 40 bytes left, got is 40, the position returns
// to start and the result is kDosReadPastEnd.
int RecordFile::Read(void* record) {
  if (!file_.IsOpen()) return kDosFileNotOpen;
  int64_t start = file_.Position();
  scratch_.resize(recordSize_);
  std::size_t got = 0;
  int e = file_.Read(scratch_.data(), recordSize_, &got);
  if (e == kDosOk && got < recordSize_) e = kDosReadPastEnd;
  if (e != kDosOk) {
    if (got != 0) file_.Seek(start);
    return e;
  }
  std::memcpy(record, scratch_.data(), recordSize_);
  return kDosOk;
}

int RecordFile::Write(const void* record) {
  if (!file_.IsOpen()) return kDosFileNotOpen;
  int64_t start = file_.Position();
  int e = file_.Write(record, recordSize_);
  // Moves back to the start of the record so that a retry lands on the same place; bytes already
  // written stay in the file.
  if (e != kDosOk && file_.Position() != start) file_.Seek(start);
  return e;
}

// An incomplete record at the end is not counted: 250 bytes in 100-byte records give 2.
int RecordFile::Records(int64_t& count) const {
  int64_t bytes = 0;
  if (int e = file_.Size(bytes)) return e;
  count = bytes / static_cast<int64_t>(recordSize_);
  return kDosOk;
}

int64_t RecordFile::Position() const noexcept { return file_.Position() / static_cast<int64_t>(recordSize_); }

int ReadWholeFile(std::string_view dosPath, std::string& bytes) {
  bytes.clear();
  DosFile f;
  if (int e = f.Open(dosPath, DosFile::Mode::Read)) return e;
  int64_t size = 0;
  // The size only serves to reserve memory. The loop reads until nothing more comes, so a file
  // that changes length meanwhile, or reports no size, is still read to its end.
  if (f.Size(size) == kDosOk && size > 0 && static_cast<uint64_t>(size) < (uint64_t{1} << 31)) {
    bytes.reserve(static_cast<std::size_t>(size));
  }
  char chunk[65536];
  for (;;) {
    std::size_t got = 0;
    if (int e = f.Read(chunk, sizeof chunk, &got)) {
      bytes.clear();
      return e;
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  return kDosOk;
}

namespace {

// Where a file that replaces another must land, and what of the old one it
// keeps: a link (inside the drive) is followed to the file it leads to, and
// an existing target must be a plain writable file.
struct ReplaceTarget {
  std::string path;
  bool exists = false;
  struct stat st {};
  mode_t perms = 0644;
};

// Fills t for the final target without changing anything on disk.
int ResolveReplaceTarget(std::string_view dosPath, ReplaceTarget& t) {
  HostPath hp = ResolvePath(dosPath, Lookup::ForCreate);
  if (hp.error) return hp.error;
  t.path = std::move(hp.path);
  // No entry of that name means a new file, so exists stays false and perms keeps 0644. lstat sees
  // a link itself, so a link leading nowhere passes this line and is refused when realpath fails.
  if (::lstat(t.path.c_str(), &t.st) != 0) return kDosOk;
  if (S_ISLNK(t.st.st_mode)) {
    // The path layer has checked that the link stays inside the drive.
    char* real = ::realpath(t.path.c_str(), nullptr);
    if (!real) return kDosAccessDenied;
    t.path = real;
    std::free(real);
  }
  // Asked again because t.st may still describe the link; mode and owner must come from the file
  // behind it.
  if (::stat(t.path.c_str(), &t.st) != 0) return DosErrorFromErrno(errno);
  if (!S_ISREG(t.st.st_mode) || !(t.st.st_mode & S_IWUSR)) return kDosAccessDenied;
  t.exists = true;
  t.perms = t.st.st_mode & 07777;
  return kDosOk;
}

// Makes a rename in the folder durable. A failure is not reported, because the new file is already
// in place by then.
void SyncFolder(const std::string& dir) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// One file of a whole-file write: its work file complete and on the disk,
// waiting to be renamed over its target.
struct StagedFile {
  std::string work;
  std::string target;
};

// Writes the bytes into a new work file beside the target's real place,
// with the target's mode (and owner where allowed), and flushes it.  On
// failure nothing is left behind.
int StageWholeFile(std::string_view dosPath, std::string_view bytes, StagedFile& staged) {
  ReplaceTarget t;
  if (int e = ResolveReplaceTarget(dosPath, t)) return e;
  const std::string& target = t.path;
  const struct stat& st = t.st;
  const bool exists = t.exists;
  const mode_t perms = t.perms;
  if (int e = fault::Check(fault::Op::Create)) return e;

  // A dot name is never a valid DOS name, so no folder scan shows it.
  const std::string dir = ParentFolder(target);
  // Process id and counter keep names apart between processes and between calls. A name left over
  // from an earlier process is skipped by the retry, since O_EXCL refuses it.
  static unsigned counter = 0;
  std::string work;
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    work = dir + "/.kivo-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
    int e = OpenFd(work, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, fd);
    if (e == kDosOk) break;
    if (e != kDosFileExists) return e;
  }
  if (fd < 0) return kDosAccessDenied;

  auto fail = [&](int code) {
    ::close(fd);
    ::unlink(work.c_str());
    return code;
  };
  // fchmod sets the mode exactly, whereas a mode given to open would be cut by the umask. Until
  // here the work file is open to its owner only.
  if (::fchmod(fd, perms) != 0) return fail(DosErrorFromErrno(errno));
  if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
    // Keeps the owner when root rewrites someone's file; others cannot.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
    }
  }
  if (int e = fault::Check(fault::Op::Write)) return fail(e);
  std::size_t done = 0;
  if (int err = WriteAll(fd, bytes.data(), bytes.size(), done)) return fail(DosErrorFromErrno(err));
  // The bytes must be on the disk before the rename; otherwise a crash could leave the target's
  // name on an incomplete file.
  if (::fsync(fd) != 0) return fail(DosErrorFromErrno(errno));
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0 && errno != EINTR) {
    int e = DosErrorFromErrno(errno);
    ::unlink(work.c_str());
    return e;
  }
  staged.work = std::move(work);
  staged.target = target;
  return kDosOk;
}

}  // namespace

// Targets stay untouched until every file is staged, so a full disk or a bad path in any of them
// changes none. On failure, failed receives the index of the file concerned.
int WriteWholeFiles(std::span<const WholeFile> files, std::size_t* failed) {
  std::vector<StagedFile> staged;
  staged.reserve(files.size());
  auto dropStaged = [&](std::size_t from) {
    for (std::size_t i = from; i < staged.size(); ++i) ::unlink(staged[i].work.c_str());
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    StagedFile s;
    if (int e = StageWholeFile(files[i].dosPath, files[i].bytes, s); e != kDosOk) {
      dropStaged(0);
      if (failed) *failed = i;
      return e;
    }
    staged.push_back(std::move(s));
  }
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (::rename(staged[i].work.c_str(), staged[i].target.c_str()) != 0) {
      int e = DosErrorFromErrno(errno);
      // Files before i have already replaced their targets and stay so; only the work files from i
      // on still exist to be removed.
      dropStaged(i);
      if (failed) *failed = i;
      return e;
    }
  }
  // The renames reach the disk only with their folders.
  for (std::size_t i = 0; i < staged.size(); ++i) {
    const std::string dir = ParentFolder(staged[i].target);
    bool synced = false;
    // Looks for an earlier file in the same folder, so that each folder is synced once.
    for (std::size_t j = 0; j < i && !synced; ++j) synced = ParentFolder(staged[j].target) == dir;
    if (!synced) SyncFolder(dir);
  }
  return kDosOk;
}

// Moves an existing work file over the target without copying its bytes, so both must lie on the
// same file system; otherwise the rename fails and its error is returned.
int ReplaceFile(std::string_view workPath, std::string_view dosPath) {
  const HostPath src = ResolvePath(workPath, Lookup::Existing);
  if (src.error) return src.error;
  ReplaceTarget t;
  if (int e = ResolveReplaceTarget(dosPath, t)) return e;
  struct stat ws{};
  if (::lstat(src.path.c_str(), &ws) != 0) return DosErrorFromErrno(errno);
  if (!S_ISREG(ws.st_mode)) return kDosAccessDenied;
  const std::string& target = t.path;
  const struct stat& st = t.st;
  const bool exists = t.exists;
  const mode_t perms = t.perms;
  if (int e = fault::Check(fault::Op::Create)) return e;
  const mode_t oldPerms = ws.st_mode & 07777;
  // The mode is set before the rename so that the target never appears with the work file's own.
  // If the rename fails, oldPerms is put back.
  if (::chmod(src.path.c_str(), perms) != 0) return DosErrorFromErrno(errno);
  if (exists && (st.st_uid != ws.st_uid || st.st_gid != ws.st_gid)) {
    // Keeps the owner when root replaces someone's file; others cannot.
    if (::chown(src.path.c_str(), st.st_uid, st.st_gid) != 0) {
    }
  }
  if (::rename(src.path.c_str(), target.c_str()) != 0) {
    const int e = DosErrorFromErrno(errno);
    ::chmod(src.path.c_str(), oldPerms);
    return e;
  }
  SyncFolder(ParentFolder(target));
  return kDosOk;
}

int WriteWholeFile(std::string_view dosPath, std::string_view bytes) {
  const WholeFile one{dosPath, bytes};
  return WriteWholeFiles(std::span<const WholeFile>(&one, 1));
}

}  // namespace platform
