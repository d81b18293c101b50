#pragma once
// The start log: one line for each start and each failure to start.
#include "platform/sys/text.h"

#include <string>

namespace platform {

// Writes `message` (UTF-8, one line) with the local time `at` in front.
//
// On a POSIX system: to the standard error, and to the system log under the
// name "plandrel" (journalctl -t plandrel), as a warning when `failure` is
// set. Never waits: where a reader is not keeping up (a paused terminal, a
// pipe nobody reads, a stuck log daemon), a line that cannot be written at
// once is left out and counted, and the next line that gets through there is
// preceded by one saying how many were lost. A standard error that is
// closed or has lost its reader is let be, without SIGPIPE.
//
// On Windows: to %LOCALAPPDATA%\Plandrel\start.log (win32/log_file.h), and
// to the console or the standard error when the program has one.
void WriteStartLog(const DateTime &at, const std::string &message, bool failure);

} // namespace platform
