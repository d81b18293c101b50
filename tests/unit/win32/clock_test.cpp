#include "platform/sys/clock.h"
#include "platform/sys/text.h"

#include <gtest/gtest.h>

namespace {

int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// The local fields less the zone's offset give back the wall clock's second,
// read from the same precise clock: the tick right after a second begins
// already sees it.
TEST(Win32ClockTest, LocalNowIsTheWallClockInTheZone) {
  for (int round = 0; round < 3; ++round) {
    const int64_t start = platform::WallMicroseconds() / 1000000;
    int64_t now = start;
    while (now == start)
      now = platform::WallMicroseconds() / 1000000;
    const platform::DateTime local = platform::LocalNow();
    const int64_t after = platform::WallMicroseconds() / 1000000;
    const int64_t seconds = DaysFromCivil(local.year, local.month, local.day) * 86400 +
                            local.hour * 3600 + local.minute * 60 + local.second - local.utcOffset;
    EXPECT_TRUE(now <= seconds && seconds <= after) << now << " " << seconds << " " << after;
  }
}

// The tests run with the zone pinned to Japan's (TZ=Asia/Tokyo, which Wine
// takes from the host).
TEST(Win32ClockTest, TheOffsetIsTheZones) {
  EXPECT_EQ(platform::LocalNow().utcOffset, 9 * 3600);
}

} // namespace
