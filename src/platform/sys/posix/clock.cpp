#include "platform/sys/clock.h"

#include <ctime>

namespace platform {

int64_t WallMicroseconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

} // namespace platform
