#pragma once
// The clock tick: the time text, the minute gate and the schedule check.
#include "core/ScheduleTable.h"
#include "platform/sys/text.h"

#include <functional>

namespace core {

using platform::DateTime;

class Scheduler {
public:
  // launch starts one program by its file name; it never waits and never fails.
  using Launch = std::function<void(const Bytes &)>;
  explicit Scheduler(Launch launch);

  // The schedule side of one tick at `now`: in the first tick of a new minute
  // it starts every live entry that fits, in table order. When an entry's
  // date cannot be read, the other entries are still checked and started,
  // then the first such error is raised.
  void Tick(const DateTime &now);

  // The launcher: the first 255 bytes of fname (up to a NUL) are started.
  void ExecProcess(const Bytes &fname);

  ScheduleTable Table;
  // The minute (date, hour and minute) that the last check ran in; empty at start.
  Bytes LastMinute;

private:
  Launch launch_;
};

// hh:mm:ss of `now`, each part "%2.2d".
Bytes TimeText(const DateTime &now);
// An entry date yy/mm/dd as a number: bytes 1,2,4,5,7,8 read as an integer.
int32_t DateNumber(const Bytes &date);
// True when the entry fits today and the minute key hh:mm; may raise on a
// date that cannot be read.
bool Fits(const TimeData &entry, const DateTime &now, const Bytes &minuteKey);

} // namespace core
