/*
 * Runs the path helpers over tables of DOS paths and over text far longer than a DOS name. The
 * tables fix where the folder part ends and when a backslash is added; the rest checks that
 * nothing is cut and that bytes outside a to z stay as they are.
 */
#include "services/system/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The backslash before the name is dropped unless it marks the root: "C:\DIR\F.TXT" gives
// "C:\DIR", but "C:\F.TXT" keeps "C:\".
TEST(PathsTest, DirectoryPart) {
  struct Case {
    const char* path;
    const char* dir;
  } cases[] = {
      {"C:\\DIR\\F.TXT", "C:\\DIR"}, {"C:\\F.TXT", "C:\\"},   {"\\F.TXT", "\\"},
      {"F.TXT", ""},                 {"", ""},                {"C:F.TXT", "C:"},
      {"C:", "C:"},                  {"C:\\", "C:\\"},        {"\\", "\\"},
      {"\\DIR\\SUB\\", "\\DIR\\SUB"}, {"DIR\\F", "DIR"},      {"A\\", "A"},
      {"\\KIVOZQ\\JPEG\\ZQPHOTO.GIF", "\\KIVOZQ\\JPEG"},
  };
  for (const Case& c : cases) EXPECT_EQ(services::DirectoryPart(c.path), c.dir) << c.path;
  // A NUL stops the scan as a drive colon does.
  EXPECT_EQ(services::DirectoryPart(std::string("AB\0CD", 5)), std::string("AB\0", 3));
}

TEST(PathsTest, AddBackslash) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"C:", "C:"}, {"C:\\", "C:\\"}, {"DIR", "DIR\\"}, {"\\A\\B", "\\A\\B\\"}};
  for (const Case& c : cases) EXPECT_EQ(services::AddBackslash(c.in), c.out) << c.in;
}

TEST(PathsTest, LongPathsAreNotCut) {
  std::string dir = "/";
  while (dir.size() < 400) dir += "very-long-folder-name/";
  std::string path = dir + "\\" + "FILE.TXT";
  EXPECT_EQ(services::DirectoryPart(path), dir);
  // The text ends in a forward slash, which does not count as a backslash, so one is still added.
  EXPECT_EQ(services::AddBackslash(dir), dir + "\\");
  EXPECT_EQ(services::UpcaseCopy(dir).size(), dir.size());
}

TEST(PathsTest, UpcaseCopyChangesOnlyAsciiLetters) {
  EXPECT_EQ(services::UpcaseCopy("abc XYZ 09 {|}~ `@[ \x81\xE4"), "ABC XYZ 09 {|}~ `@[ \x81\xE4");
  EXPECT_EQ(services::UpcaseCopy(""), "");
}

}  // namespace
