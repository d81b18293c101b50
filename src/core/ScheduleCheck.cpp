/*
 * For each live entry in file order, FindNextStart gives the next start minute or a reason; an
 * entry that has a minute is then checked against the probe for whether its program can start.
 * Each entry adds one numbered line and one count; lines past the table share a single line, and a
 * totals line comes last.
 */
#include "core/ScheduleCheck.h"

#include "core/NextStart.h"
#include "core/Scheduler.h"
#include "platform/sys/process.h"

#include <cstdio>

namespace core {

namespace {

// Minute precision only; the 32-byte buffer holds this with room.
std::string Stamp(const DateTime &t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute);
  return buf;
}

} // namespace

CheckReport CheckSchedule(const ScheduleTable &table, int64_t linesInFile, const DateTime &now,
                          const platform::Probe &probe) {
  CheckReport report;
  const auto add = [&](int64_t line, const std::string &text, bool starts) {
    report.lines.push_back(std::to_string(line) + ": " + text);
    ++(starts ? report.canStart : report.cannotStart);
  };

  // Slot i is line i of the file, since slot 0 is unused.
  for (int32_t i = 1; i < table.NextIndex; ++i) {
    const TimeData &entry = table.TimeList[static_cast<size_t>(i)];
    const NextStart next = FindNextStart(entry, now);
    if (!next.at) {
      add(i, next.reason, false);
      continue;
    }
    const Bytes name = LaunchName(entry.Fname);
    const std::string systemName = platform::SystemName(name);
    if (const auto problem = platform::ProgramProblem(name, systemName, probe))
      add(i, *problem, false);
    else
      add(i, Stamp(*next.at) + " " + platform::PrintableName(systemName), true);
  }
  // The lines the table never took in share one report line, so that the
  // report stays small however many there are.
  const int64_t firstUnread = table.NextIndex;
  // Example: NextIndex 101 and 250 lines gives "101-250" and adds 150 to cannotStart. With 100
  // lines or fewer this test fails and no such line is added.
  if (linesInFile >= firstUnread) {
    std::string lines = std::to_string(firstUnread);
    if (linesInFile > firstUnread)
      lines.append("-").append(std::to_string(linesInFile));
    report.lines.push_back(lines + ": 100 行目より後の行は読み込まれません");
    report.cannotStart += linesInFile - firstUnread + 1;
  }

  report.lines.push_back("計 " + std::to_string(report.canStart + report.cannotStart) +
                         " 行: 起動する " + std::to_string(report.canStart) + " 行、起動しない " +
                         std::to_string(report.cannotStart) + " 行");
  return report;
}

} // namespace core
