#include "platform/sys/clock.h"
#include "platform/sys/text.h"

#include <windows.h>

namespace platform {

namespace {

// FILETIME counts 100 ns steps since 1601-01-01 UTC.
constexpr int64_t kStepsFrom1601To1970 = 116444736000000000;

int64_t Steps(const FILETIME &t) {
  return static_cast<int64_t>((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
}

} // namespace

// The precise clock: GetSystemTimeAsFileTime moves in steps of the system's
// timer tick (15.6 ms as a rule), so a tick right after a second began
// could still see the old one.
int64_t WallMicroseconds() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  return (Steps(now) - kStepsFrom1601To1970) / 10;
}

DateTime LocalNow() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  SYSTEMTIME utc{}, local{};
  ::FileTimeToSystemTime(&now, &utc);
  ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  DateTime t;
  t.year = local.wYear;
  t.month = local.wMonth;
  t.day = local.wDay;
  t.hour = local.wHour;
  t.minute = local.wMinute;
  t.second = local.wSecond;
  // The offset is what the zone added, summer time included: both times in
  // whole milliseconds, so their difference is exact.
  FILETIME utcAgain{}, localAgain{};
  ::SystemTimeToFileTime(&utc, &utcAgain);
  ::SystemTimeToFileTime(&local, &localAgain);
  t.utcOffset = static_cast<int>((Steps(localAgain) - Steps(utcAgain)) / 10000000);
  return t;
}

} // namespace platform
