#include "core/Scheduler.h"

#include "core/StartLog.h"
#include "platform/sys/error.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace core {

using platform::ByteRange;
using platform::Format2;
using platform::StrToInt;

Scheduler::Scheduler(Launch launch, Log log) : launch_(std::move(launch)), log_(std::move(log)) {}

Bytes TimeText(const DateTime &now) {
  return Format2(now.hour) + ":" + Format2(now.minute) + ":" + Format2(now.second);
}

Bytes DateDigits(const Bytes &date) {
  return ByteRange(date, 1, 2) + ByteRange(date, 4, 5) + ByteRange(date, 7, 8);
}

int32_t DateNumber(const Bytes &date) {
  return StrToInt(DateDigits(date));
}

bool Fits(const TimeData &entry, const DateTime &now, const Bytes &minuteKey) {
  const int32_t today = StrToInt(platform::FormatYYMMDD(now));
  if (DateNumber(entry.From) > today)
    return false;
  if (DateNumber(entry.To) < today)
    return false;
  if (entry.Week != 0 && entry.Week != platform::DayOfWeek(now))
    return false;
  return entry.Time == minuteKey;
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int &year, int &month, int &day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

int64_t MinuteNumber(const DateTime &t) {
  return DaysFromCivil(t.year, t.month, t.day) * 1440 + t.hour * 60 + t.minute;
}

DateTime FromMinuteNumber(int64_t minute, const DateTime &zone) {
  DateTime t;
  CivilFromDays(FloorDiv(minute, 1440), t.year, t.month, t.day);
  const int64_t ofDay = minute - FloorDiv(minute, 1440) * 1440;
  t.hour = static_cast<int>(ofDay / 60);
  t.minute = static_cast<int>(ofDay % 60);
  t.utcOffset = zone.utcOffset;
  return t;
}

std::vector<int64_t> Scheduler::MinutesToCheck(const DateTime &now) {
  const Seen seen{MinuteNumber(now), now.utcOffset};
  const std::optional<Seen> last = std::exchange(last_, seen);
  std::vector<int64_t> minutes;
  if (last && seen.utcOffset > last->utcOffset) {
    // Summer time has begun. When the ticks ran on up to the change (the
    // real time between the two ticks is at most a minute), the local
    // minutes between them are exactly the ones the change skipped, and no
    // user ever saw them pass: they are checked now, once each. Across a
    // longer pause they count with the pause, whose minutes are not checked.
    const int64_t lastUtc = last->localMinute * 60 - last->utcOffset;
    const int64_t nowUtc = seen.localMinute * 60 - seen.utcOffset;
    if (nowUtc - lastUtc <= 60)
      for (int64_t m = last->localMinute + 1; m < seen.localMinute; ++m)
        minutes.push_back(m);
  } else if (last && seen.utcOffset < last->utcOffset) {
    // Winter time has begun: the local minutes up to the last one checked
    // come round again and were already checked.
    repeatedUpTo_ = std::max(last->localMinute, repeatedUpTo_.value_or(last->localMinute));
  } else if (last && seen.localMinute < last->localMinute) {
    // The clock itself was set back: its repeated minutes are checked again.
    repeatedUpTo_.reset();
  }
  if (repeatedUpTo_ && seen.localMinute <= *repeatedUpTo_)
    return minutes;
  repeatedUpTo_.reset();
  minutes.push_back(seen.localMinute);
  return minutes;
}

void Scheduler::Tick(const DateTime &now) {
  // The whole minute, date included: after a pause of whole hours the minute
  // the ticks resume in is new and gets checked; a clock set back repeats
  // minutes, and those are checked again.
  const Bytes minute = std::to_string(now.year) + "-" + Format2(now.month) + "-" +
                       Format2(now.day) + " " + TimeText(now).substr(0, 5);
  if (minute == LastMinute)
    return;
  LastMinute = minute;

  // One unreadable date must not keep the other entries from starting; its
  // error is raised once every minute due has been checked.
  std::exception_ptr firstError;
  std::vector<std::string> problems;
  // A file edited by hand since it was read counts from this minute on. A
  // read that fails leaves the entries read before the failure.
  try {
    Table.Refresh();
  } catch (const platform::Error &e) {
    firstError = std::current_exception();
    problems.push_back(std::string("定義ファイルを読めません: ") + e.what());
  }
  starts_.clear();
  const int64_t current = MinuteNumber(now);
  for (const int64_t m : MinutesToCheck(now))
    Check(m == current ? now : FromMinuteNumber(m, now), firstError, problems);
  if (!starts_.empty())
    launch_(std::exchange(starts_, {}));
  // The box shows the first error alone, and without its line; the log
  // tells each one, but not again every minute while it lasts.
  for (const std::string &problem : problems)
    if (std::find(lastProblems_.begin(), lastProblems_.end(), problem) == lastProblems_.end())
      log_(problem);
  lastProblems_ = std::move(problems);
  if (firstError)
    std::rethrow_exception(firstError);
}

void Scheduler::Check(const DateTime &at, std::exception_ptr &firstError,
                      std::vector<std::string> &problems) {
  const Bytes minuteKey = TimeText(at).substr(0, 5);
  const int32_t end = std::clamp<int32_t>(Table.NextIndex, 1, ScheduleTable::kSlots + 1);
  for (int32_t i = 1; i < end; ++i) {
    const TimeData &entry = Table.TimeList[static_cast<size_t>(i)];
    bool fits = false;
    try {
      fits = Fits(entry, at, minuteKey);
    } catch (const platform::Error &) {
      if (!firstError)
        firstError = std::current_exception();
      // The skipped minutes of a change to summer time check it again.
      std::string problem = UnreadableDateMessage(i, entry);
      if (std::find(problems.begin(), problems.end(), problem) == problems.end())
        problems.push_back(std::move(problem));
      continue;
    }
    if (fits)
      ExecProcess(i, entry.Fname);
  }
}

Bytes LaunchName(const Bytes &fname) {
  const size_t nul = fname.find('\0');
  const size_t length = std::min<size_t>(nul == Bytes::npos ? fname.size() : nul, 255);
  return fname.substr(0, length);
}

void Scheduler::ExecProcess(int32_t slot, const Bytes &fname) {
  starts_.push_back({slot, LaunchName(fname)});
}

} // namespace core
