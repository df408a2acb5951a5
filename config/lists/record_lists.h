// The list editors of the four plain record files: the timed events of a
// node, the bulletins, the message areas and the file areas.  Each list
// works directly on its open file, one record at a time through the record
// buffer the field keywords reach: adding inserts a record before the
// current row by moving the later ones up, removing moves them down and
// shortens the file, and every change is written at once.  Three of the
// files always end with one blank record, the row on which a new entry is
// named.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/file.h"
#include "config/lists/list_frame.h"

namespace config {

// What sets one record file's list apart from its sisters.
struct RecordListKind {
  std::size_t recordSize;
  std::size_t nameCapacity;          // of the name that starts each record
  uint8_t* (*buffer)() noexcept;     // the record buffer the keywords reach
  bool keepBlankTail;
  std::string_view editScreen;
  std::string_view addingNote, removingNote;
  int noteWaitMs;                    // once the NOTE box is shown
  void (*newRecord)();               // fill the buffer with a new record
  void (*firstRecord)();             // ... with the first record of a new file
  int thirdColumn;                   // offset from the row's x; 0 for none
  std::string (*thirdColumnText)();  // from the buffer
};

class RecordListEditor : public ListEditorFrame {
 public:
  ~RecordListEditor() override = default;

  // Opens the file (a missing or empty one is created with the kind's first
  // record), frames the list and draws it; a file that ends in a partial
  // record is told once (the partial record is not a row).  0, or the DOS error that kept
  // the file from being opened or created; then nothing is drawn and the
  // list must not be used.
  int Init(int16_t x, int16_t y, int16_t width, int16_t rows);
  // Closes the file; every change is on disk already.
  void Done() override;
  // The record of the row on its edit screen; it is written back however
  // the screen ends.
  void EditRow(int32_t row) override;
  // A new record before the row, then edited.
  void AddRow(int32_t row) override;
  // The row's record taken out; the last record is never removed.
  void RemoveRow(int32_t row) override;
  // Draws one row; the caller hides the mouse pointer around it.
  void DrawRow(int16_t x, int16_t y, int32_t row) override;

  // Appends a blank record when the file is empty or its last record is
  // named; the buffer then holds that blank record or the last record.
  // Only for the kinds that keep one.
  void KeepBlankTail();

  const std::string& FileName() const noexcept { return fileName_; }

 protected:
  RecordListEditor(const RecordListKind& kind, std::string fileName);
  platform::RecordFile& File() noexcept { return file_; }

 private:
  int64_t Records();
  void ReadAt(int64_t record);
  void WriteAt(int64_t record);
  // Writes the buffer after the last record; when the file cannot grow it
  // is as it was, the operator is told, and false comes back.
  bool Append();
  // The rows the file gives.
  int32_t RecordsInList();
  [[noreturn]] void Fail(int error);

  const RecordListKind& kind_;
  std::string fileName_;
  platform::RecordFile file_;
};

// "KIVODATA\EVNT_<n>.DAT": the timed events of node n.
std::string EventFileName(int16_t node);
inline constexpr std::string_view kBulletinFileName = "KIVODATA\\BULLBASE.DAT";
inline constexpr std::string_view kMessageAreaFileName = "KIVODATA\\MSGBASE.DAT";
inline constexpr std::string_view kFileAreaFileName = "KIVODATA\\FILEBASE.DAT";

// The tag written into every new message area.
inline constexpr std::string_view kDefaultMessageTag = "Tallowick/ZQ 1.04 | Number One by Default!";

class EventList final : public RecordListEditor {
 public:
  // The events of a node (the node being edited by default).
  explicit EventList(int16_t node);
  EventList();
};

class BulletinList final : public RecordListEditor {
 public:
  BulletinList();
};

class MessageAreaList final : public RecordListEditor {
 public:
  MessageAreaList();
};

class FileAreaList final : public RecordListEditor {
 public:
  FileAreaList();
  // Hands the current row's area to the file area manager; an area whose
  // folder does not exist is refused with a NOTE.
  void Manage() override;
};

}  // namespace config
