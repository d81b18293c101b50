#pragma once
#include "platform/sys/text.h"

#include <cstdint>

namespace core {

using platform::Bytes;

// Weekday code of an entry whose word is none of the eight: it never fits.
inline constexpr int32_t kNoWeek = -1;

// One schedule entry in memory; the texts are the line's bytes as they stand.
struct TimeData {
  Bytes From;       // bytes 1-8, yy/mm/dd
  Bytes To;         // bytes 11-18
  Bytes Time;       // bytes 21-25, hh:mm
  int32_t Week = 0; // 0 every day, 1 Sunday .. 7 Saturday, kNoWeek
  Bytes Fname;      // byte 40 to the end
};

} // namespace core
