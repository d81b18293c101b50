#include "platform/sys/clock.h"
#include "platform/sys/text.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// The tick comes a fraction of a millisecond after a second begins and must
// already read the new second: a clock read that lags the real one (the
// kernel's coarse clock, as time() reads it, lags by up to a scheduler tick)
// would show the old second and miss the minute's first tick.
TEST(ClockTest, LocalNowReadsTheSecondThatHasJustBegun) {
  for (int round = 0; round < 3; ++round) {
    const int64_t start = platform::WallMicroseconds() / 1000000;
    int64_t now = start;
    while (now == start)
      now = platform::WallMicroseconds() / 1000000;
    const platform::DateTime local = platform::LocalNow();
    std::tm tm{};
    const std::time_t seconds = static_cast<std::time_t>(now);
    localtime_r(&seconds, &tm);
    EXPECT_EQ(local.second, tm.tm_sec) << "round " << round;
    EXPECT_EQ(local.minute, tm.tm_min) << "round " << round;
  }
}

TEST(ClockTest, LocalNowTellsTheZoneOffset) {
  // The tests run with TZ pinned; the offset is what the C library reports.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  EXPECT_EQ(platform::LocalNow().utcOffset, tm.tm_gmtoff);
}

// The local fields less the zone's offset give back the system's time, in a
// zone with summer time as well: the core tells a change of summer time from
// a clock that is set by this offset.
TEST(ClockTest, LocalNowCarriesItsOffsetFromUtc) {
  const std::string pinned = std::getenv("TZ") ? std::getenv("TZ") : "";
  for (const char *zone : {"Asia/Tokyo", "America/New_York", "Europe/Berlin", "UTC"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    // The precise clock, as LocalNow reads it: time() reads the coarse one,
    // which can still tell the second before when a second has just begun.
    const std::time_t before = platform::WallMicroseconds() / 1000000;
    const platform::DateTime now = platform::LocalNow();
    const std::time_t after = platform::WallMicroseconds() / 1000000;
    std::tm fields{};
    fields.tm_year = now.year - 1900;
    fields.tm_mon = now.month - 1;
    fields.tm_mday = now.day;
    fields.tm_hour = now.hour;
    fields.tm_min = now.minute;
    fields.tm_sec = now.second;
    const std::time_t utc = ::timegm(&fields) - now.utcOffset;
    EXPECT_TRUE(before <= utc && utc <= after) << zone;
  }
  ::setenv("TZ", pinned.c_str(), 1);
  ::tzset();
}

} // namespace
