/*
 * Starts a tick's programs together, then logs each start in order; check problems are logged as
 * failures.
 */
#include "shell/Launch.h"

#include "core/StartLog.h"
#include "platform/sys/filename.h"
#include "platform/sys/log.h"
#include "platform/sys/process.h"

void LaunchAndLog(const std::vector<core::Start> &starts) {
  std::vector<platform::Bytes> names;
  names.reserve(starts.size());
  for (const core::Start &s : starts)
    names.push_back(s.name);
  // Converts all names in one batch; files[i] and results[i] line up with starts[i].
  const std::vector<platform::SystemPath> files = platform::Cp932ToSystemPaths(names);
  const std::vector<platform::StartResult> results = platform::StartAllDetached(files);
  // The log comes after every start, so that writing it delays none of them.
  const platform::DateTime at = platform::LocalNow();
  for (size_t i = 0; i < starts.size(); ++i)
    platform::WriteStartLog(at, core::StartLogMessage(starts[i].slot, files[i], results[i]),
                            !results[i]);
}

void LogCheckProblem(const std::string &message) {
  platform::WriteStartLog(platform::LocalNow(), message, true);
}
