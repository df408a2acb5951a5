// The board's tables that are one record each, read and written whole:
// "KIVODATA\ACCPROF.DAT" (1000 access profiles) and "KIVODATA\FORUM.DAT"
// (1000 forums).  A missing or empty file is a new table.  A file shorter
// than its table cannot be read whole and is replaced by a new table too,
// but only once its bytes are kept beside it under a name that says what
// they are ("FORUM.CUT", "ACCPROF.CUT"): nothing of the operator's is lost,
// and the operator is told of both files.  A longer file keeps the bytes
// after its table, which are written back with it.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace config {

struct TableFile {
  std::string tail;     // bytes after the table in a longer file
  std::string keptAs;   // where a short file's bytes went ("" for none)
  int64_t keptBytes = 0;
};

// Reads the table file into `table`; `makeNew` fills the table with a new
// one, which is written when the file was missing, empty or short.  0, or
// the DOS error (a file that is there but cannot be read, or whose bytes
// could not be kept, is left as it is).
int LoadTableFile(std::string_view fileName, std::span<uint8_t> table, const std::function<void()>& makeNew,
                  TableFile& loaded);

// The name a short table file's bytes are kept under, beside it: the
// extension becomes ".CUT", or ".CU1" to ".CU9" when that is taken.
std::string ShortTableName(std::string_view fileName, int attempt);

// The NOTE that tells the operator a short file was replaced; nothing when
// none was.
void TellShortTable(std::string_view fileName, const TableFile& loaded);

}  // namespace config
