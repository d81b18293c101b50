#include "platform/sys/log.h"

#include "platform/sys/posix/fileutil.h"

#include <cstdio>
#include <syslog.h>
#include <unistd.h>

namespace platform {

void WriteStartLog(const DateTime &at, const std::string &message, bool failure) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", at.year, at.month, at.day,
                at.hour, at.minute, at.second);
  // One write for the whole line, so that lines of other processes sharing
  // the same standard error never cut into it.
  const std::string line = stamp + message + "\n";
  // A closed standard error must not stop the clock: its failure is let be.
  (void)detail::WriteAll(STDERR_FILENO, line.data(), line.size());

  // The system log keeps its own time stamp.
  static const bool opened = [] {
    ::openlog("plandrel", LOG_PID, LOG_USER);
    return true;
  }();
  (void)opened;
  ::syslog(failure ? LOG_WARNING : LOG_INFO, "%s", message.c_str());
}

} // namespace platform
