/*
 * Implements the byte-string helpers declared in text.h: clipping 1-based byte ranges, reading
 * decimal or $-hex 32-bit numbers, two-digit date fields, the weekday, and one-line names.
 * Unreadable numbers raise Error. A program text that CP932 cannot hold raises logic_error
 * instead.
 */
#include "platform/sys/text.h"

#include "platform/sys/error.h"

#include <cstdio>
#include <stdexcept>

namespace platform {

// Both ends are clamped into 1..size before slicing. For example, "abcde" with 0..9 gives the
// whole text, and 4..2 gives empty.
Bytes ByteRange(const Bytes &s, int first, int last) {
  const long size = static_cast<long>(s.size());
  const long from = first < 1 ? 1 : first;
  const long to = last > size ? size : last;
  if (from > to)
    return {};
  return s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

Bytes ByteTail(const Bytes &s, int first) {
  return ByteRange(s, first, static_cast<int>(s.size()));
}

namespace {

[[noreturn]] void NotAnInteger(const Bytes &s) {
  throw Error("'" + Cp932ToUtf8(s) + "' は整数ではありません");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

} // namespace

int32_t StrToInt(const Bytes &s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
    ++i;
  bool negative = false, hex = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  } else if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  }
  // An empty text, blanks only, or a lone sign or "$" is refused. A sign and "$" together fail on
  // the "$", as do trailing blanks.
  if (i == s.size())
    NotAnInteger(s);

  if (hex) {
    // Hex numbers take the full 32 bits and wrap: $FFFFFFFF is -1.
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
      const int d = HexDigit(s[i]);
      if (d < 0)
        NotAnInteger(s);
      value = value * 16 + static_cast<uint64_t>(d);
      // The check runs after each digit, so value stays at most 0xFFFFFFFF before the next
      // multiply and cannot overflow 64 bits. Leading zeros are still accepted.
      if (value > 0xFFFFFFFFu)
        NotAnInteger(s);
    }
    return static_cast<int32_t>(static_cast<uint32_t>(value));
  }

  // Accumulated as a magnitude so that -2147483648 is readable.
  const uint64_t limit = negative ? 2147483648u : 2147483647u;
  uint64_t value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9')
      NotAnInteger(s);
    value = value * 10 + static_cast<uint64_t>(s[i] - '0');
    if (value > limit)
      NotAnInteger(s);
  }
  // Negating in 64 bits lets 2147483648 become -2147483648 without a 32-bit overflow.
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(value))
                  : static_cast<int32_t>(value);
}

Bytes Format2(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2.2d", value);
  return buf;
}

Bytes FormatYYMMDD(const DateTime &t) {
  // This keeps negative years in 0..99: 2024 gives 24 and -1 gives 99.
  const int yy = ((t.year % 100) + 100) % 100;
  return Format2(yy) + Format2(t.month) + Format2(t.day);
}

int DayOfWeek(const DateTime &t) {
  // Sakamoto's rule on the proleptic Gregorian calendar; 0 is Sunday there.
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = t.year;
  // A month outside 1..12 counts as January, so the offsets index stays in range.
  const int m = (t.month >= 1 && t.month <= 12) ? t.month : 1;
  if (m < 3)
    y -= 1;
  // Worked example, 2024-03-01: 2024+506-20+5+2+1 = 2518, and 2518 % 7 = 5, so the function
  // returns 6 (Friday). The % can be negative for negative years.
  int w = (y + y / 4 - y / 100 + y / 400 + offsets[m - 1] + t.day) % 7;
  if (w < 0)
    w += 7;
  return w + 1;
}

Bytes Cp932(const std::string &utf8) {
  auto bytes = Utf8ToCp932(utf8);
  if (!bytes)
    throw std::logic_error("text not representable in CP932: " + utf8);
  return *bytes;
}

std::string PrintableName(const std::string &name) {
  std::string out;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass through, so CP932 double-byte characters stay whole. For example,
    // "a\nb" becomes "a\x0Ab".
    if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

} // namespace platform
