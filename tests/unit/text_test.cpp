/*
 * Tests the platform text helpers: 1-based byte slicing, strict reading of whole numbers,
 * two-digit and date formatting, weekday counting and UTF-8/CP932 conversion. Table-driven tests
 * stream the failing input.
 */
#include "platform/sys/error.h"
#include "platform/sys/text.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct RangeCase {
  const char *text;
  int first, last;
  const char *expected;
};

// Positions are 1-based and inclusive, clipped to the text: 4..10 on six bytes gives "def"; a
// start below 1 counts from the first byte, and a start after the end or after the last position
// gives empty.
TEST(ByteRangeTest, ClipsToTheText) {
  const RangeCase cases[] = {
      {"abcdef", 1, 3, "abc"},       {"abcdef", 4, 10, "def"}, {"abcdef", 6, 6, "f"},
      {"abcdef", 7, 8, ""},          {"abcdef", 100, 200, ""}, {"abcdef", 3, 2, ""},
      {"abcdef", 0, 2, "ab"},        {"abcdef", -5, -1, ""},   {"", 1, 8, ""},
      {"abcdef", 1, 1000, "abcdef"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ByteRange(c.text, c.first, c.last), c.expected)
        << "'" << c.text << "' " << c.first << ".." << c.last;
}

// Each kanji is two CP932 bytes, so 2..3 straddles the two and byte 5 is "x".
TEST(ByteRangeTest, CountsBytesNotCharacters) {
  const Bytes line = Cp932("毎日x");
  EXPECT_EQ(ByteRange(line, 2, 3), "\x88\x93");
  EXPECT_EQ(ByteTail(line, 5), "x");
}

TEST(ByteTailTest, ClipsToTheText) {
  EXPECT_EQ(ByteTail("abcdef", 1), "abcdef");
  EXPECT_EQ(ByteTail("abcdef", 6), "f");
  EXPECT_EQ(ByteTail("abcdef", 7), "");
  EXPECT_EQ(ByteTail("abcdef", 40), "");
  EXPECT_EQ(ByteTail("", 1), "");
}

// Leading blanks or tabs, one sign and "$" hexadecimal are allowed; hex wraps to 32 bits, so
// "$FFFFFFFF" is -1.
TEST(StrToIntTest, ReadsWholeNumbers) {
  const struct {
    const char *text;
    int32_t value;
  } cases[] = {
      {"0", 0},
      {"240501", 240501},
      {"050101", 50101},
      {"000101", 101},
      {"+7", 7},
      {" -5", -5},
      {"   12", 12},
      {"\t12", 12},
      {"$1F", 31},
      {"$1f", 31},
      {"$FFFFFFFF", -1},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-0", 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(StrToInt(c.text), c.value) << "'" << c.text << "'";
}

// Trailing blanks, "0x", a sign before "$", and values outside int32 are refused; the Error text
// quotes the input as given.
TEST(StrToIntTest, RefusesAnythingElseWithThePlatformText) {
  const char *cases[] = {
      "",    "  ",         "1 2",         "12a",         "12 ",        "-",
      "+",   "$",          "$G",          "+-1",         "-$1F",       "0x1F",
      "1.0", "2147483648", "-2147483649", "99999999999", "$100000000", "24 315",
  };
  for (const char *text : cases) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "'" << text << "' was read as a number";
    } catch (const Error &e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' は整数ではありません");
    }
  }
}

// CP932 input is shown decoded to UTF-8.
TEST(StrToIntTest, ShowsCp932TextDecodedInTheMessage) {
  try {
    StrToInt(Cp932("毎日"));
    FAIL() << "a word was read as a number";
  } catch (const Error &e) {
    EXPECT_EQ(std::string(e.what()), "'毎日' は整数ではありません");
  }
}

// At least two digits; 123 keeps three and -1 pads after the sign.
TEST(Format2Test, TwoDigitsWithLeadingZero) {
  EXPECT_EQ(Format2(0), "00");
  EXPECT_EQ(Format2(5), "05");
  EXPECT_EQ(Format2(23), "23");
  EXPECT_EQ(Format2(59), "59");
  EXPECT_EQ(Format2(123), "123");
  EXPECT_EQ(Format2(-1), "-01");
}

// Only the year's last two digits are kept: 1999 and 2099 both give 99.
TEST(DateTest, FormatYYMMDD) {
  const struct {
    DateTime t;
    const char *expected;
  } cases[] = {
      {{2005, 1, 1}, "050101"},   {{2024, 5, 1}, "240501"},   {{2000, 2, 29}, "000229"},
      {{1999, 12, 31}, "991231"}, {{2099, 12, 25}, "991225"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatYYMMDD(c.t), c.expected) << c.t.year;
}

// 1 is Sunday, 7 Saturday; 1900 and 2100 check the century rule for leap years.
TEST(DateTest, DayOfWeekCountsFromSunday) {
  const struct {
    DateTime t;
    int expected;
  } cases[] = {
      {{2024, 5, 5}, 1},                      // Sunday
      {{2024, 5, 6}, 2},                      // Monday
      {{2024, 5, 1}, 4},                      // Wednesday
      {{2024, 5, 4}, 7},                      // Saturday
      {{2000, 1, 1}, 7},                      // Saturday
      {{2000, 2, 29}, 3},                     // Tuesday, leap day
      {{2024, 3, 1}, 6},                      // Friday, after a leap day
      {{2026, 12, 16}, 4}, {{1900, 3, 1}, 5}, // Thursday: 1900 is no leap year
      {{2100, 3, 1}, 2},                      // Monday: nor is 2100
  };
  for (const auto &c : cases)
    EXPECT_EQ(DayOfWeek(c.t), c.expected) << c.t.year << "-" << c.t.month << "-" << c.t.day;
}

// Byte offsets: three two-kanji words plus three blanks take 15 bytes, so the half-width word
// starts at 15 and, after another blank, the wave dash at 20.
TEST(Cp932Test, RoundTrip) {
  const std::string utf8 = "毎日 日曜 土曜 ﾌｧｲﾙ ～ abc\\~ 実行詳細設定";
  const auto bytes = Utf8ToCp932(utf8);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->substr(0, 4), "\x96\x88\x93\xFA");
  EXPECT_EQ(bytes->substr(15, 4), "\xCC\xA7\xB2\xD9"); // half-width ﾌｧｲﾙ, one byte each
  EXPECT_EQ(bytes->substr(20, 2), "\x81\x60");         // wave dash as CP932 has it
  EXPECT_EQ(Cp932ToUtf8(*bytes), utf8);
  EXPECT_EQ(Cp932(utf8), *bytes);
}

// Missing characters and malformed UTF-8 give no value, not a substitute; empty input gives the
// empty string.
TEST(Cp932Test, UnrepresentableTextIsRefused) {
  EXPECT_FALSE(Utf8ToCp932("予定 \xF0\x9F\x98\x80").has_value()); // an emoji
  EXPECT_FALSE(Utf8ToCp932("caf\xC3\xA9").has_value());           // é
  EXPECT_FALSE(Utf8ToCp932("bad \xFF utf8").has_value());
  EXPECT_EQ(Utf8ToCp932("").value(), "");
}

// Bad or truncated bytes become the Unicode replacement character; a NUL survives because the
// length is kept.
TEST(Cp932Test, InvalidBytesDecodeAsReplacement) {
  EXPECT_EQ(Cp932ToUtf8("A\xFD"
                        "B"),
            "A\xEF\xBF\xBD"
            "B");
  EXPECT_EQ(Cp932ToUtf8("ok\x93"), "ok\xEF\xBF\xBD"); // a lead byte cut off at the end
  EXPECT_EQ(Cp932ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(Cp932ToUtf8(""), "");
}

} // namespace
