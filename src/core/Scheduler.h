#pragma once
// The clock tick: the time text, the minute gate and the schedule check.
#include "core/ScheduleTable.h"
#include "platform/sys/text.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace core {

using platform::DateTime;

// One program to start: the name the launcher hands on, and the entry's line
// in the file, for the start log.
struct Start {
  int32_t slot;
  Bytes name;
  bool operator==(const Start &) const = default;
};

class Scheduler {
public:
  // launch starts the programs of one tick's check, all at once and in
  // their order; it never waits for them and never fails.
  using Launch = std::function<void(const std::vector<Start> &starts)>;
  // log writes one line (UTF-8) to the start log as a failure.
  using Log = std::function<void(const std::string &message)>;
  Scheduler(Launch launch, Log log);

  // The schedule side of one tick at `now`: in the first tick of a new minute
  // it reads the table's file again if it changed (ScheduleTable::Refresh),
  // then starts every live entry that fits, in table order. When an entry's
  // date cannot be read, the other entries are still checked and started,
  // then the first such error (a failed read of the file coming first) is
  // raised. After the starts, each such error goes to `log` as well, with
  // the entry's line and field: once, in the first minute it occurs, and
  // again only after a minute without it.
  //
  // Summer time, told by the change of now.utcOffset between two ticks: the
  // local minutes that the change to summer time skips are checked in the
  // first tick after it, once each and in order, before the minute of that
  // tick; the hour that the change to winter time repeats is not checked a
  // second time. A clock that is itself set back (offset unchanged) checks
  // the repeated minutes again, and a pause (a suspend, a clock set forward)
  // skips the minutes in which no tick came.
  void Tick(const DateTime &now);

  // The launcher: starts LaunchName(fname) for the entry in `slot`.
  void ExecProcess(int32_t slot, const Bytes &fname);

  ScheduleTable Table;
  // The minute (date, hour and minute) that the last check ran in; empty at start.
  Bytes LastMinute;

private:
  // The local minutes, as minute numbers of the local calendar, that this
  // tick checks: none, the current one, or those a change to summer time
  // skipped followed by the current one.
  std::vector<int64_t> MinutesToCheck(const DateTime &now);
  void Check(const DateTime &minute, std::exception_ptr &firstError,
             std::vector<std::string> &problems);

  Launch launch_;
  Log log_;
  // The errors of the last minute checked, as logged.
  std::vector<std::string> lastProblems_;
  std::vector<Start> starts_; // of the tick being run
  struct Seen {
    int64_t localMinute; // minutes since 1970-01-01 00:00 of the local calendar
    int utcOffset;       // seconds
  };
  std::optional<Seen> last_;
  // After a change to winter time: the last local minute checked before it;
  // minutes up to it are the repeated ones and are not checked again.
  std::optional<int64_t> repeatedUpTo_;
};

// The name the launcher hands on: fname up to its first NUL, at most 255 bytes.
Bytes LaunchName(const Bytes &fname);
// Minutes since 1970-01-01 00:00 of the calendar `t` is written in.
int64_t MinuteNumber(const DateTime &t);
// The calendar date and time (second 0) of a minute number; utcOffset is kept
// from `zone`.
DateTime FromMinuteNumber(int64_t minute, const DateTime &zone);

// hh:mm:ss of `now`, each part "%2.2d".
Bytes TimeText(const DateTime &now);
// The bytes of an entry date yy/mm/dd that make its number: 1,2,4,5,7,8.
Bytes DateDigits(const Bytes &date);
// An entry date as a number: its DateDigits read as an integer.
int32_t DateNumber(const Bytes &date);
// True when the entry fits today and the minute key hh:mm; may raise on a
// date that cannot be read.
bool Fits(const TimeData &entry, const DateTime &now, const Bytes &minuteKey);

} // namespace core
