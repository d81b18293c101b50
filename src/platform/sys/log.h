#pragma once
// The start log: one line for each start and each failure to start.
#include "platform/sys/text.h"

#include <string>

namespace platform {

// Writes `message` (UTF-8, one line) to the standard error with the local
// time `at` in front, and to the system log under the name "plandrel"
// (journalctl -t plandrel), as a warning when `failure` is set.
void WriteStartLog(const DateTime &at, const std::string &message, bool failure);

} // namespace platform
