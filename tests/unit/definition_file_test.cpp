/*
 * Pins the fixed-column line format of the definition file and its helpers. MakeDefFile joins a
 * folder and the file name with a slash. WeekWords and WeekCode map the eight weekday codes to and
 * from their CP932 words. SplitLine cuts a line into fields by byte position, and ComposeLine
 * builds such a line from its pieces. The last test feeds a composed line back through SplitLine,
 * so the two must agree on every column.
 */
#include "core/DefinitionFile.h"
#include "platform/sys/text.h"

#include <gtest/gtest.h>

using namespace core;
using platform::Cp932;

namespace {

// The folder is joined with one slash whatever it already ends with, so a root or a
// backslash-ended drive gives a doubled or mixed separator.
TEST(DefinitionFileTest, NameIsTheFolderJoinedAsItStands) {
  EXPECT_EQ(MakeDefFile("/home/user/sched"), "/home/user/sched/SetKolvo.def");
  EXPECT_EQ(MakeDefFile("/"), "//SetKolvo.def");
  EXPECT_EQ(MakeDefFile("C:\\"), "C:\\/SetKolvo.def");
}

// Code 0 is every day and codes 1 to 7 run Sunday to Saturday, in the order of the utf8 list. Each
// word is compared as raw bytes, both against the literal table and against the conversion of the
// Japanese text.
TEST(DefinitionFileTest, WeekWordsAreTheCp932BytesInCodeOrder) {
  const char *utf8[] = {"毎日", "日曜", "月曜", "火曜", "水曜", "木曜", "金曜", "土曜"};
  const char *bytes[] = {"\x96\x88\x93\xFA", "\x93\xFA\x97\x6A", "\x8C\x8E\x97\x6A",
                         "\x89\xCE\x97\x6A", "\x90\x85\x97\x6A", "\x96\xD8\x97\x6A",
                         "\x8B\xE0\x97\x6A", "\x93\x79\x97\x6A"};
  for (int code = 0; code < 8; ++code) {
    EXPECT_EQ(WeekWords()[code], bytes[code]) << utf8[code];
    EXPECT_EQ(WeekWords()[code], Cp932(utf8[code])) << utf8[code];
    // WeekCode is checked as the inverse of the table, so every word and its code make a round
    // trip.
    EXPECT_EQ(WeekCode(Cp932(utf8[code])), code) << utf8[code];
  }
}

// Half a word, a trailing or leading space, another word, ASCII text and a single character all
// give no code: there is no trimming and no prefix match.
TEST(DefinitionFileTest, WeekCodeNeedsExactEquality) {
  const Bytes every = Cp932("毎日");
  for (const Bytes &word :
       {Bytes(), every.substr(0, 2), every + " ", Bytes(" ").append(every, 0, 3), Cp932("毎週"),
        Bytes("Sun "), Cp932("日")})
    EXPECT_FALSE(WeekCode(word).has_value()) << platform::Cp932ToUtf8(word);
}

struct SplitCase {
  const char *name;
  Bytes line;
  LineFields expected;
};

// Fields sit at fixed byte offsets: From 0–7, To 10–17, Time 20–24 with Hour 20–21 and Minute
// 23–24, Week 27–30, and Fname from 39 to the end. A short line clips each range to what is there,
// so a 22-byte line gives Time and Hour "10" and an empty Minute.
TEST(DefinitionFileTest, SplitLineTakesClippedRanges) {
  const Bytes sun = Cp932("日曜");
  const SplitCase cases[] = {
      {"full line",
       "24/05/01  24/12/31  10:05  " + sun + "        /usr/bin/prog x ",
       {"24/05/01", "24/12/31", "10:05", "10", "05", sun, "/usr/bin/prog x "}},
      {"22 bytes", "24/05/01  24/12/31  10", {"24/05/01", "24/12/31", "10", "10", "", "", ""}},
      {"39 bytes: empty name",
       "24/05/01  24/12/31  10:05  " + sun + "        ",
       {"24/05/01", "24/12/31", "10:05", "10", "05", sun, ""}},
      {"40 bytes: one-byte name",
       "24/05/01  24/12/31  10:05  " + sun + "        a",
       {"24/05/01", "24/12/31", "10:05", "10", "05", sun, "a"}},
      {"separators are not looked at",
       "24/05/01xx24/12/31yy10:05zz" + sun + "########" + Cp932("予定表.exe"),
       {"24/05/01", "24/12/31", "10:05", "10", "05", sun, Cp932("予定表.exe")}},
      {"5 bytes", "24/05", {"24/05", "", "", "", "", "", ""}},
      {"empty", "", {}},
  };
  for (const auto &c : cases) {
    const LineFields f = SplitLine(c.line);
    EXPECT_EQ(f.From, c.expected.From) << c.name;
    EXPECT_EQ(f.To, c.expected.To) << c.name;
    EXPECT_EQ(f.Time, c.expected.Time) << c.name;
    EXPECT_EQ(f.Hour, c.expected.Hour) << c.name;
    EXPECT_EQ(f.Minute, c.expected.Minute) << c.name;
    EXPECT_EQ(f.Week, c.expected.Week) << c.name;
    EXPECT_EQ(f.Fname, c.expected.Fname) << c.name;
  }
}

// The eleven pieces are From, two spaces, To, two spaces, hour, colon, minute, two spaces, the
// week word, eight spaces and the name, which is kept exactly as given, spaces included.
TEST(DefinitionFileTest, ComposeLineJoinsTheElevenPieces) {
  const Bytes sat = Cp932("土曜");
  const Bytes line = ComposeLine("24/05/01", "24/12/31", "09", "30", sat, " a b.sh ");
  EXPECT_EQ(line, "24/05/01  24/12/31  09:30  " + sat + "         a b.sh ");

  const Bytes empty = ComposeLine("  /  /  ", "  /  /  ", "00", "00", sat, "");
  // The week word starts after 27 bytes and is 4 bytes long, and 8 spaces follow it, so an empty
  // name leaves 39 bytes with byte 31 onward all padding.
  EXPECT_EQ(empty.size(), 39u);
  EXPECT_EQ(empty.substr(31), "        ");

  // SplitLine reads back what ComposeLine wrote, including the name's leading and trailing spaces.
  const LineFields f = SplitLine(line);
  EXPECT_EQ(f.From, "24/05/01");
  EXPECT_EQ(f.To, "24/12/31");
  EXPECT_EQ(f.Time, "09:30");
  EXPECT_EQ(f.Week, sat);
  EXPECT_EQ(f.Fname, " a b.sh ");
}

} // namespace
