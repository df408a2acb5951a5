// The layouts of every record a screen keyword reaches: each table tiles
// its record exactly, each kind suits its storage, and every keyword lands
// on one field of the record it belongs to.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/editor_vars.h"
#include "config/keywords.h"
#include "config/records/area_records.h"
#include "config/records/file_entry.h"
#include "config/records/menu_item_record.h"
#include "config/records/profile_record.h"
#include "config/records/system_records.h"
#include "config/records/user_record.h"

namespace {

using namespace config;

// One record's field table under the name that ties it to the rest: the name must match both
// BoundRecord's name and the keys in Owners(), or the lookups in the tests below fail. size is the
// full length of the record in bytes.
struct Layout {
  std::string_view record;
  FieldTable table;
  std::size_t size;
};

// Built anew on each call. A record added to BoundRecords() needs a row here too, because
// BuffersAreTheRecordsOwnSize compares the two counts.
std::vector<Layout> Layouts() {
  return {{"SystemConfigRecord", SystemConfigFields(), kSystemConfigSize},
          {"NodeConfigRecord", NodeConfigFields(), kNodeConfigSize},
          {"UserRecord", UserRecordFields(), kUserRecordSize},
          {"AccessProfile", AccessProfileFields(), kAccessProfileSize},
          {"MessageAreaRecord", MessageAreaRecordFields(), kMessageAreaRecordSize},
          {"FileAreaRecord", FileAreaRecordFields(), kFileAreaRecordSize},
          {"BulletinRecord", BulletinRecordFields(), kBulletinRecordSize},
          {"EventRecord", EventRecordFields(), kEventRecordSize},
          {"MenuItemRecord", MenuItemFields(), kMenuItemSize},
          {"FileEntry", FileEntryFields(), kFileEntrySize}};
}

// The sizes are spelled out as numbers because the walk below only compares a table with its own
// constant, and would still pass if both changed together.
TEST(RecordLayouts, EachTableTilesItsRecordWithoutGapOrOverlap) {
  EXPECT_EQ(kUserRecordSize, 548u);
  EXPECT_EQ(kAccessProfileSize, 40u);
  EXPECT_EQ(kMessageAreaRecordSize, 403u);
  EXPECT_EQ(kFileAreaRecordSize, 304u);
  EXPECT_EQ(kBulletinRecordSize, 213u);
  EXPECT_EQ(kEventRecordSize, 179u);
  EXPECT_EQ(kMenuItemSize, 163u);
  EXPECT_EQ(kFileEntrySize, 593u);
  for (const Layout& l : Layouts()) {
    SCOPED_TRACE(std::string(l.record));
    // next is the first byte no row has claimed yet, so the rows must stand in offset order and
    // the first must start at 0. In SystemConfigRecord, SYSOP_NAME at 0 takes a length byte and 36
    // characters, so BBS_NAME has to follow at 37.
    std::size_t next = 0;
    for (const FieldSpec& f : l.table) {
      EXPECT_EQ(f.offset, next) << "gap or overlap before " << f.keyword << " at " << f.offset;
      // Taken from the row's own offset, not added to the old next, so one misplaced row does not
      // make every later row fail as well.
      next = f.offset + f.Width();
    }
    // Catches what the loop cannot see: a table that stops short of the record's end or runs past
    // it.
    EXPECT_EQ(next, l.size);
  }
}

TEST(RecordLayouts, EachKindSuitsItsStorage) {
  for (const Layout& l : Layouts()) {
    for (const FieldSpec& f : l.table) {
      SCOPED_TRACE(std::string(l.record) + " offset " + std::to_string(f.offset) + " " + std::string(f.keyword));
      // A row without a keyword cannot be named by a screen, so it must have kind None; its
      // storage type is then free, and the switch below is skipped.
      if (f.keyword.empty()) {
        EXPECT_EQ(f.kind, FieldKind::None);
        continue;
      }
      switch (f.type) {
        case FieldType::PString:
          EXPECT_TRUE(f.kind == FieldKind::Text || f.kind == FieldKind::ProperText || f.kind == FieldKind::Folder ||
                      f.kind == FieldKind::FolderShown);
          // A text field of capacity 0 would still tile the record with its length byte, yet could
          // hold no characters.
          EXPECT_GT(f.capacity, 0);
          break;
        case FieldType::Int16:
          EXPECT_TRUE(f.kind == FieldKind::Integer || f.kind == FieldKind::IntegerOrNone);
          break;
        case FieldType::Byte:
          EXPECT_TRUE(f.kind == FieldKind::ByteInteger || f.kind == FieldKind::KeyChar);
          break;
        // Date is the one kind allowed on four-byte storage, so a keyword on any other Int32 value
        // fails here.
        case FieldType::Int32: EXPECT_EQ(f.kind, FieldKind::Date); break;
        case FieldType::Bytes: ADD_FAILURE() << "a keyword on reserved bytes"; break;
      }
    }
  }
}

TEST(RecordLayouts, BuffersAreTheRecordsOwnSize) {
  FileEntry entry;
  // The FileEntry view follows this pointer instead of a fixed buffer, so it needs an entry to
  // point at before its size can be compared.
  FileEntries().CurrentEntry = &entry;
  std::map<std::string_view, std::size_t> sizes;
  for (const Layout& l : Layouts()) sizes[l.record] = l.size;
  // Layouts() is written by hand, so a bound record that was never given a layout shows up as a
  // difference in the counts.
  ASSERT_EQ(BoundRecords().size(), sizes.size());
  for (const BoundRecord& r : BoundRecords()) {
    // Must stop the test for an unknown name: sizes[...] on the next line would insert it with
    // size 0 and blur the failure.
    ASSERT_TRUE(sizes.count(r.name)) << r.name;
    EXPECT_EQ(r.image().size(), sizes[r.name]) << r.name;
  }
  // The second half checks the other state: with no current entry, the view must be empty and not
  // cover stale memory.
  FileEntries().CurrentEntry = nullptr;
  for (const BoundRecord& r : BoundRecords()) {
    if (r.name == "FileEntry") {
      EXPECT_EQ(r.image().size(), 0u) << "no entry, no view";
    }
  }
}

// Rows are counted from 1, because FindKeyword returns 0 for a keyword it does not know. Row 0 of
// FieldKeywordTable is therefore left out of the loop.
TEST(KeywordTable, HoldsTheTwoHundredAndNineKeywordsOnceEach) {
  std::set<std::string_view> seen;
  for (int row = 1; row <= kKeywordCount; ++row) {
    const std::string_view kw = FieldKeywordTable[static_cast<std::size_t>(row)];
    SCOPED_TRACE(std::string(kw));
    EXPECT_TRUE(seen.insert(kw).second) << "twice";
    EXPECT_GE(kw.size(), 1u);
    EXPECT_LE(kw.size(), kKeywordCapacity);
    for (char c : kw) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') << c;
    // Name to row must undo row to name, since KeywordField takes the row number and not the name.
    EXPECT_EQ(FindKeyword(kw), row);
  }
  // Written as a number so that a change to kKeywordCount alone does not go unnoticed.
  EXPECT_EQ(seen.size(), 209u);
  // Fixed points at the first row, one inside the table and the last. Inserting or removing a
  // keyword before one of them shifts its row and fails here, even when every other check still
  // holds.
  EXPECT_EQ(FieldKeywordTable[1], "COUNTKILL");
  EXPECT_EQ(FieldKeywordTable[78], "NEWFILE");
  EXPECT_EQ(FieldKeywordTable[209], "FDESC10");
  EXPECT_EQ(FindKeyword(""), 0);
  EXPECT_EQ(FindKeyword("NOSUCHKEY"), 0);
  EXPECT_EQ(FindKeyword("sysop_name"), 0) << "compared as given";
  EXPECT_EQ(FindKeyword("SYSOP_NAME "), 0);
}

// Which record each keyword belongs to, as the records' owners list them.
const std::map<std::string_view, std::vector<std::string_view>>& Owners() {
  // Kept apart from the layout tables on purpose of comparison: a keyword moved to another record
  // there must be moved here too. "editor" and "none" are not records; they mark keywords stored
  // in an editor variable and keywords that reach no storage.
  static const std::map<std::string_view, std::vector<std::string_view>> owners = {
      {"SystemConfigRecord",
       {"SYSOP_NAME", "BBS_NAME", "KEY_TIME_OUT", "TIME_BANK_MAX", "TIME_BANK_DAILY", "MAX_PAGES", "PAGING_FROM",
        "PAGING_TO", "NEW_USERS_OK", "NEW_ACC", "NEW_TAGS", "BANK_BONUS", "EXP_DAYS", "EXP_ACC", "EXP_TAGS", "CBV_OK",
        "CBV_AREAS_1", "CBV_AREAS_2", "CBV_AREAS_3", "CBV_ACCESS", "CBV_TAGS", "CBV_UFILE_RATIO", "CBV_DFILE_RATIO",
        "CBV_UKILO_RATIO", "CBV_DKILO_RATIO", "CBV_DAILY_FILES", "CBV_DAILY_KILOS", "CBV_DAILY_TIME",
        "CBV_EXP_DAYS", "CBV_EXP_ACC", "CBV_EXP_TAGS", "ARCEXT1", "ARCEXT2", "ARCEXT3", "ARCEXT4", "ARCEXT5",
        "DECOMP1", "DECOMP2", "DECOMP3", "DECOMP4", "DECOMP5", "COMP1", "COMP2", "COMP3", "COMP4", "COMP5",
        "LANG_NAME_1", "LANG_NAME_2", "LANG_NAME_3", "LANG_NAME_4", "LANG_NAME_5", "LANG_NAME_6", "LANG_NAME_7",
        "LANG_NAME_8", "LANG_PATH_1", "LANG_PATH_2", "LANG_PATH_3", "LANG_PATH_4", "LANG_PATH_5", "LANG_PATH_6",
        "LANG_PATH_7", "LANG_PATH_8", "HUDSONDIR", "TEMPDIR", "TERMNAME", "SCANLINE", "ARCPATH", "ADDNAME",
        "SCANNEW", "CONVNEW", "DESTEXT", "ATTACHDIR", "HIDESYSOP"}},
      {"NodeConfigRecord",
       {"MODEM_DEVICE", "MODEM_BAUD", "MODEM_LOCK", "MODEM_PORT", "MODEM_INIT_1", "MODEM_INIT_2", "MODEM_INIT_3",
        "MODEM_ANS", "MODEM_BUSY", "MODEM_HANG", "MODEM_DIAL", "MIN_ACC", "MIN_TAGS", "GRAPH_SUP", "MIN_SPEED",
        "ALLOW_CBV", "MODEM_FLOW", "OVR_MEM"}},
      {"UserRecord",
       {"USERNAME", "ALIAS", "PASSWORD", "STREET", "CITYSTATE", "COUNTRY", "ZIPCODE", "HOMEPHONE", "DATAPHONE",
        "BIRTHDAY", "ACCESS", "TAGS", "EXPIRYDATE", "EXPIRYACC", "CALLS", "LASTCALL", "FIRSTCALL", "TIMELEFT",
        "TIMEBANKED", "DAILYTIME", "RATIO_FUP", "RATIO_FDOWN", "RATIO_KUP", "RATIO_KDOWN", "DAILYFILES",
        "DAILYKILOS", "NOTE"}},
      {"AccessProfile",
       {"PROFNAME", "MAINMENU", "UFILE_RATIO", "DFILE_RATIO", "UKILO_RATIO", "DKILO_RATIO", "DAILY_FILES",
        "DAILY_KILOS", "DAILY_TIME"}},
      {"MessageAreaRecord",
       {"BASENAME", "SYSADDR", "MSGTAG", "MFORUMS", "BASERACC", "BASERTAGS", "BASEWACC", "BASEWTAGS", "SYSOPACC",
        "AREATYPE", "AREASTYLE", "AREAUSERS", "COUNTKILL", "FILEATTACH", "BASEPATH"}},
      {"FileAreaRecord",
       {"FNAME", "FPATH", "FMEDIA", "FFORUMS", "SORTTYPE", "FVACC", "FVTAGS", "FDLACC", "FDLTAGS", "FSYSACC",
        "FDOSNAME"}},
      {"BulletinRecord", {"BULLNAME", "BULLFORUM", "BULLACC", "BULLTAGS", "BULLTYPE", "BULLMODE", "BULLFILE"}},
      {"EventRecord",
       {"ENAME", "ESUNDAY", "EMONDAY", "ETUESDAY", "EWEDNESDAY", "ETHURSDAY", "EFRIDAY", "ESATURDAY", "EHOUR",
        "EERROR"}},
      {"MenuItemRecord", {"M_KEY", "M_ACCESS", "M_TAGS", "M_FORUMS", "M_MODES", "M_STRING1", "M_STRING2"}},
      {"FileEntry",
       {"FM_FNAME", "FM_CLASS", "FM_DLED", "FM_UNAME", "FDESC1", "FDESC2", "FDESC3", "FDESC4", "FDESC5", "FDESC6",
        "FDESC7", "FDESC8", "FDESC9", "FDESC10"}},
      {"editor", {"NEWFILE", "CURRENT_NODE", "FINDER", "WITH_ACC", "WITH_TAGS", "TO_ACC", "TO_TAGS", "TO_FU_RATIO",
                  "TO_FD_RATIO", "TO_KU_RATIO", "TO_KD_RATIO", "TO_DAILYFILES", "TO_DAILYKILOS", "TO_DAILYTIME"}},
      {"none", {"TO_MAINMENU", "FM_DESC2", "FORUM_Y", "FORUM_Z"}},
  };
  return owners;
}

// Turns Owners() around into keyword to owner, then counts for each table row how many layout
// fields and editor variables carry that keyword. SYSOP_NAME, for example, must give one field, no
// variable, and SystemConfigRecord from KeywordField.
TEST(KeywordTable, EveryKeywordReachesOneFieldOfItsOwnRecord) {
  std::map<std::string_view, std::string_view> ownerOf;
  for (const auto& [record, keywords] : Owners())
    for (std::string_view kw : keywords) EXPECT_TRUE(ownerOf.emplace(kw, record).second) << kw;
  // Together with the membership check in the loop, this makes the owner list and the keyword
  // table hold the same names.
  EXPECT_EQ(ownerOf.size(), 209u);
  for (int row = 1; row <= kKeywordCount; ++row) {
    const std::string_view kw = FieldKeywordTable[static_cast<std::size_t>(row)];
    SCOPED_TRACE(std::string(kw));
    // Ends the test before ownerOf[kw] could add an empty owner for a keyword that is not listed.
    ASSERT_TRUE(ownerOf.count(kw));
    // Counted over all layouts, not just the owner's, so a keyword that also appears in a second
    // record gives 2 and fails.
    int fields = 0;
    for (const Layout& l : Layouts())
      for (const FieldSpec& f : l.table)
        if (f.keyword == kw) ++fields;
    int variables = 0;
    for (const EditorVariable& v : EditorVariables())
      if (v.keyword == kw) ++variables;
    const std::string_view owner = ownerOf[kw];
    const BoundRecord* record = nullptr;
    // KeywordField hands back the field and, through its second argument, the bound record that
    // holds it.
    const FieldSpec* field = KeywordField(static_cast<int16_t>(row), &record);
    // These keywords are valid names in the table but have no storage, so the lookup must answer
    // with null.
    if (owner == "none") {
      EXPECT_EQ(fields + variables, 0);
      EXPECT_EQ(field, nullptr);
    } else if (owner == "editor") {
      EXPECT_EQ(fields, 0);
      EXPECT_EQ(variables, 1);
    } else {
      EXPECT_EQ(fields, 1);
      EXPECT_EQ(variables, 0);
      // Has to hold before record is read on the next line, as record starts out null.
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(record->name, owner);
    }
  }
}

// The opposite direction to the test above, which walks only the table's rows and so would miss an
// extra keyword that exists in a layout or an editor variable alone.
TEST(KeywordTable, NoLayoutKeywordIsOutsideTheTable) {
  for (const Layout& l : Layouts()) {
    for (const FieldSpec& f : l.table) {
      if (!f.keyword.empty()) {
        EXPECT_NE(FindKeyword(f.keyword), 0) << l.record << " " << f.keyword;
      }
    }
  }
  for (const EditorVariable& v : EditorVariables()) EXPECT_NE(FindKeyword(v.keyword), 0) << v.keyword;
}

// Other code reaches these fields through offset constants, as they have no keyword to look up.
// Each constant must therefore be the start of a row of the right type; an offset in the middle of
// a field does not count.
TEST(RecordLayouts, FieldsWithoutKeywordLieWhereTheirEditorsWriteThem) {
  struct Place {
    FieldTable table;
    std::size_t offset;
    FieldType type;
  };
  for (const Place& p : {Place{UserRecordFields(), kUserBankDaily, FieldType::Int16},
                         Place{UserRecordFields(), kUserProfileDailyFiles, FieldType::Int16},
                         Place{UserRecordFields(), kUserProfileDailyKilos, FieldType::Int16},
                         Place{MenuItemFields(), kMenuItemCommand, FieldType::Int16},
                         Place{FileEntryFields(), kEntryDate, FieldType::Int32},
                         Place{FileEntryFields(), kEntryBytes, FieldType::Int32},
                         Place{FileEntryFields(), kEntryStatus, FieldType::Int16},
                         Place{FileEntryFields(), kEntryMark, FieldType::Int16}}) {
    // Without this flag, an offset that matches no row would check nothing and pass.
    bool found = false;
    for (const FieldSpec& f : p.table)
      if (f.offset == p.offset) {
        found = true;
        EXPECT_TRUE(f.keyword.empty());
        EXPECT_EQ(f.type, p.type) << p.offset;
      }
    EXPECT_TRUE(found) << p.offset;
  }
}

}  // namespace
