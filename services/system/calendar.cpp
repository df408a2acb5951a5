/*
 * Converts between calendar dates, 16-bit day numbers counted from 1 January 1900 as day 0, and
 * times held as seconds within a day. Dates are checked before they are numbered, and a reserved
 * day number stands for no date in both directions. Stamp arithmetic works on a day and seconds
 * pair, carrying or borrowing whole days and saturating instead of wrapping.
 */
#include "services/system/calendar.h"

#include <algorithm>
#include <utility>

namespace services {
namespace {

// Years below 100 are years of the 1900s; the test is unsigned, so a
// negative year stays as it is (and is then no valid year).
int16_t FullYear(int16_t year) noexcept {
  return static_cast<uint16_t>(year) < 100 ? static_cast<int16_t>(year + 1900) : year;
}

int32_t Saturate32(int64_t v) noexcept {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

bool IsLeapYear(int16_t year) noexcept {
  if (year % 4 != 0) return false;
  // Multiples of 4000 are common years here, although they pass the 400-year test below.
  if (year % 4000 == 0) return false;
  if (year % 100 != 0) return true;
  return year % 400 == 0;
}

int16_t DaysInMonth(int16_t month, int16_t year) noexcept {
  year = FullYear(year);
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    default:
      // No day from 1 up fits a length of 0, so an unknown month makes a date invalid.
      return 0;
  }
}

bool ValidDate(int16_t day, int16_t month, int16_t year) noexcept {
  year = FullYear(year);
  return day >= 1 && year >= 1900 && year <= 2078 && month >= 1 && month <= 12 &&
         day <= DaysInMonth(month, year);
}

uint16_t DMYtoDayNumber(int16_t day, int16_t month, int16_t year) noexcept {
  year = FullYear(year);
  if (!ValidDate(day, month, year)) return kNoDate;
  // January and February 1900 are numbered directly (0 to 58), since the formula below starts its
  // count at 1 March 1900.
  if (year == 1900 && month == 1) return static_cast<uint16_t>(day - 1);
  if (year == 1900 && month == 2) return static_cast<uint16_t>(day + 30);
  // The year is counted from March, so a leap day falls at its end and needs no special case;
  // January and February belong to the year before.
  int32_t m = month, y = year;
  if (m > 2) {
    m -= 3;
  } else {
    m += 9;
    y -= 1;
  }
  y -= 1900;
  // 29 February 2000 has y = 99 and m = 11: 36159 + 337 + 29 + 58 = 36583. A leap day every fourth
  // year holds throughout the valid range, because 2000 is a leap year.
  return static_cast<uint16_t>((y * 1461) / 4 + (m * 153 + 2) / 5 + day + 58);
}

void DayNumberToDMY(uint16_t n, int16_t& day, int16_t& month, int16_t& year) noexcept {
  if (n == kNoDate) {
    day = month = year = 0;
    return;
  }
  if (n <= 58) {
    year = 1900;
    if (n <= 30) {
      month = 1;
      day = static_cast<int16_t>(n + 1);
    } else {
      month = 2;
      day = static_cast<int16_t>(n - 30);
    }
    return;
  }
  // Inverts the March-based formula: 36583 gives t = 146099, y = 99, u = 1827, m = 11 and d = 29,
  // which the shift below turns into 29 February 2000.
  int32_t t = (static_cast<int32_t>(n) - 58) * 4 - 1;
  int32_t y = t / 1461;
  int32_t u = (t % 1461) / 4 * 5 + 2;
  int32_t m = u / 153;
  int32_t d = (u % 153 + 5) / 5;
  if (m < 10) {
    m += 3;
  } else {
    m -= 9;
    y += 1;
  }
  day = static_cast<int16_t>(d);
  month = static_cast<int16_t>(m);
  year = static_cast<int16_t>(y + 1900);
}

void StampDifference(const DateStamp& a, const DateStamp& b, int32_t& days, int32_t& seconds) noexcept {
  const DateStamp* early = &a;
  const DateStamp* late = &b;
  // The order of the arguments does not matter: the difference is taken from the earlier stamp to
  // the later.
  if (a.day > b.day || (a.day == b.day && a.seconds > b.seconds)) std::swap(early, late);
  int64_t d = static_cast<int64_t>(late->day) - early->day;
  int64_t lateSeconds = late->seconds;
  if (lateSeconds < early->seconds) {
    // Borrows a day so that the seconds do not come out negative.
    d -= 1;
    lateSeconds += kSecondsPerDay;
  }
  days = Saturate32(d);
  seconds = Saturate32(lateSeconds - early->seconds);
}

void SecondsToHMS(int32_t seconds, uint8_t& h, uint8_t& m, uint8_t& s) noexcept {
  if (seconds == -1) {
    h = m = s = 0;
    return;
  }
  int32_t rest = seconds % 3600;
  // Hours are not reduced to a day: 90000 seconds give 25.
  h = static_cast<uint8_t>(seconds / 3600);
  m = static_cast<uint8_t>(rest / 60);
  s = static_cast<uint8_t>(rest % 60);
}

int32_t HMSToSeconds(uint8_t h, uint8_t m, uint8_t s) noexcept {
  // Hour 24 counts as 0, and a sum that reaches a full day wraps to its start.
  return ((h % 24) * 3600 + m * 60 + s) % kSecondsPerDay;
}

void AddSecondsToStamp(const DateStamp& source, DateStamp& dest, int16_t days, int32_t seconds) noexcept {
  // Worked out in 64 bits: a day count and a second count near their
  // limits must not wrap into a plausible date.
  int64_t day = static_cast<int64_t>(source.day) + days;
  int64_t secs = source.seconds;
  if (seconds >= 0) {
    secs += seconds;
    day += secs / kSecondsPerDay;
    secs %= kSecondsPerDay;
  } else {
    // Negated in 64 bits, since the lowest int32 has no positive counterpart.
    int64_t k = -static_cast<int64_t>(seconds);
    day -= k / kSecondsPerDay;
    k %= kSecondsPerDay;
    if (k > secs) {
      day -= 1;
      secs += kSecondsPerDay;
    }
    secs -= k;
  }
  dest.seconds = Saturate32(secs);
  // A source without a date stays without one, though its seconds are still worked out; a day
  // outside the range also becomes no date.
  dest.day = (source.day == kNoDate || day < 0 || day >= kNoDate) ? kNoDate : static_cast<uint16_t>(day);
}

}  // namespace services
