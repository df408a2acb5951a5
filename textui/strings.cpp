/*
 * Text is turned into numbers, dates and items, and back, without reporting errors: input that
 * does not read as a number becomes 0, and a search that finds nothing returns 0, since positions
 * count from 1. The number readers all end in one strict parser and differ in whether they trim
 * first and whether they keep 32 bits or the low 16. Nothing is shared between calls. Taking items
 * off a list and deleting characters change the caller's string; the rest return new values.
 */
#include "textui/strings.h"

#include <algorithm>
#include <string_view>

namespace textui {
namespace {

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// -1 marks a character that is no hex digit, since 0 is a valid value.
int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leading spaces, an optional sign, then decimal digits or "$" and hex
// digits, and nothing after.  The value must fit 32 bits: signed for
// decimal, the 32-bit pattern for hex ($FFFFFFFF is -1).
bool ReadNumber(std::string_view s, int32_t& value) noexcept {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // An empty text, blanks alone or a lone sign is no number. On each failure value is left
  // untouched.
  if (i == s.size()) return false;
  uint64_t magnitude = 0;
  if (s[i] == '$') {
    if (++i == s.size()) return false;
    for (; i < s.size(); ++i) {
      int h = HexValue(s[i]);
      if (h < 0) return false;
      magnitude = magnitude * 16 + static_cast<unsigned>(h);
      // Testing after every digit keeps the 64-bit magnitude from overflowing however long the
      // text is, and still accepts any number of leading zeros.
      if (magnitude > 0xFFFFFFFFu) return false;
    }
    uint32_t bits = static_cast<uint32_t>(magnitude);
    // The sign is applied to the bit pattern, so "-$1" becomes $FFFFFFFF, which reads as -1.
    if (negative) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
  }
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    magnitude = magnitude * 10 + static_cast<unsigned>(s[i] - '0');
    // 0x80000000 must pass here because -2147483648 is a valid value; the check after the loop
    // refuses it without the minus sign.
    if (magnitude > 0x80000000u) return false;
  }
  if (!negative && magnitude > 0x7FFFFFFFu) return false;
  // Negated in 64 bits, because 2147483648 itself does not fit in an int32_t.
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
  return true;
}

int32_t ReadNumberOrZero(std::string_view s) noexcept {
  int32_t v = 0;
  return ReadNumber(s, v) ? v : 0;
}

// Keeps the low 16 bits and reads them as signed: 65537 becomes 1 and 40000 becomes -25536.
// Callers that need the full range use TextToLong.
int16_t Low16(int32_t v) noexcept { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Only the letters a to z change, whatever the locale; accented and line-drawing bytes pass
// through as they are.
char Upper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsWordSeparator(char c) noexcept {
  static constexpr std::string_view kSeparators = "\"'(),[]<>+=:; .-";
  return kSeparators.find(c) != std::string_view::npos;
}

}  // namespace

std::string PadRight(std::string_view s, int n) {
  n = std::min(n, kMaxStringLength);
  if (n <= 0) return {};
  std::size_t width = static_cast<std::size_t>(n);
  std::string out;
  if (s.size() > width) {
    // The last place is given up for a space, so neighbouring columns never run together: "ABCDEF"
    // at width 4 gives "ABC ".
    out.assign(s.substr(0, width - 1));
    out += ' ';
  } else {
    out.assign(s);
    out.append(width - s.size(), ' ');
  }
  return out;
}

std::string PadRightTo(std::string s, std::size_t n) {
  if (s.size() < n) s.append(n - s.size(), ' ');
  return s;
}

int LastPos(char ch, std::string_view s) noexcept {
  std::size_t p = s.rfind(ch);
  return p == std::string_view::npos ? 0 : static_cast<int>(p + 1);
}

std::string DateToText(int32_t d) {
  // From here on there are at least five digits, which the cutting below depends on.
  if (d < 10000) return {};
  std::string t = std::to_string(d);
  // A year of the 2000s reaches 100 in the YYMMDD number; show it from
  // its two-digit year as every other date.
  if (t.size() == 7 && t[0] == '1') t.erase(0, 1);
  if (t.size() < 6) t.insert(0, 1, '0');
  t = t.substr(2) + t.substr(0, 2);  // MMDDYY
  // The later slash goes in first, so the position of the earlier one is still right.
  t.insert(4, 1, '/');
  t.insert(2, 1, '/');
  return t;
}

int32_t TextToDate(std::string_view s) {
  if (!s.empty() && s[0] == '-') return 0;
  std::string t(s);
  // The separators are removed by position, whatever they are, and the later one first so that the
  // earlier keeps its place. "12/31/94" becomes "123194", and moving the year to the front gives
  // 941231.
  if (t.size() >= 6) t.erase(5, 1);
  if (t.size() >= 3) t.erase(2, 1);
  if (t.size() > 4) {
    std::string year = t.substr(4, 2);
    t.erase(4, 2);
    t.insert(0, year);
  }
  return ReadNumberOrZero(t);
}

std::string RepeatChar(char ch, int n) {
  if (n <= 0) return {};
  return std::string(static_cast<std::size_t>(std::min(n, kRepeatCapacity)), ch);
}

// An empty item and an exhausted string both give "", so a caller cannot tell them apart from the
// result alone.
std::string NextToken(std::string& s) {
  std::size_t comma = s.find(',');
  std::string token;
  if (comma == std::string::npos) {
    token = Trim(s);
    s.clear();
  } else {
    token = Trim(std::string_view(s).substr(0, comma));
    s.erase(0, comma + 1);
  }
  return token;
}

int16_t NextTokenInt(std::string& s) { return Low16(ReadNumberOrZero(NextToken(s))); }

std::string Trim(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && static_cast<unsigned char>(s[b]) <= 32) ++b;
  std::size_t e = s.size();
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

std::string ProperCase(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The first character and each one after a separator start a word, so "o'neil (jr)" becomes
    // "O'Neil (Jr)".
    if (i == 0 || IsWordSeparator(s[i - 1])) {
      out[i] = Upper(out[i]);
    } else {
      out[i] = Lower(out[i]);
    }
  }
  return out;
}

int16_t TextToInt(std::string_view s) { return Low16(ReadNumberOrZero(Trim(s))); }

int32_t TextToLong(std::string_view s) { return ReadNumberOrZero(Trim(s)); }

std::string IntToText(int16_t n) { return std::to_string(n); }

std::string IntToTextWidth(int16_t n, int w) {
  std::string t = IntToText(n);
  std::size_t width = static_cast<std::size_t>(std::clamp(w, 0, kNumberTextCapacity));
  // A number already wider than w is kept whole, so 12345 at width 3 still gives five characters.
  if (t.size() < width) t.insert(0, width - t.size(), ' ');
  return t;
}

int16_t TextToIntOrNone(std::string_view s) {
  if (s.empty() || s[0] == '-') return -1;
  return Low16(ReadNumberOrZero(s));
}

// The counterpart of TextToIntOrNone: -1 is shown as an empty text, and an empty text reads back
// as -1.
std::string IntToTextOrBlank(int16_t n) { return n < 0 ? std::string() : IntToText(n); }

std::string LongToText(int32_t n) {
  std::string t = std::to_string(n);
  if (t.size() > static_cast<std::size_t>(kNumberTextCapacity)) t.resize(kNumberTextCapacity);
  return t;
}

void FastDelete(std::string& s, int index, int count) {
  if (count <= 0) return;
  // The range is worked out in 64 bits, so a large index plus count cannot overflow. For "ABCDE"
  // with index -1 and count 4 it covers positions -1 to 2, and only "AB" is removed.
  int64_t first = index;
  int64_t last = first + count - 1;  // 1-based, inclusive
  int64_t size = static_cast<int64_t>(s.size());
  first = std::max<int64_t>(first, 1);
  last = std::min(last, size);
  if (first > size || last < first) return;
  s.erase(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

std::string FastCopy(std::string_view s, int index, int count) {
  // Raising the index does not shorten the count, unlike in FastDelete: index -1 with count 3
  // still copies the first three characters.
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<std::size_t>(index) > s.size()) return {};
  return std::string(s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

int FastPos(std::string_view sub, std::string_view s) noexcept {
  // find would report an empty text at the very start, which would come out as position 1.
  if (sub.empty()) return 0;
  std::size_t p = s.find(sub);
  return p == std::string_view::npos ? 0 : static_cast<int>(p + 1);
}

}  // namespace textui
