#pragma once
// The clock tick: the time text, the minute gate and the schedule check.
#include "core/ScheduleTable.h"
#include "platform/sys/text.h"

#include <functional>

namespace core {

using platform::DateTime;

class Scheduler {
public:
  // launch starts one program by its file name; it never waits and never
  // fails. slot is the entry's line in the file, for the start log.
  using Launch = std::function<void(int32_t slot, const Bytes &name)>;
  explicit Scheduler(Launch launch);

  // The schedule side of one tick at `now`: in the first tick of a new minute
  // it starts every live entry that fits, in table order. When an entry's
  // date cannot be read, the other entries are still checked and started,
  // then the first such error is raised.
  void Tick(const DateTime &now);

  // The launcher: starts LaunchName(fname) for the entry in `slot`.
  void ExecProcess(int32_t slot, const Bytes &fname);

  ScheduleTable Table;
  // The minute (date, hour and minute) that the last check ran in; empty at start.
  Bytes LastMinute;

private:
  Launch launch_;
};

// The name the launcher hands on: fname up to its first NUL, at most 255 bytes.
Bytes LaunchName(const Bytes &fname);
// hh:mm:ss of `now`, each part "%2.2d".
Bytes TimeText(const DateTime &now);
// An entry date yy/mm/dd as a number: bytes 1,2,4,5,7,8 read as an integer.
int32_t DateNumber(const Bytes &date);
// True when the entry fits today and the minute key hh:mm; may raise on a
// date that cannot be read.
bool Fits(const TimeData &entry, const DateTime &now, const Bytes &minuteKey);

} // namespace core
