// A board with file areas for the tests of the file area manager and its
// databases: area records, files with dates in the areas' folders, and the
// four database files built and read back here by their offsets alone, so
// that the tests do not check the code against itself.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "config/editor_vars.h"
#include "config/files/manager.h"
#include "config/keywords.h"
#include "config/lists/record_lists.h"
#include "config/module_state.h"
#include "config/records/area_records.h"
#include "config/records/file_entry.h"
#include "config/records/system_records.h"
#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/runtime/runtime.h"
#include "tests/support/screen_test.h"
#include "tests/support/temp_board.h"
#include "textui/form.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace filearea {

namespace fs = std::filesystem;

// Lays out and reads the area and database records at fixed byte offsets, and gives each test a
// fresh board to keep them on. The Put helpers write low byte first into a buffer that must
// already be long enough, and I16, I32 and Str read the same fields back. BuildDb turns DbFile
// values into four byte strings and ParseDb turns them back, checking the index files as it goes.
// FileAreaTest stores and loads those strings as files, and its SetUp and TearDown must stay
// paired, because they install and remove hooks that point into the test.
inline void PutI16(std::string& b, std::size_t off, int v) {
  b[off] = static_cast<char>(v & 0xFF);
  b[off + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// The value is made unsigned before the shift, so negative numbers keep their bit pattern. 940512
// is 0x0E59E0 and is stored as E0 59 0E 00.
inline void PutI32(std::string& b, std::size_t off, int32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
// Writes a length byte and then at most cap characters. The rest of the field is left as it was,
// which is zero in the records built here: ARC.ZIP in a field of 12 gives a 7, seven characters
// and five zeros.
inline void PutStr(std::string& b, std::size_t off, std::size_t cap, const std::string& s) {
  const std::size_t n = std::min(s.size(), cap);
  b[off] = static_cast<char>(n);
  for (std::size_t i = 0; i < n; ++i) b[off + 1 + i] = s[i];
}
// The bytes pass through uint8_t so that a high bit does not spread, and the last cast restores
// the sign: FC FF reads as -4.
inline int I16(const std::string& b, std::size_t off) {
  return static_cast<int16_t>(static_cast<uint8_t>(b[off]) | (static_cast<uint8_t>(b[off + 1]) << 8));
}
inline int32_t I32(const std::string& b, std::size_t off) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[off + i])) << (8 * i);
  return static_cast<int32_t>(v);
}
// The length byte is limited to cap, so a wrong one cannot pull in the field behind it.
inline std::string Str(const std::string& b, std::size_t off, std::size_t cap) {
  return b.substr(off + 1, std::min<std::size_t>(static_cast<uint8_t>(b[off]), cap));
}

// One described file as the database holds it.
struct DbFile {
  std::string name;
  // Year since 1900 * 10000 + month * 100 + day, so 940512 is 12 May 1994.
  int32_t date = 0;
  int32_t size = 0;
  int cls = 1;
  std::vector<std::string> lines;
  int downloads = 0;
  std::string uploader;
  std::string kept = std::string(23, '\0');   // bytes 23..45, the board's own

  // Compares every field, so a test using Described also checks that downloads, uploader and the
  // kept bytes are at their defaults.
  bool operator==(const DbFile&) const = default;
};

// Lets a failed comparison print the file in readable form. The kept bytes are not printed, so two
// files differing only there look the same.
inline std::ostream& operator<<(std::ostream& o, const DbFile& f) {
  o << f.name << " " << f.date << " " << f.size << " class " << f.cls << " dl " << f.downloads << " [" << f.uploader
    << "]";
  for (const std::string& l : f.lines) o << " |" << l;
  return o;
}

// Raw contents of the four files: 85 bytes a file in mdb, 62 bytes a line in tdb, and 26 and 17
// bytes a file in the name and date indexes.
struct Db {
  std::string mdb, tdb, ndb, ddb;
};

// The four files of a database holding `files` in order.
inline Db BuildDb(const std::vector<DbFile>& files) {
  Db db;
  // Number of the next text record, counted over the whole database. With files of three and one
  // lines the main records point to 0 and 3.
  int text = 0;
  for (std::size_t r = 0; r < files.size(); ++r) {
    const DbFile& f = files[r];
    const int n = static_cast<int>(f.lines.size());
    for (const std::string& l : f.lines) {
      std::string t(62, '\0');
      // Every text record names its file and repeats that file's line count, which ParseDb checks
      // against the main record.
      PutI16(t, 9, static_cast<int>(r));
      PutI16(t, 11, n);
      PutStr(t, 13, 48, l);
      db.tdb += t;
    }
    std::string nm(26, '\0');
    PutI16(nm, 9, static_cast<int>(r));
    PutI16(nm, 11, n);
    PutStr(nm, 13, 12, f.name);
    db.ndb += nm;
    std::string dt(17, '\0');
    PutI16(dt, 9, static_cast<int>(r));
    PutI16(dt, 11, n);
    PutI32(dt, 13, f.date);
    db.ddb += dt;
    std::string m(85, '\0');
    PutStr(m, 0, 12, f.name);
    PutI32(m, 13, f.date);
    PutI32(m, 17, f.size);
    PutI16(m, 21, f.cls);
    // Reads 23 bytes whatever the length of kept, so a test that sets the field must supply them
    // all.
    for (std::size_t i = 0; i < 23; ++i) m[23 + i] = f.kept[i];
    PutI16(m, 46, f.downloads);
    PutStr(m, 48, 30, f.uploader);
    // The position is a signed 16-bit number, so a built database must keep its line positions
    // within 32767.
    PutI16(m, 79, text);
    PutI16(m, 81, n);
    db.mdb += m;
    // Moved on only after the main record has stored the position of its first line.
    text += n;
  }
  return db;
}

// The described files of a database, read by the offsets alone; the index
// files are checked against the main file on the way.
inline std::vector<DbFile> ParseDb(const Db& db) {
  std::vector<DbFile> out;
  // These checks do not stop the parsing; an incomplete record at the end is reported here and
  // then left out by the division below.
  EXPECT_EQ(db.mdb.size() % 85, 0u);
  EXPECT_EQ(db.tdb.size() % 62, 0u);
  const std::size_t n = db.mdb.size() / 85;
  EXPECT_EQ(db.ndb.size(), n * 26);
  EXPECT_EQ(db.ddb.size(), n * 17);
  for (std::size_t r = 0; r < n; ++r) {
    const std::string m = db.mdb.substr(r * 85, 85);
    DbFile f;
    f.name = Str(m, 0, 12);
    f.date = I32(m, 13);
    f.size = I32(m, 17);
    f.cls = I16(m, 21);
    f.kept = m.substr(23, 23);
    f.downloads = I16(m, 46);
    f.uploader = Str(m, 48, 30);
    const int first = I16(m, 79), count = I16(m, 81);
    for (int j = 0; j < count; ++j) {
      // substr throws when the position lies past the end, so this parser is meant for complete
      // databases; the damaged ones go through ReadAreaDatabase.
      const std::string t = db.tdb.substr(static_cast<std::size_t>(first + j) * 62, 62);
      EXPECT_EQ(I16(t, 9), static_cast<int>(r));
      EXPECT_EQ(I16(t, 11), count);
      f.lines.push_back(Str(t, 13, 48));
    }
    // A short index file has already failed the size check above; the guard keeps substr from
    // throwing as well.
    if (r * 26 + 26 <= db.ndb.size()) {
      const std::string nm = db.ndb.substr(r * 26, 26);
      EXPECT_EQ(Str(nm, 13, 12), f.name);
      EXPECT_EQ(I16(nm, 9), static_cast<int>(r));
    }
    if (r * 17 + 17 <= db.ddb.size()) {
      EXPECT_EQ(I32(db.ddb.substr(r * 17, 17), 13), f.date);
    }
    out.push_back(f);
  }
  return out;
}

inline DbFile Described(std::string name, int32_t date, int32_t size, std::vector<std::string> lines, int cls = 1) {
  DbFile f;
  f.name = std::move(name);
  f.date = date;
  f.size = size;
  f.cls = cls;
  f.lines = std::move(lines);
  return f;
}

class FileAreaTest : public testsupport::ScreenTest {
 protected:
  // Timed boxes, which go by themselves; every other box waits for a key.
  static const std::vector<std::string>& Timed() {
    static const std::vector<std::string> timed = {
        "Sorting File Area!", "Deleting Marked Files.", "Orphaning Marked Files.", "ERROR DELETING FILES!",
        "No Marked Files Found.", "COPYING FILE [", "CANNOT COPY TO SAME DIRECTORY.", "Base Path Does not exist!",
        "ERROR COPYING FILES!", "One Moment"};
    return timed;
  }

  // The base class comes first because it provides the console, and the configuration is reset
  // before the home drive is set. The idle hook comes last, when the notes and the board are ready
  // for it.
  void SetUp() override {
    ScreenTest::SetUp();
    config::ResetConfigState();
    board.InstallShippedScreens();
    platform::fault::Reset();
    platform::ResetRuntime();
    textui::SetVarBinding({config::GetVarText, config::SetVarText});
    platform::MakeDir("KIVODATA");
    config::InitHomeDrive();
    console->onIdle = [this](platform::MemoryConsole& c) { AnswerNote(c, notes, Timed()); };
  }
  // The idle hook captures this test, so it is removed before the base class is torn down. Faults
  // and the variable binding are cleared so that they do not reach the next test.
  void TearDown() override {
    console->onIdle = nullptr;
    platform::fault::Reset();
    textui::SetVarBinding({});
    ScreenTest::TearDown();
  }

  // The strings start at 0, 36 and 176, each with its length byte first, so the folder's
  // characters begin at 37. Bytes not set here stay zero.
  static std::string AreaRecord(const std::string& name, const std::string& folder, const std::string& base,
                                int sortType = 2) {
    std::string r(config::kFileAreaRecordSize, '\0');
    PutStr(r, 0, 35, name);
    PutStr(r, 36, 42, folder);
    PutI16(r, 89, 1);
    PutI16(r, 91, sortType);
    PutI16(r, 174, 999);
    PutStr(r, 176, 45, base);
    return r;
  }
  void WriteAreas(const std::vector<std::string>& records) const {
    std::string all;
    for (const std::string& r : records) all += r;
    // One record of zeros follows the given ones, so the file is never empty, even without areas.
    board.Write("KIVODATA/FILEBASE.DAT", all + std::string(config::kFileAreaRecordSize, '\0'));
  }

  // A file of a folder below the board, dated at noon of the day given.
  void AddFile(const std::string& folder, const std::string& name, const std::string& bytes, int year = 1994,
               int month = 5, int day = 12) const {
    // The contents are written first, since writing would replace the time set below. A failed
    // assertion there leaves only this helper, and the test goes on.
    board.Write(folder + "/" + name, bytes);
    ASSERT_EQ(platform::SetFileTime("C:\\" + folder + "\\" + name,
                                    platform::PackDosDateTime(year, month, day, 12, 0, 0)),
              0);
  }

  void WriteDb(const std::string& base, const Db& db) const {
    board.Write(base + ".MDB", db.mdb);
    board.Write(base + ".TDB", db.tdb);
    board.Write(base + ".NDB", db.ndb);
    board.Write(base + ".DDB", db.ddb);
  }
  Db ReadDb(const std::string& base) const {
    return Db{board.Read(base + ".MDB"), board.Read(base + ".TDB"), board.Read(base + ".NDB"),
              board.Read(base + ".DDB")};
  }

  // The names of the manager's entries in their order.
  static std::vector<std::string> Names(config::FileEntryList& list) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= list.EntryCount; ++i) {
      // Entries are numbered from 1, and Entry gives the one read last, so the list is left
      // standing on its final entry.
      list.ReadEntry(i);
      out.push_back(list.Entry().PString(0, 12));
    }
    return out;
  }
  static int Status(config::FileEntryList& list, int32_t n) {
    list.ReadEntry(n);
    return list.Entry().Int16(config::kEntryStatus);
  }

  // Opens the manager on row `row` of the file areas.
  int Open(config::FileEntryList& list, int16_t row = 1) { return list.Init(row, 3, 4, 65, 43); }

  // Finds the text anywhere within a collected note, so part of a box's wording is enough.
  bool NoteSeen(const std::string& text) const {
    for (const std::string& n : notes)
      if (n.find(text) != std::string::npos) return true;
    return false;
  }
  // Files whose names start with a dot: work files left behind.
  std::vector<std::string> HiddenFiles(const std::string& folder = "") const {
    std::vector<std::string> out;
    // Looks at this one folder and not below it; the order of the names is not fixed.
    for (const auto& e : fs::directory_iterator(board.Path(folder)))
      if (e.path().filename().string()[0] == '.') out.push_back(e.path().filename().string());
    return out;
  }

  // The text of the manager's row on screen line y, from the mark's column.
  static std::string RowAt(int y) { return Text(3, y, 66); }

  void Down(int n = 1) {
    for (int i = 0; i < n; ++i) console->Extended(platform::kScanDown);
  }

  // GoogleTest builds a new fixture object for each test, so neither the board nor the notes carry
  // over.
  testsupport::TempBoard board;
  std::vector<std::string> notes;
};

}  // namespace filearea
