#include "config/records/area_records.h"

#include <array>

namespace config {

AreaRecordsState& AreaRecords() noexcept {
  static AreaRecordsState state;
  return state;
}

void ResetAreaRecords() noexcept { AreaRecords() = AreaRecordsState{}; }

namespace {

using K = FieldKind;
using namespace layout;

constexpr auto kEventFields = std::to_array<FieldSpec>({
    Str("ENAME", 0, 36),
    Byte("ESUNDAY", 37),
    Byte("EMONDAY", 38),
    Byte("ETUESDAY", 39),
    Byte("EWEDNESDAY", 40),
    Byte("ETHURSDAY", 41),
    Byte("EFRIDAY", 42),
    Byte("ESATURDAY", 43),
    Int16("EHOUR", 44),
    Byte("EERROR", 46),
    Reserved(47, 132),
});

constexpr auto kBulletinFields = std::to_array<FieldSpec>({
    Str("BULLNAME", 0, 36),  // may hold colour codes
    Int16("BULLFORUM", 37),
    Int16("BULLACC", 39),
    Str("BULLTAGS", 41, 26),
    Int16("BULLTYPE", 68),
    Int16("BULLMODE", 70),
    Str("BULLFILE", 72, 12),
    Reserved(85, 128),
});

constexpr auto kMessageAreaFields = std::to_array<FieldSpec>({
    Str("BASENAME", 0, 36),
    Str("SYSADDR", 37, 36),
    Str("MSGTAG", 74, 60),
    Int16("MFORUMS", 135),
    Reserved(137, 25),
    Int16("BASERACC", 162),
    Str("BASERTAGS", 164, 26),
    Int16("BASEWACC", 191),
    Str("BASEWTAGS", 193, 26),
    Int16("SYSOPACC", 220),
    Int16("AREATYPE", 222),
    Int16("AREASTYLE", 224),
    Int16("AREAUSERS", 226),
    Int16("COUNTKILL", 228),
    Byte("FILEATTACH", 230),
    Reserved(231, 1),
    Str("BASEPATH", 232, 42),
    Reserved(275, 128),
});

constexpr auto kFileAreaFields = std::to_array<FieldSpec>({
    Str("FNAME", 0, 35),
    Str("FPATH", 36, 42, K::Folder),
    Reserved(79, 9),
    Byte("FMEDIA", 88),
    Int16("FFORUMS", 89),
    Int16("SORTTYPE", 91),
    Reserved(93, 23),
    Int16("FVACC", 116),
    Str("FVTAGS", 118, 26),
    Int16("FDLACC", 145),
    Str("FDLTAGS", 147, 26),
    Int16("FSYSACC", 174),
    Str("FDOSNAME", 176, 45),  // path and base name of the area's description databases
    Reserved(222, 82),
});

}  // namespace

FieldTable EventRecordFields() noexcept { return kEventFields; }
FieldTable BulletinRecordFields() noexcept { return kBulletinFields; }
FieldTable MessageAreaRecordFields() noexcept { return kMessageAreaFields; }
FieldTable FileAreaRecordFields() noexcept { return kFileAreaFields; }

}  // namespace config
