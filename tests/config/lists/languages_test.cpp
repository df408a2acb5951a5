// The current language: the first defined one after a rebuild, then the
// one on the chooser's row when it closes, none for an empty row.
#include <gtest/gtest.h>

#include <string>

#include "config/editor_vars.h"
#include "config/lists/languages.h"
#include "config/module_state.h"
#include "config/records/system_records.h"
#include "tests/support/screen_test.h"
#include "textui/screen.h"

namespace {

using namespace config;

// Entries count from 1, so n = 3 writes at kLanguageEntries + 2 * kLanguageEntrySize. Only the
// system record changes; the current language stays until BuildLanguageList or a chooser runs.
void SetLanguage(int n, const std::string& name, const std::string& folder) {
  const std::size_t base = kLanguageEntries + static_cast<std::size_t>(n - 1) * kLanguageEntrySize;
  SystemRecords().SystemConfig.SetPString(base, 16, name);
  // The name field takes 17 bytes, a length byte and 16 characters, so the folder starts at base +
  // 17.
  SystemRecords().SystemConfig.SetPString(base + 17, 42, folder);
}

class Languages : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ResetConfigState();
  }
  void TearDown() override {
    // The records go first: a rebuild before the clear would make this test's first language
    // current again for the next test.
    SystemRecords().SystemConfig.Clear();
    BuildLanguageList();
    ScreenTest::TearDown();
  }
  // The chooser as the Languages pull-down places it, closed on a row.
  void ChooseRow(int row) {
    // The rebuild makes the first defined language current, so whatever differs after Done comes
    // from the row.
    BuildLanguageList();
    LanguagePickList list;
    list.Init(19, 8, 20, 6);
    list.Current = static_cast<int16_t>(row);
    list.Done();
  }
};

TEST_F(Languages, TheChooserShowsTheDefinedLanguagesInTableOrder) {
  SetLanguage(1, "English", "C:\\KIVOZQ\\ENGLISH\\");
  // Entry 2 stays empty, yet Deutsch shows on row 2: rows close up over gaps and are not entry
  // numbers.
  SetLanguage(3, "Deutsch", "C:\\KIVOZQ\\DEUTSCH\\");
  BuildLanguageList();
  EXPECT_EQ(BoardLanguages().LanguageCount, 2);
  LanguagePickList list;
  list.Init(19, 8, 20, 6);
  // Count is the chooser's rows, defined or not, while LanguageCount above is only the defined
  // languages.
  EXPECT_EQ(list.Count, 8);
  EXPECT_EQ(Text(21, 8, 16), "English         ");
  EXPECT_EQ(Text(21, 9, 16), "Deutsch         ");
  for (int line = 10; line <= 14; ++line) EXPECT_EQ(Text(21, line, 16), std::string(16, ' ')) << line;
  EXPECT_EQ(At(21, 8), 0x70) << "row 1 highlighted";
  EXPECT_EQ(Ch(41, 7), 0x1E) << "eight rows on seven lines have a scroll bar";
  list.Current = 2;
  list.Done();
  EXPECT_EQ(BoardLanguages().CurrentLanguageName, "Deutsch");
  EXPECT_EQ(BoardLanguages().CurrentLanguageFolder, "C:\\KIVOZQ\\DEUTSCH\\");
}

TEST_F(Languages, EndingOnAnEmptyRowLeavesNoCurrentLanguage) {
  SetLanguage(2, "English", "C:\\KIVOZQ\\ENGLISH\\");
  // The one language sits in entry 2 but on row 1, so row 2 is already empty; row 8 is the last.
  // Each pass starts with English current again, so an empty name shows that closing cleared it.
  for (int row : {2, 8}) {
    ChooseRow(row);
    EXPECT_EQ(BoardLanguages().CurrentLanguageName, "") << row;
    EXPECT_EQ(BoardLanguages().CurrentLanguageFolder, "") << row;
  }
  ChooseRow(1);
  EXPECT_EQ(BoardLanguages().CurrentLanguageName, "English");
}

TEST_F(Languages, ARebuildMakesTheFirstDefinedLanguageCurrentAndNamesItsFolder) {
  EditorVars().NewFile = "KEPT";
  BuildLanguageList();
  EXPECT_EQ(BoardLanguages().LanguageCount, 0);
  EXPECT_EQ(BoardLanguages().CurrentLanguageName, "");
  EXPECT_EQ(EditorVars().NewFile, "KEPT") << "no language: NEWFILE stays";

  // Entries 1 to 3 are empty, so the first defined language is entry 4.
  SetLanguage(4, "Francais", "D:\\BOARD\\FRANCAIS\\");
  SetLanguage(6, "Espanol", "D:\\BOARD\\ESPANOL\\");
  BuildLanguageList();
  EXPECT_EQ(BoardLanguages().CurrentLanguageName, "Francais");
  EXPECT_EQ(EditorVars().NewFile, "D:\\BOARD\\FRANCAIS\\");
  // A rename in the system record reaches the current language only
  // through the next rebuild or chooser.
  SetLanguage(4, "French", "D:\\BOARD\\FRANCAIS\\");
  EXPECT_EQ(BoardLanguages().CurrentLanguageName, "Francais");
  // This rebuilds and then closes the chooser on row 1, so both ways of taking up the rename run.
  ChooseRow(1);
  EXPECT_EQ(BoardLanguages().CurrentLanguageName, "French");
}

}  // namespace
