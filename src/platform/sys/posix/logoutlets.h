#pragma once
// The two places the start log goes to, each written without ever waiting:
// a reader that has stopped reading must not hold the clock. Internal to the
// plain platform library.
#include "platform/sys/text.h"

#include <cstddef>
#include <string>

namespace platform::detail {

enum class Outcome {
  Whole,  // all of it went out
  Part,   // the reader took only the first `written` bytes for now
  Full,   // nothing went out: the reader is not keeping up
  Failed, // nothing went out, and waiting would not help (closed, gone, none)
};

struct Written {
  Outcome outcome;
  size_t written;
};

// Writes `text` to the standard error as far as it takes it at once.
Written WriteStandardErrorAtOnce(const std::string &text);

// Sends `message` as one record of the system log (/dev/log) under the name
// "plandrel" with the process id, facility user, at `priority` (LOG_INFO,
// LOG_WARNING) and the local time `at`. Only Whole, Full and Failed come back.
Outcome SendToSystemLogAtOnce(int priority, const DateTime &at, const std::string &message);

} // namespace platform::detail
