/*
 * Moves a table between its file and memory for a list editor, asks for entry numbers and draws
 * the rows. LoadTable leaves in loaded_ what it found besides a whole table; TellLoaded reports
 * from that and SaveTable writes its tail back, so LoadTable has to run before both.
 */
#include "config/lists/table_list.h"

#include "config/editor_vars.h"
#include "config/item_screens.h"
#include "platform/console/console.h"
#include "platform/dos/file.h"
#include "textui/form.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace config {

namespace {

constexpr std::size_t kNameWidth = 18;
constexpr int kRemovingNoteMs = 200;

}  // namespace

int TableListFrame::LoadTable(std::span<uint8_t> table, const std::function<void()>& makeNew) {
  loaded_ = {};
  return LoadTableFile(fileName_, table, makeNew, loaded_);
}

void TableListFrame::TellLoaded() { TellShortTable(fileName_, loaded_); }

void TableListFrame::SaveTable(std::string image) {
  // With a table of 40000 bytes, a file of 40010 gets its last 10 bytes back behind the new image.
  image += loaded_.tail;
  // Through a work file: a failed write leaves the old table whole.
  if (const int err = platform::WriteWholeFile(fileName_, image); err != 0) {
    NoteUntilKey("Could not save " + fileName_ + " (" + platform::DosErrorText(err) + "); " +
                 std::string(kind_.notSaved));
  }
}

bool TableListFrame::AskNumber(std::string& typed) {
  textui::SavedScreen saved;
  std::string& newFile = EditorVars().NewFile;
  // NewFile is shared, so an earlier answer must not pass for this one.
  newFile.clear();
  textui::Form form;
  if (!LoadScreen(form, kind_.askScreen)) return false;
  PollUntilAccepted(form);
  typed = newFile;
  return true;
}

void TableListFrame::DrawEntry(int16_t x, int16_t y, int entry, const std::string& name) {
  // The number goes first: "999" and its blanks take 9 columns, and the bar then overwrites from
  // the sixth.
  WriteRowText(x, y, textui::IntToText(static_cast<int16_t>(entry + kind_.firstNumber)) + "      ");
  WriteRowText(x + 5, y, "\xB3 " + textui::PadRightTo(name, kNameWidth));
}

void TableListFrame::NoteWhileRemoving(const std::function<void()>& remove) {
  NoteFor("One Moment... Removing.", kRemovingNoteMs, remove);
}

}  // namespace config
