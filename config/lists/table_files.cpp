#include "config/lists/table_files.h"

#include <algorithm>
#include <cstring>

#include "config/item_screens.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"

namespace config {

namespace {

constexpr int kKeepAttempts = 10;   // .CUT, then .CU1 to .CU9

// Renames the short file out of the way; 0 and the name, or the error of
// the last name tried (the file is then where it was).
int KeepShortFile(std::string_view fileName, std::string& keptAs) {
  int err = platform::kDosAccessDenied;
  for (int attempt = 0; attempt < kKeepAttempts; ++attempt) {
    const std::string name = ShortTableName(fileName, attempt);
    // A name in use holds bytes kept before: it is never replaced.
    if (platform::ResolvePath(name, platform::Lookup::Existing).error == 0) continue;
    err = platform::RenameFile(fileName, name);
    if (err == 0) {
      keptAs = name;
      return 0;
    }
  }
  return err;
}

}  // namespace

std::string ShortTableName(std::string_view fileName, int attempt) {
  const std::size_t cut = fileName.find_last_of("\\/");
  const std::size_t dot = fileName.rfind('.');
  const bool noExtension = dot == std::string_view::npos || (cut != std::string_view::npos && dot < cut);
  const std::size_t stem = noExtension ? fileName.size() : dot;
  return std::string(fileName.substr(0, stem)) + (attempt == 0 ? std::string(".CUT") : ".CU" + std::to_string(attempt));
}

int LoadTableFile(std::string_view fileName, std::span<uint8_t> table, const std::function<void()>& makeNew,
                  TableFile& loaded) {
  loaded = TableFile{};
  std::string bytes;
  const int err = platform::ReadWholeFile(fileName, bytes);
  // A file that is there but cannot be read may hold the board's table.
  if (err != 0 && err != platform::kDosFileNotFound) return err;
  if (err == 0 && bytes.size() >= table.size()) {
    std::memcpy(table.data(), bytes.data(), table.size());
    loaded.tail = bytes.substr(table.size());
    return 0;
  }
  if (!bytes.empty()) {
    if (const int kept = KeepShortFile(fileName, loaded.keptAs); kept != 0) return kept;
    loaded.keptBytes = static_cast<int64_t>(bytes.size());
  }
  makeNew();
  const std::string_view image(reinterpret_cast<const char*>(table.data()), table.size());
  if (const int werr = platform::WriteWholeFile(fileName, image); werr != 0) {
    // The kept bytes go back: the board is left with its file as it was.
    if (!loaded.keptAs.empty()) platform::RenameFile(loaded.keptAs, fileName);
    loaded = TableFile{};
    return werr;
  }
  return 0;
}

void TellShortTable(std::string_view fileName, const TableFile& loaded) {
  if (loaded.keptAs.empty()) return;
  NoteUntilKey(std::string(fileName) + " held only " + std::to_string(loaded.keptBytes) +
               " bytes, not a whole table: they are kept in " + loaded.keptAs + ", and a new table takes its place.");
}

}  // namespace config
