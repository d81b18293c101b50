#include "platform/sys/log.h"

#include <cerrno>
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
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break; // a closed standard error must not stop the clock
    done += static_cast<size_t>(n);
  }

  // The system log keeps its own time stamp.
  static const bool opened = [] {
    ::openlog("plandrel", LOG_PID, LOG_USER);
    return true;
  }();
  (void)opened;
  ::syslog(failure ? LOG_WARNING : LOG_INFO, "%s", message.c_str());
}

} // namespace platform
