#include "shell/CheckCommand.h"

#include "core/DefinitionFile.h"
#include "core/ScheduleCheck.h"
#include "platform/sys/error.h"
#include "platform/sys/files.h"

#include <cstdio>

int RunCheck(const std::optional<std::string> &file) {
  // The clock's own name for the file when none is given.
  const std::string path = file ? *file : core::MakeDefFile(platform::CurrentDir());
  // The clock would refuse the file: so does the check, and says why.
  if (const std::optional<std::string> why = platform::DefinitionFileDistrust(path)) {
    std::fprintf(stderr, "plandrel: %s: %s\n", path.c_str(), why->c_str());
    return 2;
  }
  core::ScheduleTable table;
  int64_t lines = 0;
  try {
    lines = table.LoadAndCount(path);
  } catch (const platform::Error &e) {
    std::fprintf(stderr, "plandrel: %s: %s\n", path.c_str(), e.what());
    return 2;
  }
  const core::CheckReport report =
      core::CheckSchedule(table, lines, platform::LocalNow(), platform::LookAtFile);
  for (const std::string &line : report.lines)
    std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return report.cannotStart > 0 ? 1 : 0;
}
