#include "TestSupport.h"
#include "core/DefinitionFile.h"
#include "core/Scheduler.h"
#include "platform/sys/error.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <tuple>

using namespace core;
using testsupport::At;

namespace {

// America/New_York's two offsets.
constexpr int kEST = -5 * 3600, kEDT = -4 * 3600;

TimeData Entry(const Bytes &from, const Bytes &to, const Bytes &time, int32_t week,
               const Bytes &fname) {
  TimeData e;
  e.From = from;
  e.To = to;
  e.Time = time;
  e.Week = week;
  e.Fname = fname;
  return e;
}

class SchedulerTest : public ::testing::Test {
protected:
  SchedulerTest()
      : scheduler_(
            [this](const std::vector<Start> &starts) {
              ++batches_;
              for (const Start &s : starts) {
                launched_.push_back(s.name);
                slots_.push_back(s.slot);
              }
            },
            [this](const std::string &message) { logged_.push_back(message); }) {}

  void SetEntries(const std::vector<TimeData> &entries) {
    int32_t i = 1;
    for (const auto &e : entries)
      scheduler_.Table.TimeList[static_cast<size_t>(i++)] = e;
    scheduler_.Table.NextIndex = i;
  }

  // Ticks once and tells what started.
  // Ticks once and tells what started; whatever one tick starts reaches the
  // launcher in one batch.
  std::vector<Bytes> TickAt(const DateTime &now) {
    launched_.clear();
    slots_.clear();
    batches_ = 0;
    scheduler_.Tick(now);
    EXPECT_EQ(batches_, launched_.empty() ? 0 : 1) << TimeText(now);
    return launched_;
  }

  using Names = std::vector<Bytes>;

  // One tick of a night, and what it must start.
  struct Step {
    DateTime at;
    Names started;
  };
  // Entries for each of these minutes, every day of 2026, named by their time.
  void EntriesAt(const std::vector<Bytes> &times) {
    std::vector<TimeData> entries;
    for (const Bytes &time : times)
      entries.push_back(Entry("26/01/01", "26/12/31", time, 0, time));
    SetEntries(entries);
  }
  void Run(const std::vector<Step> &steps) {
    for (const Step &step : steps)
      EXPECT_EQ(TickAt(step.at), step.started)
          << TimeText(step.at) << " at UTC offset " << step.at.utcOffset / 3600 << " h";
  }

  std::vector<Bytes> launched_;
  std::vector<int32_t> slots_;      // the line of each start, for the start log
  int batches_ = 0;                 // times the launcher was called
  std::vector<std::string> logged_; // what went to the start log
  Scheduler scheduler_;
};

TEST_F(SchedulerTest, TimeTextIsTwoDigitsEach) {
  EXPECT_EQ(TimeText(At(2024, 5, 1, 9, 5, 7)), "09:05:07");
  EXPECT_EQ(TimeText(At(2024, 5, 1, 23, 59, 59)), "23:59:59");
  EXPECT_EQ(TimeText(At(2024, 5, 1, 0, 0, 0)), "00:00:00");
}

TEST_F(SchedulerTest, EmptyTableStartsNothing) {
  scheduler_.Tick(At(2024, 5, 1, 10, 5, 0));
  EXPECT_TRUE(launched_.empty());
}

TEST_F(SchedulerTest, DeadSlotsAreNotChecked) {
  SetEntries({Entry("24/01/01", "24/12/31", "10:05", 0, "live"),
              Entry("24/01/01", "24/12/31", "10:05", 0, "dead")});
  scheduler_.Table.NextIndex = 2;
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 5)), Names{"live"});
}

TEST_F(SchedulerTest, MinuteGateChecksOncePerMinute) {
  SetEntries({Entry("24/01/01", "24/12/31", "10:05", 0, "a")});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 5, 50)), Names{"a"});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 5, 50)), Names{});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 5, 59)), Names{});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 6, 0)), Names{});
  // The next day is a new minute for the gate, though hh:mm are the same.
  EXPECT_EQ(TickAt(At(2024, 5, 2, 10, 5, 1)), Names{"a"});
}

TEST_F(SchedulerTest, GateIsSetBeforeTheCheck) {
  SetEntries({Entry("24/ 1/01", "24/12/31", "10:05", 0, "a")});
  EXPECT_THROW(scheduler_.Tick(At(2024, 5, 1, 10, 5, 0)), platform::Error);
  EXPECT_NO_THROW(scheduler_.Tick(At(2024, 5, 1, 10, 5, 1))); // same minute: no second box
  EXPECT_THROW(scheduler_.Tick(At(2024, 5, 1, 10, 6, 0)), platform::Error);
}

TEST_F(SchedulerTest, PauseOfWholeHoursStillChecksTheNewMinute) {
  SetEntries({Entry("24/01/01", "24/12/31", "10:05", 0, "ten"),
              Entry("24/01/01", "24/12/31", "11:05", 0, "eleven")});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 5, 30)), Names{"ten"});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 11, 5, 10)), Names{"eleven"});
}

TEST_F(SchedulerTest, ClockSetBackChecksTheRepeatedMinutes) {
  SetEntries({Entry("24/01/01", "24/12/31", "10:04", 0, "four"),
              Entry("24/01/01", "24/12/31", "10:06", 0, "six")});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 4, 0)), Names{"four"});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 6, 0)), Names{"six"});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 4, 0)), Names{"four"});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 5, 0)), Names{});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 6, 0)), Names{"six"});
}

TEST_F(SchedulerTest, SummerTimeStartsTheSkippedMinutesOnceRightAfterTheChange) {
  // New York, 2026-03-08: 02:00 EST is 03:00 EDT.
  EntriesAt({"01:59", "02:00", "02:30", "02:59", "03:00", "03:01"});
  Run({
      {At(2026, 3, 8, 1, 59, 0, kEST), {"01:59"}},
      {At(2026, 3, 8, 1, 59, 59, kEST), {}},
      // The first tick after the change: the skipped hour in order, then its own minute.
      {At(2026, 3, 8, 3, 0, 0, kEDT), {"02:00", "02:30", "02:59", "03:00"}},
      {At(2026, 3, 8, 3, 0, 30, kEDT), {}},
      {At(2026, 3, 8, 3, 1, 0, kEDT), {"03:01"}},
  });
}

TEST_F(SchedulerTest, WinterTimeDoesNotCheckTheRepeatedHourAgain) {
  // New York, 2026-11-01: 02:00 EDT is 01:00 EST.
  EntriesAt({"00:59", "01:00", "01:30", "01:59", "02:00"});
  Run({
      {At(2026, 11, 1, 0, 59, 0, kEDT), {"00:59"}},
      {At(2026, 11, 1, 1, 0, 0, kEDT), {"01:00"}},
      {At(2026, 11, 1, 1, 30, 0, kEDT), {"01:30"}},
      {At(2026, 11, 1, 1, 59, 0, kEDT), {"01:59"}},
      {At(2026, 11, 1, 1, 0, 0, kEST), {}},
      {At(2026, 11, 1, 1, 30, 0, kEST), {}},
      {At(2026, 11, 1, 1, 59, 59, kEST), {}},
      {At(2026, 11, 1, 2, 0, 0, kEST), {"02:00"}},
  });
}

TEST_F(SchedulerTest, SuspendedOverTheChangeChecksOnlyTheMinuteOfResume) {
  EntriesAt({"00:30", "01:30", "02:30", "03:10"});
  Run({
      // Spring: the skipped hour lies inside the pause, whose minutes are not checked.
      {At(2026, 3, 8, 1, 20, 0, kEST), {}},
      {At(2026, 3, 8, 3, 10, 0, kEDT), {"03:10"}},
      // Autumn: 00:30 EDT to 01:30 EST, a minute never checked before.
      {At(2026, 11, 1, 0, 30, 0, kEDT), {"00:30"}},
      {At(2026, 11, 1, 1, 30, 0, kEST), {"01:30"}},
  });
}

TEST_F(SchedulerTest, ResumeMinutesLaterSkipsTheMinutesOfThePause) {
  EntriesAt({"10:05", "10:06", "10:07", "10:08"});
  Run({
      {At(2026, 5, 1, 10, 5, 30, kEDT), {"10:05"}},
      {At(2026, 5, 1, 10, 8, 30, kEDT), {"10:08"}},
  });
}

TEST_F(SchedulerTest, ClockSetBackAnHourChecksTheRepeatedMinutesAgain) {
  // The same zone offset before and after: the clock itself moved.
  EntriesAt({"01:30", "02:29", "02:30"});
  Run({
      {At(2026, 11, 2, 1, 30, 0, kEST), {"01:30"}},
      {At(2026, 11, 2, 2, 30, 0, kEST), {"02:30"}},
      {At(2026, 11, 2, 1, 30, 0, kEST), {"01:30"}},
      {At(2026, 11, 2, 2, 29, 0, kEST), {"02:29"}},
      {At(2026, 11, 2, 2, 30, 0, kEST), {"02:30"}},
  });
}

TEST_F(SchedulerTest, ClockSetBackInTheRepeatedHourChecksAgain) {
  EntriesAt({"01:10", "01:20"});
  Run({
      {At(2026, 11, 1, 1, 10, 0, kEDT), {"01:10"}},
      {At(2026, 11, 1, 1, 20, 0, kEDT), {"01:20"}},
      {At(2026, 11, 1, 1, 59, 0, kEDT), {}},
      {At(2026, 11, 1, 1, 0, 0, kEST), {}}, // the change to winter time
      {At(2026, 11, 1, 1, 10, 0, kEST), {}},
      // Now the clock itself is set back: what it repeats is checked again.
      {At(2026, 11, 1, 1, 5, 0, kEST), {}},
      {At(2026, 11, 1, 1, 10, 0, kEST), {"01:10"}},
      {At(2026, 11, 1, 1, 20, 0, kEST), {"01:20"}},
  });
}

TEST_F(SchedulerTest, MinuteNumbersRoundTrip) {
  for (const DateTime &t : {At(1970, 1, 1, 0, 0), At(2026, 3, 8, 2, 30), At(2000, 2, 29, 23, 59),
                            At(1969, 12, 31, 23, 59), At(2100, 3, 1, 0, 1)}) {
    const DateTime back = FromMinuteNumber(MinuteNumber(t), t);
    EXPECT_EQ(TimeText(back), TimeText(t));
    EXPECT_EQ(std::tie(back.year, back.month, back.day), std::tie(t.year, t.month, t.day));
  }
  EXPECT_EQ(MinuteNumber(At(1970, 1, 2, 0, 1)), 1441);
  EXPECT_EQ(MinuteNumber(At(1969, 12, 31, 23, 59)), -1);
}

TEST_F(SchedulerTest, ReloadKeepsTheGate) {
  SetEntries({});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 5, 10)), Names{});
  SetEntries({Entry("24/01/01", "24/12/31", "10:05", 0, "late")});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 5, 20)), Names{});
  EXPECT_EQ(TickAt(At(2024, 5, 2, 10, 5, 0)), Names{"late"});
}

TEST_F(SchedulerTest, DateRangeIncludesBothEnds) {
  const DateTime today = At(2024, 5, 1, 10, 5);
  const struct {
    const char *from, *to;
    bool fits;
  } cases[] = {
      {"24/05/01", "24/05/01", true},  {"24/05/02", "24/12/31", false},
      {"24/01/01", "24/04/30", false}, {"24/04/30", "24/05/02", true},
      {"23/05/01", "25/05/01", true},  {"24/13/45", "24/13/45", false}, // not validated
      {"00/00/00", "99/99/99", true},  {"24/05/01", "24/04/30", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Fits(Entry(c.from, c.to, "10:05", 0, "x"), today, "10:05"), c.fits)
        << c.from << ".." << c.to;
}

TEST_F(SchedulerTest, YearsCompareAsTwoDigitNumbers) {
  const TimeData overNewYear = Entry("99/12/25", "00/01/05", "10:05", 0, "x");
  for (const DateTime &day :
       {At(1999, 12, 25, 10, 5), At(1999, 12, 31, 10, 5), At(2000, 1, 1, 10, 5),
        At(2000, 1, 5, 10, 5), At(2099, 12, 30, 10, 5)})
    EXPECT_FALSE(Fits(overNewYear, day, "10:05")) << day.year << "-" << day.month << "-" << day.day;

  // Years 00 to 09 give numbers with a leading zero dropped; they still order.
  EXPECT_TRUE(Fits(Entry("05/01/01", "05/01/01", "10:05", 0, "x"), At(2005, 1, 1, 10, 5), "10:05"));
  EXPECT_TRUE(Fits(Entry("00/01/01", "09/12/31", "10:05", 0, "x"), At(2000, 1, 1, 10, 5), "10:05"));
  EXPECT_TRUE(Fits(Entry("24/05/01", "24/05/01", "10:05", 0, "x"), At(2124, 5, 1, 10, 5), "10:05"));
}

TEST_F(SchedulerTest, WeekdayChoice) {
  // 2024-05-05 is a Sunday, 2024-05-01 a Wednesday, 2024-05-04 a Saturday.
  const DateTime sunday = At(2024, 5, 5, 10, 5), wednesday = At(2024, 5, 1, 10, 5),
                 saturday = At(2024, 5, 4, 10, 5);
  const struct {
    int32_t week;
    bool sun, wed, sat;
  } cases[] = {
      {0, true, true, true},    {1, true, false, false},  {4, false, true, false},
      {7, false, false, true},  {2, false, false, false}, {kNoWeek, false, false, false},
      {8, false, false, false},
  };
  for (const auto &c : cases) {
    const TimeData e = Entry("24/01/01", "24/12/31", "10:05", c.week, "x");
    EXPECT_EQ(Fits(e, sunday, "10:05"), c.sun) << c.week;
    EXPECT_EQ(Fits(e, wednesday, "10:05"), c.wed) << c.week;
    EXPECT_EQ(Fits(e, saturday, "10:05"), c.sat) << c.week;
  }
}

TEST_F(SchedulerTest, TimeMustEqualTheMinuteKeyExactly) {
  const struct {
    const char *time;
    bool fits;
  } cases[] = {{"09:05", true}, {"9:05", false}, {"09:05 ", false}, {" 9:05", false},
               {"09:5", false}, {"09", false},   {"", false},       {"09:06", false}};
  for (const auto &c : cases) {
    SetEntries({Entry("24/01/01", "24/12/31", c.time, 0, "x")});
    scheduler_.LastMinute.clear();
    EXPECT_EQ(TickAt(At(2024, 5, 1, 9, 5, 30)).size(), c.fits ? 1u : 0u) << "'" << c.time << "'";
  }
}

TEST_F(SchedulerTest, MatchingEntriesStartInTableOrder) {
  SetEntries({Entry("24/01/01", "24/12/31", "10:05", 0, "zz"),
              Entry("24/01/01", "24/12/31", "10:06", 0, "other minute"),
              Entry("24/01/01", "24/12/31", "10:05", 4, "aa"),
              Entry("24/01/01", "24/12/31", "10:05", 0, "zz")});
  EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 5)), (Names{"zz", "aa", "zz"}));
  EXPECT_EQ(slots_, (std::vector<int32_t>{1, 3, 4}));
}

// An unreadable date ends nothing but its own entry: the others still start,
// and then the first error of the table is raised.
TEST_F(SchedulerTest, UnreadableDatesDoNotStopTheOthers) {
  const struct {
    const char *what;
    std::vector<TimeData> entries;
    std::string error;
    Names started;
  } cases[] = {
      {"a blank in the month",
       {Entry("24/01/01", "24/12/31", "10:05", 0, "first"),
        Entry("24/ 3/15", "24/12/31", "10:05", 0, "broken"),
        Entry("24/01/01", "24/12/31", "10:05", 0, "third")},
       "'24 315' は整数ではありません",
       {"first", "third"}},
      {"the first of several",
       {Entry("", "24/12/31", "10:05", 0, "empty line"),
        Entry("24/01/01", "24/12/31", "10:05", 0, "good"),
        Entry("xx/01/01", "24/12/31", "10:05", 0, "second bad")},
       "'' は整数ではありません",
       {"good"}},
  };
  for (const auto &c : cases) {
    Names started;
    Scheduler scheduler(
        [&](const std::vector<Start> &starts) {
          for (const Start &s : starts)
            started.push_back(s.name);
        },
        [](const std::string &) {});
    for (size_t i = 0; i < c.entries.size(); ++i)
      scheduler.Table.TimeList[i + 1] = c.entries[i];
    scheduler.Table.NextIndex = static_cast<int32_t>(c.entries.size()) + 1;
    std::string error = "nothing raised";
    try {
      scheduler.Tick(At(2024, 5, 1, 10, 5));
    } catch (const platform::Error &e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(started, c.started) << c.what;
  }
}

// The box names neither the line nor the field; the start log does, after
// the minute's starts, and once for as long as the date stays unreadable:
// an unattended machine does not get the same line every minute.
TEST_F(SchedulerTest, UnreadableDatesGoToTheStartLogOnceWhileTheyLast) {
  std::vector<std::string> events;
  Scheduler scheduler(
      [&](const std::vector<Start> &starts) {
        for (const Start &s : starts)
          events.push_back("start " + s.name);
      },
      [&](const std::string &message) { events.push_back(message); });
  const std::vector<TimeData> entries = {
      Entry("26/04/01", "26/12/31", "10:05", 0, "good"),
      Entry("26/ 4/01", "26/12/31", "10:05", 0, "blank in the month"),
      Entry("26/04/01", "26/1x/31", "10:05", 0, "bad last day"),
      Entry("", "", "", 0, ""),
  };
  for (size_t i = 0; i < entries.size(); ++i)
    scheduler.Table.TimeList[i + 1] = entries[i];
  scheduler.Table.NextIndex = static_cast<int32_t>(entries.size()) + 1;
  const auto tick = [&](int minute) {
    events.clear();
    EXPECT_THROW(scheduler.Tick(At(2026, 5, 1, 10, minute)), platform::Error) << minute;
    return events;
  };
  using Events = std::vector<std::string>;
  EXPECT_EQ(tick(5), (Events{"start good", "2 行目 開始日: '26 401' は整数ではありません",
                             "3 行目 終了日: '261x31' は整数ではありません",
                             "4 行目 開始日: '' は整数ではありません"}));
  EXPECT_EQ(tick(6), Events{});
  // Mended, then broken again: it is logged anew.
  scheduler.Table.TimeList[2].From = "26/04/01";
  EXPECT_EQ(tick(7), Events{});
  scheduler.Table.TimeList[2].From = "26/ 4/01";
  EXPECT_EQ(tick(8), Events{"2 行目 開始日: '26 401' は整数ではありません"});
}

// A definition file edited by hand is read again at the first tick of the
// next minute, before that minute's check; within a minute it is not looked at.
TEST_F(SchedulerTest, AHandEditIsReadAtTheNextMinuteBeforeItsCheck) {
  testsupport::TempDir dir;
  const std::string def = dir / "SetKolvo.def";
  const auto line = [](const Bytes &fname) {
    return ComposeLine("26/01/01", "26/12/31", "10", "06", WeekWords()[0], fname) + "\r\n";
  };
  testsupport::WriteFile(def, line("before"));
  scheduler_.Table.LoadData(def);
  EXPECT_EQ(TickAt(At(2026, 5, 1, 10, 5, 10)), Names{});
  testsupport::WriteFile(def, line("edited by hand"));
  EXPECT_EQ(TickAt(At(2026, 5, 1, 10, 5, 40)), Names{});
  EXPECT_EQ(scheduler_.Table.TimeList[1].Fname, "before");
  EXPECT_EQ(TickAt(At(2026, 5, 1, 10, 6, 0)), Names{"edited by hand"});
}

// A changed file that cannot be read is an error of the tick like an
// unreadable date: raised after the check, logged once while it lasts.
TEST_F(SchedulerTest, AChangedFileThatCannotBeReadIsRaisedAndLoggedOnce) {
  testsupport::TempDir dir;
  const std::string def = dir / "SetKolvo.def";
  testsupport::WriteFile(def, "");
  scheduler_.Table.LoadData(def);
  // A folder in its place: something no reader can open, on every system.
  std::filesystem::remove(testsupport::FsPath(def));
  ASSERT_TRUE(std::filesystem::create_directory(testsupport::FsPath(def)));
  const std::string cannotOpen = "ﾌｧｲﾙ " + def + " は開けません";
  try {
    scheduler_.Tick(At(2026, 5, 1, 10, 5));
    ADD_FAILURE() << "nothing raised";
  } catch (const platform::Error &e) {
    EXPECT_EQ(e.what(), cannotOpen);
  }
  // Until the file changes it is not tried again.
  EXPECT_NO_THROW(scheduler_.Tick(At(2026, 5, 1, 10, 6)));
  EXPECT_EQ(logged_, std::vector<std::string>{"定義ファイルを読めません: " + cannotOpen});
}

TEST_F(SchedulerTest, UnreadableToMattersOnlyWhenFromHasBegun) {
  EXPECT_FALSE(Fits(Entry("24/06/01", "bad", "10:05", 0, "x"), At(2024, 5, 1, 10, 5), "10:05"));
  EXPECT_THROW(Fits(Entry("24/04/01", "bad", "10:05", 0, "x"), At(2024, 5, 1, 10, 5), "10:05"),
               platform::Error);
}

TEST_F(SchedulerTest, DateNumberJoinsTheDigitBytes) {
  EXPECT_EQ(DateNumber("24/05/01"), 240501);
  EXPECT_EQ(DateNumber("24-05-01"), 240501); // bytes 3 and 6 are skipped whatever they hold
  EXPECT_EQ(DateNumber("05/01/01"), 50101);
  EXPECT_EQ(DateNumber("24/05"), 2405); // short texts give what they have
  EXPECT_EQ(DateNumber("24/05/01xyz"), 240501);
  try {
    DateNumber("24/ 3/15");
    FAIL();
  } catch (const platform::Error &e) {
    EXPECT_EQ(std::string(e.what()), "'24 315' は整数ではありません");
  }
}

TEST_F(SchedulerTest, ExecProcessHandsOnAtMost255BytesUpToNul) {
  const Bytes long300(300, 'n');
  const struct {
    Bytes name, expected;
  } cases[] = {
      {long300, long300.substr(0, 255)},
      {Bytes(255, 'e'), Bytes(255, 'e')},
      {Bytes("abc\0def", 7), "abc"},
      {Bytes("a\0", 2) + long300, "a"},
      {"", ""},
      {"/usr/bin/my prog", "/usr/bin/my prog"},
  };
  for (const auto &c : cases) {
    SetEntries({Entry("24/01/01", "24/12/31", "10:05", 0, c.name)});
    scheduler_.LastMinute.clear();
    EXPECT_EQ(TickAt(At(2024, 5, 1, 10, 5)), Names{c.expected}) << c.name.size();
    EXPECT_EQ(slots_, std::vector<int32_t>{1});
    EXPECT_EQ(LaunchName(c.name), c.expected);
  }
}

// A full minute reaches the launcher in one call, in table order, so that
// its programs can start side by side; the next tick of the minute hands on
// nothing, not even an empty batch.
TEST_F(SchedulerTest, AFullMinuteGoesToTheLauncherAtOnce) {
  const auto name = [](int i) { return std::to_string(i) + ".sh"; };
  std::vector<TimeData> entries;
  for (int i = 1; i <= ScheduleTable::kSlots; ++i)
    entries.push_back(Entry("24/01/01", "24/12/31", i % 10 == 0 ? "10:06" : "10:05", 0, name(i)));
  SetEntries(entries);
  std::vector<std::vector<Start>> batches;
  Scheduler scheduler([&](const std::vector<Start> &starts) { batches.push_back(starts); },
                      [](const std::string &) {});
  scheduler.Table = scheduler_.Table;

  scheduler.Tick(At(2024, 5, 1, 10, 5, 0));
  scheduler.Tick(At(2024, 5, 1, 10, 5, 30));
  ASSERT_EQ(batches.size(), 1u);
  std::vector<Start> expected;
  for (int i = 1; i <= ScheduleTable::kSlots; ++i)
    if (i % 10 != 0)
      expected.push_back({i, name(i)});
  EXPECT_EQ(batches[0], expected);
}

} // namespace
