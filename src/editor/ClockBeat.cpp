/*
 * Gives the timer a delay, worked out again at each expiry from the wall clock and its period.
 */
#include "editor/ClockBeat.h"

#include "core/Beat.h"
#include "platform/sys/clock.h"
#include "platform/ui/Timer.h"

void KeepOnTheClockBeat(platform::ui::Timer *timer) {
  // Read once: the lambda keeps this copy, not any later period of the timer.
  const int period = timer->Period();
  timer->FollowBeat([period] { return core::BeatDelay(platform::WallMicroseconds(), period); });
}
