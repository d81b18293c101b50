#include "core/NextStart.h"

#include "core/DefinitionFile.h"
#include "core/Scheduler.h"
#include "platform/sys/error.h"

#include <utility>

namespace core {

using platform::Cp932ToUtf8;
using platform::FormatYYMMDD;
using platform::StrToInt;

namespace {

// Days of the local calendar, counted as the tick counts its minutes.
int64_t DayIndex(const DateTime &t) {
  DateTime midnight = t;
  midnight.hour = midnight.minute = midnight.second = 0;
  return MinuteNumber(midnight) / 1440;
}

DateTime DateOf(int64_t index) {
  return FromMinuteNumber(index * 1440, DateTime{});
}

// Today's number as the tick computes it, for the day `index`.
int32_t DayNumber(int64_t index) {
  return StrToInt(FormatYYMMDD(DateOf(index)));
}

// The tick's minute key is always "%2.2d:%2.2d" of a real hour and minute;
// any other Time can never equal it.
std::optional<std::pair<int, int>> TimeOfDay(const Bytes &time) {
  const auto digit = [&](size_t i) { return time[i] >= '0' && time[i] <= '9'; };
  if (time.size() != 5 || time[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4))
    return std::nullopt;
  const int hour = (time[0] - '0') * 10 + (time[1] - '0');
  const int minute = (time[3] - '0') * 10 + (time[4] - '0');
  if (hour > 23 || minute > 59)
    return std::nullopt;
  return std::pair(hour, minute);
}

NextStart Never(std::string reason) {
  return {std::nullopt, std::move(reason)};
}

} // namespace

NextStart FindNextStart(const TimeData &entry, const DateTime &now) {
  int32_t from = 0, to = 0;
  try {
    from = DateNumber(entry.From);
  } catch (const platform::Error &e) {
    return Never(std::string("開始日: ") + e.what());
  }
  try {
    to = DateNumber(entry.To);
  } catch (const platform::Error &e) {
    return Never(std::string("終了日: ") + e.what());
  }
  const auto time = TimeOfDay(entry.Time);
  if (!time)
    return Never("時刻 '" + Cp932ToUtf8(entry.Time) + "' は 00:00 から 23:59 の時刻ではありません");
  if (entry.Week < 0 || entry.Week > 7)
    return Never("曜日が 毎日、日曜 から 土曜 のどれでもありません");
  if (from > to)
    return Never("開始日が終了日より後です");

  const int64_t today = DayIndex(now);
  const bool laterToday = *time > std::pair(now.hour, now.minute);
  const int64_t first = laterToday ? today : today + 1;
  if (to < DayNumber(first))
    return Never("期間が終わっています");

  // Within one century the day numbers grow with the days, so the first day
  // that From allows is found by halving; from there the tick's own Fits
  // decides, and within seven days every weekday has come.
  const int firstYear = DateOf(first).year;
  const int64_t last = DayIndex(DateTime{firstYear - firstYear % 100 + 99, 12, 31, 0, 0, 0});
  int64_t lo = first, hi = last + 1;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (DayNumber(mid) >= from)
      hi = mid;
    else
      lo = mid + 1;
  }
  for (int64_t day = lo; day <= last && day < lo + 7 && DayNumber(day) <= to; ++day) {
    const DateTime at = FromMinuteNumber(day * 1440 + time->first * 60 + time->second, now);
    if (Fits(entry, at, TimeText(at).substr(0, 5)))
      return {at, {}};
  }
  if (entry.Week == 0)
    return Never("期間内に実在する日付がありません");
  return Never("期間内に" + Cp932ToUtf8(WeekWords()[static_cast<size_t>(entry.Week)]) +
               "がありません");
}

} // namespace core
