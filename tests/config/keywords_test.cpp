// The keyword bindings as a screen meets them: what a field shows for the
// bytes stored, and the bytes left by what is typed, kind by kind.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "config/editor_vars.h"
#include "config/keywords.h"
#include "config/module_state.h"
#include "config/records/area_records.h"
#include "config/records/file_entry.h"
#include "config/records/menu_item_record.h"
#include "config/records/profile_record.h"
#include "config/records/system_records.h"
#include "config/records/user_record.h"
#include "platform/console/bios_keys.h"
#include "tests/support/screen_test.h"
#include "tests/support/temp_board.h"
#include "textui/form.h"
#include "textui/form_field.h"
#include "textui/screen_file.h"

namespace {

using namespace config;

// Every buffer a keyword can reach, as bytes, so a test can see exactly
// what one store changed.
std::vector<uint8_t> Snapshot() {
  // The result has the same length on each call, so two snapshots taken around a store can be
  // compared index by index.
  std::vector<uint8_t> all;
  // Records go in first, in the order of BoundRecords(); EveryStoreTouchesOnlyItsOwnField adds up
  // image sizes in that same order to find where a record begins.
  for (const BoundRecord& r : BoundRecords()) {
    ImageView v = r.image();
    all.insert(all.end(), v.data(), v.data() + v.size());
  }
  for (const EditorVariable& v : EditorVariables()) {
    if (v.text) {
      std::string s = *v.text;
      // Padding to the full capacity plus one keeps a shorter or longer text from shifting the
      // bytes that follow it.
      s.resize(v.capacity + 1, '\0');
      all.insert(all.end(), s.begin(), s.end());
    }
    if (v.number) {
      // The low 16 bits go in as two bytes, low byte first.
      all.push_back(static_cast<uint8_t>(*v.number & 0xFF));
      all.push_back(static_cast<uint8_t>((*v.number >> 8) & 0xFF));
    }
  }
  return all;
}

// The Put helpers, Number and Text reach the record bytes directly, past the text conversion, so
// GetVarText and SetVarText are each checked against raw bytes and not against each other.
class Keywords : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConfigState();
    // Without a current entry, keywords such as FM_CLASS show empty and drop what is stored, so
    // each test starts with one in place.
    FileEntries().CurrentEntry = &entry;
    // Every buffer full of noise: a store must touch its own bytes only.
    std::mt19937 rng(7);
    // The seed is fixed, so the noise is the same in each run and a failure can be repeated.
    for (const BoundRecord& r : BoundRecords()) {
      ImageView v = r.image();
      for (std::size_t i = 0; i < v.size(); ++i) v.data()[i] = static_cast<uint8_t>(rng());
    }
    // Editor variables get known values in place of noise; one test reads CURRENT_NODE as "1"
    // straight after this.
    EditorVars().NewFile = EditorVars().Finder = "";
    EditorVars().CurrentNode = 1;
    ResetUserGroupVariables();
  }
  // The entry is a member of the fixture and dies with it, so the global pointer must be cleared
  // first.
  void TearDown() override { FileEntries().CurrentEntry = nullptr; }

  // The field's bytes as the binding reaches them.
  ImageView Image(std::string_view kw) {
    // The keyword must belong to a record: an editor variable has no FieldSpec, and neither the
    // record nor the field is checked for null in these helpers.
    const BoundRecord* r = nullptr;
    KeywordField(FindKeyword(kw), &r);
    return r->image();
  }
  const FieldSpec& Field(std::string_view kw) { return *KeywordField(FindKeyword(kw)); }
  // The caller picks the Put that matches the field's type; nothing here compares the width
  // written with the width of the field.
  void PutInt16(std::string_view kw, int16_t v) { Image(kw).SetInt16(Field(kw).offset, v); }
  void PutInt32(std::string_view kw, int32_t v) { Image(kw).SetInt32(Field(kw).offset, v); }
  void PutByte(std::string_view kw, uint8_t v) { Image(kw).SetByte(Field(kw).offset, v); }
  void PutText(std::string_view kw, std::string_view t) { Image(kw).SetPString(Field(kw).offset, Field(kw).capacity, t); }
  // Widens the stored value with the sign of its type: the byte 0xFF reads as 255, while the
  // 16-bit 0x9C40 reads as -25536. A text field gives 0x7FFFFFFF, which no table here expects, so
  // a wrong keyword fails its comparison.
  int32_t Number(std::string_view kw) {
    const FieldSpec& f = Field(kw);
    ImageView v = Image(kw);
    switch (f.type) {
      case FieldType::Int16: return v.Int16(f.offset);
      case FieldType::Byte: return v.Byte(f.offset);
      case FieldType::Int32: return v.Int32(f.offset);
      default: return 0x7FFFFFFF;
    }
  }
  std::string Text(std::string_view kw) { return Image(kw).PString(Field(kw).offset, Field(kw).capacity); }

  FileEntry entry;
};

// One row of a display check: the raw value put into the field and the text it must give.
struct Shown {
  const char* keyword;
  int32_t stored;
  const char* shown;
};

// One row of a typing check, the other way round: the text given and the raw value it must leave.
struct Typed {
  const char* keyword;
  const char* typed;
  int32_t stored;
};

TEST_F(Keywords, NumbersShowByTheirKind) {
  // A date is the decimal number YYMMDD, so 941231 shows as 12/31/94. With year 00 the leading
  // digits vanish: 101 is padded to 000101 and shows as 01/01/00. The day is checked against its
  // month, so 229 shows, 2000 being a leap year, and 230 shows nothing.
  const Shown cases[] = {
      // integer
      {"KEY_TIME_OUT", 340, "340"}, {"KEY_TIME_OUT", -5, "-5"}, {"KEY_TIME_OUT", -32768, "-32768"},
      {"MODEM_PORT", 0, "0"},
      // byte integer
      {"ESUNDAY", 200, "200"}, {"FILEATTACH", 0, "0"}, {"EERROR", 255, "255"},
      // integer or none
      {"EXP_DAYS", -1, ""}, {"EXP_DAYS", -7, ""}, {"EXP_DAYS", 0, "0"}, {"CBV_DAILY_KILOS", 2500, "2500"},
      {"EXPIRYACC", -1, ""}, {"EXPIRYACC", 20, "20"}, {"TO_FU_RATIO", -1, ""},
      // date
      {"BIRTHDAY", 941231, "12/31/94"}, {"LASTCALL", 10101, "01/01/01"}, {"BIRTHDAY", 0, ""},
      {"BIRTHDAY", -5, ""}, {"BIRTHDAY", -941231, ""},
      // dates of the year 2000 hold only MMDD
      {"FIRSTCALL", 101, "01/01/00"}, {"EXPIRYDATE", 1231, "12/31/00"}, {"BIRTHDAY", 229, "02/29/00"},
      {"BIRTHDAY", 230, ""}, {"BIRTHDAY", 1300, ""}, {"BIRTHDAY", 100, ""}, {"BIRTHDAY", 9999, ""},
      {"BIRTHDAY", 1, ""},
      // key character
      {"M_KEY", 0, ""}, {"M_KEY", 'Q', "Q"}, {"M_KEY", 'q', "q"},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(c.stored));
    const FieldSpec* f = KeywordField(FindKeyword(c.keyword));
    // Editor variables have no record field. TO_FU_RATIO is the one such keyword in the table, and
    // the assertion stops any other from being written into ToFuRatio by mistake.
    if (!f) {
      ASSERT_STREQ(c.keyword, "TO_FU_RATIO");
      EditorVars().ToFuRatio = static_cast<int16_t>(c.stored);
    } else if (f->type == FieldType::Int16) {
      PutInt16(c.keyword, static_cast<int16_t>(c.stored));
    } else if (f->type == FieldType::Int32) {
      PutInt32(c.keyword, c.stored);
    } else {
      PutByte(c.keyword, static_cast<uint8_t>(c.stored));
    }
    EXPECT_EQ(GetVarText(c.keyword), c.shown);
  }
}

TEST_F(Keywords, TypedNumbersStoreByTheirKind) {
  // Numbers that fit 32 bits lose their high bits: 40000 - 65536 = -25536, 70000 - 65536 = 4464,
  // and for a byte 300 - 256 = 44. 99999999999 does not fit and counts as no number, giving 0. For
  // integer or none, an empty text, a lone "-" and negatives give -1, but other unreadable text
  // gives 0.
  const Typed cases[] = {
      // integer: trimmed, whole numbers only, 16 bits kept
      {"KEY_TIME_OUT", " 12 ", 12}, {"KEY_TIME_OUT", "12abc", 0}, {"KEY_TIME_OUT", "", 0},
      {"KEY_TIME_OUT", "-12", -12}, {"KEY_TIME_OUT", "+7", 7}, {"KEY_TIME_OUT", "$1F", 31},
      {"KEY_TIME_OUT", "40000", -25536}, {"KEY_TIME_OUT", "70000", 4464}, {"KEY_TIME_OUT", "65536", 0},
      {"KEY_TIME_OUT", "99999999999", 0}, {"KEY_TIME_OUT", "\t5", 5}, {"KEY_TIME_OUT", "letters", 0},
      // byte integer: the low 8 bits
      {"ESUNDAY", "300", 44}, {"ESUNDAY", "-1", 255}, {"EERROR", "7", 7}, {"FMEDIA", "abc", 0},
      // integer or none
      {"EXP_DAYS", "", -1}, {"EXP_DAYS", "-", -1}, {"EXP_DAYS", "-5", -1}, {"EXP_DAYS", "15", 15},
      {"EXP_DAYS", "x", 0}, {"EXP_DAYS", "  9  ", 9}, {"EXPIRYACC", "", -1}, {"EXPIRYACC", "0", 0},
      {"EXPIRYACC", "-1", -1}, {"DAILY_TIME", "", -1},
      // date
      {"BIRTHDAY", "12/31/94", 941231}, {"BIRTHDAY", "1/2/94", 0}, {"BIRTHDAY", "", 0}, {"BIRTHDAY", "-", 0},
      {"BIRTHDAY", "01/01/00", 101}, {"BIRTHDAY", "12/31/00", 1231}, {"BIRTHDAY", "ab/cd/ef", 0},
      // key character
      {"M_KEY", "q", 'Q'}, {"M_KEY", "", 0}, {"M_KEY", "xyz", 'X'}, {"M_KEY", "1", '1'},
      {"M_KEY", "\x82", 0x82}, {"M_KEY", "  z", 'Z'},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " '" + c.typed + "'");
    // Rows for one keyword run on the same field without a reset, so an expected 0 must really be
    // written: "12abc" follows a stored 12 and may not leave it there.
    SetVarText(c.keyword, c.typed);
    EXPECT_EQ(Number(c.keyword), c.stored);
  }
}

TEST_F(Keywords, TextsShowAndStoreByTheirKind) {
  struct Case {
    const char* keyword;
    const char* stored;   // before
    const char* shown;
    const char* typed;
    const char* after;    // stored after typing
  };
  const std::string longText(60, 'a');
  // Trimming is not the same at both ends: a leading tab goes, as in MODEM_INIT_1, while the
  // trailing tab of NOTE stays, though trailing spaces are dropped. Proper casing is applied when
  // showing as well as when storing, and a letter after a space, an apostrophe or a hyphen becomes
  // a capital.
  const Case cases[] = {
      // text: as stored, trimmed and cut when typed
      {"SYSOP_NAME", "Bob", "Bob", "  Jane Doe  ", "Jane Doe"},
      {"CBV_AREAS_1", "", "", "12345", "123"},
      {"MODEM_INIT_1", "ATZ|", "ATZ|", "\tAT&F|", "AT&F|"},
      {"NOTE", "x", "x", "trailing tab\t", "trailing tab\t"},
      // proper-cased text
      {"USERNAME", "jOHN o'BRIEN", "John O'Brien", "mary-ann smith", "Mary-Ann Smith"},
      {"PASSWORD", "SECRET", "Secret", "hunter two", "Hunter Two"},
      // folder: a final "\" shown and stored, never on an empty text
      {"HUDSONDIR", "C:\\BBS", "C:\\BBS\\", "C:\\BBS\\MAIL", "C:\\BBS\\MAIL\\"},
      {"HUDSONDIR", "", "", "", ""},
      {"LANG_PATH_3", "D:\\LANG\\", "D:\\LANG\\", "D:\\LANG\\", "D:\\LANG\\"},
      {"FPATH", "X", "X\\", "  E:\\FILES  ", "E:\\FILES\\"},
      // ARCPATH shows the "\" but stores what was typed
      {"ARCPATH", "X:\\ARC", "X:\\ARC\\", "X:\\ARC", "X:\\ARC"},
      {"ARCPATH", "C:\\ARCH\\", "C:\\ARCH\\", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword + std::string(" ") + c.typed);
    // The old text is put in raw, so the shown text proves the conversion on reading even where
    // typing would never have stored such bytes.
    PutText(c.keyword, c.stored);
    EXPECT_EQ(GetVarText(c.keyword), c.shown);
    SetVarText(c.keyword, c.typed);
    EXPECT_EQ(Text(c.keyword), c.after);
  }
}

TEST_F(Keywords, StringsAreCutToTheirCapacity) {
  SetVarText("CBV_TAGS", std::string(40, 'T'));
  EXPECT_EQ(Text("CBV_TAGS"), std::string(26, 'T'));
  // Casing does not alter the length: 43 characters are typed and the first 36 are kept, ending
  // inside the fourth word.
  SetVarText("USERNAME", "abcdefghij abcdefghij abcdefghij abcdefghij");
  EXPECT_EQ(Text("USERNAME"), "Abcdefghij Abcdefghij Abcdefghij Abc");
  // A 42-character folder without its "\" cannot gain it: the cut drops it.
  const std::string folder = "C:\\" + std::string(39, 'F');
  SetVarText("TEMPDIR", folder);
  EXPECT_EQ(Text("TEMPDIR"), folder);
  // The shown text is not held to the capacity: 42 stored characters come back as 43 with the
  // backslash.
  EXPECT_EQ(GetVarText("TEMPDIR"), folder + "\\");
  // These variables are strings outside the records, so their limit comes from a capacity constant
  // and not from a FieldSpec.
  SetVarText("NEWFILE", std::string(50, 'n'));
  EXPECT_EQ(EditorVars().NewFile, std::string(kNewFileCapacity, 'n'));
  SetVarText("FINDER", std::string(50, 'f'));
  EXPECT_EQ(EditorVars().Finder, std::string(kFinderCapacity, 'f'));
  SetVarText("WITH_TAGS", std::string(30, 'w'));
  EXPECT_EQ(EditorVars().WithTags, std::string(kGroupTagsCapacity, 'w'));
}

// A store writes the field's own bytes and nothing else: no neighbour, no
// other record, no editor variable; a shorter text leaves the old bytes
// after its length as they were.
TEST_F(Keywords, EveryStoreTouchesOnlyItsOwnField) {
  // Keyword rows count from 1, so the last row is kKeywordCount itself and row 0 is not visited.
  for (int row = 1; row <= kKeywordCount; ++row) {
    const std::string_view kw = FieldKeywordTable[static_cast<std::size_t>(row)];
    SCOPED_TRACE(std::string(kw));
    const BoundRecord* record = nullptr;
    const FieldSpec* f = KeywordField(static_cast<int16_t>(row), &record);
    // Taken anew for each row, so what earlier rows stored is part of the starting state and does
    // not count as a change.
    const std::vector<uint8_t> before = Snapshot();
    SetVarText(kw, "7");
    const std::vector<uint8_t> after = Snapshot();
    ASSERT_EQ(before.size(), after.size());
    std::size_t base = 0, lo = 0, hi = 0;   // the bytes allowed to change
    if (f) {
      for (const BoundRecord& r : BoundRecords()) {
        // Records are matched by address, so BoundRecords() must hand out the same objects that
        // KeywordField points to.
        if (&r == record) break;
        base += r.image().size();
      }
      lo = base + f->offset;
      hi = lo + (f->type == FieldType::PString ? 3 : f->Width());  // length, "7", a folder's "\"
    }
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
      // A byte may already hold the value being stored, so a bound field with no change is not an
      // error. Positions are checked for record fields only; editor variables lie after the
      // records in the snapshot, so a stray change there falls outside the range too.
      if (before[i] == after[i]) continue;
      ++changed;
      if (f) {
        EXPECT_TRUE(i >= lo && i < hi) << "byte " << i - base << " of " << record->name << " changed";
      }
    }
    // Only the first character is compared because a folder shows "7\". A date is left out since
    // "7" is not a whole date and stores 0, which shows as empty.
    if (f && f->kind != FieldKind::KeyChar && f->kind != FieldKind::Date) {
      EXPECT_EQ(GetVarText(kw).substr(0, 1), "7");
    }
    // These four are in the keyword table but have neither a field nor a variable behind them.
    const bool unbound = kw == "TO_MAINMENU" || kw == "FM_DESC2" || kw == "FORUM_Y" || kw == "FORUM_Z";
    if (unbound) {
      EXPECT_EQ(changed, 0);
      EXPECT_EQ(GetVarText(kw), "");
    }
  }
}

TEST_F(Keywords, UnknownAndUnboundKeywordsShowEmptyAndStoreNothing) {
  const std::vector<uint8_t> before = Snapshot();
  // Lookup is case-sensitive here: "sysop_name" finds nothing although SYSOP_NAME is bound.
  for (const char* kw : {"", "NOSUCHFIELD", "sysop_name", "TO_MAINMENU", "FM_DESC2", "FORUM_Y", "FORUM_Z"}) {
    SCOPED_TRACE(kw);
    EXPECT_EQ(GetVarText(kw), "");
    SetVarText(kw, "123");
    // An empty text is a value of its own for some kinds, -1 for integer or none, so it is tried
    // separately.
    SetVarText(kw, "");
  }
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Keywords, EntryFieldsNeedAnEntryBeingEdited) {
  SetVarText("FM_CLASS", "4");
  SetVarText("FDESC10", "Last line");
  // Read at fixed offsets and not through the keyword, which pins the record layout: FM_CLASS at
  // byte 21, FDESC10 at byte 538 with room for 50 characters.
  EXPECT_EQ(entry.Int16(21), 4);
  EXPECT_EQ(entry.PString(538, 50), "Last line");
  EXPECT_EQ(GetVarText("FM_CLASS"), "4");
  FileEntries().CurrentEntry = nullptr;
  EXPECT_EQ(GetVarText("FM_CLASS"), "");
  EXPECT_EQ(GetVarText("FDESC10"), "");
  SetVarText("FM_CLASS", "9");   // dropped, and nothing to crash on
  FileEntries().CurrentEntry = &entry;
  // The 9 was neither kept for later nor written to the entry edited before.
  EXPECT_EQ(entry.Int16(21), 4);
}

TEST_F(Keywords, EditorVariablesStartAndConvertAsTheirKinds) {
  EXPECT_EQ(GetVarText("CURRENT_NODE"), "1");
  SetVarText("CURRENT_NODE", " 3 ");
  EXPECT_EQ(EditorVars().CurrentNode, 3);
  // Unreadable text gives 0 as for any plain integer; the binding does not hold the node number to
  // 1 or more.
  SetVarText("CURRENT_NODE", "abc");
  EXPECT_EQ(EditorVars().CurrentNode, 0);
  EXPECT_EQ(GetVarText("WITH_ACC"), "0");
  // An integer or none starts out as none and so shows empty, unlike the plain WITH_ACC, which
  // shows its 0.
  EXPECT_EQ(GetVarText("TO_DAILYTIME"), "");
  SetVarText("TO_DAILYTIME", "55");
  EXPECT_EQ(EditorVars().ToDailyTime, 55);
  SetVarText("TO_DAILYTIME", "");
  EXPECT_EQ(EditorVars().ToDailyTime, -1);
  SetVarText("TO_ACC", "-3");
  EXPECT_EQ(EditorVars().ToAcc, -3) << "a plain integer keeps negative values";
  SetVarText("NEWFILE", "  MAIN.MNU ");
  EXPECT_EQ(GetVarText("NEWFILE"), "MAIN.MNU");
}

// Passing through a field stores what it shows again: the value survives
// where the kinds agree, and changes where the shown text says less.
TEST_F(Keywords, PassingThroughAFieldStoresItsShownText) {
  struct Case {
    const char* keyword;
    int32_t stored;
    int32_t after;
  };
  // EXPIRYACC shows -9 as an empty text, and an empty text stores -1, so the value changes.
  // BIRTHDAY 101 shows as 01/01/00 and reads back as 101. M_KEY survives because 'Q' is already a
  // capital; typed keys are stored in upper case.
  for (const Case& c : {Case{"BIRTHDAY", 941231, 941231}, Case{"BIRTHDAY", 101, 101}, Case{"EXPIRYDATE", 1231, 1231},
                        Case{"EXPIRYACC", -1, -1}, Case{"EXPIRYACC", -9, -1}, Case{"EXP_ACC", -1, -1},
                        Case{"KEY_TIME_OUT", -300, -300}, Case{"M_KEY", 'Q', 'Q'}}) {
    SCOPED_TRACE(c.keyword);
    const FieldSpec& f = Field(c.keyword);
    if (f.type == FieldType::Int32) PutInt32(c.keyword, c.stored);
    else if (f.type == FieldType::Byte) PutByte(c.keyword, static_cast<uint8_t>(c.stored));
    else PutInt16(c.keyword, static_cast<int16_t>(c.stored));
    SetVarText(c.keyword, GetVarText(c.keyword));
    EXPECT_EQ(Number(c.keyword), c.after);
  }
  PutText("HUDSONDIR", "C:\\MAIL");
  SetVarText("HUDSONDIR", GetVarText("HUDSONDIR"));
  EXPECT_EQ(Text("HUDSONDIR"), "C:\\MAIL\\") << "a folder gains its final backslash";
}

// Through the form engine: a date field with its picture, a choice over an
// integer, a text field, all bound by the screen's keywords.
class BoundScreen : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ResetConfigState();
    // The form engine reads and writes field values through these two functions, so the binding
    // must be set before a form is loaded.
    textui::SetVarBinding({GetVarText, SetVarText});
  }
  void TearDown() override {
    // The binding is global to textui and would otherwise stay in force for the tests that follow.
    textui::SetVarBinding({});
    ScreenTest::TearDown();
  }
  testsupport::TempBoard board;
};

TEST_F(BoundScreen, FieldsEditTheirRecordsThroughTheirKeywords) {
  // Each *VAR line ties a field number to a keyword, and @1 makes the second field a choice from
  // group 1. The third keyword is in lower case, which GetVarText itself does not match, so its
  // name has to be raised to capitals on the way from the screen file.
  board.Write("CFGRES/T.CRS",
              "*GRP, 1, No, Yes\r\n*VAR, 1, BIRTHDAY\r\n*VAR, 2, NEW_USERS_OK\r\n*VAR, 3, sysop_name\r\n"
              "*WIN, Test, 5, 5, 40, 5\r\n+Birthday [  /  /  ]\r\n+Open     @1\r\n+Sysop    [                    ]\r\n"
              "?1, a\r\n?2, b\r\n?3, c\r\n");
  // Values go in at raw offsets before loading, as the form takes its field values from the
  // records when it is loaded.
  UserRecords().CurrentUser.View().SetInt32(257, 1231);
  SystemRecords().SystemConfig.SetInt16(86, 1);
  SystemRecords().SystemConfig.SetPString(0, 36, "Generic SysOp");
  textui::Form form;
  textui::LoadForm(form, "T.CRS");
  ASSERT_EQ(form.FieldCount(), 3);
  // The value holds the digits alone, as the slashes belong to the picture; 1231 gains its missing
  // year as 00.
  EXPECT_EQ(form.Field(1)->Value, "123100") << "a date of 2000 comes up whole";
  EXPECT_EQ(form.Field(2)->Value, "Yes");
  EXPECT_EQ(form.Field(3)->Value, "Generic SysOp");
  // Tab also moves on to field 2, which is why the Enter below reaches the choice.
  form.HandleKey(platform::kKeyTab, 0);   // Tab through the date: it is stored again as it was
  EXPECT_EQ(UserRecords().CurrentUser.View().Int32(257), 1231);
  form.HandleKey(platform::kKeyEnter, 0);  // Enter on the choice steps Yes to No
  EXPECT_EQ(SystemRecords().SystemConfig.Int16(86), 0);
  form.SelectField("3");
  // End is a scan code and is passed with 1, plain characters with 0. It puts the cursor after the
  // text, so the "!" is appended.
  form.HandleKey(platform::kScanEnd, 1);
  form.HandleKey('!', 0);
  // No key leaves the field after the "!", so typing alone must already have stored the text.
  EXPECT_EQ(SystemRecords().SystemConfig.PString(0, 36), "Generic SysOp!");
}

}  // namespace
