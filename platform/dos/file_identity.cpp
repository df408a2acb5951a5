/*
 * Resolves two DOS names to host paths and compares what the file system reports for each.
 */
#include "platform/dos/file_identity.h"

#include <sys/stat.h>

#include "platform/dos/path.h"

namespace platform {

bool SameFile(std::string_view dosPathA, std::string_view dosPathB) {
  HostPath a = ResolvePath(dosPathA, Lookup::Existing);
  HostPath b = ResolvePath(dosPathB, Lookup::Existing);
  if (a.error != 0 || b.error != 0) return false;
  struct stat sa {}, sb {};
  // stat follows symbolic links, so a link and its target compare equal.
  if (::stat(a.path.c_str(), &sa) != 0 || ::stat(b.path.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace platform
