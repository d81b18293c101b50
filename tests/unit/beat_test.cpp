#include "core/Beat.h"

#include <gtest/gtest.h>

using core::BeatDelay;

namespace {

// 2026-12-16 01:04:59 UTC, a whole second, in microseconds.
constexpr int64_t kSecond = int64_t{1797383099} * 1000000;

TEST(BeatTest, DelayReachesTheNextTenthOfTheWallClock) {
  const struct {
    int64_t micros; // after kSecond
    int delay;      // ms
  } cases[] = {
      {0, 100},             // on the beat: the next one
      {1, 100},             // just after: rounded up, never early
      {999, 100},           //
      {1000, 99},           //
      {50000, 50},          //
      {99000, 1},           //
      {99001, 1},           // just before a boundary
      {99999, 1},           //
      {100000, 100},        //
      {950000, 50},         // .950 -> the next second
      {999999, 1},          // just before the next minute
      {1000000 + 2500, 98}, // a late tick finds the phase again
  };
  for (const auto &c : cases)
    EXPECT_EQ(BeatDelay(kSecond + c.micros, 100), c.delay) << c.micros << " us";
}

TEST(BeatTest, EveryTickLandsOnABoundaryWhateverTheStart) {
  // A timer armed with the delay comes at or after a multiple of 100 ms and
  // less than 1 ms after it, from any phase, and after a jump of the clock.
  for (int64_t at :
       {kSecond + 12345, kSecond + 99999, kSecond - 3 * 60 * 1000000 + 77, int64_t{-150001}}) {
    for (int tick = 0; tick < 5; ++tick) {
      at += int64_t{BeatDelay(at, 100)} * 1000;
      const int64_t phase = ((at % 100000) + 100000) % 100000;
      EXPECT_LT(phase, 1000) << at;
      at += 137; // the tick's own work
    }
  }
}

TEST(BeatTest, OtherPeriods) {
  EXPECT_EQ(BeatDelay(kSecond + 250000, 1000), 750);
  EXPECT_EQ(BeatDelay(kSecond + 3000, 5), 2);
  EXPECT_EQ(BeatDelay(kSecond, 1), 1);
}

} // namespace
