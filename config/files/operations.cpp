#include "config/files/operations.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "config/files/databases.h"
#include "config/files/entry_swap.h"
#include "config/files/manager.h"
#include "config/item_screens.h"
#include "config/lists/record_lists.h"
#include "platform/console/console.h"
#include "platform/dos/file_identity.h"
#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"
#include "textui/file_utils.h"
#include "textui/form.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace config {

FileOperationsState& FileOperations() noexcept {
  static FileOperationsState state;
  return state;
}

void ResetFileOperations() noexcept { FileOperations() = FileOperationsState{}; }

namespace {

constexpr int kWorkingNoteMs = 1500;
constexpr int kResultNoteMs = 1000;
constexpr std::size_t kName = 0, kNameCapacity = 12, kDownloads = 46;
constexpr std::size_t kPickNameWidth = 34;

std::string FolderOf(const FileAreaRecord& r) { return r.PString(36, 42); }   // FPATH

bool Marked(const FileEntry& e) { return e.Int16(kEntryMark) == 1; }

// A folder as the file system names it, for comparing two spellings.
std::string WithoutSeparator(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/') &&
         !(folder.size() == 3 && folder[1] == ':'))
    folder.pop_back();
  return folder;
}

bool SameFolder(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (platform::ExpandDosPath(a) == platform::ExpandDosPath(b)) return true;
  return platform::SameFile(WithoutSeparator(a), WithoutSeparator(b));
}

bool AnyMarked(FileEntryList& list) {
  for (int32_t i = 1; i <= list.EntryCount; ++i) {
    list.ReadEntry(i);
    if (Marked(list.Entry())) return true;
  }
  return false;
}

int ReadAreaRecord(int32_t areaRow, FileAreaRecord& into) {
  platform::RecordFile areas(kFileAreaRecordSize);
  int err = areas.Open(kFileAreaFileName, platform::DosFile::Mode::Read);
  if (err == 0) err = areas.Seek(areaRow - 1);
  if (err == 0) err = areas.Read(into.bytes.data());
  areas.Close();
  return err;
}

}  // namespace

// ---------------------------------------------------------------- delete

void DeleteMarkedFiles(FileEntryList& list) {
  if (list.Count <= 1) return;
  textui::ShowNoteBox("Deleting Marked Files.");
  const std::string folder = FolderOf(AreaRecords().FileAreaBuffer);
  FileOperations().LastIoError = 0;
  bool anyMarked = false;
  int32_t erased = 0;
  for (int32_t i = 1; i <= list.EntryCount;) {
    list.ReadEntry(i);
    if (!Marked(list.Entry())) {
      ++i;
      continue;
    }
    anyMarked = true;
    const std::string name = list.Entry().PString(kName, kNameCapacity);
    // The entry's name may have been edited: only a file of this folder
    // is ever erased.
    const int err = IsPlainFileName(name) ? platform::EraseFile(folder + name) : platform::kDosAccessDenied;
    FileOperations().LastIoError = static_cast<int16_t>(err);
    if (err != 0) break;
    ++erased;
    if (i != list.EntryCount) {
      list.ReadEntry(list.EntryCount);
      list.WriteEntry(i);
    }
    --list.EntryCount;
  }
  platform::Delay(kWorkingNoteMs);
  textui::HideNoteBox();
  if (FileOperations().LastIoError != 0) NoteFor("ERROR DELETING FILES!", kResultNoteMs);
  if (erased > 0) list.SortArea();
  else if (!anyMarked) NoteFor("No Marked Files Found.", kResultNoteMs);

  list.Count = list.EntryCount;
  if (list.Current > list.Count) list.Current = list.Top = 1;
  if (list.Top + list.Rows > list.Count && list.Top > 1) --list.Top;
  list.KeepCurrentInView();
  list.DrawList();
}

// ---------------------------------------------------------------- orphan

void OrphanMarkedFiles(FileEntryList& list) {
  if (list.Count <= 1) return;
  textui::ShowNoteBox("Orphaning Marked Files.");
  bool anyMarked = false;
  for (int32_t i = 1; i <= list.EntryCount; ++i) {
    list.ReadEntry(i);
    FileEntry& e = list.Entry();
    if (!Marked(e)) continue;
    anyMarked = true;
    e.SetPString(kEntryDesc, kEntryDescCapacity, "");
    e.SetInt16(kDownloads, 0);
    e.SetInt16(kEntryStatus, 0);
    list.WriteEntry(i);
  }
  platform::Delay(kWorkingNoteMs);
  textui::HideNoteBox();
  if (anyMarked) {
    list.SortArea();
    list.Current = list.Top = 1;
  } else {
    NoteFor("No Marked Files Found.", kResultNoteMs);
  }
  list.Count = list.EntryCount;
  list.DrawListRows();
}

// ------------------------------------------------------------ pick list

int AreaPickList::Init(int16_t x, int16_t y, int16_t width, int16_t rows) {
  Place(x, y, width, rows);
  int err = 0;
  if (textui::FileSizeOf(kFileAreaFileName) == 0) {
    err = file_.Create(kFileAreaFileName);
    if (err == 0) {
      const FileAreaRecord blank;
      err = file_.Write(blank.bytes.data());
    }
  } else {
    err = file_.Open(kFileAreaFileName);
  }
  int64_t n = 0;
  if (err == 0) err = file_.Records(n);
  if (err != 0) {
    file_.Close();
    return err;
  }
  Count = ListCount(n);
  DrawList();
  return 0;
}

void AreaPickList::Done() { file_.Close(); }

bool AreaPickList::ReadRecord(int32_t row) {
  if (row < 1 || row > Count) return false;
  int err = file_.Seek(row - 1);
  if (err == 0) err = file_.Read(AreaRecords().FileAreaBuffer.bytes.data());
  if (err != 0) platform::RunError(err, std::string(kFileAreaFileName) + ": " + platform::DosErrorText(err));
  return true;
}

void AreaPickList::DrawRow(int16_t x, int16_t y, int32_t row) {
  if (!ReadRecord(row)) return;
  const std::string name = textui::PadRightTo(AreaRecords().FileAreaBuffer.PString(0, 35), kPickNameWidth);   // FNAME
  BlankRowLine(x, y);
  WriteRowText(x, y, std::to_string(row) + "      ");
  WriteRowText(x + 5, y, "\xB3  " + name);
}

bool PickTargetArea() {
  textui::SavedScreen saved;
  auto form = std::make_unique<textui::Form>();
  bool chosen = false;
  if (LoadScreen(*form, "COPYMAN.CRS")) {
    if (form->Current) form->Current->Hide();
    textui::HideMouseCursor();
    AreaPickList areas;
    const int err = areas.Init(8, 7, 52, 11);
    textui::ShowMouseCursor();
    if (err != 0) {
      NoteUntilKey("Cannot use " + std::string(kFileAreaFileName) + " (" + platform::DosErrorText(err) + ").");
    } else {
      int b = 0;
      for (;;) {
        const int16_t code = textui::ListFormPoll(areas, *form);
        if (code == textui::kListPollNone) continue;
        b = code == textui::kListPollEscape ? 2 : textui::TextToInt(form->CurrentFieldName());
        if (b == 1 || b == 2) break;
      }
      chosen = areas.ReadRecord(areas.Current) && b == 1;
      areas.Done();
    }
  }
  form.reset();
  saved.Restore();
  return chosen;
}

// ------------------------------------------------------------------ copy

namespace {

// Copies the marked files of the managed area into the target's folder;
// false when one of them could not be copied.
bool CopyMarkedFilesOver(FileEntryList& list, const std::string& from, const std::string& to) {
  for (int32_t i = 1; i <= list.EntryCount; ++i) {
    list.ReadEntry(i);
    if (!Marked(list.Entry())) continue;
    const std::string name = list.Entry().PString(kName, kNameCapacity);
    textui::ShowNoteBox("COPYING FILE [" + name + "]");
    const int err = IsPlainFileName(name) ? textui::CopyFile(from + name, to + name) : platform::kDosAccessDenied;
    textui::HideNoteBox();
    if (err != 0) return false;
  }
  return true;
}

// The target area's database written with the copied entries joined to
// its own: a copy over a file of the same name takes that file's place.
void SaveTargetDatabase(FileEntryList& list, EntrySwapFile& saved, int32_t n) {
  std::unordered_map<std::string, int32_t> placeOf;
  for (int32_t i = 1; i <= list.EntryCount; ++i) {
    list.ReadEntry(i);
    placeOf.emplace(textui::UpperCase(list.Entry().PString(kName, kNameCapacity)), i);
  }
  for (int32_t i = 1; i <= n; ++i) {
    saved.Read(i, list.Entry());
    if (!Marked(list.Entry())) continue;
    list.Entry().SetInt16(kEntryMark, 0);
    const std::string name = textui::UpperCase(list.Entry().PString(kName, kNameCapacity));
    auto [place, added] = placeOf.emplace(name, list.EntryCount + 1);
    if (added) ++list.EntryCount;
    list.WriteEntry(place->second);
  }
  list.SortArea();
  const std::string target = AreaRecords().FileAreaBuffer.PString(176, 45);   // FDOSNAME
  if (const std::string refusal = list.SaveRefusal(); !refusal.empty()) {
    NoteUntilKey("The copies have no descriptions there: " + refusal + ".");
  } else {
    std::string failed;
    if (const int err = SaveAreaDatabase(list.Swap(), list.EntryCount, target, &failed); err != 0)
      NoteUntilKey(DatabaseWriteNote(err, failed, target, "the copies have no descriptions there"));
  }
}

}  // namespace

void CopyMarkedFiles(FileEntryList& list) {
  if (!AnyMarked(list)) {
    NoteFor("No Marked Files Found.", kWorkingNoteMs);
    textui::FormEngine().LastKey = 0;
    return;
  }
  if (const int err = ReadAreaRecord(list.AreaRow, AreaRecords().FileAreaBuffer); err != 0) {
    platform::RunError(err, std::string(kFileAreaFileName) + ": " + platform::DosErrorText(err));
  }
  FileAreaRecord& ownArea = FileOperations().SavedAreaRecord;
  ownArea = AreaRecords().FileAreaBuffer;
  // Whatever happens, the manager goes on with its own area.
  struct Restore {
    ~Restore() {
      AreaRecords().FileAreaBuffer = FileOperations().SavedAreaRecord;
      textui::FormEngine().LastKey = 0;
    }
  } restore;

  const bool ok = PickTargetArea();
  if (!ok) return;
  const std::string from = FolderOf(ownArea), to = FolderOf(AreaRecords().FileAreaBuffer);
  if (SameFolder(from, to)) {
    NoteFor("CANNOT COPY TO SAME DIRECTORY.", kWorkingNoteMs);
    return;
  }
  // A blank row, or an area whose folder is gone, has nowhere to copy to:
  // no file can be copied there.
  if (to.empty() || !textui::DirExists(to)) {
    NoteFor("ERROR COPYING FILES!", kResultNoteMs);
    return;
  }
  // Made before any file is copied, so that its failure changes nothing.
  EntrySwapFile saved;
  if (const int err = saved.Create(kSavedEntrySwapName); err != 0) {
    NoteUntilKey("VIRTUAL MEMORY ERROR: cannot make " + std::string(kSavedEntrySwapName) + " (" +
                 platform::DosErrorText(err) + "); nothing was copied.");
    return;
  }
  if (!CopyMarkedFilesOver(list, from, to)) {
    NoteFor("ERROR COPYING FILES!", kResultNoteMs);
    return;
  }

  const int32_t n = list.EntryCount;
  const FileEntryList::LoadNotes own = list.Loaded;
  for (int32_t i = 0; i <= n; ++i) {
    list.ReadEntry(i);
    saved.Write(i, list.Entry());
  }
  list.EntryCount = 0;
  list.LoadArea();   // the target's folder and database, the copies among its files
  SaveTargetDatabase(list, saved, n);

  list.EntryCount = n;
  list.Loaded = own;
  for (int32_t i = 0; i <= n; ++i) {
    saved.Read(i, list.Entry());
    list.WriteEntry(i);
  }
  // The managed area's entries are not what they were when the second
  // swap file could not give them back.
  if (saved.Failed()) list.Loaded.entriesLost = true;
  saved.Close();
}

}  // namespace config
