#pragma once
// When a schedule entry will next start, or why it never will.
#include "core/TimeData.h"

#include <optional>
#include <string>

namespace core {

using platform::DateTime;

struct NextStart {
  std::optional<DateTime> at; // the minute of the next start, seconds 0
  std::string reason;         // UTF-8, when there is no next start
};

// The first minute after the minute of `now` in which the tick would start
// the entry, found with the tick's own Fits; or why no such minute comes.
// The current minute is left out: its check has run or is running.
// Years have two digits and begin again at 00 after 99, so the search ends
// with the century.
NextStart FindNextStart(const TimeData &entry, const DateTime &now);

} // namespace core
