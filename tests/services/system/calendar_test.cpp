/*
 * Checks the calendar and time stamp functions against tables of fixed cases and by round trips. A
 * date takes three forms here: day, month and year; a 16-bit day number that counts 1 January 1900
 * as 0; and a stamp of day number plus seconds into the day. The tables pin the leap year and
 * month length rules, and the walk through the day numbers then relies on DaysInMonth to work out
 * the date it expects. Several tests preset their output variables to values that would fail, so a
 * result that was never written cannot pass.
 */
#include "services/system/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using services::DateStamp;
using services::kNoDate;

TEST(CalendarTest, LeapYearRules) {
  // The rule goes one step past the Gregorian one: 4 makes a leap year, 100 cancels it, 400
  // restores it and 4000 cancels it again. So 2400 is leap but 4000 and 8000 are not.
  struct Case {
    int16_t year;
    bool leap;
  } cases[] = {{1996, true}, {2000, true}, {2004, true}, {2400, true}, {1600, true},
               {1900, false}, {2100, false}, {1999, false}, {4000, false}, {8000, false},
               {12000, false}, {-4, true}, {0, false}};
  // 12000 is divisible by 4000; 0 is divisible by 4000 as well.
  for (const Case& c : cases) EXPECT_EQ(services::IsLeapYear(c.year), c.leap) << c.year;
}

TEST(CalendarTest, DaysInMonth) {
  // Month comes before year in the argument order. A month outside 1 to 12 yields 0 days, so
  // callers can tell it from a real month.
  struct Case {
    int16_t month, year, days;
  } cases[] = {{1, 1995, 31}, {2, 1995, 28}, {2, 1996, 29}, {2, 2000, 29}, {2, 1900, 28},
               {2, 2100, 28}, {4, 1995, 30}, {6, 1995, 30}, {9, 1995, 30}, {11, 1995, 30},
               {12, 1995, 31}, {7, 1995, 31}, {8, 1995, 31}, {0, 1995, 0}, {13, 1995, 0},
               {-1, 1995, 0},
               // Two-digit years are years of the 1900s: 96 leap, 0 (1900) not.
               {2, 96, 29}, {2, 0, 28}, {2, 4, 29}};
  for (const Case& c : cases) {
    EXPECT_EQ(services::DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
  }
}

TEST(CalendarTest, ValidDate) {
  // Full years run from 1900 to 2078. Years 0 to 99 mean the 1900s, so 95 passes as 1995, while
  // 100 and -1 belong to neither form and fail.
  struct Case {
    int16_t d, m, y;
    bool valid;
  } cases[] = {{1, 1, 1900, true},   {31, 12, 2078, true}, {29, 2, 2000, true}, {29, 2, 1996, true},
               {29, 2, 1900, false}, {1, 1, 2079, false},  {31, 12, 1899, false}, {0, 1, 1990, false},
               {32, 1, 1990, false}, {31, 4, 1990, false}, {1, 0, 1990, false},  {1, 13, 1990, false},
               {1, 1, 95, true},     {1, 1, 99, true},     {1, 1, -1, false},    {1, 1, 100, false},
               {-5, 1, 1990, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(services::ValidDate(c.d, c.m, c.y), c.valid) << c.d << "." << c.m << "." << c.y;
  }
}

TEST(CalendarTest, DayNumbers) {
  // Day numbers can be checked by hand: 1.1.2000 is 100 * 365 days plus the 24 leap days of 1904
  // to 1996, giving 36524. 1900 itself has no 29 February, so 1.3.1900 is 59 and the first day of
  // 1901 is 365.
  struct Case {
    int16_t d, m, y;
    uint16_t n;
  } cases[] = {{1, 1, 1900, 0},      {31, 1, 1900, 30},     {1, 2, 1900, 31},
               {28, 2, 1900, 58},    {1, 3, 1900, 59},      {31, 12, 1900, 364},
               {1, 1, 1901, 365},    {1, 1, 1970, 25567},   {1, 1, 2000, 36524},
               {29, 2, 2000, 36583}, {31, 12, 2078, 65378}, {29, 2, 1900, kNoDate},
               {1, 1, 2079, kNoDate}, {0, 0, 0, kNoDate},   {31, 2, 1990, kNoDate}};
  for (const Case& c : cases) {
    EXPECT_EQ(services::DMYtoDayNumber(c.d, c.m, c.y), c.n) << c.d << "." << c.m << "." << c.y;
  }
  EXPECT_EQ(services::DMYtoDayNumber(1, 1, 95), services::DMYtoDayNumber(1, 1, 1995));
  EXPECT_EQ(services::DMYtoDayNumber(15, 6, 0), services::DMYtoDayNumber(15, 6, 1900));
}

// Every day number of the calendar turns into the day after the one before
// it, and back into its own number.
TEST(CalendarTest, DayNumbersWalkTheCalendar) {
  int16_t d = 0, m = 0, y = 0;
  services::DayNumberToDMY(0, d, m, y);
  ASSERT_EQ(d, 1);
  ASSERT_EQ(m, 1);
  ASSERT_EQ(y, 1900);
  // The counter is wider than the 16-bit day number and is cast for the call; 65378 is 31.12.2078,
  // the last valid date.
  for (uint32_t n = 1; n <= 65378; ++n) {
    int16_t pd = d, pm = m, py = y;
    services::DayNumberToDMY(static_cast<uint16_t>(n), d, m, y);
    // The expected date comes from the previous one: add a day, and roll into the next month or
    // year when the month is too short. From 28.2.1900, day 29 exceeds 28, so 1.3.1900 is
    // expected.
    int16_t ed = static_cast<int16_t>(pd + 1), em = pm, ey = py;
    if (ed > services::DaysInMonth(pm, py)) {
      ed = 1;
      if (++em > 12) {
        em = 1;
        ++ey;
      }
    }
    // Fatal assertions stop at the first wrong day, since the next expectation would be built on
    // it and fail as well.
    ASSERT_TRUE(d == ed && m == em && y == ey) << "day " << n << ": " << d << "." << m << "." << y;
    ASSERT_EQ(services::DMYtoDayNumber(d, m, y), n);
  }
  EXPECT_EQ(d, 31);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(y, 2078);
}

TEST(CalendarTest, NoDateGivesZeros) {
  int16_t d = 9, m = 9, y = 9;
  services::DayNumberToDMY(kNoDate, d, m, y);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(y, 0);
}

TEST(CalendarTest, StampDifference) {
  // The difference has no sign, so both argument orders must agree. From {10, 100} to {12, 50} is
  // two days less 50 seconds, which is 1 day and 86350 seconds.
  struct Case {
    DateStamp a, b;
    int32_t days, seconds;
  } cases[] = {
      {{10, 500}, {10, 500}, 0, 0},
      {{10, 86399}, {11, 0}, 0, 1},
      {{10, 100}, {12, 50}, 1, 86350},
      {{10, 0}, {10, 86399}, 0, 86399},
      // More days apart than an int16 holds.
      {{0, 0}, {65378, 86399}, 65378, 86399},
      {{25567, 0}, {65378, 0}, 39811, 0},
  };
  for (const Case& c : cases) {
    for (bool swap : {false, true}) {
      int32_t days = -1, seconds = -1;
      if (swap) {
        services::StampDifference(c.b, c.a, days, seconds);
      } else {
        services::StampDifference(c.a, c.b, days, seconds);
      }
      EXPECT_EQ(days, c.days) << c.a.day << " " << c.b.day << " swap " << swap;
      EXPECT_EQ(seconds, c.seconds) << c.a.day << " " << c.b.day << " swap " << swap;
    }
  }
}

TEST(CalendarTest, AddSecondsToStamp) {
  // Seconds are carried into days so that the result stays within 0 to 86399, also for negative
  // sums. INT32_MIN is -24856 days plus 74752 seconds, so day 30000 becomes 5144. When the day
  // leaves the range, the seconds are still the normalised ones.
  struct Case {
    DateStamp source;
    int16_t days;
    int32_t seconds;
    DateStamp expected;
  } cases[] = {
      {{5, 0}, 0, -1, {4, 86399}},
      {{5, 86399}, 0, 1, {6, 0}},
      {{5, 100}, 0, 86400 * 3 + 7, {8, 107}},
      {{5, 100}, 0, -(86400 * 3 + 7), {2, 93}},
      {{5, 100}, 0, -(86400 * 3 + 101), {1, 86399}},
      {{100, 0}, -10, 3600, {90, 3600}},
      {{100, 0}, 10, -1, {109, 86399}},
      {{0, 0}, 0, INT32_MAX, {24855, 11647}},
      {{30000, 0}, 0, INT32_MIN, {5144, 74752}},
      // Off the calendar, or from no date: no date, never a wrapped one.
      {{0, 0}, 0, -1, {kNoDate, 86399}},
      {{0, 0}, -1, 0, {kNoDate, 0}},
      {{65534, 0}, 1, 0, {kNoDate, 0}},
      {{65000, 0}, 0, INT32_MAX, {kNoDate, 11647}},
      {{kNoDate, 0}, 1, 0, {kNoDate, 0}},
  };
  for (const Case& c : cases) {
    DateStamp dest{123, 456};
    services::AddSecondsToStamp(c.source, dest, c.days, c.seconds);
    EXPECT_EQ(dest.day, c.expected.day) << c.source.day << " " << c.days << " " << c.seconds;
    EXPECT_EQ(dest.seconds, c.expected.seconds) << c.source.day << " " << c.days << " " << c.seconds;
  }
}

TEST(CalendarTest, AddThenDifferenceRoundTrip) {
  // Day 25567 is 1.1.1970, far enough from both ends: the largest step back, 2000000000 seconds,
  // is under 23149 days.
  const DateStamp base{25567, 0};
  for (int32_t offset : {0, 1, 86399, 86400, 1000000, 999999999, -1, -86401, -2000000000}) {
    DateStamp moved;
    services::AddSecondsToStamp(base, moved, 0, offset);
    int32_t days = 0, seconds = 0;
    services::StampDifference(base, moved, days, seconds);
    // Widening before the multiplication matters, because more than 24855 days in seconds do not
    // fit in 32 bits.
    int64_t distance = static_cast<int64_t>(days) * 86400 + seconds;
    EXPECT_EQ(distance, offset < 0 ? -static_cast<int64_t>(offset) : offset) << offset;
  }
}

TEST(CalendarTest, SecondsAndHms) {
  uint8_t h = 9, m = 9, s = 9;
  services::SecondsToHMS(-1, h, m, s);
  // The parts are unsigned, so a sum of 0 means that all three are 0: negative seconds give
  // midnight.
  EXPECT_EQ(h + m + s, 0);
  for (int32_t secs = 0; secs < 86400; ++secs) {
    services::SecondsToHMS(secs, h, m, s);
    ASSERT_TRUE(h < 24 && m < 60 && s < 60) << secs;
    ASSERT_EQ(services::HMSToSeconds(h, m, s), secs);
  }
  services::SecondsToHMS(3661, h, m, s);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(s, 1);
  // Hours are taken modulo 24, and a total of a full day wraps to 0: 23:59:60 adds up to 86400.
  // Minutes and seconds above 59 are simply added in.
  EXPECT_EQ(services::HMSToSeconds(24, 0, 0), 0);
  EXPECT_EQ(services::HMSToSeconds(25, 0, 1), 3601);
  EXPECT_EQ(services::HMSToSeconds(23, 59, 60), 0);
  EXPECT_EQ(services::HMSToSeconds(255, 255, 255), (255 % 24) * 3600 + 255 * 60 + 255);
}

}  // namespace
