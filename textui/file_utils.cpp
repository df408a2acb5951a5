#include "textui/file_utils.h"

#include <algorithm>

#include "platform/dos/file_identity.h"
#include "platform/dos/path.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/system/multitasker.h"

namespace textui {
namespace {

using platform::DosFile;

// The copy buffer comes from the checked heap, so a program short of
// memory refuses the copy instead of ending.
class CopyBuffer {
 public:
  CopyBuffer() : p_(static_cast<uint8_t*>(platform::GetMem(kCopyBlockSize))) {}
  ~CopyBuffer() { platform::FreeMem(p_); }
  CopyBuffer(const CopyBuffer&) = delete;
  CopyBuffer& operator=(const CopyBuffer&) = delete;
  uint8_t* get() const noexcept { return p_; }

 private:
  uint8_t* p_;
};

[[noreturn]] void CopyFailed(std::string_view name, int error) {
  platform::RunError(error, std::string(name) + ": " + platform::DosErrorText(error));
}

bool FirstEntry(std::string_view name, platform::SearchRec& rec) {
  return platform::FindFirst(name, platform::kAttrAnyFile, rec) == 0;
}

}  // namespace

int CopyFile(std::string_view source, std::string_view dest) {
  ClearIOResult();
  DosFile in;
  if (int err = in.Open(source, DosFile::Mode::Read); err != 0) return err;
  // Creating the target truncates it: when it is the source under another
  // name the file would be lost.
  if (platform::SameFile(source, dest)) return platform::kDosAccessDenied;
  CopyBuffer buffer;
  if (buffer.get() == nullptr) return platform::kDosNotEnoughMemory;
  DosFile out;
  if (int err = out.Create(dest); err != 0) return err;

  // A failed copy must not leave a truncated file looking like a copy.
  auto removeTarget = [&] {
    out.Close();
    platform::EraseFile(dest);
  };
  for (;;) {
    services::GiveUpTimeSlice();
    std::size_t n = 0;
    if (int err = in.Read(buffer.get(), kCopyBlockSize, &n); err != 0) {
      removeTarget();
      CopyFailed(source, err);
    }
    services::GiveUpTimeSlice();
    if (n == 0) break;
    if (int err = out.Write(buffer.get(), n); err != 0) {
      removeTarget();
      if (err == platform::kDosDiskFull) return err;
      CopyFailed(dest, err);
    }
  }
  if (int err = out.Close(); err != 0) {
    platform::EraseFile(dest);
    CopyFailed(dest, err);
  }
  if (int err = in.Close(); err != 0) CopyFailed(source, err);
  ClearIOResult();
  return 0;
}

bool DirExists(std::string_view dir) {
  std::string d(dir);
  if (d.empty() || d.back() != '\\') d += '\\';
  platform::SearchRec rec;
  bool found = FirstEntry(d + "*.*", rec);
  if (!found) {
    // On DOS every folder but a root holds "." and "..", so the scan finds
    // an empty folder too; the platform's scans leave those out, so such a
    // folder is asked for by its attributes.
    std::string folder = d;
    bool isRoot = folder == "\\" || (folder.size() == 3 && folder[1] == ':');
    if (!isRoot) folder.pop_back();
    uint8_t attr = 0;
    found = platform::GetFileAttr(folder, attr) == 0 && (attr & platform::kAttrDirectory) != 0;
  }
  ClearIOResult();
  return found;
}

int32_t FileSizeOf(std::string_view name) {
  platform::SearchRec rec;
  int32_t size = 0;
  if (FirstEntry(name, rec) && (rec.attr & platform::kAttrDirectory) == 0) {
    size = static_cast<int32_t>(std::clamp<int64_t>(rec.size, 0, INT32_MAX));
  }
  ClearIOResult();
  return size;
}

int32_t FileDateOf(std::string_view name) {
  platform::SearchRec rec;
  int32_t date = 0;
  if (FirstEntry(name, rec)) {
    int year, month, day, hour, minute, second;
    platform::UnpackDosDateTime(rec.time, year, month, day, hour, minute, second);
    date = (year - 1900) * 10000 + month * 100 + day;
  }
  ClearIOResult();
  return date;
}

void ClearIOResult() noexcept {}

bool CreateUntypedFile(UntypedFile& f, std::string_view name) {
  ClearIOResult();
  f.file.Close();
  f.name.assign(name);
  bool ok = f.file.Create(name) == 0;
  ClearIOResult();
  return ok;
}

void CloseAndErase(UntypedFile& f) {
  ClearIOResult();
  // A file that is not open is not ours to erase, as DOS's close of a
  // closed file fails.
  if (f.file.IsOpen() && f.file.Close() == 0) platform::EraseFile(f.name);
  ClearIOResult();
}

void SeekFile(UntypedFile& f, int32_t position) {
  ClearIOResult();
  f.file.Seek(position);
  ClearIOResult();
}

void WriteUntypedBlock(UntypedFile& f, const void* buffer, uint16_t n) {
  ClearIOResult();
  f.file.Write(buffer, n);
  ClearIOResult();
}

void ReadUntypedBlock(UntypedFile& f, void* buffer, uint16_t n) {
  ClearIOResult();
  std::size_t got = 0;
  f.file.Read(buffer, n, &got);
  ClearIOResult();
}

}  // namespace textui
