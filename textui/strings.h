// The string and number-text conventions the screens, the keyword bindings
// and the board's files share: comma-separated items, trimmed texts, plain
// decimal numbers (or "$" and hex digits), dates stored as the number YYMMDD
// and shown as MM/DD/YY.  Positions count from 1.  Results that the old
// length-prefixed strings held in a fixed capacity are cut to it here too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textui {

constexpr int kMaxStringLength = 255;   // a plain string's capacity
constexpr int kRepeatCapacity = 120;    // RepeatChar's result
constexpr int kNumberTextCapacity = 8;  // IntToTextWidth and LongToText

// s cut or filled with spaces to exactly n characters (at most 255); a text
// longer than n keeps n - 1 characters and ends in a space.  "" for n <= 0.
std::string PadRight(std::string_view s, int n);
// s with blanks up to n characters; a longer s is kept whole.
std::string PadRightTo(std::string s, std::size_t n);
// Position of the last ch in s, 0 for none.
int LastPos(char ch, std::string_view s) noexcept;

// YYMMDD to MM/DD/YY: 941231 -> "12/31/94"; a five-digit value gets a
// leading 0 (10101 -> "01/01/01"); "" below 10000 (negative values too).  A date of the 2000s as
// the file date routine gives it (1YYMMDD) shows its last six digits.
std::string DateToText(int32_t d);
// MM/DD/YY to YYMMDD: "12/31/94" -> 941231; 0 for a text beginning with
// "-" and for one that does not read as a number.
int32_t TextToDate(std::string_view s);

// n copies of ch, at most 120; "" for n <= 0.
std::string RepeatChar(char ch, int n);

// The next comma-separated item: the text before the first comma, trimmed,
// and s loses it with its comma; without a comma all of s, and s becomes "".
std::string NextToken(std::string& s);
// NextToken read as a number (0 when it is none).
int16_t NextTokenInt(std::string& s);

// Leading characters 0 to 32 and trailing spaces removed (a trailing tab
// stays).
std::string Trim(std::string_view s);
std::string UpperCase(std::string_view s);
// Names as shown: each word's first letter capital, the rest small, words
// being separated by any of "'(),[]<>+=:; .- and the double quote.
std::string ProperCase(std::string_view s);

// Reads Trim(s) as a number: optional sign, then decimal digits or "$" and
// hex digits, nothing after.  0 for anything else and for a value beyond
// 32 bits; the low 16 bits of a 32-bit value.
int16_t TextToInt(std::string_view s);
// The same number whole, in 32 bits.
int32_t TextToLong(std::string_view s);
std::string IntToText(int16_t n);
// IntToText right-aligned with spaces to w characters, w at most 8.
std::string IntToTextWidth(int16_t n, int w);
// -1 for "" and for a text beginning with "-"; otherwise s read untrimmed
// (leading spaces allowed, trailing text gives 0).
int16_t TextToIntOrNone(std::string_view s);
// "" for a negative n.
std::string IntToTextOrBlank(int16_t n);
// Decimal, cut to its first 8 characters.
std::string LongToText(int32_t n);

// The quick delete, copy and search of the file-list import.
// Removes positions index .. index + count - 1 that lie in s; positions
// before 1 count without removing anything.
void FastDelete(std::string& s, int index, int count);
// Up to count characters from position index (below 1 taken as 1).
std::string FastCopy(std::string_view s, int index, int count);
// Position of the first sub in s; 0 for none and for an empty sub.
int FastPos(std::string_view sub, std::string_view s) noexcept;

}  // namespace textui
