#include "config/keywords.h"

#include "config/editor_vars.h"
#include "config/records/area_records.h"
#include "config/records/file_entry.h"
#include "config/records/menu_item_record.h"
#include "config/records/profile_record.h"
#include "config/records/system_records.h"
#include "config/records/user_record.h"
#include "textui/strings.h"

namespace config {

// The table only gives the names their rows; a keyword starts to work when a record layout or an
// editor variable carries the same spelling.
constexpr std::array<std::string_view, kKeywordCount + 1> FieldKeywordTable = {
    "",
    "COUNTKILL", "ATTACHDIR", "FILEATTACH", "USERNAME", "RATIO_FUP", "RATIO_FDOWN", "ALIAS", "RATIO_KUP",
    "RATIO_KDOWN", "PASSWORD", "DAILYFILES", "HOMEPHONE", "DAILYKILOS", "DATAPHONE", "DAILYTIME", "BIRTHDAY",
    "TIMELEFT", "STREET", "TIMEBANKED", "CITYSTATE", "CALLS", "COUNTRY", "FIRSTCALL", "ZIPCODE", "LASTCALL",
    "ACCESS", "EXPIRYDATE", "TAGS", "EXPIRYACC", "MAINMENU", "NOTE", "FINDER", "WITH_ACC", "WITH_TAGS", "TO_ACC",
    "TO_TAGS", "TO_FU_RATIO", "TO_FD_RATIO", "TO_DAILYFILES", "TO_KU_RATIO", "TO_KD_RATIO", "TO_DAILYKILOS",
    "TO_DAILYTIME", "TO_MAINMENU", "BASENAME", "BASEPATH", "AREATYPE", "AREASTYLE", "AREAUSERS", "BASERACC",
    "BASERTAGS", "BASEWACC", "BASEWTAGS", "SYSOPACC", "FNAME", "FPATH", "FDOSNAME", "FMEDIA", "FVACC", "FVTAGS",
    "FDLACC", "FDLTAGS", "FSYSACC", "FFORUMS", "MFORUMS", "FM_FNAME", "SORTTYPE", "FM_DESC2", "FM_UNAME",
    "FM_DLED", "M_KEY", "M_ACCESS", "M_TAGS", "M_FORUMS", "M_MODES", "M_STRING1", "M_STRING2", "NEWFILE",
    "SYSOP_NAME", "BBS_NAME", "KEY_TIME_OUT", "TIME_BANK_MAX", "TIME_BANK_DAILY", "MAX_PAGES", "PAGING_FROM",
    "PAGING_TO", "NEW_USERS_OK", "NEW_ACC", "NEW_TAGS", "BANK_BONUS", "EXP_DAYS", "EXP_ACC", "EXP_TAGS",
    "UFILE_RATIO", "DFILE_RATIO", "UKILO_RATIO", "DKILO_RATIO", "DAILY_FILES", "DAILY_KILOS", "DAILY_TIME",
    "CBV_OK", "CBV_AREAS_1", "CBV_AREAS_2", "CBV_AREAS_3", "CBV_ACCESS", "CBV_TAGS", "CBV_UFILE_RATIO",
    "CBV_DFILE_RATIO", "CBV_UKILO_RATIO", "CBV_DKILO_RATIO", "CBV_DAILY_FILES", "CBV_DAILY_KILOS",
    "CBV_DAILY_TIME", "CBV_EXP_DAYS", "CBV_EXP_ACC", "CBV_EXP_TAGS", "ARCEXT1", "DECOMP1", "COMP1", "ARCEXT2",
    "DECOMP2", "COMP2", "ARCEXT3", "DECOMP3", "COMP3", "ARCEXT4", "DECOMP4", "COMP4", "ARCEXT5", "DECOMP5",
    "COMP5", "SCANLINE", "ARCPATH", "ADDNAME", "SCANNEW", "CONVNEW", "DESTEXT", "MODEM_FLOW", "OVR_MEM",
    "HIDESYSOP", "FORUM_Y", "FORUM_Z", "LANG_NAME_1", "LANG_NAME_2", "LANG_NAME_3", "LANG_NAME_4",
    "LANG_NAME_5", "LANG_NAME_6", "LANG_NAME_7", "LANG_NAME_8", "LANG_PATH_1", "LANG_PATH_2", "LANG_PATH_3",
    "LANG_PATH_4", "LANG_PATH_5", "LANG_PATH_6", "LANG_PATH_7", "LANG_PATH_8", "MODEM_DEVICE", "MODEM_BAUD",
    "MODEM_LOCK", "MODEM_PORT", "MODEM_INIT_1", "MODEM_INIT_2", "MODEM_INIT_3", "MODEM_ANS", "MODEM_BUSY",
    "MODEM_HANG", "MODEM_DIAL", "MIN_ACC", "MIN_TAGS", "GRAPH_SUP", "MIN_SPEED", "ALLOW_CBV", "CURRENT_NODE",
    "MSGTAG", "SYSADDR", "FM_CLASS", "HUDSONDIR", "TEMPDIR", "PROFNAME", "BULLNAME", "BULLFILE", "BULLFORUM",
    "BULLACC", "BULLTAGS", "BULLMODE", "BULLTYPE", "ENAME", "EERROR", "ESUNDAY", "EMONDAY", "ETUESDAY",
    "EWEDNESDAY", "ETHURSDAY", "EFRIDAY", "ESATURDAY", "EHOUR", "TERMNAME", "FDESC1", "FDESC2", "FDESC3",
    "FDESC4", "FDESC5", "FDESC6", "FDESC7", "FDESC8", "FDESC9", "FDESC10",
};

namespace {

using K = FieldKind;

// The record a module's state holds: State() then its member.
template <auto State, auto Record>
ImageView ViewOf() noexcept {
  return (State().*Record).View();
}
ImageView EntryView() noexcept {
  FileEntry* entry = FileEntries().CurrentEntry;
  return entry ? entry->View() : ImageView(nullptr, 0);
}

constexpr BoundRecord kRecords[] = {
    {"SystemConfigRecord", SystemConfigFields, ViewOf<SystemRecords, &SystemRecordsState::SystemConfig>},
    {"NodeConfigRecord", NodeConfigFields, ViewOf<SystemRecords, &SystemRecordsState::NodeConfig>},
    {"UserRecord", UserRecordFields, ViewOf<UserRecords, &UserRecordsState::CurrentUser>},
    {"AccessProfile", AccessProfileFields, ViewOf<ProfileRecords, &ProfileRecordsState::EditedProfile>},
    {"MessageAreaRecord", MessageAreaRecordFields, ViewOf<AreaRecords, &AreaRecordsState::MessageAreaBuffer>},
    {"FileAreaRecord", FileAreaRecordFields, ViewOf<AreaRecords, &AreaRecordsState::FileAreaBuffer>},
    {"BulletinRecord", BulletinRecordFields, ViewOf<AreaRecords, &AreaRecordsState::BulletinBuffer>},
    {"EventRecord", EventRecordFields, ViewOf<AreaRecords, &AreaRecordsState::EventBuffer>},
    {"MenuItemRecord", MenuItemFields, ViewOf<MenuItems, &MenuItemsState::EditedMenuItem>},
    {"FileEntry", FileEntryFields, EntryView},
};

// What one keyword row reaches: a record field, an editor variable, or
// nothing (the rows no screen can store into).
struct Binding {
  // field and record are set together, and variable only while field is null. For an unbound row
  // all three stay null.
  const FieldSpec* field = nullptr;
  const BoundRecord* record = nullptr;
  const EditorVariable* variable = nullptr;
};

std::array<Binding, kKeywordCount + 1> BuildBindings() noexcept {
  std::array<Binding, kKeywordCount + 1> out{};
  for (int row = 1; row <= kKeywordCount; ++row) {
    const std::string_view kw = FieldKeywordTable[static_cast<std::size_t>(row)];
    Binding& b = out[static_cast<std::size_t>(row)];
    for (const BoundRecord& r : kRecords) {
      if (const FieldSpec* f = FindField(r.fields(), kw); f && !b.field) {
        b.field = f;
        b.record = &r;
      }
    }
    // Record fields go before editor variables. The loop below has no break, so of two variables
    // with one keyword the last would count, the other way round from the records.
    if (!b.field) {
      for (const EditorVariable& v : EditorVariables())
        if (v.keyword == kw) b.variable = &v;
    }
  }
  return out;
}

const Binding& BindingOf(int16_t row) noexcept {
  static const std::array<Binding, kKeywordCount + 1> bindings = BuildBindings();
  // BuildBindings leaves row 0 empty, so a row outside 1 to 209, such as the 0 FindKeyword gives
  // for an unknown keyword, gets an empty binding instead of a read outside the array.
  return bindings[row >= 1 && row <= kKeywordCount ? static_cast<std::size_t>(row) : 0];
}

// A YYMMDD value of the year 2000 is its MMDD alone (1 to 1231), which the
// plain date text drops as too short; shown as a date of year 00, passing
// through the field stores it unchanged instead of erasing it.
bool IsDateOf2000(int32_t d) noexcept {
  if (d < 1 || d > 9999) return false;
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};  // 2000 was a leap year
  // 229 splits into month 2 and day 29 and passes; 230 gives day 30, more than February has, and
  // is left to DateToText.
  const int month = d / 100, day = d % 100;
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

std::string ShowDate(int32_t d) {
  if (IsDateOf2000(d)) {
    // Two digits with a leading zero, so 229 comes out as 02/29/00. Both parts are below 100 once
    // IsDateOf2000 has accepted the value.
    auto two = [](int32_t v) { return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; };
    return two(d / 100) + "/" + two(d % 100) + "/00";
  }
  return textui::DateToText(d);
}

std::string WithBackslash(std::string s) {
  // Empty text stays empty, as a lone backslash would mean the root folder.
  if (!s.empty() && s.back() != '\\') s += '\\';
  return s;
}

std::string ShowNumber(K kind, int32_t v) {
  switch (kind) {
    case K::Integer: return textui::IntToText(static_cast<int16_t>(v));
    // The mask shows the byte as 0 to 255, never as a negative number.
    case K::ByteInteger: return textui::IntToText(static_cast<int16_t>(v & 0xFF));
    case K::IntegerOrNone: return textui::IntToTextOrBlank(static_cast<int16_t>(v));
    case K::Date: return ShowDate(v);
    // A zero byte is no key and shows as empty text, which StoreNumber turns back into 0.
    case K::KeyChar: return (v & 0xFF) == 0 ? std::string() : std::string(1, static_cast<char>(v & 0xFF));
    default: return {};
  }
}

int32_t StoreNumber(K kind, std::string_view text) {
  switch (kind) {
    case K::Integer: return textui::TextToInt(text);
    // Only the low byte is kept: 300 is stored as 44.
    case K::ByteInteger: return textui::TextToInt(text) & 0xFF;
    case K::IntegerOrNone: return textui::TextToIntOrNone(text);
    case K::Date: return textui::TextToDate(text);
    case K::KeyChar: {
      if (text.empty()) return 0;
      const char c = text[0];
      // Only a to z are raised, so q is stored as Q and other characters keep their code. The cast
      // to an unsigned byte keeps codes above 127 from turning negative.
      return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    default: return 0;
  }
}

// Folder and FolderShown look the same on the screen; they differ in StoreString, where only
// Folder gets its backslash added.
std::string ShowString(K kind, std::string stored) {
  switch (kind) {
    case K::ProperText: return textui::ProperCase(stored);
    case K::Folder:
    case K::FolderShown: return WithBackslash(std::move(stored));
    default: return stored;
  }
}

std::string StoreString(K kind, std::string_view text, std::size_t capacity) {
  std::string s;
  switch (kind) {
    case K::ProperText: s = textui::ProperCase(text); break;
    case K::Folder: s = WithBackslash(std::string(text)); break;
    default: s = std::string(text); break;
  }
  // The cut comes last: a folder that already fills the field loses the added backslash again, and
  // ShowString puts it back for display.
  if (s.size() > capacity) s.resize(capacity);
  return s;
}

// The field's type decides what is read from the record, its kind only how the number looks. Text
// fields would give 0 here, so GetVarText handles them before it calls this.
int32_t ReadNumber(const FieldSpec& f, const ImageView& image) noexcept {
  switch (f.type) {
    case FieldType::Int16: return image.Int16(f.offset);
    case FieldType::Byte: return image.Byte(f.offset);
    case FieldType::Int32: return image.Int32(f.offset);
    default: return 0;
  }
}

// Writes in the width of the field, so its neighbours stay untouched; a value too large for that
// width keeps only its low bits.
void WriteNumber(const FieldSpec& f, ImageView& image, int32_t v) noexcept {
  switch (f.type) {
    case FieldType::Int16: image.SetInt16(f.offset, static_cast<int16_t>(v)); break;
    case FieldType::Byte: image.SetByte(f.offset, static_cast<uint8_t>(v & 0xFF)); break;
    case FieldType::Int32: image.SetInt32(f.offset, v); break;
    default: break;
  }
}

// The longest text that a one-byte length can count.
constexpr std::size_t kTextCapacity = 255;

std::string Capped(std::string s) {
  if (s.size() > kTextCapacity) s.resize(kTextCapacity);
  return s;
}

}  // namespace

std::span<const BoundRecord> BoundRecords() noexcept { return kRecords; }

int16_t FindKeyword(std::string_view keyword) noexcept {
  // The search starts at 1, so the empty text of row 0 is never compared.
  for (int row = 1; row <= kKeywordCount; ++row)
    if (FieldKeywordTable[static_cast<std::size_t>(row)] == keyword) return static_cast<int16_t>(row);
  return 0;
}

const FieldSpec* KeywordField(int16_t row, const BoundRecord** record) noexcept {
  const Binding& b = BindingOf(row);
  // Set even when the row has no record field, so the caller's pointer becomes null instead of
  // keeping an old value.
  if (record) *record = b.record;
  return b.field;
}

std::string GetVarText(std::string_view keyword) {
  const Binding& b = BindingOf(FindKeyword(keyword));
  if (b.field) {
    const ImageView image = b.record->image();
    if (image.size() == 0) return {};
    if (b.field->type == FieldType::PString)
      return Capped(ShowString(b.field->kind, image.PString(b.field->offset, b.field->capacity)));
    return ShowNumber(b.field->kind, ReadNumber(*b.field, image));
  }
  if (const EditorVariable* v = b.variable) {
    // The text pointer is tried first, here and in SetVarText, so both reach the same storage.
    if (v->text) return Capped(ShowString(v->kind, *v->text));
    if (v->number) return ShowNumber(v->kind, *v->number);
  }
  return {};
}

void SetVarText(std::string_view keyword, std::string_view text) {
  const Binding& b = BindingOf(FindKeyword(keyword));
  if (!b.field && !b.variable) return;
  // The cut comes before the trim, so leading blanks count towards the 255 characters.
  const std::string t = textui::Trim(text.substr(0, kTextCapacity));
  if (b.field) {
    // The view is a local object, but its setters write through to the record's buffer, so nothing
    // has to be copied back.
    ImageView image = b.record->image();
    if (image.size() == 0) return;
    if (b.field->type == FieldType::PString)
      image.SetPString(b.field->offset, b.field->capacity, StoreString(b.field->kind, t, b.field->capacity));
    else
      WriteNumber(*b.field, image, StoreNumber(b.field->kind, t));
    return;
  }
  const EditorVariable& v = *b.variable;
  if (v.text) *v.text = StoreString(v.kind, t, v.capacity);
  else if (v.number) *v.number = static_cast<int16_t>(StoreNumber(v.kind, t));
}

}  // namespace config
