#pragma once
// Where the clock's ticks fall: on the wall clock's own beat (hh:mm:ss.000,
// .100, ...), so that the first tick of a minute comes right after the
// minute begins and the shown second turns with the true one.
#include <cstdint>

namespace core {

// Milliseconds from the wall-clock instant `wallMicroseconds` (since the
// epoch) to the next whole multiple of `periodMs`, rounded up so that a timer
// armed with it never comes before that multiple. On a multiple itself, the
// next one: a full period. Asked anew at every tick, so that drift, a
// suspend and resume or a clock that is set are caught up within one tick.
int BeatDelay(int64_t wallMicroseconds, int periodMs);

} // namespace core
