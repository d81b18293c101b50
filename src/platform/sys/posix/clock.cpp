#include "platform/sys/clock.h"
#include "platform/sys/text.h"

#include <ctime>

namespace platform {

int64_t WallMicroseconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

DateTime LocalNow() {
  // The precise clock, not time(): that one reads the kernel's coarse clock,
  // which lags by up to a scheduler tick, so a tick right after a second
  // began would still see the old one.
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  const std::time_t now = ts.tv_sec;
  std::tm tm{};
  localtime_r(&now, &tm);
  DateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.utcOffset = static_cast<int>(tm.tm_gmtoff);
  return t;
}

} // namespace platform
