#include "config/lists/user_base.h"

#include <algorithm>
#include <vector>

#include "config/editor.h"
#include "config/editor_vars.h"
#include "config/lists/partial_record.h"
#include "config/lists/profile_list.h"
#include "config/records/profile_record.h"
#include "platform/dos/path.h"
#include "textui/strings.h"

namespace config {

AppliedLimitsState& AppliedLimits() noexcept {
  static AppliedLimitsState state;
  return state;
}

void ResetAppliedLimits() noexcept { AppliedLimits() = AppliedLimitsState{}; }

namespace {

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kCrc32Table = MakeCrc32Table();
static_assert(kCrc32Table[1] == 0x77073096u && kCrc32Table[255] == 0x2D02EF8Du);

constexpr std::size_t kNameOffset = 0, kAliasOffset = 37, kNameCapacity = 36;
constexpr std::size_t kFindWidth = 36;
constexpr std::size_t kBlockBytes = kUserBlockRecords * kUserRecordSize;

void PutUint32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string IndexEntry(const uint8_t* user) {
  const ImageView v(const_cast<uint8_t*>(user), kUserRecordSize);
  std::string e;
  PutUint32(e, UserNameCrc(v.PString(kNameOffset, kNameCapacity)));
  PutUint32(e, UserNameCrc(v.PString(kAliasOffset, kNameCapacity)));
  return e;
}

// Copies up to `count` users (all that follow when count is negative) from
// user `first` of one file to the position of the other, a block at a time;
// a part of a record at the end is not a user and is not copied.
int CopyUsers(platform::DosFile& from, int64_t first, int64_t count, platform::DosFile& to) {
  std::vector<uint8_t> block(kBlockBytes);
  if (const int e = from.Seek(first * static_cast<int64_t>(kUserRecordSize))) return e;
  while (count != 0) {
    std::size_t want = block.size();
    if (count > 0) want = std::min<std::size_t>(want, static_cast<std::size_t>(count) * kUserRecordSize);
    std::size_t got = 0;
    if (const int e = from.Read(block.data(), want, &got)) return e;
    got -= got % kUserRecordSize;
    if (got == 0) break;
    if (const int e = to.Write(block.data(), got)) return e;
    if (count > 0) count -= static_cast<int64_t>(got / kUserRecordSize);
  }
  return 0;
}

}  // namespace

const std::array<uint32_t, 256>& Crc32Table() noexcept { return kCrc32Table; }

uint32_t Crc32Step(uint32_t crc, uint8_t byte) noexcept { return kCrc32Table[(crc ^ byte) & 0xFF] ^ (crc >> 8); }

uint32_t UserNameCrc(std::string_view text) {
  // The length byte of a string of at most 255 characters comes first.
  std::string t = textui::Trim(textui::UpperCase(text));
  if (t.size() > 255) t.resize(255);
  uint32_t crc = Crc32Step(0, static_cast<uint8_t>(t.size()));
  for (char c : t) crc = Crc32Step(crc, static_cast<uint8_t>(c));
  return crc;
}

UserRecord BlankUserRecord() noexcept {
  UserRecord r;
  // DAILYTIME, RATIO_FUP, RATIO_FDOWN, RATIO_KUP, RATIO_KDOWN, DAILYFILES, DAILYKILOS
  for (std::size_t off = 340; off <= 352; off += 2) r.SetInt16(off, -1);
  return r;
}

bool ApplyAccessProfile(int16_t level) {
  if (level < 0) return false;
  std::string table;
  if (platform::ReadWholeFile(kProfileFileName, table) != 0) return false;
  const int top = std::min<int>(level, kProfileLevels - 1);
  bool applied = false;
  for (int l = 0; l <= top; ++l) {
    const std::size_t off = static_cast<std::size_t>(l) * kAccessProfileSize;
    // A short file holds the levels it reaches; the rest are not named.
    if (off + kAccessProfileSize > table.size()) break;
    const ImageView p(reinterpret_cast<uint8_t*>(table.data()) + off, kAccessProfileSize);
    if (p.Byte(kProfileName) == 0) continue;
    AppliedLimits().AppliedDailyFiles = p.Int16(kProfileDailyFiles);
    AppliedLimits().AppliedDailyKilos = p.Int16(kProfileDailyKilos);
    applied = true;
  }
  return applied;
}

UserBase::~UserBase() { Done(); }

int UserBase::Failed(const std::string& file, int error) {
  failed_ = file;
  return error;
}

int UserBase::Init(std::string_view folder) {
  Done();
  ResetUserGroupVariables();
  folder_ = std::string(folder.substr(0, kUserFolderCapacity));
  recovered_ = false;
  failed_ = DataFileName();

  int err = data_.Open(DataFileName());
  if (err == platform::kDosFileNotFound) {
    if (platform::ResolvePath(WorkFileName(), platform::Lookup::Existing).error == 0 &&
        platform::ReplaceFile(WorkFileName(), DataFileName()) == 0) {
      recovered_ = true;
      err = data_.Open(DataFileName());
    } else {
      err = data_.Create(DataFileName());
      Buffer = BlankUserRecord();
      if (err == 0) err = data_.Write(Buffer.bytes.data());
    }
  }
  if (err != 0) {
    data_.Close();
    return Failed(DataFileName(), err);
  }

  err = index_.Open(IndexFileName());
  if (err == platform::kDosFileNotFound) err = index_.Create(IndexFileName());
  if (err != 0) {
    Done();
    return Failed(IndexFileName(), err);
  }
  Buffer = BlankUserRecord();
  return 0;
}

void UserBase::Done() noexcept {
  if (data_.IsOpen()) data_.Close();
  if (index_.IsOpen()) index_.Close();
}

int64_t UserBase::PartialRecordBytes() { return config::PartialRecordBytes(data_); }

int64_t UserBase::UserCount() {
  int64_t n = 0;
  return data_.Records(n) == 0 ? n : 0;
}

int UserBase::IndexImage(std::string& image) {
  image.clear();
  std::vector<uint8_t> block(kBlockBytes);
  platform::DosFile& f = data_.Raw();
  if (const int e = f.Seek(0)) return e;
  for (;;) {
    std::size_t got = 0;
    if (const int e = f.Read(block.data(), block.size(), &got)) return e;
    for (std::size_t at = 0; at + kUserRecordSize <= got; at += kUserRecordSize) image += IndexEntry(block.data() + at);
    if (got < block.size()) return 0;
  }
}

bool UserBase::UserIndexMatches() {
  std::string expected;
  if (IndexImage(expected) != 0) return false;
  platform::DosFile& f = index_.Raw();
  int64_t size = 0;
  if (f.Size(size) != 0 || size != static_cast<int64_t>(expected.size())) return false;
  std::string held(expected.size(), '\0');
  std::size_t got = 0;
  if (f.Seek(0) != 0 || f.Read(held.data(), held.size(), &got) != 0 || got != held.size()) return false;
  return held == expected;
}

int UserBase::RebuildUserIndex() {
  std::string image;
  if (const int e = IndexImage(image)) return Failed(DataFileName(), e);
  index_.Close();
  const int err = platform::WriteWholeFile(IndexFileName(), image);
  // Open again whatever happened: on a failure the old index is still there.
  const int reopened = index_.Open(IndexFileName());
  if (err != 0) return Failed(IndexFileName(), err);
  if (reopened != 0) return Failed(IndexFileName(), reopened);
  return 0;
}

int UserBase::ReadUser(int64_t n) {
  int err = n < 0 ? platform::kDosReadPastEnd : data_.Seek(n);
  if (err == 0) err = data_.Read(Buffer.bytes.data());
  if (err != 0) {
    Beep();
    return Failed(DataFileName(), err);
  }
  return 0;
}

int UserBase::WriteUser(int64_t n) {
  // A user beyond the one after the last would leave a gap of nameless
  // users, and the index out of step.
  const int64_t count = UserCount();
  int err = 0;
  if (n < 0 || n > count) {
    err = platform::kDosReadPastEnd;
  } else if (n == count) {
    err = AppendRecord(data_, Buffer.bytes.data());
  } else {
    err = data_.Seek(n);
    if (err == 0) err = data_.Write(Buffer.bytes.data());
  }
  if (err != 0) {
    Beep();
    return Failed(DataFileName(), err);
  }
  const std::string entry = IndexEntry(Buffer.bytes.data());
  err = index_.Seek(n);
  if (err == 0) err = index_.Write(entry.data());
  if (err != 0) {
    Beep();
    return Failed(IndexFileName(), err);
  }
  return 0;
}

void UserBase::CopyToCurrentUser() noexcept { UserRecords().CurrentUser = Buffer; }
void UserBase::CopyFromCurrentUser() noexcept { Buffer = UserRecords().CurrentUser; }

int64_t UserBase::FindUser(int64_t start, std::string_view text) {
  const std::string t = textui::Trim(textui::UpperCase(text));
  if (t.empty() || start < 0) return kUserNotFound;
  std::vector<uint8_t> block(kBlockBytes);
  platform::DosFile& f = data_.Raw();
  if (f.Seek(start * static_cast<int64_t>(kUserRecordSize)) != 0) return kUserNotFound;
  int64_t user = start;
  for (;;) {
    std::size_t got = 0;
    if (f.Read(block.data(), block.size(), &got) != 0) {
      Beep();
      return kUserNotFound;
    }
    for (std::size_t at = 0; at + kUserRecordSize <= got; at += kUserRecordSize, ++user) {
      const ImageView v(block.data() + at, kUserRecordSize);
      std::string joined = textui::UpperCase(v.PString(kNameOffset, kNameCapacity)) + "|" +
                           textui::UpperCase(v.PString(kAliasOffset, kNameCapacity));
      if (joined.size() > kFindWidth) joined.resize(kFindWidth);
      if (joined.find(t) != std::string::npos) return user;
    }
    if (got < block.size()) return kUserNotFound;
  }
}

template <class Fill>
int UserBase::RewriteThroughWorkFile(Fill&& fill) {
  const std::string work = WorkFileName();
  // A work file left by a run that was broken off holds nothing the user
  // file does not (Init has taken back any that does).
  platform::EraseFile(work);
  std::string part;
  if (const int e = ReadPartialRecord(data_, part)) return Failed(DataFileName(), e);
  platform::DosFile tmp;
  if (const int e = tmp.CreateNew(work)) return Failed(work, e);
  int err = fill(tmp);
  // A partial record at the end stays behind the last user.
  if (err == 0 && !part.empty()) err = tmp.Write(part.data(), part.size());
  if (err == 0) err = tmp.Flush();
  const int closed = tmp.Close();
  if (err == 0) err = closed;
  if (err == 0) err = platform::ReplaceFile(work, DataFileName());
  if (err != 0) {
    platform::EraseFile(work);
    return Failed(work, err);
  }
  if (const int e = data_.Open(DataFileName())) return Failed(DataFileName(), e);
  return 0;
}

int UserBase::InsertBlankUser(int64_t n) {
  const int64_t count = UserCount();
  n = std::clamp<int64_t>(n, 0, count);
  return RewriteThroughWorkFile([&](platform::DosFile& tmp) {
    if (const int e = CopyUsers(data_.Raw(), 0, n, tmp)) return e;
    const std::vector<uint8_t> zero(kUserRecordSize, 0);
    if (const int e = tmp.Write(zero.data(), zero.size())) return e;
    return CopyUsers(data_.Raw(), n, -1, tmp);
  });
}

int UserBase::DeleteUser(int64_t n) {
  if (n < 0 || n >= UserCount()) return Failed(DataFileName(), platform::kDosReadPastEnd);
  return RewriteThroughWorkFile([&](platform::DosFile& tmp) {
    if (const int e = CopyUsers(data_.Raw(), 0, n, tmp)) return e;
    return CopyUsers(data_.Raw(), n + 1, -1, tmp);
  });
}

}  // namespace config
