// The board's users: one record each in "KIVODATA\KIVOUSER.DAT" and, beside
// it, the name index "KIVOUSER.CRC" of two CRC-32 values per user (of the
// name and of the alias), by which the board finds a caller.  The board
// program reads both files as they are laid out here, so their layout is
// kept exactly: no header, user n at record n of each.  Inserting or
// removing a user rewrites the user file as a whole through the work file
// "KIVOUSER.TMP", which then takes the user file's place in one step.
//
// Passwords are kept in KIVOUSER.DAT as plain text because that is how the
// board program reads them; nothing here shows, logs or copies them
// anywhere else.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/records/user_record.h"
#include "platform/dos/file.h"

namespace config {

inline constexpr std::string_view kUserFolder = "KIVODATA\\";
inline constexpr std::string_view kUserDataName = "KIVOUSER.DAT";
inline constexpr std::string_view kUserIndexName = "KIVOUSER.CRC";
inline constexpr std::string_view kUserWorkName = "KIVOUSER.TMP";
constexpr std::size_t kUserIndexEntrySize = 8;
constexpr std::size_t kUserFolderCapacity = 52;
// Users are moved in blocks of this many records (8220 bytes).
constexpr int kUserBlockRecords = 15;
// The board numbers its users in 16 bits: the user file never grows past
// this many.
constexpr int64_t kMostUsers = 65535;
constexpr int64_t kUserNotFound = -1;

// Reflected CRC-32 on the polynomial EDB88320h; the table is built by the
// compiler.  One step: table[(crc xor byte) and 255] xor (crc shr 8).
const std::array<uint32_t, 256>& Crc32Table() noexcept;
uint32_t Crc32Step(uint32_t crc, uint8_t byte) noexcept;
// The index value of a name: the name trimmed and upper-cased, its length
// byte and then its characters run through Crc32Step from 0, not inverted.
// Case and blanks around a name do not change it; an empty name gives 0.
uint32_t UserNameCrc(std::string_view text);

// The record a new user file starts with: all zero, the seven daily limits
// and ratios none (-1).
UserRecord BlankUserRecord() noexcept;

struct AppliedLimitsState {
  // DAILY_FILES and DAILY_KILOS of the access profile applied last; -1 at
  // first.
  int16_t AppliedDailyFiles = -1, AppliedDailyKilos = -1;
};

// The module's state.  Tests put it back with ResetAppliedLimits.
AppliedLimitsState& AppliedLimits() noexcept;
// No profile applied yet: both -1.
void ResetAppliedLimits() noexcept;
// Takes the highest named profile at or below the level (a level above 999
// takes the highest named one) from "KIVODATA\ACCPROF.DAT" into the two
// values.  False, with both left as they were, when the level is negative,
// the file cannot be read or no profile at or below the level is named.
bool ApplyAccessProfile(int16_t level);

class UserBase {
 public:
  UserBase() = default;
  ~UserBase();
  UserBase(const UserBase&) = delete;
  UserBase& operator=(const UserBase&) = delete;

  // Resets the user-group values and opens both files in the folder.  A
  // missing user file is made with one blank user, unless the work file is
  // there: then an insert or removal was broken off after the old file was
  // erased, and the work file, which holds the users, becomes the user
  // file.  A missing index is made empty.  0, or the DOS error on
  // FileName(); then
  // both files are closed.  The buffer holds a blank user.
  int Init(std::string_view folder = kUserFolder);
  void Done() noexcept;

  // Whole users in the user file (0 when it cannot be measured).
  int64_t UserCount();
  // The bytes after the last whole user of a file cut inside a record:
  // they are no user, and they stay behind the last user as they are.
  int64_t PartialRecordBytes();
  // Whether the index holds exactly one entry per user and every entry is
  // that user's name and alias.
  bool UserIndexMatches();
  // Makes the index anew from every user; the new index takes the old one's
  // place in one step, so a failure leaves the old index.  0 or the error.
  int RebuildUserIndex();

  // User n into the buffer / the buffer as user n with its index entry.  A
  // failure beeps and gives the DOS error; a failed read leaves the buffer
  // as it was.  A user is written at most one past the last (100 beyond).
  int ReadUser(int64_t n);
  int WriteUser(int64_t n);
  void CopyToCurrentUser() noexcept;
  void CopyFromCurrentUser() noexcept;

  // The first user from `start` on whose upper-cased name, a bar and
  // upper-cased alias, cut to 36 characters, hold the trimmed upper-cased
  // text; kUserNotFound for none, an empty text, a start past the end or a
  // read failure.  The search does not wrap round to user 0.
  int64_t FindUser(int64_t start, std::string_view text);

  // An all-zero user before user n (n past the last appends) / user n taken
  // out, through the work file.  Neither touches the index.  0, or the DOS
  // error on FileName(), and then the user file is as it was.  DeleteUser
  // of a user that is not there is 100 and changes nothing.
  int InsertBlankUser(int64_t n);
  int DeleteUser(int64_t n);

  // Whether Init took the users back from the work file.
  bool RecoveredFromWorkFile() const noexcept { return recovered_; }
  // The file the last error was on.
  const std::string& FileName() const noexcept { return failed_; }
  std::string DataFileName() const { return folder_ + std::string(kUserDataName); }
  std::string IndexFileName() const { return folder_ + std::string(kUserIndexName); }
  std::string WorkFileName() const { return folder_ + std::string(kUserWorkName); }

  UserRecord Buffer;

 private:
  int Failed(const std::string& file, int error);
  // Every user's index entry, in order.
  int IndexImage(std::string& image);
  // The work file made by `fill` from the user file, then put in its place.
  template <class Fill>
  int RewriteThroughWorkFile(Fill&& fill);

  std::string folder_{kUserFolder};
  platform::RecordFile data_{kUserRecordSize};
  platform::RecordFile index_{kUserIndexEntrySize};
  bool recovered_ = false;
  std::string failed_;
};

}  // namespace config
