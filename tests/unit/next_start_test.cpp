/*
 * Checks FindNextStart, which gives the next start of one definition entry after a given clock
 * reading, or a reason when there is none. Entry builds a TimeData that always runs the same
 * program. Show prints either the time or the reason, so a single string comparison covers both
 * outcomes. The first test pins dates, weekdays, range ends and each refusal's wording. The second
 * drives a Scheduler minute by minute and requires its first start to fall in the minute
 * FindNextStart named.
 */
#include "TestSupport.h"
#include "core/NextStart.h"
#include "core/Scheduler.h"
#include "platform/sys/text.h"

#include <gtest/gtest.h>

using namespace core;
using testsupport::At;

namespace {

TimeData Entry(const Bytes &from, const Bytes &to, const Bytes &time, int32_t week) {
  TimeData e;
  e.From = from;
  e.To = to;
  e.Time = time;
  e.Week = week;
  e.Fname = "/bin/true";
  return e;
}

// With no time set, the reason is returned as it stands.
std::string Show(const NextStart &n) {
  if (!n.at)
    return n.reason;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", n.at->year, n.at->month,
                n.at->day, n.at->hour, n.at->minute, n.at->second);
  return buf;
}

// 2026-12-16 is a Wednesday.
const DateTime kNow = At(2026, 12, 16, 10, 4, 30);

// Now is Wednesday 10:04:30, so a 10:04 start is already past and moves to the next day. Weekday
// codes run 1 for Sunday to 7 for Saturday, so code 2 lands on Monday the 21st, five days on.
// Two-digit years are read as 2000 plus the number, so 05 is 2005 and 99 is 2099.
TEST(NextStartTest, FromTheClockHandedIn) {
  const struct {
    const char *what;
    TimeData entry;
    DateTime now;
    std::string expected;
  } cases[] = {
      {"same day later", Entry("26/12/01", "26/12/31", "10:05", 0), kNow, "2026-12-16 10:05:00"},
      {"the current minute is past", Entry("26/12/01", "26/12/31", "10:04", 0), kNow,
       "2026-12-17 10:04:00"},
      {"earlier today: tomorrow", Entry("26/12/01", "26/12/31", "09:00", 0), kNow,
       "2026-12-17 09:00:00"},
      {"next Monday", Entry("26/12/01", "26/12/31", "09:00", 2), kNow, "2026-12-21 09:00:00"},
      {"Wednesday, later today", Entry("26/12/01", "26/12/31", "23:59", 4), kNow,
       "2026-12-16 23:59:00"},
      {"Wednesday, passed: a week on", Entry("26/12/01", "26/12/31", "10:00", 4), kNow,
       "2026-12-23 10:00:00"},
      {"Saturday", Entry("26/12/01", "26/12/31", "00:00", 7), kNow, "2026-12-19 00:00:00"},
      {"From in the future", Entry("27/03/01", "27/12/31", "08:30", 0), kNow,
       "2027-03-01 08:30:00"},
      {"From in the future, next Sunday after it", Entry("27/03/01", "27/12/31", "08:30", 1), kNow,
       "2027-03-07 08:30:00"},
      {"To today, later today", Entry("26/12/01", "26/12/16", "18:00", 0), kNow,
       "2026-12-16 18:00:00"},
      {"To today, time passed", Entry("26/12/01", "26/12/16", "10:00", 0), kNow,
       "期間が終わっています"},
      {"To yesterday", Entry("26/12/01", "26/12/15", "18:00", 0), kNow, "期間が終わっています"},
      {"over the year's end", Entry("26/01/01", "27/12/31", "00:00", 0), At(2026, 12, 31, 23, 59),
       "2027-01-01 00:00:00"},
      {"leap day", Entry("28/02/29", "28/02/29", "12:00", 0), kNow, "2028-02-29 12:00:00"},
      {"From no real date: the first day after it", Entry("26/13/01", "27/01/31", "12:00", 0), kNow,
       "2027-01-01 12:00:00"},
      {"years 00 to 09", Entry("05/01/01", "05/12/31", "12:00", 0), At(2004, 6, 1, 0, 0),
       "2005-01-01 12:00:00"},
      {"no real date in the range", Entry("26/12/32", "26/12/40", "12:00", 0), kNow,
       "期間内に実在する日付がありません"},
      {"no Monday in the range", Entry("26/12/16", "26/12/19", "12:00", 2), kNow,
       "期間内に月曜がありません"},
      {"From after To", Entry("99/12/25", "00/01/05", "12:00", 0), kNow,
       "開始日が終了日より後です"},
      {"the century's last minute", Entry("99/12/31", "99/12/31", "23:59", 0),
       At(2099, 12, 31, 23, 58), "2099-12-31 23:59:00"},
      {"unreadable From", Entry("26/ 3/15", "26/12/31", "12:00", 0), kNow,
       "開始日: '26 315' は整数ではありません"},
      {"unreadable To, From still ahead", Entry("27/01/01", "", "12:00", 0), kNow,
       "終了日: '' は整数ではありません"},
      {"time without a leading zero", Entry("26/12/01", "26/12/31", "9:05", 0), kNow,
       "時刻 '9:05' は 00:00 から 23:59 の時刻ではありません"},
      {"hour 24", Entry("26/12/01", "26/12/31", "24:00", 0), kNow,
       "時刻 '24:00' は 00:00 から 23:59 の時刻ではありません"},
      {"weekday none of the eight", Entry("26/12/01", "26/12/31", "12:00", kNoWeek), kNow,
       "曜日が 毎日、日曜 から 土曜 のどれでもありません"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Show(FindNextStart(c.entry, c.now)), c.expected) << c.what;
}

// The answer must be the minute in which the clock's own tick, run minute
// by minute from now on, would first start the entry.
TEST(NextStartTest, AgreesWithTheTickMinuteByMinute) {
  const TimeData entries[] = {
      Entry("26/12/16", "26/12/16", "10:05", 0), Entry("26/12/01", "26/12/31", "10:04", 0),
      Entry("26/12/01", "26/12/31", "09:00", 2), Entry("26/12/18", "26/12/20", "00:00", 0),
      Entry("26/12/01", "26/12/24", "23:59", 5), Entry("26/12/01", "26/12/31", "07:15", 1),
      Entry("26/12/17", "26/12/31", "10:04", 4),
  };
  for (const TimeData &entry : entries) {
    std::optional<DateTime> started;
    DateTime minute;
    // Only the first minute in which the scheduler starts anything is recorded; the strings given
    // to the second callback are ignored.
    Scheduler scheduler(
        [&](const std::vector<Start> &) {
          if (!started)
            started = minute;
        },
        [](const std::string &) {});
    // The entry goes in slot 1 of the table, and NextIndex is set just past it.
    scheduler.Table.TimeList[1] = entry;
    scheduler.Table.NextIndex = 2;
    // Ten days of minutes from the one after now.
    for (int m = 1; m <= 10 * 24 * 60 && !started; ++m) {
      // Minutes are counted from midnight on the 16th. m = 1 gives 10 * 60 + 4 + 1 = 605, which is
      // 10:05 on the 16th, and a total of 1440 rolls over to 00:00 on the 17th. Ten days ahead
      // stays within December.
      const int total = kNow.hour * 60 + kNow.minute + m;
      minute = At(2026, 12, 16 + total / (24 * 60), total / 60 % 24, total % 60);
      scheduler.Tick(minute);
    }
    ASSERT_TRUE(started) << entry.From << " " << entry.Time;
    // The scheduler's minute has seconds of 0 and is shown the same way as FindNextStart's answer,
    // so the two must match to the second.
    EXPECT_EQ(Show(FindNextStart(entry, kNow)), Show(NextStart{started, {}}))
        << entry.From << ".." << entry.To << " " << entry.Time << " " << entry.Week;
  }
}

} // namespace
