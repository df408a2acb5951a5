/*
 * Keeps the board's system record and one node's record in a single shared state, maps keywords to
 * their byte offsets through two constant tables, and fills both records with defaults. The
 * default routines clear a record, then look each keyword up in its table and write through the
 * record's accessors, so the tables decide where a value lands and how much text fits. One block
 * of seven numbers has no keyword and is written by offset. The defaults change memory only, and
 * they ask for the current folder themselves instead of relying on the stored home drive.
 */
#include "config/records/system_records.h"

#include <array>

#include "platform/dos/path.h"

namespace config {

SystemRecordsState& SystemRecords() noexcept {
  // Built on the first call, so code that runs during static initialisation can use it too.
  static SystemRecordsState state;
  return state;
}

// Assigns into the same object, so references taken earlier from SystemRecords stay valid but see
// the cleared contents.
void ResetSystemRecords() noexcept { SystemRecords() = SystemRecordsState{}; }

namespace {

using K = FieldKind;
using layout::Reserved;
using layout::Str;
constexpr FieldSpec Int(std::string_view kw, uint16_t off, K kind = K::Integer) { return layout::Int16(kw, off, kind); }

// The rows leave no gaps: a string takes its capacity plus a length byte, an integer two bytes.
// SYSOP_NAME fills 0 to 36, so BBS_NAME starts at 37, and the last reserved run ends at 1493 + 61
// = 1554, the record size. Moving the archiver or language rows, or TIME_BANK_DAILY, also means
// changing the offsets in the header.
constexpr auto kSystemFields = std::to_array<FieldSpec>({
    Str("SYSOP_NAME", 0, 36),
    Str("BBS_NAME", 37, 36),
    Int("KEY_TIME_OUT", 74),
    Int("TIME_BANK_MAX", 76),
    Int("TIME_BANK_DAILY", 78),
    Int("MAX_PAGES", 80),
    Int("PAGING_FROM", 82),
    Int("PAGING_TO", 84),
    Int("NEW_USERS_OK", 86),
    Int("NEW_ACC", 88),
    Str("NEW_TAGS", 90, 26),
    Int("BANK_BONUS", 117),
    Int("EXP_DAYS", 119, K::IntegerOrNone),
    Int("EXP_ACC", 121, K::IntegerOrNone),
    Str("EXP_TAGS", 123, 26),
    Reserved(150, 14),  // seven ratios only the defaults set
    Int("CBV_OK", 164),
    Str("CBV_AREAS_1", 166, 3),
    Str("CBV_AREAS_2", 170, 3),
    Str("CBV_AREAS_3", 174, 3),
    Int("CBV_ACCESS", 178),
    Str("CBV_TAGS", 180, 26),
    Int("CBV_UFILE_RATIO", 207, K::IntegerOrNone),
    Int("CBV_DFILE_RATIO", 209, K::IntegerOrNone),
    Int("CBV_UKILO_RATIO", 211, K::IntegerOrNone),
    Int("CBV_DKILO_RATIO", 213, K::IntegerOrNone),
    Int("CBV_DAILY_FILES", 215, K::IntegerOrNone),
    Int("CBV_DAILY_KILOS", 217, K::IntegerOrNone),
    Int("CBV_DAILY_TIME", 219, K::IntegerOrNone),
    Int("CBV_EXP_DAYS", 221, K::IntegerOrNone),
    Int("CBV_EXP_ACC", 223, K::IntegerOrNone),
    Str("CBV_EXP_TAGS", 225, 26),
    Str("ARCEXT1", 252, 3), Str("DECOMP1", 256, 45), Str("COMP1", 302, 45),
    Str("ARCEXT2", 348, 3), Str("DECOMP2", 352, 45), Str("COMP2", 398, 45),
    Str("ARCEXT3", 444, 3), Str("DECOMP3", 448, 45), Str("COMP3", 494, 45),
    Str("ARCEXT4", 540, 3), Str("DECOMP4", 544, 45), Str("COMP4", 590, 45),
    Str("ARCEXT5", 636, 3), Str("DECOMP5", 640, 45), Str("COMP5", 686, 45),
    Str("LANG_NAME_1", 732, 16), Str("LANG_PATH_1", 749, 42, K::Folder),
    Str("LANG_NAME_2", 792, 16), Str("LANG_PATH_2", 809, 42, K::Folder),
    Str("LANG_NAME_3", 852, 16), Str("LANG_PATH_3", 869, 42, K::Folder),
    Str("LANG_NAME_4", 912, 16), Str("LANG_PATH_4", 929, 42, K::Folder),
    Str("LANG_NAME_5", 972, 16), Str("LANG_PATH_5", 989, 42, K::Folder),
    Str("LANG_NAME_6", 1032, 16), Str("LANG_PATH_6", 1049, 42, K::Folder),
    Str("LANG_NAME_7", 1092, 16), Str("LANG_PATH_7", 1109, 42, K::Folder),
    Str("LANG_NAME_8", 1152, 16), Str("LANG_PATH_8", 1169, 42, K::Folder),
    Str("HUDSONDIR", 1212, 42, K::Folder),
    Str("TEMPDIR", 1255, 42, K::Folder),
    Str("TERMNAME", 1298, 12),
    Str("SCANLINE", 1311, 42),
    Str("ARCPATH", 1354, 42, K::FolderShown),
    Str("ADDNAME", 1397, 42),
    Int("SCANNEW", 1440),
    Int("CONVNEW", 1442),
    Str("DESTEXT", 1444, 3),
    Str("ATTACHDIR", 1448, 42, K::Folder),
    Int("HIDESYSOP", 1491),
    Reserved(1493, 61),
});

// Ends at 226 + 252 = 478, the node record's size, so a new field has to come out of the reserved
// run.
constexpr auto kNodeFields = std::to_array<FieldSpec>({
    Int("MODEM_DEVICE", 0),
    Int("MODEM_BAUD", 2),
    Int("MODEM_LOCK", 4),
    Int("MODEM_PORT", 6),
    Str("MODEM_INIT_1", 8, 36),
    Str("MODEM_INIT_2", 45, 36),
    Str("MODEM_INIT_3", 82, 36),
    Str("MODEM_ANS", 119, 16),
    Str("MODEM_BUSY", 136, 16),
    Str("MODEM_HANG", 153, 16),
    Str("MODEM_DIAL", 170, 16),
    Int("MIN_ACC", 187),
    Str("MIN_TAGS", 189, 26),
    Int("GRAPH_SUP", 216),
    Int("MIN_SPEED", 218),
    Int("ALLOW_CBV", 220),
    Int("MODEM_FLOW", 222),
    Int("OVR_MEM", 224),
    Reserved(226, 252),
});

// Stores a default through the table, so a default can only reach a field
// the layout knows.
template <class Record>
void Put(Record& rec, FieldTable table, std::string_view kw, std::string_view text) {
  // An unknown keyword is dropped without a sign, so a misspelt one leaves its field zero.
  if (const FieldSpec* f = FindField(table, kw)) rec.SetPString(f->offset, f->capacity, text);
}
template <class Record>
void Put(Record& rec, FieldTable table, std::string_view kw, int16_t value) {
  // Writes two bytes whatever the field's kind, so the keyword must name an integer field.
  if (const FieldSpec* f = FindField(table, kw)) rec.SetInt16(f->offset, value);
}

}  // namespace

FieldTable SystemConfigFields() noexcept { return kSystemFields; }
FieldTable NodeConfigFields() noexcept { return kNodeFields; }

void InitHomeDrive() {
  const std::string dir = platform::CurrentDir();
  // A current folder on D: gives "D:"; an empty answer falls back to "C:".
  SystemRecords().HomeDrive = dir.empty() ? std::string("C:") : std::string(1, dir[0]) + ":";
}

void DefaultSystemConfig() {
  const std::string dir = platform::CurrentDir();
  const std::string drive(1, dir.empty() ? 'C' : dir[0]);
  SystemConfigRecord& r = SystemRecords().SystemConfig;
  const FieldTable t = SystemConfigFields();
  // Fields given no default below, such as the tags and languages 2 to 8, rely on this to be zero.
  // It also removes old bytes behind shorter strings, which SetPString would keep.
  r.Clear();
  Put(r, t, "SYSOP_NAME", "Generic SysOp");
  Put(r, t, "BBS_NAME", "Generic BBS");
  Put(r, t, "KEY_TIME_OUT", int16_t{340});
  Put(r, t, "TIME_BANK_MAX", int16_t{120});
  Put(r, t, "TIME_BANK_DAILY", int16_t{45});
  Put(r, t, "MAX_PAGES", int16_t{3});
  Put(r, t, "PAGING_FROM", int16_t{9});
  Put(r, t, "PAGING_TO", int16_t{17});
  Put(r, t, "NEW_USERS_OK", int16_t{0});
  Put(r, t, "NEW_ACC", int16_t{4});
  Put(r, t, "BANK_BONUS", int16_t{30});
  // Stored as FF FF; without this line the cleared field would hold 0, a real value instead of
  // none.
  Put(r, t, "EXP_DAYS", int16_t{-1});
  Put(r, t, "EXP_ACC", int16_t{-1});
  static constexpr int16_t kRatios[7] = {1, 5, 50, 1000, 5, 2500, 55};
  // Fills the reserved run from 150 to 163: i = 3 puts 1000 at 156, and i = 6 ends just before
  // CBV_OK at 164.
  for (int i = 0; i < 7; ++i) r.SetInt16(150 + 2 * i, kRatios[i]);
  Put(r, t, "CBV_OK", int16_t{1});
  Put(r, t, "CBV_ACCESS", int16_t{5});
  static constexpr std::string_view kCbvRatios[7] = {"CBV_UFILE_RATIO", "CBV_DFILE_RATIO", "CBV_UKILO_RATIO",
                                                     "CBV_DKILO_RATIO", "CBV_DAILY_FILES", "CBV_DAILY_KILOS",
                                                     "CBV_DAILY_TIME"};
  // Pairs names and values by index, so both arrays must keep the same order: i = 3 gives
  // CBV_DKILO_RATIO 1000.
  for (int i = 0; i < 7; ++i) Put(r, t, kCbvRatios[i], kRatios[i]);
  Put(r, t, "CBV_EXP_DAYS", int16_t{-1});
  Put(r, t, "CBV_EXP_ACC", int16_t{-1});
  struct Archiver {
    std::string_view ext, decomp, comp;
  };
  static constexpr Archiver kArchivers[4] = {{"ZIP", "PKUNZIP -en", "PKZIP -ex"},
                                             {"ARJ", "ARJ e -y", "ARJ a -m"},
                                             {"LZH", "LHA e /cm", "LHA a /tm"},
                                             {"PAK", "PAK E /WA /SN", "PAK A /SN"}};
  for (int i = 0; i < 4; ++i) {
    // Keywords count from 1, so i = 1 fills ARCEXT2, DECOMP2 and COMP2. The fifth entry stays
    // empty.
    const std::string n = std::to_string(i + 1);
    Put(r, t, "ARCEXT" + n, kArchivers[i].ext);
    Put(r, t, "DECOMP" + n, kArchivers[i].decomp);
    Put(r, t, "COMP" + n, kArchivers[i].comp);
  }
  Put(r, t, "LANG_NAME_1", "English");
  Put(r, t, "LANG_PATH_1", drive + ":\\KIVOZQ\\ENGLISH\\");
  Put(r, t, "HUDSONDIR", drive + ":\\KIVOZQ\\MAIL\\");
  Put(r, t, "TEMPDIR", drive + ":\\KIVOZQ\\TEMP\\");
  Put(r, t, "TERMNAME", "ZQT102.EXE");
  Put(r, t, "SCANLINE", "SCAN /NOMEM /NLZ");
  // Stays on C: whatever the current drive is, unlike the other folders here.
  Put(r, t, "ARCPATH", "C:\\ARCH\\");
  Put(r, t, "ADDNAME", drive + ":\\KIVOZQ\\BBSAD.TXT");
  Put(r, t, "SCANNEW", int16_t{1});
  Put(r, t, "CONVNEW", int16_t{1});
  Put(r, t, "DESTEXT", "ZIP");
  Put(r, t, "ATTACHDIR", drive + ":\\KIVOZQ\\ATTACH\\");
  Put(r, t, "HIDESYSOP", int16_t{0});
}

void DefaultNodeConfig() {
  NodeConfigRecord& r = SystemRecords().NodeConfig;
  const FieldTable t = NodeConfigFields();
  // MIN_ACC, the second and third init strings and the other fields not set below keep the zero
  // from here.
  r.Clear();
  Put(r, t, "MODEM_DEVICE", int16_t{1});
  Put(r, t, "MODEM_BAUD", int16_t{1});
  Put(r, t, "MODEM_LOCK", int16_t{0});
  Put(r, t, "MODEM_PORT", int16_t{1});
  Put(r, t, "MODEM_INIT_1", "AT &C1 S0=0 X4 H0 M0 E1 Q0 V1|");
  Put(r, t, "MODEM_ANS", "ATA|");
  Put(r, t, "MODEM_BUSY", "ATH1|");
  Put(r, t, "MODEM_HANG", "~~+++~~ATH0|");
  Put(r, t, "MODEM_DIAL", "ATDT");
}

}  // namespace config
