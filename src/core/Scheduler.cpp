#include "core/Scheduler.h"

#include "platform/sys/error.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace core {

using platform::ByteRange;
using platform::Format2;
using platform::StrToInt;

Scheduler::Scheduler(Launch launch) : launch_(std::move(launch)) {}

Bytes TimeText(const DateTime &now) {
  return Format2(now.hour) + ":" + Format2(now.minute) + ":" + Format2(now.second);
}

int32_t DateNumber(const Bytes &date) {
  return StrToInt(ByteRange(date, 1, 2) + ByteRange(date, 4, 5) + ByteRange(date, 7, 8));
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

void Scheduler::Tick(const DateTime &now) {
  const Bytes minuteKey = TimeText(now).substr(0, 5);

  // The whole minute, date included: after a pause of whole hours the minute
  // the ticks resume in is new and gets checked; a clock set back repeats
  // minutes, and those are checked again.
  const Bytes minute = std::to_string(now.year) + "-" + Format2(now.month) + "-" +
                       Format2(now.day) + " " + minuteKey;
  if (minute == LastMinute)
    return;
  LastMinute = minute;

  // One unreadable date must not keep the other entries from starting; its
  // error is raised once the whole table has been checked.
  std::exception_ptr firstError;
  const int32_t end = std::clamp<int32_t>(Table.NextIndex, 1, ScheduleTable::kSlots + 1);
  for (int32_t i = 1; i < end; ++i) {
    const TimeData &entry = Table.TimeList[static_cast<size_t>(i)];
    bool fits = false;
    try {
      fits = Fits(entry, now, minuteKey);
    } catch (const platform::Error &) {
      if (!firstError)
        firstError = std::current_exception();
      continue;
    }
    if (fits)
      ExecProcess(i, entry.Fname);
  }
  if (firstError)
    std::rethrow_exception(firstError);
}

Bytes LaunchName(const Bytes &fname) {
  const size_t nul = fname.find('\0');
  const size_t length = std::min<size_t>(nul == Bytes::npos ? fname.size() : nul, 255);
  return fname.substr(0, length);
}

void Scheduler::ExecProcess(int32_t slot, const Bytes &fname) {
  launch_(slot, LaunchName(fname));
}

} // namespace core
