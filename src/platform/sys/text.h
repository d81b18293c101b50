#pragma once
// Texts are byte strings in code page 932. These are the run-time helpers the
// scheduler and the editor use on them.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using Bytes = std::string; // code page 932 bytes, never re-encoded in memory

// Bytes first..last (1-based, inclusive), clipped to the text; never fails.
Bytes ByteRange(const Bytes &s, int first, int last);
// Byte first (1-based) to the end of the text; empty beyond the end.
Bytes ByteTail(const Bytes &s, int first);

// Reads a whole 32-bit number: leading blanks, then "+", "-" or "$" (hex),
// then digits up to the end. Anything else raises "'%s' は整数ではありません".
int32_t StrToInt(const Bytes &s);

// "%2.2d": at least two digits, leading zero.
Bytes Format2(int value);

// A local calendar date and time, as the system clock reports it.
struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  // Seconds east of UTC that the local time includes, summer time included:
  // tells a change of the zone's offset from a clock that is itself set.
  int utcOffset = 0;
};
// The local time now, read from the same clock as WallMicroseconds
// (clock.h).
DateTime LocalNow();
// "yymmdd": year modulo 100, month and day, two digits each.
Bytes FormatYYMMDD(const DateTime &t);
// 1 Sunday .. 7 Saturday.
int DayOfWeek(const DateTime &t);

// Code page 932 <-> UTF-8. Decoding never fails: bytes that are no CP932
// show as U+FFFD (for display only; the bytes themselves are kept by callers).
std::string Cp932ToUtf8(const Bytes &s);
// nullopt when the text holds a character that CP932 cannot hold. Raises
// "文字コード CP932 への変換を用意できません" when the system cannot convert
// at all.
std::optional<Bytes> Utf8ToCp932(const std::string &s);
// UTF-8 literal -> CP932, for the program's own fixed texts (always
// encodable); raises as Utf8ToCp932 does.
Bytes Cp932(const std::string &utf8);

// A name as one line of text: control bytes become \xNN, so that a name
// holding a line break still takes one line of a report or log.
std::string PrintableName(const std::string &name);

} // namespace platform
