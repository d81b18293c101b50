#include "core/Beat.h"

namespace core {

int BeatDelay(int64_t wallMicroseconds, int periodMs) {
  const int64_t period = int64_t{periodMs} * 1000;
  // Instants before the epoch too: the phase is always 0 .. period - 1.
  const int64_t phase = ((wallMicroseconds % period) + period) % period;
  const int64_t remaining = period - phase;
  return static_cast<int>((remaining + 999) / 1000);
}

} // namespace core
