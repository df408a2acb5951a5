// The file side of the transfer engine.  The file to send is read, and a
// received file written, through one 8192-byte window, so the line never
// waits for a disk access of one block; received files are created under the
// existing-file policy; the default next-file hook walks a wildcard mask; and
// YMODEM headers get their dates as 12 octal digits of seconds since 1970.
// Everything reports through the port's ReportError into LinkStatus.  All
// file names go through the DOS path layer, so nothing is read or written
// outside a drive's root.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "services/system/calendar.h"
#include "services/transfer/engine.h"

namespace services {

// Fills the window after the end of a file to send, so a short last block
// is padded with it.
constexpr uint8_t PadChar = 0x1A;
// The module's state.
struct TransferFilesGlobals {
  // Hours between a file's local time and the time a YMODEM header carries
  // (subtracted when sending, added back on reception).
  uint8_t TimeZoneHours = 0;
  // 1 January 1970 00:00:00: day 25567 from 1900-01-01, set again by
  // TransferUnitInit.
  DateStamp Epoch{25567, 0};
};
TransferFilesGlobals& TransferFilesState() noexcept;
// Module start-up: sets Epoch.
void TransferUnitInit() noexcept;
// Tests: TimeZoneHours 0 and Epoch as the start-up sets it.
void ResetTransferFiles() noexcept;

// The engine's file operations (its virtual operations call these).
// FileName, opened for reading; FileSize, BytesRemaining and FileDate from it.
void OpenFileToSend(TransferEngine& e);
// count bytes from FilePos into block; TRUE when the file ends within the
// block, count then being the real data bytes (the rest is PadChar).  A read
// error gives TRUE with count 0 and the error in LinkStatus.
bool ReadFileBlock(TransferEngine& e, uint8_t* block, uint16_t& count);
void CloseFileSent(TransferEngine& e);
// Decides FileName under ExistingFilePolicy and creates the work file
// (WorkName, new, mode 0600) beside it that the reception writes.
void CreateReceivedFile(TransferEngine& e);
// Stores count bytes at FilePos; FALSE on success, TRUE when an error was
// reported.
bool WriteFileBlock(TransferEngine& e, const uint8_t* block, uint16_t count);
// Writes what the window still holds and closes; FileSize and FileDate of
// the work file as it is on disk.
void CloseReceivedFile(TransferEngine& e);
// Renames the closed work file onto FileName (replacing an older file only
// when ExistingFilePolicy says overwrite); FALSE, with the error reported
// and the work file erased, when that fails.
bool PlaceReceivedFile(TransferEngine& e);
// Closes and erases the work file of a reception that did not complete.
void DiscardReceivedFile(TransferEngine& e);

// The default next-file hook: the entries matching FileMask, one a call.
bool NextFileByMask(TransferEngine& e, std::string& name);

// 12 octal digits, the first always 0.
std::string LongToOctal(int32_t value);
// The value of an octal number of at most 11 significant digits that fits
// 31 bits; 0 for anything else.
int32_t OctalToLong(std::string_view text);
// Without trailing characters of code 32 or below, and without leading ones
// of code 32 or below or "0".
std::string TrimNumberText(std::string_view text);
// Seconds since 1970 of a packed DOS date and time (0 for one that is not a
// date); TimeZoneHours is taken off.
int32_t DosTimeToUnixSeconds(int32_t packed) noexcept;
// The packed DOS date and time of seconds since 1970, TimeZoneHours added;
// a moment before 1980 gives 1980-01-01 00:00:00; 0 when the result is off
// the calendar.
int32_t UnixSecondsToDosTime(int32_t seconds) noexcept;

}  // namespace services
