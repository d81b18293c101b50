/*
 * Tests UnreadLinesNotice, which returns the empty string for a file of at most 100 lines and
 * otherwise a notice naming the count and range of unread lines, listing the first ten with their
 * numbers and counting the rest.
 */
#include "core/UnreadLines.h"

#include <gtest/gtest.h>

using core::UnreadLinesNotice;
using platform::Bytes;
using platform::Cp932;

namespace {

// A file of n lines, line k reading "line k".
std::vector<Bytes> FileOf(size_t n) {
  std::vector<Bytes> lines;
  for (size_t k = 1; k <= n; ++k)
    lines.push_back("line " + std::to_string(k));
  return lines;
}

} // namespace

TEST(UnreadLinesNoticeTest, NothingToSayUpToTheHundredthLine) {
  for (size_t n : {0, 1, 99, 100})
    EXPECT_EQ(UnreadLinesNotice(FileOf(n)), "") << n << " lines";
}

TEST(UnreadLinesNoticeTest, NamesTheLinesPastTheHundredthAndShowsThem) {
  std::vector<Bytes> lines = FileOf(100);
  // The line is CP932 bytes; the notice shows it as UTF-8.
  lines.push_back("26/01/01  26/12/31  10:05  " + Cp932("毎日") + "        /bin/backup");
  EXPECT_EQ(UnreadLinesNotice(lines), "保存しました。ただし時計が読むのは最初の 100 行だけです。"
                                      "次の 1 行 (101 行目) は読まれず、起動しません:\n"
                                      "101: 26/01/01  26/12/31  10:05  毎日        /bin/backup");

  // A single line is named alone, several as a range.
  EXPECT_EQ(UnreadLinesNotice(FileOf(103)),
            "保存しました。ただし時計が読むのは最初の 100 行だけです。"
            "次の 3 行 (101～103 行目) は読まれず、起動しません:\n"
            "101: line 101\n102: line 102\n103: line 103");
}

TEST(UnreadLinesNoticeTest, ShowsTheTextOfTheFirstTenAndCountsTheRest) {
  const std::string notice = UnreadLinesNotice(FileOf(125));
  EXPECT_EQ(notice.rfind("保存しました。ただし時計が読むのは最初の 100 行だけです。"
                         "次の 25 行 (101～125 行目) は読まれず、起動しません:\n101: line 101\n",
                         0),
            0u)
      << notice;
  EXPECT_NE(notice.find("\n110: line 110\nほか 15 行"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("line 111"), std::string::npos) << notice;
  EXPECT_TRUE(notice.ends_with("\nほか 15 行")) << notice;
}
