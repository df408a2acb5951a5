#include "platform/dos/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

#include "platform/dos/env.h"
#include "platform/dos/file.h"

namespace platform {
namespace {

constexpr int kDriveCount = 26;

// The drive table.  Roots are canonical host folders (realpath), so a
// canonical path can be checked against them by prefix.
struct Drives {
  bool ready = false;
  int current = 'C' - 'A';
  std::array<std::string, kDriveCount> roots;
  // Host names below the root of each drive's current folder; for the
  // current drive the working folder holds it instead.
  std::array<std::vector<std::string>, kDriveCount> dirs;
};
Drives g_drives;

void EnsureDrives() {
  if (!g_drives.ready) InitDrives();
}

bool IsSep(char c) noexcept { return c == '\\' || c == '/'; }
char UpperChar(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperChar(c);
  return out;
}

// Case is folded for ASCII letters only: other bytes are compared as they
// are, since host names may be UTF-8.
bool EqualNoCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

int DriveIndex(char letter) noexcept {
  char u = UpperChar(letter);
  return (u >= 'A' && u <= 'Z') ? u - 'A' : -1;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string JoinAll(const std::string& root, const std::vector<std::string>& parts) {
  std::string out = root;
  for (const std::string& p : parts) out = Join(out, p);
  return out;
}

std::string ParentOf(const std::string& host) {
  std::size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

std::vector<std::string> SplitHost(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = s.find('/', i);
    if (j == std::string_view::npos) j = s.size();
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

std::string HostCwd() {
  char* p = ::getcwd(nullptr, 0);
  if (!p) return {};
  std::string s(p);
  std::free(p);
  return s;
}

// The canonical form of an existing path, empty (errno set) when it has none.
std::string RealPath(const std::string& p) {
  char* r = ::realpath(p.c_str(), nullptr);
  if (!r) return {};
  std::string s(r);
  std::free(r);
  return s;
}

bool Inside(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

bool IsDirectory(const std::string& host) {
  struct stat st{};
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The current folder of a drive as host names below its root.
std::vector<std::string> DirParts(int drive) {
  const std::string& root = g_drives.roots[drive];
  if (root.empty()) return {};
  if (drive != g_drives.current) return g_drives.dirs[drive];
  std::string cwd = HostCwd();
  if (cwd.empty() || !Inside(cwd, root)) return {};
  return SplitHost(std::string_view(cwd).substr(root == "/" ? 0 : root.size()));
}

// The folder holding the nearest enclosing KIVOZQ folder, else the folder.
std::string DefaultRoot(const std::string& cwd) {
  std::vector<std::string> parts = SplitHost(cwd);
  for (std::size_t k = parts.size(); k-- > 0;) {
    if (EqualNoCase(parts[k], "KIVOZQ")) {
      parts.resize(k);
      return JoinAll("/", parts);
    }
  }
  return cwd;
}

// A DOS path taken apart: the drive, whether it starts at the root, and its
// parts as written.
struct DosParts {
  int error = 0;
  int drive = 0;
  bool absolute = false;
  bool trailingSep = false;
  std::vector<std::string> parts;
};

DosParts Parse(std::string_view p) {
  DosParts d;
  if (p.empty()) {
    d.error = kDosPathNotFound;
    return d;
  }
  // Control characters (NUL above all) would cut the name short or smuggle
  // escapes into messages; DOS refused them too.
  for (char c : p) {
    if (static_cast<unsigned char>(c) < 0x20) {
      d.error = kDosPathNotFound;
      return d;
    }
  }
  d.drive = g_drives.current;
  if (p.size() >= 2 && p[1] == ':') {
    d.drive = DriveIndex(p[0]);
    if (d.drive < 0) {
      d.error = kDosInvalidDrive;
      return d;
    }
    p.remove_prefix(2);
  }
  d.absolute = !p.empty() && IsSep(p.front());
  d.trailingSep = !p.empty() && IsSep(p.back());
  std::size_t i = 0;
  while (i < p.size()) {
    std::size_t j = i;
    while (j < p.size() && !IsSep(p[j])) ++j;
    if (j > i) {
      std::string part(p.substr(i, j - i));
      if (part.find(':') != std::string::npos) {
        d.error = kDosPathNotFound;
        return d;
      }
      d.parts.push_back(std::move(part));
    }
    i = j + 1;
  }
  return d;
}

// Folds "." and ".." onto the drive's current folder (or its root).  A ".."
// above the root fails, or stays at the root when clamp is set (the textual
// expansion).  DOS ignores trailing dots ("NAME." is "NAME").
bool Fold(const DosParts& d, bool clamp, std::vector<std::string>& out) {
  out.clear();
  if (!d.absolute) out = DirParts(d.drive);
  for (const std::string& raw : d.parts) {
    if (raw == ".") continue;
    if (raw == "..") {
      if (out.empty()) {
        if (clamp) continue;
        return false;
      }
      out.pop_back();
      continue;
    }
    std::string part = raw;
    if (part.find_first_not_of('.') != std::string::npos) {
      while (part.back() == '.') part.pop_back();
    }
    out.push_back(std::move(part));
  }
  return true;
}

// Looks a name up in a host folder ignoring case: the exact name when it is
// there, else the first match in sorted order.  0 with the host name, 2 when
// absent, 3 when the folder is not one, or another DOS error.
int FindEntry(const std::string& dir, const std::string& name, std::string& found) {
  struct stat st{};
  if (::lstat(Join(dir, name).c_str(), &st) == 0) {
    found = name;
    return kDosOk;
  }
  int err = errno;
  if (err == ENOTDIR) return kDosPathNotFound;
  if (err != ENOENT && err != ENAMETOOLONG) return DosErrorFromErrno(err);
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    err = errno;
    return (err == ENOENT || err == ENOTDIR) ? kDosPathNotFound : DosErrorFromErrno(err);
  }
  bool any = false;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    if (EqualNoCase(n, name) && (!any || n < std::string_view(found))) {
      found.assign(n);
      any = true;
    }
  }
  ::closedir(d);
  return any ? kDosOk : kDosFileNotFound;
}

// Names DOS would not accept and that must never be made on the host (a
// file literally called "*.DAT" would match every later scan).
bool ValidNewName(const std::string& name) {
  return !name.empty() && name.find_first_of("*?\"<>|") == std::string::npos;
}

enum class Want { Existing, ForCreate };

struct Resolved {
  int error = 0;
  int drive = 0;
  bool exists = false;
  std::string host;
  std::vector<std::string> parts;  // host names below the root
};

// Resolves folded parts below a drive's root.  The canonical form of what
// exists (the entry itself, or the folder a new entry goes into) must lie
// within the root: a link that leads out is refused (5).
Resolved ResolveParts(int drive, const std::vector<std::string>& parts, Want want) {
  Resolved r;
  r.drive = drive;
  const std::string& root = g_drives.roots[drive];
  if (root.empty()) {
    r.error = kDosInvalidDrive;
    return r;
  }
  std::string cur = root;
  r.exists = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    std::string found;
    int e = FindEntry(cur, parts[i], found);
    if (e == kDosFileNotFound) {
      if (!last) e = kDosPathNotFound;
      else if (want == Want::ForCreate) {
        if (!ValidNewName(parts[i])) {
          r.error = kDosPathNotFound;
          return r;
        }
        found = parts[i];
        r.exists = false;
        e = kDosOk;
      }
    }
    if (e != kDosOk) {
      r.error = e;
      return r;
    }
    cur = Join(cur, found);
    r.parts.push_back(found);
  }
  std::string real = RealPath(r.exists ? cur : ParentOf(cur));
  if (real.empty()) {
    // A link to nothing: not there to open, and not to be created through.
    if (r.exists) r.error = want == Want::Existing ? kDosFileNotFound : kDosAccessDenied;
    else r.error = kDosPathNotFound;
    return r;
  }
  if (!Inside(real, root)) {
    r.error = kDosAccessDenied;
    return r;
  }
  r.host = std::move(cur);
  return r;
}

Resolved ResolveDos(std::string_view dosPath, Want want) {
  Resolved r;
  DosParts d = Parse(dosPath);
  if (d.error) {
    r.error = d.error;
    return r;
  }
  r.drive = d.drive;
  if (g_drives.roots[d.drive].empty()) {
    r.error = kDosInvalidDrive;
    return r;
  }
  std::vector<std::string> parts;
  if (!Fold(d, false, parts)) {
    r.error = kDosPathNotFound;
    return r;
  }
  return ResolveParts(d.drive, parts, want);
}

// A host path from the environment, taken as it stands.
HostPath ResolveHostPath(std::string_view path, Lookup lookup) {
  HostPath hp;
  std::string p(path);
  if (p.find('\0') != std::string::npos) {
    hp.error = kDosPathNotFound;
    return hp;
  }
  struct stat st{};
  if (lookup == Lookup::Existing) {
    if (::stat(p.c_str(), &st) != 0) {
      int err = errno;
      if (err == ENOENT) hp.error = IsDirectory(ParentOf(p)) ? kDosFileNotFound : kDosPathNotFound;
      else hp.error = DosErrorFromErrno(err);
      return hp;
    }
  } else if (!IsDirectory(ParentOf(p))) {
    hp.error = kDosPathNotFound;
    return hp;
  }
  hp.path = std::move(p);
  return hp;
}

int StatDos(std::string_view dosPath, struct stat& st, bool allowHost = false) {
  EnsureDrives();
  if (allowHost && IsHostPath(dosPath)) {
    HostPath hp = ResolveHostPath(dosPath, Lookup::Existing);
    if (hp.error) return hp.error;
    if (::stat(hp.path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
    return kDosOk;
  }
  Resolved r = ResolveDos(dosPath, Want::Existing);
  if (r.error) return r.error;
  if (::stat(r.host.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

uint32_t PackHostTime(time_t t) noexcept {
  struct tm tm{};
  if (!::localtime_r(&t, &tm)) return PackDosDateTime(1980, 1, 1, 0, 0, 0);
  int year = tm.tm_year + 1900;
  if (year < 1980) return PackDosDateTime(1980, 1, 1, 0, 0, 0);
  if (year > 2107) return PackDosDateTime(2107, 12, 31, 23, 59, 58);
  return PackDosDateTime(year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

uint8_t HostAttr(const struct stat& st) noexcept {
  // A folder its owner may not write is a read-only folder (no swap file
  // goes there), as DOS marks one.
  if (S_ISDIR(st.st_mode)) return (st.st_mode & S_IWUSR) ? kAttrDirectory : kAttrDirectory | kAttrReadOnly;
  uint8_t a = kAttrArchive;
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  return a;
}

int Clamp(int v, int lo, int hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

// The padded 8+3 form DOS compares names in; in a pattern "*" fills the rest
// of its part with "?".
void ToFcb(std::string_view s, bool pattern, char out[11]) noexcept {
  std::memset(out, ' ', 11);
  std::size_t i = 0;
  int pos = 0;
  for (; i < s.size() && s[i] != '.'; ++i) {
    if (pos >= 8) continue;
    if (pattern && s[i] == '*') {
      while (pos < 8) out[pos++] = '?';
    } else {
      out[pos++] = UpperChar(s[i]);
    }
  }
  if (i >= s.size()) return;
  pos = 8;
  for (++i; i < s.size() && s[i] != '.'; ++i) {
    if (pos >= 11) continue;
    if (pattern && s[i] == '*') {
      while (pos < 11) out[pos++] = '?';
    } else {
      out[pos++] = UpperChar(s[i]);
    }
  }
}

std::string_view LastPart(std::string_view s) noexcept {
  std::size_t cut = s.find_last_of("\\/:");
  return cut == std::string_view::npos ? s : s.substr(cut + 1);
}

bool Valid83Char(unsigned char c) noexcept {
  if (c >= 0x80) return true;
  if (c <= 0x20 || c == 0x7F) return false;
  return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

// Where a drive's current folder is on the host, canonical.
std::string CurrentHostDir(int drive) {
  if (g_drives.roots[drive].empty()) return {};
  return RealPath(JoinAll(g_drives.roots[drive], DirParts(drive)));
}

}  // namespace

int DosErrorFromErrno(int err) noexcept {
  switch (err) {
    case 0: return kDosOk;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: return kDosNotEnoughMemory;
    case ENODEV:
    case ENXIO: return kDosInvalidDrive;
    case EXDEV: return kDosNotSameDevice;
    case EEXIST: return kDosFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDosDiskFull;
    default: return kDosAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, EBUSY, ...
  }
}

std::string DosErrorText(int code) {
  switch (code) {
    case kDosOk: return "no error";
    case kDosFileNotFound: return "file not found";
    case kDosPathNotFound: return "path not found";
    case kDosTooManyOpenFiles: return "too many open files";
    case kDosAccessDenied: return "file access denied";
    case kDosInvalidHandle: return "invalid file handle";
    case kDosNotEnoughMemory: return "not enough memory";
    case kDosInvalidDrive: return "invalid drive number";
    case kDosCurrentDirectory: return "cannot remove current directory";
    case kDosNotSameDevice: return "cannot rename across drives";
    case kDosNoMoreFiles: return "no more files";
    case kDosFileExists: return "file exists";
    case kDosReadPastEnd: return "disk read error";
    case kDosDiskFull: return "disk write error";
    case kDosFileNotAssigned: return "file not assigned";
    case kDosFileNotOpen: return "file not open";
    case kDosFileNotOpenForInput: return "file not open for input";
    case kDosFileNotOpenForOutput: return "file not open for output";
    default: return "error " + std::to_string(code);
  }
}

int InitDrives() {
  Drives fresh;
  fresh.ready = true;
  int result = kDosOk;
  bool letterValid = true;
  std::string letter = GetEnv("KIVO_DRIVE");
  if (!letter.empty()) {
    int idx = DriveIndex(letter[0]);
    if (idx >= 0 && (letter.size() == 1 || (letter.size() == 2 && letter[1] == ':'))) {
      fresh.current = idx;
    } else {
      letterValid = false;
      result = kDosInvalidDrive;
    }
  }
  std::string cwd = HostCwd();
  for (int i = 0; i < kDriveCount; ++i) {
    std::string name = std::string("KIVO_DRIVE_") + static_cast<char>('A' + i);
    std::string value = GetEnv(name);
    if (!value.empty()) {
      std::string real = RealPath(value);
      if (!real.empty() && IsDirectory(real)) fresh.roots[i] = real;
    } else if (i == fresh.current && !cwd.empty()) {
      fresh.roots[i] = DefaultRoot(cwd);
    }
  }
  if (fresh.roots[fresh.current].empty()) result = kDosInvalidDrive;
  g_drives = std::move(fresh);
  if (letterValid) SetEnv("KIVO_DRIVE", std::string(1, static_cast<char>('A' + g_drives.current)));
  for (int i = 0; i < kDriveCount; ++i) {
    if (!g_drives.roots[i].empty()) {
      SetEnv(std::string("KIVO_DRIVE_") + static_cast<char>('A' + i), g_drives.roots[i]);
    }
  }
  return result;
}

char CurrentDrive() noexcept {
  if (!g_drives.ready) {
    try {
      InitDrives();
    } catch (...) {
      // Out of memory for the drive table: drive C stays current, and a
      // path on it is refused as on a drive with no root until the drives
      // can be read.
    }
  }
  return static_cast<char>('A' + g_drives.current);
}

int SetCurrentDrive(char letter) {
  EnsureDrives();
  int idx = DriveIndex(letter);
  if (idx < 0 || g_drives.roots[idx].empty()) return kDosInvalidDrive;
  int old = g_drives.current;
  if (idx == old) return kDosOk;
  // The folder the drive was left in may have gone meanwhile: then its root.
  Resolved target = ResolveParts(idx, g_drives.dirs[idx], Want::Existing);
  std::string dest = target.error == kDosOk && IsDirectory(target.host) ? target.host : g_drives.roots[idx];
  std::vector<std::string> saved = DirParts(old);
  if (::chdir(dest.c_str()) != 0) {
    dest = g_drives.roots[idx];
    if (::chdir(dest.c_str()) != 0) return kDosInvalidDrive;
  }
  g_drives.dirs[old] = std::move(saved);
  g_drives.dirs[idx].clear();
  g_drives.current = idx;
  // A child started from here must see the same current drive.
  SetEnv("KIVO_DRIVE", std::string(1, static_cast<char>('A' + idx)));
  return kDosOk;
}

std::string DriveRoot(char letter) {
  EnsureDrives();
  int idx = DriveIndex(letter);
  return idx < 0 ? std::string() : g_drives.roots[idx];
}

std::string CurrentDir(char drive) {
  EnsureDrives();
  int idx = drive == 0 ? g_drives.current : DriveIndex(drive);
  if (idx < 0) return {};
  std::string out;
  out += static_cast<char>('A' + idx);
  out += ":\\";
  std::vector<std::string> parts = DirParts(idx);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += UpperAscii(parts[i]);
  }
  return out;
}

int ChangeDir(std::string_view dosPath) {
  EnsureDrives();
  Resolved r = ResolveDos(dosPath, Want::Existing);
  if (r.error) return r.error == kDosFileNotFound ? kDosPathNotFound : r.error;
  if (!IsDirectory(r.host)) return kDosPathNotFound;
  if (r.drive == g_drives.current) {
    if (::chdir(r.host.c_str()) != 0) {
      int e = DosErrorFromErrno(errno);
      return e == kDosFileNotFound ? kDosPathNotFound : e;
    }
    return kDosOk;
  }
  // Kept canonical, as the working folder of the current drive is.
  std::string real = RealPath(r.host);
  const std::string& root = g_drives.roots[r.drive];
  if (real.empty() || !Inside(real, root)) return kDosPathNotFound;
  g_drives.dirs[r.drive] = SplitHost(std::string_view(real).substr(root == "/" ? 0 : root.size()));
  return kDosOk;
}

std::string ExpandDosPath(std::string_view dosPath) {
  EnsureDrives();
  DosParts d = Parse(dosPath);
  if (d.error) {
    std::string out = UpperAscii(dosPath);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
  }
  std::vector<std::string> parts;
  Fold(d, true, parts);
  std::string out;
  out += static_cast<char>('A' + d.drive);
  out += ":\\";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += UpperAscii(parts[i]);
  }
  if (d.trailingSep && !parts.empty()) out += '\\';
  return out;
}

bool IsHostPath(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  EnsureDrives();
  std::string_view rest = path.substr(1);
  std::size_t end = 0;
  while (end < rest.size() && !IsSep(rest[end])) ++end;
  std::string first(rest.substr(0, end));
  if (first.empty()) return false;
  if (first == "." || first == "..") return true;
  const std::string& root = g_drives.roots[g_drives.current];
  if (root.empty()) return true;
  std::string found;
  if (FindEntry(root, first, found) != kDosOk) return true;
  return !IsDirectory(Join(root, found));
}

HostPath ResolvePath(std::string_view dosPath, Lookup lookup, bool allowHost) {
  EnsureDrives();
  if (allowHost && IsHostPath(dosPath)) return ResolveHostPath(dosPath, lookup);
  Resolved r = ResolveDos(dosPath, lookup == Lookup::Existing ? Want::Existing : Want::ForCreate);
  HostPath hp;
  hp.error = r.error;
  if (!r.error) hp.path = std::move(r.host);
  return hp;
}

int MakeDir(std::string_view dosPath) {
  EnsureDrives();
  Resolved r = ResolveDos(dosPath, Want::ForCreate);
  if (r.error) return r.error;
  if (r.exists) return kDosAccessDenied;
  if (::mkdir(r.host.c_str(), 0777) != 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

int RemoveDir(std::string_view dosPath) {
  EnsureDrives();
  Resolved r = ResolveDos(dosPath, Want::Existing);
  if (r.error) return r.error == kDosFileNotFound ? kDosPathNotFound : r.error;
  if (!IsDirectory(r.host)) return kDosPathNotFound;
  std::string real = RealPath(r.host);
  for (int i = 0; i < kDriveCount; ++i) {
    if (!g_drives.roots[i].empty() && CurrentHostDir(i) == real) return kDosCurrentDirectory;
  }
  if (r.parts.empty()) return kDosAccessDenied;
  if (::rmdir(r.host.c_str()) != 0) {
    int err = errno;
    return err == ENOENT ? kDosPathNotFound : DosErrorFromErrno(err);
  }
  return kDosOk;
}

int EraseFile(std::string_view dosPath, bool allowHost) {
  EnsureDrives();
  std::string host;
  if (allowHost && IsHostPath(dosPath)) {
    HostPath hp = ResolveHostPath(dosPath, Lookup::Existing);
    if (hp.error) return hp.error;
    host = std::move(hp.path);
  } else {
    Resolved r = ResolveDos(dosPath, Want::Existing);
    if (r.error) return r.error;
    host = std::move(r.host);
  }
  struct stat st{};
  if (::stat(host.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return kDosAccessDenied;
  if (::unlink(host.c_str()) != 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

int RenameFile(std::string_view from, std::string_view to) {
  EnsureDrives();
  Resolved src = ResolveDos(from, Want::Existing);
  if (src.error) return src.error;
  DosParts dest = Parse(to);
  if (dest.error) return dest.error;
  if (dest.drive != src.drive) return kDosNotSameDevice;
  std::vector<std::string> parts;
  if (!Fold(dest, false, parts)) return kDosPathNotFound;
  Resolved dst = ResolveParts(dest.drive, parts, Want::ForCreate);
  if (dst.error) return dst.error;
  if (parts.empty() || src.parts.empty()) return kDosAccessDenied;
  std::string target = dst.host;
  if (dst.exists) {
    // The same entry under another case: the new case is wanted.
    if (dst.host != src.host) return kDosAccessDenied;
    target = Join(ParentOf(src.host), parts.back());
    if (target == src.host) return kDosOk;
    if (!ValidNewName(parts.back())) return kDosPathNotFound;
  }
  if (::renameat2(AT_FDCWD, src.host.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    int err = errno;
    if (err != EINVAL && err != ENOSYS) return err == EEXIST ? kDosAccessDenied : DosErrorFromErrno(err);
    // A file system without the no-replace flag: check, then rename.
    struct stat st{};
    if (::lstat(target.c_str(), &st) == 0) return kDosAccessDenied;
    if (::rename(src.host.c_str(), target.c_str()) != 0) return DosErrorFromErrno(errno);
  }
  return kDosOk;
}

bool IsValid83(std::string_view name) noexcept {
  name = LastPart(name);
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  for (char c : base) {
    if (!Valid83Char(static_cast<unsigned char>(c))) return false;
  }
  for (char c : ext) {
    if (!Valid83Char(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool MatchDosWildcard(std::string_view pattern, std::string_view name) noexcept {
  pattern = LastPart(pattern);
  name = LastPart(name);
  if (pattern.empty() || !IsValid83(name)) return false;
  char p[11];
  char n[11];
  ToFcb(pattern, true, p);
  ToFcb(name, false, n);
  for (int k = 0; k < 11; ++k) {
    if (p[k] != '?' && p[k] != n[k]) return false;
  }
  return true;
}

int FindFirst(std::string_view dosPattern, uint8_t attr, SearchRec& rec, bool allowHost) {
  EnsureDrives();
  rec = SearchRec{};
  std::size_t cut = dosPattern.find_last_of("\\/");
  if (cut == std::string_view::npos && dosPattern.size() >= 2 && dosPattern[1] == ':') cut = 1;
  std::string folder;
  std::string_view pattern = dosPattern;
  if (cut == std::string_view::npos) {
    folder = ".";
  } else {
    folder.assign(dosPattern.substr(0, cut + 1));
    pattern = dosPattern.substr(cut + 1);
  }
  Resolved r;
  std::string hostRoot;
  if (allowHost && IsHostPath(dosPattern)) {
    if (dosPattern.find('\0') != std::string_view::npos) return kDosPathNotFound;
    r.host = cut == 0 ? std::string("/") : std::string(dosPattern.substr(0, cut));
    hostRoot = "/";
  } else {
    r = ResolveDos(folder, Want::Existing);
    if (r.error) return r.error == kDosFileNotFound ? kDosPathNotFound : r.error;
    hostRoot = g_drives.roots[r.drive];
  }
  if (!IsDirectory(r.host)) return kDosPathNotFound;
  if (pattern.empty() || attr == kAttrVolume) return kDosNoMoreFiles;
  if (pattern.find('\0') != std::string_view::npos) return kDosNoMoreFiles;

  DIR* d = ::opendir(r.host.c_str());
  if (!d) return DosErrorFromErrno(errno) == kDosFileNotFound ? kDosPathNotFound : DosErrorFromErrno(errno);
  // (upper-cased name, host name); an exact-case host name sorts first among
  // its equals, then the others in byte order, as lookup chooses.
  std::vector<std::pair<std::string, std::string>> found;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (!IsValid83(n) || !MatchDosWildcard(pattern, n)) continue;
    found.emplace_back(UpperAscii(n), std::string(n));
  }
  ::closedir(d);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    bool ax = a.first == a.second;
    bool bx = b.first == b.second;
    if (ax != bx) return ax;
    return a.second < b.second;
  });
  found.erase(std::unique(found.begin(), found.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              found.end());
  rec.hostRoot = std::move(hostRoot);
  rec.hostDir = r.host;
  rec.pattern.assign(pattern);
  rec.wantAttr = attr;
  rec.entries.reserve(found.size());
  for (auto& f : found) rec.entries.push_back(std::move(f.second));
  return FindNext(rec);
}

int FindNext(SearchRec& rec) {
  while (rec.next < rec.entries.size()) {
    const std::string& host = rec.entries[rec.next++];
    std::string full = Join(rec.hostDir, host);
    struct stat st{};
    if (::lstat(full.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      // Shown only when it can be opened: it leads somewhere inside the drive.
      std::string real = RealPath(full);
      if (real.empty() || !Inside(real, rec.hostRoot) || ::stat(real.c_str(), &st) != 0) continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (!(rec.wantAttr & kAttrDirectory)) continue;
    } else if (!S_ISREG(st.st_mode)) {
      continue;
    }
    rec.name = UpperAscii(host);
    rec.attr = HostAttr(st);
    rec.size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    rec.time = PackHostTime(st.st_mtime);
    return kDosOk;
  }
  return kDosNoMoreFiles;
}

uint32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second) noexcept {
  uint32_t date = static_cast<uint32_t>((Clamp(year, 1980, 2107) - 1980) << 9 | Clamp(month, 1, 12) << 5 |
                                        Clamp(day, 1, 31));
  uint32_t time = static_cast<uint32_t>(Clamp(hour, 0, 23) << 11 | Clamp(minute, 0, 59) << 5 |
                                        Clamp(second, 0, 59) / 2);
  return date << 16 | time;
}

void UnpackDosDateTime(uint32_t packed, int& year, int& month, int& day, int& hour, int& minute,
                       int& second) noexcept {
  uint32_t date = packed >> 16;
  uint32_t time = packed & 0xFFFF;
  year = static_cast<int>(date >> 9) + 1980;
  month = static_cast<int>(date >> 5 & 15);
  day = static_cast<int>(date & 31);
  hour = static_cast<int>(time >> 11);
  minute = static_cast<int>(time >> 5 & 63);
  second = static_cast<int>(time & 31) * 2;
}

int GetFileTime(std::string_view dosPath, uint32_t& packed) {
  struct stat st{};
  if (int e = StatDos(dosPath, st)) return e;
  packed = PackHostTime(st.st_mtime);
  return kDosOk;
}

int SetFileTime(std::string_view dosPath, uint32_t packed) {
  EnsureDrives();
  Resolved r = ResolveDos(dosPath, Want::Existing);
  if (r.error) return r.error;
  struct tm tm{};
  int year, month, day, hour, minute, second;
  UnpackDosDateTime(packed, year, month, day, hour, minute, second);
  tm.tm_year = year - 1900;
  tm.tm_mon = Clamp(month, 1, 12) - 1;
  tm.tm_mday = Clamp(day, 1, 31);
  tm.tm_hour = Clamp(hour, 0, 23);
  tm.tm_min = Clamp(minute, 0, 59);
  tm.tm_sec = Clamp(second, 0, 59);
  tm.tm_isdst = -1;
  time_t t = ::mktime(&tm);
  if (t == static_cast<time_t>(-1)) return kDosAccessDenied;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = t;
  times[1].tv_nsec = 0;
  if (::utimensat(AT_FDCWD, r.host.c_str(), times, 0) != 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

int GetFileAttr(std::string_view dosPath, uint8_t& attr, bool allowHost) {
  struct stat st{};
  if (int e = StatDos(dosPath, st, allowHost)) return e;
  attr = HostAttr(st);
  return kDosOk;
}

int GetFileSize(std::string_view dosPath, int64_t& size) {
  struct stat st{};
  if (int e = StatDos(dosPath, st)) return e;
  size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  return kDosOk;
}

int64_t DiskFreeBytes(std::string_view dosPath, bool allowHost) {
  EnsureDrives();
  std::string probe;
  if (allowHost && IsHostPath(dosPath)) {
    probe.assign(dosPath);
    if (probe.find('\0') != std::string::npos) return -1;
    struct stat st{};
    while (::stat(probe.c_str(), &st) != 0 && probe != "/") probe = ParentOf(probe);
  } else {
    DosParts d = Parse(dosPath);
    if (d.error || g_drives.roots[d.drive].empty()) return -1;
    std::vector<std::string> parts;
    if (!Fold(d, false, parts)) return -1;
    // The nearest part of the path that exists tells the file system.
    for (;;) {
      Resolved r = ResolveParts(d.drive, parts, Want::Existing);
      if (r.error == kDosOk) {
        probe = r.host;
        break;
      }
      if (r.error == kDosAccessDenied || parts.empty()) return -1;
      parts.pop_back();
    }
  }
  int64_t standIn = 0;
  if (fault::DiskFreeStandIn(probe, standIn)) return standIn < 0 ? -1 : standIn;
  struct statvfs vfs{};
  if (::statvfs(probe.c_str(), &vfs) != 0) return -1;
  unsigned long long unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  unsigned long long blocks = vfs.f_bavail;
  constexpr unsigned long long kMax = static_cast<unsigned long long>(std::numeric_limits<int64_t>::max());
  if (unit != 0 && blocks > kMax / unit) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(blocks * unit);
}

}  // namespace platform
