// Dates as day numbers from 1 January 1900 and times as seconds of the day,
// the arithmetic behind file dates on the serial path.  Day numbers run
// from 0 (1900-01-01) to 65378 (2078-12-31); kNoDate marks a missing or
// invalid date.  Years below 100 given to the date routines are years of
// the 1900s.
#pragma once
#include <cstdint>

namespace services {

constexpr uint16_t kNoDate = 0xFFFF;
constexpr int32_t kSecondsPerDay = 86400;

struct DateStamp {
  uint16_t day = kNoDate;   // day number
  int32_t seconds = 0;      // 0 to 86399
  bool operator==(const DateStamp&) const = default;
};

// Gregorian, with the 4000-year rule: 1996 and 2000 leap, 1900 and 4000 not.
bool IsLeapYear(int16_t year) noexcept;
// 0 for a month outside 1 to 12.
int16_t DaysInMonth(int16_t month, int16_t year) noexcept;
// A date from 1900-01-01 to 2078-12-31.
bool ValidDate(int16_t day, int16_t month, int16_t year) noexcept;
// kNoDate when not ValidDate.
uint16_t DMYtoDayNumber(int16_t day, int16_t month, int16_t year) noexcept;
// 0, 0, 0 for kNoDate.
void DayNumberToDMY(uint16_t n, int16_t& day, int16_t& month, int16_t& year) noexcept;

// From the earlier stamp to the later, whichever is given first: whole days
// and the seconds left over (0 to 86399).  Days are 32-bit, since stamps
// can lie more than 32767 days apart.
void StampDifference(const DateStamp& a, const DateStamp& b, int32_t& days, int32_t& seconds) noexcept;

// -1 (no time) gives 0, 0, 0.
void SecondsToHMS(int32_t seconds, uint8_t& h, uint8_t& m, uint8_t& s) noexcept;
int32_t HMSToSeconds(uint8_t h, uint8_t m, uint8_t s) noexcept;

// dest := source moved by days and seconds (either sign), with the seconds
// normalised into the day.  A stamp moved off the calendar, or one without
// a date, comes out without a date.
void AddSecondsToStamp(const DateStamp& source, DateStamp& dest, int16_t days, int32_t seconds) noexcept;

}  // namespace services
