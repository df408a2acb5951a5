#include "services/transfer/files.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "services/serial/port_wait.h"
#include "services/system/paths.h"

namespace services {

TransferFilesGlobals& TransferFilesState() noexcept {
  static TransferFilesGlobals state;
  return state;
}

void TransferUnitInit() noexcept { TransferFilesState().Epoch = DateStamp{DMYtoDayNumber(1, 1, 1970), 0}; }

void ResetTransferFiles() noexcept {
  TransferFilesState() = TransferFilesGlobals{};
  TransferUnitInit();
}

namespace {

constexpr int32_t kWindow = kFileWindowSize;

bool AllocateWindow(TransferEngine& e) {
  if (e.FileBuffer != nullptr) return true;
  void* p = nullptr;
  if (!GetMemChecked(p, kWindow)) return false;
  e.FileBuffer = static_cast<uint8_t*>(p);
  return true;
}

void FreeWindow(TransferEngine& e) noexcept {
  void* p = e.FileBuffer;
  FreeMemChecked(p, kWindow);
  e.FileBuffer = nullptr;
}

// Writes n bytes from the start of the window at the file's position; with
// option bit 2 the sender is held off by RTS meanwhile.  0 or the DOS error
// (a short write is 101).
int FlushWindow(TransferEngine& e, int32_t n) {
  if (n <= 0) return 0;
  n = std::min(n, kWindow);
  bool rtsRule = (e.Options & kOptionRtsOnWrite) != 0 && e.Port != nullptr;
  bool stop = false;
  if (rtsRule) {
    const PortState* s = e.Port->State;
    stop = s != nullptr && (s->McrFlowBits & 0x02) != 0 && (s->FlowOptions & 0x20) != 0;
    SetRts(*e.Port, stop);
  }
  int err = e.File.Write(e.FileBuffer, static_cast<std::size_t>(n));
  if (rtsRule) SetRts(*e.Port, !stop);
  return err;
}

void MoveWindowTo(TransferEngine& e, int32_t pos) noexcept {
  e.BufferStart = pos;
  e.BufferEnd = pos + kWindow;
  e.BufferLast = pos;
}

}  // namespace

void OpenFileToSend(TransferEngine& e) {
  LinkState().LinkStatus = 0;
  if (e.FileOpen != 0) return;
  if (e.FileName.empty()) {
    e.Port->ReportError(link::kNoFile);
    return;
  }
  if (!AllocateWindow(e)) {
    e.Port->ReportError(link::kNoMemory);
    return;
  }
  // Reading is all a send needs, so a read-only file can be sent too.
  int err = e.File.Open(e.FileName, platform::DosFile::Mode::Read);
  int64_t size = 0;
  if (err == 0) err = e.File.Size(size);
  // Positions are 32-bit, as the protocol's sizes are.
  if (err == 0 && size > INT32_MAX - kWindow) err = platform::kDosAccessDenied;
  if (err != 0) {
    if (e.File.IsOpen()) e.File.Close();
    FreeWindow(e);
    e.Port->ReportError(static_cast<uint16_t>(err));
    return;
  }
  e.FileSize = static_cast<int32_t>(size);
  e.BytesRemaining = e.FileSize;
  e.ReportStatus(false, false);
  uint32_t packed = 0;
  e.FileDate = platform::GetFileTime(e.FileName, packed) == 0 ? static_cast<int32_t>(packed) : 0;
  e.BufferStart = e.BufferEnd = e.BufferLast = 0;
  e.EofInBuffer = 0;
  e.FileOpen = 1;
}

bool ReadFileBlock(TransferEngine& e, uint8_t* block, uint16_t& count) {
  LinkState().LinkStatus = 0;
  if (e.FileOpen == 0 || e.FileBuffer == nullptr) {
    count = 0;
    e.Port->ReportError(link::kFileNotOpen);
    return true;
  }
  if (count > kWindow) count = kWindow;
  // Beyond the window, or back before the last read: load afresh.
  if (e.FilePos > e.BufferEnd || e.FilePos < e.BufferLast || e.FilePos < e.BufferStart) e.BufferEnd = e.FilePos;
  if (e.FilePos + count > e.BufferEnd) {
    int32_t keep = e.BufferEnd - e.FilePos;
    if (keep > 0)
      std::memmove(e.FileBuffer, e.FileBuffer + (e.FilePos - e.BufferStart), static_cast<std::size_t>(keep));
    else
      keep = 0;
    // An end already seen stays the end: the kept part may hold padding.
    int32_t knownEnd = e.EofInBuffer != 0 ? e.EofPos : INT32_MAX;
    std::size_t want = static_cast<std::size_t>(kWindow - keep);
    std::size_t got = 0;
    int err = e.File.Seek(e.BufferEnd);
    if (err == 0) err = e.File.Read(e.FileBuffer + keep, want, &got);
    if (err != 0) {
      count = 0;
      e.Port->ReportError(static_cast<uint16_t>(err));
      return true;
    }
    e.BufferStart = e.FilePos;
    e.BufferEnd = e.FilePos + kWindow;
    if (got < want || knownEnd < e.BufferEnd) {
      e.EofPos = std::min(knownEnd, e.BufferStart + keep + static_cast<int32_t>(got));
      std::memset(e.FileBuffer + keep + got, PadChar, want - got);
      e.EofInBuffer = 1;
    } else {
      e.EofInBuffer = 0;
    }
  }
  std::memcpy(block, e.FileBuffer + (e.FilePos - e.BufferStart), count);
  e.BufferLast = e.FilePos;
  if (e.EofInBuffer != 0 && e.FilePos + count >= e.EofPos) {
    if (e.EofPos > e.FilePos) {
      // Whatever the window held past the end is padding in the block too.
      int32_t real = e.EofPos - e.FilePos;
      std::memset(block + real, PadChar, static_cast<std::size_t>(count - real));
      count = static_cast<uint16_t>(real);
    } else {
      std::memset(block, PadChar, count);
      count = 0;
    }
    return true;
  }
  return false;
}

void CloseFileSent(TransferEngine& e) {
  if (e.FileOpen == 0) return;
  e.File.Close();
  FreeWindow(e);
  e.FileOpen = 0;
}

namespace {

// The work file of a reception, new, in FileName's folder (so that the
// rename that puts it in place never crosses a file system).  Its name
// starts with a dot: folder scans, and so a mask of files to send, pass it
// by.  0 or the DOS error.
int CreateWorkFile(TransferEngine& e) {
  return platform::CreateUniqueFile(e.File, AddBackslash(DirectoryPart(e.FileName)) + ".XF", 5, ".$$$", e.WorkName);
}

// FileName with the first character of its name part replaced by "$".
std::string DollarName(const std::string& path) {
  std::size_t cut = path.find_last_of("\\:");
  std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  std::string rest = cut == std::string::npos ? path : path.substr(cut + 1);
  std::size_t dot = rest.rfind('.');
  std::string name = rest.substr(0, std::min<std::size_t>(dot, 8));
  std::string ext = dot == std::string::npos ? std::string() : rest.substr(dot, 4);
  if (name.empty())
    name.assign(1, '$');
  else
    name[0] = '$';
  std::string joined = folder;
  joined.append(name).append(ext);
  if (joined.size() > kFileNameMax) joined.resize(kFileNameMax);
  return joined;
}

// Whether a file already answers to name (any answer but "not found"
// counts: a name that cannot be probed is not written over either).
bool NameTaken(const std::string& name) {
  platform::DosFile probe;
  if (probe.Open(name, platform::DosFile::Mode::Read) == platform::kDosFileNotFound) return false;
  probe.Close();
  return true;
}

}  // namespace

void CreateReceivedFile(TransferEngine& e) {
  if (!AllocateWindow(e)) {
    e.Port->ReportError(link::kNoMemory);
    return;
  }
  if (e.File.IsOpen()) e.File.Close();
  int code = e.File.Open(e.FileName, platform::DosFile::Mode::ReadWrite);
  if (code != 0 && code != platform::kDosFileNotFound) {
    e.File.Close();
    FreeWindow(e);
    e.Port->ReportError(static_cast<uint16_t>(code));
    return;
  }
  if (code == 0) {
    e.File.Close();
    if (e.ExistingFilePolicy == 0) {
      FreeWindow(e);
      e.Port->ReportError(kWarning + link::kRefusedExisting);
      return;
    }
    if (e.ExistingFilePolicy == 1) {
      std::string other = DollarName(e.FileName);
      // The other name must be free as well: an earlier file of that name
      // is not overwritten.
      if (NameTaken(other)) {
        FreeWindow(e);
        e.Port->ReportError(kWarning + link::kRefusedExisting);
        return;
      }
      e.FileName = other;
      e.Port->ReportError(kWarning + link::kRenamed);
    }
  }
  e.ReportStatus(false, false);
  LinkState().LinkStatus = 0;
  code = CreateWorkFile(e);
  if (code != 0) {
    e.File.Close();
    FreeWindow(e);
    e.Port->ReportError(static_cast<uint16_t>(code));
    return;
  }
  e.BufferStart = 0;
  e.BufferLast = 0;
  e.BufferEnd = kWindow;
  e.FileOpen = 1;
}

bool WriteFileBlock(TransferEngine& e, const uint8_t* block, uint16_t count) {
  LinkState().LinkStatus = 0;
  if (e.FileOpen == 0 || e.FileBuffer == nullptr) {
    e.Port->ReportError(link::kFileNotOpen);
    return true;
  }
  if (count > kWindow) {
    e.Port->ReportError(link::kShortWrite);
    return true;
  }
  auto fail = [&](int err) {
    e.Port->ReportError(static_cast<uint16_t>(err));
    return true;
  };
  if (e.FilePos < e.BufferLast) {
    // The block rewrites data still held in the window.
    if (e.FilePos > e.BufferStart) {
      int err = e.File.Seek(e.BufferStart);
      if (err == 0) err = FlushWindow(e, e.FilePos - e.BufferStart);
      if (err != 0) return fail(err);
      MoveWindowTo(e, e.FilePos);
    } else {
      MoveWindowTo(e, e.FilePos);
      int err = e.File.Seek(e.FilePos);
      if (err != 0) return fail(err);
    }
  } else if (e.FilePos > e.BufferLast) {
    // A gap: what the window holds goes out first, the block starts anew.
    int err = FlushWindow(e, e.BufferLast - e.BufferStart);
    if (err == 0) err = e.File.Seek(e.FilePos);
    if (err != 0) return fail(err);
    MoveWindowTo(e, e.FilePos);
  }
  if (e.FilePos + count > e.BufferEnd) {
    int err = FlushWindow(e, e.FilePos - e.BufferStart);
    if (err != 0) return fail(err);
    MoveWindowTo(e, e.FilePos);
  }
  std::memcpy(e.FileBuffer + (e.FilePos - e.BufferStart), block, count);
  e.BufferLast = e.FilePos + count;
  return false;
}

void CloseReceivedFile(TransferEngine& e) {
  if (e.FileOpen == 0) return;
  int32_t n = std::clamp(e.FilePos - e.BufferStart, 0, kWindow);
  if (n > 0) {
    int err = e.File.Write(e.FileBuffer, static_cast<std::size_t>(n));
    if (err != 0) e.Port->ReportError(static_cast<uint16_t>(err));
  }
  int64_t size = 0;
  if (e.File.Size(size) == 0) e.FileSize = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
  e.File.Close();
  uint32_t packed = 0;
  if (!e.WorkName.empty() && platform::GetFileTime(e.WorkName, packed) == 0) e.FileDate = static_cast<int32_t>(packed);
  FreeWindow(e);
  e.FileOpen = 0;
}

bool PlaceReceivedFile(TransferEngine& e) {
  if (e.WorkName.empty()) return true;
  int err = 0;
  if (e.ExistingFilePolicy <= 1) {
    // The name was free when the reception began; a file that took it
    // meanwhile is not overwritten.
    if (NameTaken(e.FileName)) {
      DiscardReceivedFile(e);
      e.Port->ReportError(link::kRefusedExisting);
      return false;
    }
  }
  err = platform::ReplaceFile(e.WorkName, e.FileName);
  if (err != 0) {
    DiscardReceivedFile(e);
    e.Port->ReportError(static_cast<uint16_t>(err));
    return false;
  }
  e.WorkName.clear();
  return true;
}

void DiscardReceivedFile(TransferEngine& e) {
  if (e.File.IsOpen()) e.File.Close();
  if (!e.WorkName.empty()) platform::EraseFile(e.WorkName);
  e.WorkName.clear();
  if (e.FileOpen != 0) {
    FreeWindow(e);
    e.FileOpen = 0;
  }
}

bool NextFileByMask(TransferEngine& e, std::string& name) {
  LinkState().LinkStatus = 0;
  if (e.FileMask.empty()) {
    e.Port->ReportError(link::kNoMask);
    return false;
  }
  int err;
  if (e.FindFirstPending != 0) {
    err = platform::FindFirst(e.FileMask, 0x27, e.SearchRec);
    if (err == platform::kDosNoMoreFiles) {
      e.Port->ReportError(link::kNoMatch);
      name.clear();
      return false;
    }
    e.FindFirstPending = 0;
  } else {
    err = platform::FindNext(e.SearchRec);
  }
  if (err != 0) {
    if (err == platform::kDosPathNotFound) e.Port->ReportError(link::kMaskPathNotFound);
    name.clear();
    return false;
  }
  name = (AddBackslash(DirectoryPart(e.FileMask)) + e.SearchRec.name).substr(0, kFileNameMax);
  return true;
}

std::string LongToOctal(int32_t value) {
  std::string s(12, '0');
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 12; ++i) {
    s[static_cast<std::size_t>(11 - i)] = static_cast<char>('0' + (v & 7));
    v >>= 3;
  }
  return s;
}

std::string TrimNumberText(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  std::size_t start = 0;
  while (start < end && (static_cast<unsigned char>(text[start]) <= 32 || text[start] == '0')) ++start;
  return std::string(text.substr(start, end - start));
}

int32_t OctalToLong(std::string_view text) {
  std::string t = TrimNumberText(text);
  // Eleven digits carry the dates from 2004 to 2038 that senders give now.
  if (t.size() > 11) return 0;
  int64_t sum = 0;
  for (char c : t) {
    if (c < '0' || c > '7') return 0;
    sum = sum * 8 + (c - '0');
  }
  return sum > INT32_MAX ? 0 : static_cast<int32_t>(sum);
}

int32_t DosTimeToUnixSeconds(int32_t packed) noexcept {
  int year, month, day, hour, minute, second;
  platform::UnpackDosDateTime(static_cast<uint32_t>(packed), year, month, day, hour, minute, second);
  DateStamp stamp{DMYtoDayNumber(static_cast<int16_t>(day), static_cast<int16_t>(month), static_cast<int16_t>(year)),
                  HMSToSeconds(static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), static_cast<uint8_t>(second))};
  if (stamp.day == kNoDate) return 0;
  const TransferFilesGlobals& files = TransferFilesState();
  AddSecondsToStamp(stamp, stamp, 0, -static_cast<int32_t>(files.TimeZoneHours) * 3600);
  if (stamp.day == kNoDate || stamp.day < files.Epoch.day) return 0;
  int32_t days = 0, seconds = 0;
  StampDifference(stamp, files.Epoch, days, seconds);
  int64_t total = static_cast<int64_t>(days) * kSecondsPerDay + seconds;
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

int32_t UnixSecondsToDosTime(int32_t seconds) noexcept {
  DateStamp stamp;
  const TransferFilesGlobals& files = TransferFilesState();
  AddSecondsToStamp(files.Epoch, stamp, 0, seconds);
  AddSecondsToStamp(stamp, stamp, 0, static_cast<int32_t>(files.TimeZoneHours) * 3600);
  if (stamp.day == kNoDate) return 0;
  int16_t day, month, year;
  DayNumberToDMY(stamp.day, day, month, year);
  // A DOS date starts in 1980: an earlier moment is held to its first
  // moment as a whole, not given 1980 with its own month, day and time.
  if (year < 1980) return static_cast<int32_t>(platform::PackDosDateTime(1980, 1, 1, 0, 0, 0));
  uint8_t h, m, s;
  SecondsToHMS(stamp.seconds, h, m, s);
  return static_cast<int32_t>(platform::PackDosDateTime(year, month, day, h, m, s));
}

}  // namespace services
