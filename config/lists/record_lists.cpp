#include "config/lists/record_lists.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "config/editor_vars.h"
#include "config/files/manager.h"
#include "config/item_screens.h"
#include "config/lists/partial_record.h"
#include "config/records/area_records.h"
#include "config/records/system_records.h"
#include "platform/console/console.h"
#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"
#include "textui/file_utils.h"
#include "textui/form.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace config {

namespace {

constexpr int kNameWidth = 34;
constexpr int kNoteAfterMs = 200;                 // the NOTE stays this long after a change
constexpr int kBasePathNoteMs = 1500;

// ----------------------------------------------------------------- events

void NewEvent() {
  EventRecord& r = AreaRecords().EventBuffer;
  r.Clear();
  for (std::size_t day = 37; day <= 43; ++day) r.bytes[day] = 1;   // ESUNDAY .. ESATURDAY
}

std::string EventThirdColumn() {
  // Three places, so a shorter number leaves no digit of a longer one.
  return "\xB3 " + textui::PadRightTo(textui::IntToText(AreaRecords().EventBuffer.bytes[46]), 3);   // EERROR
}

// -------------------------------------------------------------- bulletins

void NewBulletin() {
  BulletinRecord& r = AreaRecords().BulletinBuffer;
  r.Clear();
  r.SetInt16(37, 1);   // BULLFORUM
  r.SetInt16(68, 0);   // BULLTYPE
}

void FirstBulletin() {
  BulletinRecord& r = AreaRecords().BulletinBuffer;
  r.Clear();
  r.SetPString(0, 36, "{11}Tallowick{0}/{14}ZQ");   // BULLNAME
  r.SetInt16(37, 1);                                // BULLFORUM
  r.SetPString(72, 12, "KIVOINFO");                 // BULLFILE
}

std::string BulletinThirdColumn() {
  return "\xB3 " + textui::IntToTextWidth(AreaRecords().BulletinBuffer.Int16(39), 3);   // BULLACC
}

// ---------------------------------------------------------- message areas

void NewMessageArea() {
  MessageAreaRecord& r = AreaRecords().MessageAreaBuffer;
  r.Clear();
  r.SetInt16(135, 1);                        // MFORUMS
  r.SetInt16(220, 999);                      // SYSOPACC
  r.SetPString(74, 60, kDefaultMessageTag);  // MSGTAG
}

void FirstMessageArea() {
  NewMessageArea();
  MessageAreaRecord& r = AreaRecords().MessageAreaBuffer;
  r.SetPString(0, 36, "General Mail");   // BASENAME
  r.SetPString(232, 42, "1");            // BASEPATH
  r.SetInt16(162, 4);                    // BASERACC
  r.SetInt16(191, 5);                    // BASEWACC
}

std::string MessageAreaThirdColumn() {
  static constexpr std::string_view kKinds[] = {"\xB3 LOCAL ", "\xB3 ECHO  ", "\xB3 NET   ", "\xB3 INET  ",
                                                "\xB3 USENET"};
  const int16_t type = AreaRecords().MessageAreaBuffer.Int16(222);   // AREATYPE
  // A kind the list does not know shows as nothing, over an earlier one.
  if (type < 0 || type > 4) return std::string(kKinds[0].size(), ' ');
  return std::string(kKinds[static_cast<std::size_t>(type)]);
}

// ------------------------------------------------------------- file areas

void NewFileArea() {
  FileAreaRecord& r = AreaRecords().FileAreaBuffer;
  r.Clear();
  r.SetInt16(89, 1);     // FFORUMS
  r.SetInt16(174, 999);  // FSYSACC
}

void FirstFileArea() {
  NewFileArea();
  FileAreaRecord& r = AreaRecords().FileAreaBuffer;
  const std::string& drive = SystemRecords().HomeDrive;
  r.SetPString(0, 35, "New Files");                              // FNAME
  r.SetInt16(116, 4);                                            // FVACC
  r.SetInt16(145, 5);                                            // FDLACC
  r.SetPString(36, 42, drive + "\\KIVOZQ\\FILES\\NEWFILES\\");  // FPATH
  r.SetPString(176, 45, "NEWFILES");                             // FDOSNAME
  // The area's folder, and the files folder above it on a new board; a
  // folder that cannot be made is left for the operator.
  platform::MakeDir(drive + "\\KIVOZQ\\FILES");
  platform::MakeDir(drive + "\\KIVOZQ\\FILES\\NEWFILES");
}

const RecordListKind kEvents{kEventRecordSize, 36,
                             []() noexcept { return AreaRecords().EventBuffer.bytes.data(); },
                             false,
                             "EVENTED.CRS",
                             "One Moment... Adding Event.",
                             "One Moment... Removing Event.",
                             250,
                             NewEvent,
                             NewEvent,
                             43,
                             EventThirdColumn};

const RecordListKind kBulletins{kBulletinRecordSize, 36,
                                []() noexcept { return AreaRecords().BulletinBuffer.bytes.data(); },
                                true,
                                "BULLED.CRS",
                                "One Moment... Adding Bulletin.",
                                "One Moment... Removing Bulletin.",
                                250,
                                NewBulletin,
                                FirstBulletin,
                                43,
                                BulletinThirdColumn};

const RecordListKind kMessageAreas{kMessageAreaRecordSize, 36,
                                   []() noexcept { return AreaRecords().MessageAreaBuffer.bytes.data(); },
                                   true,
                                   "MSGED.CRS",
                                   "One Moment... Adding Area.",
                                   "One Moment... Removing Area.",
                                   0,
                                   NewMessageArea,
                                   FirstMessageArea,
                                   42,
                                   MessageAreaThirdColumn};

const RecordListKind kFileAreas{kFileAreaRecordSize, 35,
                                []() noexcept { return AreaRecords().FileAreaBuffer.bytes.data(); },
                                true,
                                "FILEED.CRS",
                                "One Moment... Adding Area.",
                                "One Moment... Removing Area.",
                                0,
                                NewFileArea,
                                FirstFileArea,
                                0,
                                nullptr};

void Wait(int ms) {
  if (ms > 0) platform::Delay(ms);
}

}  // namespace

std::string EventFileName(int16_t node) { return "KIVODATA\\EVNT_" + textui::IntToText(node) + ".DAT"; }

RecordListEditor::RecordListEditor(const RecordListKind& kind, std::string fileName)
    : kind_(kind), fileName_(std::move(fileName)), file_(kind.recordSize) {}

EventList::EventList(int16_t node) : RecordListEditor(kEvents, EventFileName(node)) {}
EventList::EventList() : EventList(EditorVars().CurrentNode) {}
BulletinList::BulletinList() : RecordListEditor(kBulletins, std::string(kBulletinFileName)) {}
MessageAreaList::MessageAreaList() : RecordListEditor(kMessageAreas, std::string(kMessageAreaFileName)) {}
FileAreaList::FileAreaList() : RecordListEditor(kFileAreas, std::string(kFileAreaFileName)) {}

void RecordListEditor::Fail(int error) {
  platform::RunError(error, fileName_ + ": " + platform::DosErrorText(error));
}

int64_t RecordListEditor::Records() {
  int64_t n = 0;
  if (const int err = file_.Records(n); err != 0) Fail(err);
  return n;
}

void RecordListEditor::ReadAt(int64_t record) {
  int err = file_.Seek(record);
  if (err == 0) err = file_.Read(kind_.buffer());
  if (err != 0) Fail(err);
}

void RecordListEditor::WriteAt(int64_t record) {
  int err = file_.Seek(record);
  if (err == 0) err = file_.Write(kind_.buffer());
  if (err != 0) Fail(err);
}

bool RecordListEditor::Append() {
  const int err = AppendRecord(file_, kind_.buffer());
  if (err == 0) return true;
  if (textui::NoteBoxShown()) textui::HideNoteBox();
  NoteUntilKey("Could not add to " + fileName_ + " (" + platform::DosErrorText(err) + "); nothing was added.");
  return false;
}

int32_t RecordListEditor::RecordsInList() { return ListCount(Records()); }

int RecordListEditor::Init(int16_t x, int16_t y, int16_t width, int16_t rows) {
  Place(x, y, width, rows);

  // The file is opened to learn its size: a folder scan reads the name as
  // a pattern cut to 8.3, so the events of node 1000 would be measured by
  // node 100's file, or by none, and made anew over their records.
  int err = file_.Open(fileName_);
  int64_t bytes = 0;
  if (err == platform::kDosFileNotFound) {
    err = file_.Create(fileName_);
  } else if (err == 0) {
    err = file_.Raw().Size(bytes);
  }
  if (err == 0 && bytes == 0) {
    kind_.firstRecord();
    err = file_.Write(kind_.buffer());
  }
  if (err != 0) {
    file_.Close();
    return err;
  }

  if (kind_.keepBlankTail) KeepBlankTail();
  Count = RecordsInList();
  DrawList();
  TellPartialRecord(fileName_, static_cast<int64_t>(bytes % static_cast<int64_t>(kind_.recordSize)));
  return 0;
}

void RecordListEditor::Done() { file_.Close(); }

void RecordListEditor::KeepBlankTail() {
  const int64_t n = Records();
  if (n > 0) {
    ReadAt(n - 1);
    if (kind_.buffer()[0] == 0) return;
  }
  std::fill_n(kind_.buffer(), kind_.recordSize, 0);
  Append();
}

void RecordListEditor::DrawRow(int16_t x, int16_t y, int32_t row) {
  if (row < 1 || row > Records()) return;
  ReadAt(row - 1);
  const uint8_t* rec = kind_.buffer();
  const std::string name(reinterpret_cast<const char*>(rec + 1), std::min<std::size_t>(rec[0], kind_.nameCapacity));
  BlankRowLine(x, y);
  WriteRowText(x, y, std::to_string(row) + "      ");
  WriteRowText(x + 5, y, "\xB3 " + textui::PadRightTo(name, kNameWidth));
  if (kind_.thirdColumnText) WriteRowText(x + kind_.thirdColumn, y, kind_.thirdColumnText());
}

void RecordListEditor::EditRow(int32_t row) {
  textui::SavedScreen saved;
  auto form = std::make_unique<textui::Form>();
  if (kind_.keepBlankTail) KeepBlankTail();
  if (row >= 1 && row <= Records()) {
    ReadAt(row - 1);
    // The keywords change the buffer with every key; it goes back to the
    // file whether the screen ends by a button or by Esc.
    if (LoadScreen(*form, kind_.editScreen)) {
      PollUntilAccepted(*form);
      WriteAt(row - 1);
    }
  }
  form.reset();
  saved.Restore();
  // Naming the blank last row makes it a real one; a new blank row follows.
  if (kind_.keepBlankTail) KeepBlankTail();
  Count = RecordsInList();
  KeepCurrentInView();
  DrawListRows();
  platform::GotoXY(80, textui::TextScreen().ScreenRows);
}

void RecordListEditor::AddRow(int32_t row) {
  textui::ShowNoteBox(kind_.addingNote);
  Wait(kind_.noteWaitMs);
  const int64_t n = Records();
  const int64_t at = std::clamp<int64_t>(row - 1, 0, n);
  bool added = true;
  if (at < n) {
    // The last record first: if the file cannot grow, nothing has moved.
    ReadAt(n - 1);
    added = Append();
    for (int64_t i = n - 2; added && i >= at; --i) {
      ReadAt(i);
      WriteAt(i + 1);
    }
    if (added) {
      kind_.newRecord();
      WriteAt(at);
    }
  } else {
    kind_.newRecord();
    added = Append();
  }
  if (!added) {
    Count = RecordsInList();
    return;
  }
  if (kind_.keepBlankTail) KeepBlankTail();
  Count = RecordsInList();
  Wait(kNoteAfterMs);
  textui::HideNoteBox();
  DrawAddedRows();
  EditRow(row);
}

void RecordListEditor::RemoveRow(int32_t row) {
  if (Count <= 1) return;
  const int64_t n = Records();
  if (row < 1 || row > n) return;
  textui::ShowNoteBox(kind_.removingNote);
  Wait(kind_.noteWaitMs);
  for (int64_t i = row; i < n; ++i) {
    ReadAt(i);
    WriteAt(i - 1);
  }
  if (const int err = CutToRecords(file_, n - 1); err != 0) Fail(err);
  Wait(kNoteAfterMs);
  textui::HideNoteBox();
  if (kind_.keepBlankTail) KeepBlankTail();
  // The highlight moves to the row above the one removed (row 1 stays).
  RedrawRecounted(RecordsInList());
}

void FileAreaList::Manage() {
  textui::SavedScreen saved;
  // The area's record is read without stopping on an error: a record that
  // cannot be read is an area without a folder.
  textui::ClearIOResult();
  platform::RecordFile& f = File();
  FileAreaRecord& area = AreaRecords().FileAreaBuffer;
  const bool readable = Current >= 1 && f.Seek(Current - 1) == 0 && f.Read(area.bytes.data()) == 0;
  const std::string folder = readable ? area.PString(36, 42) : std::string();   // FPATH
  // An empty folder would be the drive's root: no area lives there.
  if (folder.empty() || !textui::DirExists(folder)) {
    textui::HideMouseCursor();
    NoteFor("Base Path Does not exist!", kBasePathNoteMs);
    textui::ShowMouseCursor();
  } else {
    ManageFileArea(Current);
  }
  saved.Restore();
  platform::GotoXY(80, textui::TextScreen().ScreenRows);
}

}  // namespace config
