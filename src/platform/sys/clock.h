#pragma once
#include <cstdint>

namespace platform {

// The wall clock (the system's real time, as set or corrected) in
// microseconds since the epoch.
int64_t WallMicroseconds();

} // namespace platform
