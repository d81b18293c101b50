#include "core/StartLog.h"

#include "core/TimeData.h"

#include <gtest/gtest.h>

using namespace core;
using platform::StartResult;

namespace {

TEST(StartLogTest, OneLineWithTheLinePidOrReason) {
  const struct {
    int32_t slot;
    std::string name;
    StartResult result;
    std::string expected;
  } cases[] = {
      {3, "/work/every.sh", {4242, ""}, "3 行目 /work/every.sh: pid 4242 で起動しました"},
      {100,
       "予定.sh",
       {-1, "No such file or directory"},
       "100 行目 予定.sh: 起動できません: No such file or directory"},
      {1,
       "/work/plain.txt",
       {-1, "Permission denied"},
       "1 行目 /work/plain.txt: 起動できません: Permission denied"},
      {7,
       "/work/two\nlines",
       {-1, "Exec format error"},
       "7 行目 /work/two\\x0Alines: 起動できません: Exec format error"},
      {2,
       "planted.sh",
       {-1, "だれでも書き込めるフォルダでは、相対パスのプログラムを起動しません"},
       "2 行目 planted.sh: 起動できません: "
       "だれでも書き込めるフォルダでは、相対パスのプログラムを起動しません"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(StartLogMessage(c.slot, c.name, c.result), c.expected);
}

TimeData Dates(const Bytes &from, const Bytes &to) {
  TimeData entry;
  entry.From = from;
  entry.To = to;
  entry.Time = "10:05";
  return entry;
}

// The error box says only "'%s' は整数ではありません"; the start log adds the
// line and the field, and shows bytes that are no plain text as \xNN, so
// that a byte order mark or a stray control byte can be told at a glance.
TEST(StartLogTest, UnreadableDateNamesTheLineTheFieldAndTheBytes) {
  const struct {
    int32_t slot;
    TimeData entry;
    std::string expected;
  } cases[] = {
      {4, Dates("26/ 4/01", "26/12/31"), "4 行目 開始日: '26 401' は整数ではありません"},
      {3, Dates("26/04/01", "26/1x/31"), "3 行目 終了日: '261x31' は整数ではありません"},
      {9, Dates("", ""), "9 行目 開始日: '' は整数ではありません"},
      {2, Dates("26/0\t/01", "26/12/31"), "2 行目 開始日: '260\\x0901' は整数ではありません"},
      {1,
       Dates("\xEF\xBB\xBF"
             "26/04/",
             "26/12/31"),
       "1 行目 開始日: '\\xEF\\xBB2604' は整数ではありません"
       "（ファイルの先頭に UTF-8 の BOM \\xEF\\xBB\\xBF があります）"},
      // Only the file's first line can begin with its byte order mark.
      {5,
       Dates("\xEF\xBB\xBF"
             "26/04/",
             "26/12/31"),
       "5 行目 開始日: '\\xEF\\xBB2604' は整数ではありません"},
      {6, Dates("\x82\x51\x82\x55/04/", "26/12/31"),
       "6 行目 開始日: '\\x82QU/4/' は整数ではありません"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(UnreadableDateMessage(c.slot, c.entry), c.expected) << c.slot;
}

} // namespace
