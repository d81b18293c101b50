#pragma once
// The report of a schedule check: for every line of the definition file,
// when its program next starts, or why it never will.
#include "core/ScheduleTable.h"
#include "platform/sys/program.h"

#include <string>
#include <vector>

namespace core {

struct CheckReport {
  // One a line of the file, the lines past the hundredth all in one, then
  // the totals; UTF-8.
  std::vector<std::string> lines;
  int64_t canStart = 0, cannotStart = 0;
};

// Checks the live entries of `table`, loaded from a file of `linesInFile`
// lines (those past the hundredth never reach the table), at `now`.
// A line that starts reads "N: YYYY-MM-DD hh:mm PROGRAM", PROGRAM as the
// system receives it; one that never starts reads "N: reason"; the lines
// past the hundredth read "101-LAST: reason" (just "101: reason" when there
// is one).
CheckReport CheckSchedule(const ScheduleTable &table, int64_t linesInFile,
                          const platform::DateTime &now, const platform::Probe &probe);

} // namespace core
