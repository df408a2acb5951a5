/*
 * Pins the byte images of the system and node records: where their fields lie, and what the
 * default routines write into them. The layout tests read only the field tables, while the
 * DefaultImages tests fill the shared SystemRecords() and compare it with offsets and values
 * written out here. Because those records outlive a single test, the fixture resets the
 * configuration state first. The drive test also changes environment variables and has to put them
 * back, then set up the drives again.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>
#include <string>

#include "config/module_state.h"
#include "config/records/system_records.h"
#include "platform/dos/path.h"
#include "tests/support/temp_board.h"

namespace {

using namespace config;

// Every byte of a record belongs to exactly one row of its table.
void ExpectTiles(FieldTable table, std::size_t size) {
  std::size_t next = 0;
  // Rows without a keyword stay out of this set, since several of them may share the empty name.
  std::set<std::string_view> keywords;
  for (const FieldSpec& f : table) {
    EXPECT_EQ(f.offset, next) << "gap or overlap before " << f.keyword;
    next = f.offset + f.Width();
    if (!f.keyword.empty()) {
      EXPECT_TRUE(keywords.insert(f.keyword).second) << "twice: " << f.keyword;
    }
  }
  EXPECT_EQ(next, size);
}

TEST(RecordLayout, TablesCoverTheRecordsWithoutOverlap) {
  ExpectTiles(SystemConfigFields(), kSystemConfigSize);
  ExpectTiles(NodeConfigFields(), kNodeConfigSize);
}

// Checks that repeated entries are evenly spaced, so code can compute entry n from a base and a
// size. A language entry starts with a 16-character name, which takes 17 bytes with its length
// byte; its path follows there, as in 732 + 17 = 749 for the first one.
TEST(RecordLayout, EntriesLieWhereTheirTablesSay) {
  const FieldTable t = SystemConfigFields();
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(FindField(t, "ARCEXT" + std::to_string(n))->offset, kArchiverEntries + (n - 1) * kArchiverEntrySize);
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(FindField(t, "LANG_NAME_" + std::to_string(n))->offset, kLanguageEntries + (n - 1) * kLanguageEntrySize);
    EXPECT_EQ(FindField(t, "LANG_PATH_" + std::to_string(n))->offset,
              kLanguageEntries + (n - 1) * kLanguageEntrySize + 17);
  }
  EXPECT_EQ(FindField(t, "TIME_BANK_DAILY")->offset, kTimeBankDaily);
}

struct IntAt {
  std::size_t off;
  int16_t value;
};
struct TextAt {
  std::size_t off;
  const char* text;
};

class DefaultImages : public ::testing::Test {
 protected:
  void SetUp() override { ResetConfigState(); }
  testsupport::TempBoard board;
};

TEST_F(DefaultImages, SystemRecordHoldsItsDefaults) {
  DefaultSystemConfig();
  const SystemConfigRecord& r = SystemRecords().SystemConfig;
  // Some rows state a zero, which the expected image holds anyway; they change nothing in the
  // comparison. A value of -1 becomes two 0xFF bytes.
  const IntAt ints[] = {{74, 340},   {76, 120},  {78, 45},    {80, 3},    {82, 9},     {84, 17},  {86, 0},
                        {88, 4},     {117, 30},  {119, -1},   {121, -1},  {150, 1},    {152, 5},  {154, 50},
                        {156, 1000}, {158, 5},   {160, 2500}, {162, 55},  {164, 1},    {178, 5},  {207, 1},
                        {209, 5},    {211, 50},  {213, 1000}, {215, 5},   {217, 2500}, {219, 55}, {221, -1},
                        {223, -1},   {1440, 1},  {1442, 1},   {1491, 0}};
  const TextAt texts[] = {{0, "Generic SysOp"},    {37, "Generic BBS"},
                          {252, "ZIP"},            {256, "PKUNZIP -en"},
                          {302, "PKZIP -ex"},      {348, "ARJ"},
                          {352, "ARJ e -y"},       {398, "ARJ a -m"},
                          {444, "LZH"},            {448, "LHA e /cm"},
                          {494, "LHA a /tm"},      {540, "PAK"},
                          {544, "PAK E /WA /SN"},  {590, "PAK A /SN"},
                          {732, "English"},        {749, "C:\\KIVOZQ\\ENGLISH\\"},
                          {1212, "C:\\KIVOZQ\\MAIL\\"}, {1255, "C:\\KIVOZQ\\TEMP\\"},
                          {1298, "ZQT102.EXE"},    {1311, "SCAN /NOMEM /NLZ"},
                          {1354, "C:\\ARCH\\"},     {1397, "C:\\KIVOZQ\\BBSAD.TXT"},
                          {1444, "ZIP"},           {1448, "C:\\KIVOZQ\\ATTACH\\"}};
  // The whole image: these values, every other byte zero.
  std::array<uint8_t, kSystemConfigSize> expected{};
  for (const IntAt& i : ints) {
    // Low byte first: 340 is 0x0154, so offset 74 gets 0x54 and offset 75 gets 0x01.
    expected[i.off] = static_cast<uint8_t>(i.value & 0xFF);
    expected[i.off + 1] = static_cast<uint8_t>((static_cast<uint16_t>(i.value) >> 8) & 0xFF);
  }
  for (const TextAt& t : texts) {
    const std::string s = t.text;
    // The length byte comes first and the characters follow: "ZIP" at 252 puts 3 there and its
    // letters at 253 to 255. The rest of the field keeps the zeros of the expected image.
    expected[t.off] = static_cast<uint8_t>(s.size());
    for (std::size_t k = 0; k < s.size(); ++k) expected[t.off + 1 + k] = static_cast<uint8_t>(s[k]);
  }
  for (std::size_t i = 0; i < kSystemConfigSize; ++i) EXPECT_EQ(r.bytes[i], expected[i]) << "offset " << i;
}

TEST_F(DefaultImages, NodeRecordHoldsOnlyTheModemDefaults) {
  // Filled with a nonzero pattern first, so that any byte DefaultNodeConfig leaves untouched shows
  // up in the zero checks below.
  SystemRecords().NodeConfig.bytes.fill(0xAA);
  DefaultNodeConfig();
  const NodeConfigRecord& r = SystemRecords().NodeConfig;
  EXPECT_EQ(r.Int16(0), 1);
  EXPECT_EQ(r.Int16(2), 1);
  EXPECT_EQ(r.Int16(4), 0);
  EXPECT_EQ(r.Int16(6), 1);
  EXPECT_EQ(r.PString(8, 36), "AT &C1 S0=0 X4 H0 M0 E1 Q0 V1|");
  EXPECT_EQ(r.PString(45, 36), "");
  EXPECT_EQ(r.PString(119, 16), "ATA|");
  EXPECT_EQ(r.PString(136, 16), "ATH1|");
  EXPECT_EQ(r.PString(153, 16), "~~+++~~ATH0|");
  EXPECT_EQ(r.PString(170, 16), "ATDT");
  // 187 is the first byte after the dial string, which starts at 170 and takes 1 + 16 bytes.
  for (std::size_t i = 187; i < kNodeConfigSize; ++i) EXPECT_EQ(r.bytes[i], 0) << i;
  // The string at 8 is 30 characters long, so its text ends at 38 and this looks at byte 39.
  EXPECT_EQ(r.bytes[8 + 1 + 30], 0) << "bytes after a default string are zero";
}

TEST_F(DefaultImages, FolderDefaultsFollowTheCurrentDrive) {
  setenv("KIVO_DRIVE", "D", 1);
  setenv("KIVO_DRIVE_D", board.Root().c_str(), 1);
  // Has to come after both variables are set, since this call is what makes D: the current drive.
  ASSERT_EQ(platform::InitDrives(), 0);
  DefaultSystemConfig();
  // Called after the defaults are written, so the D: in the folders below cannot come from the
  // HomeDrive value set here.
  InitHomeDrive();
  EXPECT_EQ(SystemRecords().HomeDrive, "D:");
  EXPECT_EQ(SystemRecords().SystemConfig.PString(1212, 42), "D:\\KIVOZQ\\MAIL\\");
  EXPECT_EQ(SystemRecords().SystemConfig.PString(1255, 42), "D:\\KIVOZQ\\TEMP\\");
  EXPECT_EQ(SystemRecords().SystemConfig.PString(1448, 42), "D:\\KIVOZQ\\ATTACH\\");
  EXPECT_EQ(SystemRecords().SystemConfig.PString(1397, 42), "D:\\KIVOZQ\\BBSAD.TXT");
  EXPECT_EQ(SystemRecords().SystemConfig.PString(749, 42), "D:\\KIVOZQ\\ENGLISH\\");
  EXPECT_EQ(SystemRecords().SystemConfig.PString(1354, 42), "C:\\ARCH\\") << "ARCPATH is C: on every drive";
  // The environment belongs to the whole process, so it is cleared and the drives are set up
  // again, or later tests would still run on D:.
  unsetenv("KIVO_DRIVE");
  unsetenv("KIVO_DRIVE_D");
  platform::InitDrives();
}

}  // namespace
