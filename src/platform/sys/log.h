#pragma once
// The start log: one line for each start and each failure to start.
#include "platform/sys/text.h"

#include <string>

namespace platform {

// Writes `message` (UTF-8, one line) to the standard error with the local
// time `at` in front, and to the system log under the name "plandrel"
// (journalctl -t plandrel), as a warning when `failure` is set.
//
// Never waits: where a reader is not keeping up (a paused terminal, a pipe
// nobody reads, a stuck log daemon), a line that cannot be written at once
// is left out and counted, and the next line that gets through there is
// preceded by one saying how many were lost. A standard error that is
// closed or has lost its reader is let be, without SIGPIPE.
void WriteStartLog(const DateTime &at, const std::string &message, bool failure);

} // namespace platform
