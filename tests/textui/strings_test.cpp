/*
 * Runs the text helpers of textui/strings.h against tables of inputs and expected results, with no
 * fixture and no state shared between the tests. Positions count from 1 and 0 means not found. Two
 * helpers, NextToken and FastDelete, change the string they are given, so their tests look at what
 * is left of it too. The numeric cases sit at the edges where a value wraps to 16 bits, is cut to
 * a width or falls back to zero or blank.
 */
#include "textui/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace textui;

// A text longer than the width is cut to it and its last character becomes a blank, so "ABCDE" at
// 3 gives "AB ". An exact fit such as "ABC" keeps its last character. Widths of zero or less give
// an empty string.
TEST(StringsTest, PadRight) {
  struct Case {
    const char* s;
    int n;
    const char* out;
  } cases[] = {{"ABCDE", 3, "AB "}, {"AB", 4, "AB  "}, {"ABC", 3, "ABC"}, {"ABCD", 1, " "},
               {"", 2, "  "},       {"AB", 0, ""},     {"AB", -5, ""},   {"", 0, ""}};
  for (const Case& c : cases) EXPECT_EQ(PadRight(c.s, c.n), c.out) << c.s << " " << c.n;
  // A plain string holds 255 characters.
  EXPECT_EQ(PadRight("X", 300).size(), 255u);
  // The width is held to 255 first, and 300 characters are still too long for that, so the cut
  // text must end in a blank.
  std::string longText(300, 'a');
  std::string cut = PadRight(longText, 1000);
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_EQ(cut.back(), ' ');
}

// The backslashes stand at 3 and 5, and the later one counts.
TEST(StringsTest, LastPos) {
  EXPECT_EQ(LastPos('\\', "C:\\A\\B.TXT"), 5);
  EXPECT_EQ(LastPos('.', "NAME"), 0);
  EXPECT_EQ(LastPos('x', ""), 0);
  EXPECT_EQ(LastPos('A', "A"), 1);
}

// The count stops at 120, so 121 and 32767 give the same line as 120, and negative counts give an
// empty string.
TEST(StringsTest, RepeatChar) {
  EXPECT_EQ(RepeatChar('-', 3), "---");
  EXPECT_EQ(RepeatChar('-', 0), "");
  EXPECT_EQ(RepeatChar('-', -4), "");
  EXPECT_EQ(RepeatChar('=', 80), std::string(80, '='));
  EXPECT_EQ(RepeatChar('=', 120), std::string(120, '='));
  EXPECT_EQ(RepeatChar('=', 121), std::string(120, '='));
  EXPECT_EQ(RepeatChar('=', 32767), std::string(120, '='));
}

// The token loses the blanks at both ends, but the rest keeps its own: " 12 , x,y" leaves " x,y".
// The comma goes with the token, so "a," leaves nothing.
TEST(StringsTest, NextToken) {
  struct Case {
    const char* in;
    const char* token;
    const char* rest;
  } cases[] = {{" 12 , x,y", "12", " x,y"}, {" 12 ,x,y", "12", "x,y"}, {"abc", "abc", ""},
               {"", "", ""},                {",a", "", "a"},             {"a,", "a", ""},
               {"\t a b ,c", "a b", "c"},   {"  ", "", ""}};
  for (const Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(NextToken(s), c.token) << c.in;
    EXPECT_EQ(s, c.rest) << c.in;
  }
}

// Each call eats one field of the same string, so the order of these lines matters. 70000 keeps
// its low 16 bits, 70000 - 65536 = 4464. The used-up string goes on giving 0.
TEST(StringsTest, TokensOfALine) {
  std::string s = "10, -3,$1F,x,,70000";
  EXPECT_EQ(NextTokenInt(s), 10);
  EXPECT_EQ(NextTokenInt(s), -3);
  EXPECT_EQ(NextTokenInt(s), 31);
  EXPECT_EQ(NextTokenInt(s), 0);  // no number
  EXPECT_EQ(NextTokenInt(s), 0);  // empty
  EXPECT_EQ(NextTokenInt(s), 4464);
  EXPECT_EQ(s, "");
  EXPECT_EQ(NextTokenInt(s), 0);
}

// The two ends differ: control characters go at the front, but only blanks go at the back, so
// "abc\t" keeps its tab. The explicit length of 7 carries the leading zero byte into the string.
TEST(StringsTest, Trim) {
  EXPECT_EQ(Trim("\tabc"), "abc");
  EXPECT_EQ(Trim("abc\t"), "abc\t");
  EXPECT_EQ(Trim("  abc  "), "abc");
  EXPECT_EQ(Trim(std::string("\0\x01\x1F abc", 7)), "abc");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("a b"), "a b");
  // Characters above 127 are text, not blanks.
  EXPECT_EQ(Trim("\xFF" "a"), "\xFF" "a");
}

// Only a to z are raised. ProperCase starts a new word after the punctuation in the long row, but
// not after a slash, an underscore, a digit or a character above 127.
TEST(StringsTest, UpperAndProperCase) {
  EXPECT_EQ(UpperCase("abc-xyz 09 \x84"), "ABC-XYZ 09 \x84");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"o'BRIEN-SMITH (JR.)", "O'Brien-Smith (Jr.)"},
               {"mcDONALD", "Mcdonald"},
               {"", ""},
               {"a", "A"},
               {"JOHN DOE", "John Doe"},
               {"x=y+z;a:b<c>d[e]f\"g,h.i", "X=Y+Z;A:B<C>D[E]F\"G,H.I"},
               {"1st place", "1st Place"},
               {"ab/cd_ef", "Ab/cd_ef"},
               {"\x81" "BC", "\x81" "bc"}};
  for (const Case& c : cases) EXPECT_EQ(ProperCase(c.in), c.out) << c.in;
}

// The text is read as a 32-bit number and its low 16 bits are kept: 40000 becomes 40000 - 65536 =
// -25536, and 2147483647 becomes -1. Beyond 32 bits, or with anything left after the digits, the
// result is 0.
TEST(StringsTest, TextToInt) {
  struct Case {
    const char* in;
    int16_t value;
  } cases[] = {
      {"  -12  ", -12}, {"$1F", 31},     {"$1f", 31},        {"12abc", 0},     {"", 0},
      {"+5", 5},        {"-", 0},        {"+", 0},           {"$", 0},         {"-$10", -16},
      {"32767", 32767}, {"-32768", -32768}, {"40000", -25536}, {"70000", 4464}, {"65536", 0},
      {"2147483647", -1}, {"2147483648", 0}, {"-2147483648", 0}, {"-2147483649", 0},
      {"99999999999", 0}, {"$FFFFFFFF", -1}, {"$100000000", 0}, {"0000000000012", 12},
      {"1 2", 0},       {"\t7", 7},      {"1.5", 0},         {"--1", 0},       {"$G", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.in), c.value) << '"' << c.in << '"';
}

// An empty text or a minus in the first position means none, -1. A blank before the minus lets the
// number through, so " -5" is -5. A tab is not skipped here, unlike in TextToInt.
TEST(StringsTest, TextToIntOrNone) {
  struct Case {
    const char* in;
    int16_t value;
  } cases[] = {{"", -1}, {"-5", -1}, {"-", -1}, {"5 ", 0}, {"  5", 5}, {"5", 5},
               {" -5", -5}, {"$FF", 255}, {"abc", 0}, {"\t5", 0}};
  for (const Case& c : cases) EXPECT_EQ(TextToIntOrNone(c.in), c.value) << '"' << c.in << '"';
}

// The width is held to 8, so 7 at 200 has seven blanks before it. A number wider than its field is
// not cut: 12345 at 3 stays whole.
TEST(StringsTest, IntegerTexts) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-32768), "-32768");
  EXPECT_EQ(IntToText(32767), "32767");
  EXPECT_EQ(IntToTextOrBlank(-3), "");
  EXPECT_EQ(IntToTextOrBlank(0), "0");
  EXPECT_EQ(IntToTextOrBlank(17), "17");
  struct Case {
    int16_t n;
    int w;
    const char* out;
  } cases[] = {{7, 3, "  7"},        {-7, 3, " -7"},   {12345, 3, "12345"}, {7, 0, "7"},
               {7, -2, "7"},         {7, 8, "       7"}, {7, 9, "       7"}, {7, 200, "       7"},
               {-32768, 10, "  -32768"}};
  for (const Case& c : cases) EXPECT_EQ(IntToTextWidth(c.n, c.w), c.out) << c.n << " " << c.w;
}

// Only the first eight characters stay, the minus among them, so the low digits are lost:
// -12345678 shows as -1234567.
TEST(StringsTest, LongToText) {
  EXPECT_EQ(LongToText(123456789), "12345678");
  EXPECT_EQ(LongToText(12345678), "12345678");
  EXPECT_EQ(LongToText(-1234567), "-1234567");
  EXPECT_EQ(LongToText(-12345678), "-1234567");
  EXPECT_EQ(LongToText(INT32_MIN), "-2147483");
  EXPECT_EQ(LongToText(0), "0");
}

// The number is year, month, day, and only the last two digits of the year show: 1051231 has year
// 105 and gives "05". Below 10000 there is no year, and the text is blank.
TEST(StringsTest, DateToText) {
  struct Case {
    int32_t d;
    const char* out;
  } cases[] = {{941231, "12/31/94"}, {10101, "01/01/01"}, {0, ""},         {9999, ""},
               {10000, "00/00/01"},  {991231, "12/31/99"}, {-1, ""},        {-12345, ""},
               {-999999, ""},
               // The 2000s as the file date routine writes them.
               {1000101, "01/01/00"}, {1051231, "12/31/05"}};
  for (const Case& c : cases) EXPECT_EQ(DateToText(c.d), c.out) << c.d;
}

// The parts are read from fixed places, whatever stands between them. "123194" gives month 12, day
// 19 from the fourth and fifth characters and no year: 12 * 100 + 19 = 1219.
TEST(StringsTest, TextToDate) {
  struct Case {
    const char* in;
    int32_t d;
  } cases[] = {{"12/31/94", 941231}, {"01/01/01", 10101}, {"", 0},       {"-", 0},
               {"-12/31/94", 0},     {"1/1/94", 0},       {"ab/cd/ef", 0}, {"12/31/9", 91231},
               {"123194", 1219},        {"  /  /  ", 0}};
  for (const Case& c : cases) EXPECT_EQ(TextToDate(c.in), c.d) << '"' << c.in << '"';
}

// Years from 100 up are not here, since their text has lost the hundred.
TEST(StringsTest, DatesRoundTrip) {
  for (int32_t d : {10101, 941231, 991231, 500615, 120229}) {
    EXPECT_EQ(TextToDate(DateToText(d)), d) << d;
  }
}

// An index below 1 counts places before the text, which use up part of the count: -5 with 8 covers
// -5 to 2 and removes only "AB". With 32767 for both, index plus count no longer fits 16 bits.
TEST(StringsTest, FastDelete) {
  struct Case {
    int index, count;
    const char* out;
  } cases[] = {{0, 3, "CDEF"}, {1, 3, "DEF"},   {2, 2, "ADEF"},   {5, 10, "ABCD"}, {6, 1, "ABCDE"},
               {7, 1, "ABCDEF"}, {-5, 3, "ABCDEF"}, {-5, 8, "CDEF"}, {3, 0, "ABCDEF"}, {3, -1, "ABCDEF"},
               {1, 6, ""},     {-100, 32767, ""}, {32767, 32767, "ABCDEF"}, {2, 32767, "A"}};
  for (const Case& c : cases) {
    std::string s = "ABCDEF";
    FastDelete(s, c.index, c.count);
    EXPECT_EQ(s, c.out) << c.index << " " << c.count;
  }
}

// Here an index below 1 is taken as 1 and the count stays whole, so -9 with 2 gives "AB", where
// FastDelete would spend the count.
TEST(StringsTest, FastCopy) {
  struct Case {
    int index, count;
    const char* out;
  } cases[] = {{0, 3, "ABC"}, {1, 3, "ABC"}, {4, 10, "DEF"}, {6, 1, "F"}, {7, 1, ""},
               {2, 0, ""},    {2, -1, ""},   {-9, 2, "AB"},  {1, 32767, "ABCDEF"}, {32767, 5, ""}};
  for (const Case& c : cases) EXPECT_EQ(FastCopy("ABCDEF", c.index, c.count), c.out) << c.index << " " << c.count;
}

// An empty pattern is not found, even in an empty text. "AAB" in "AAAAB" needs the search to go
// back after a partial match.
TEST(StringsTest, FastPos) {
  EXPECT_EQ(FastPos("", "ABC"), 0);
  EXPECT_EQ(FastPos("", ""), 0);
  EXPECT_EQ(FastPos("BC", "ABCBC"), 2);
  EXPECT_EQ(FastPos("BD", "ABCBC"), 0);
  EXPECT_EQ(FastPos("ABCBCX", "ABCBC"), 0);
  EXPECT_EQ(FastPos("AAB", "AAAAB"), 3);
  EXPECT_EQ(FastPos("C", "ABCBC"), 3);
}

}  // namespace
