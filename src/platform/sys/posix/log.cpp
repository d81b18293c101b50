#include "platform/sys/log.h"

#include "platform/sys/posix/logoutlets.h"

#include <cstdint>
#include <cstdio>
#include <syslog.h>

namespace platform {

namespace {

// Lines one place could not take since the last one it took.
struct Lost {
  int64_t lines = 0;
  bool midLine = false; // the last line went out in part: the next starts a new one
};

std::string Stamp(const DateTime &at) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", at.year, at.month, at.day,
                at.hour, at.minute, at.second);
  return stamp;
}

std::string LostLines(const char *place, int64_t lines) {
  return std::string(place) + "が詰まっていたため、ログの " + std::to_string(lines) +
         " 行を書けませんでした";
}

void ToStandardError(const DateTime &at, const std::string &message) {
  static Lost lost;
  // One write for the whole text, so that lines of other processes sharing
  // the same standard error never cut into it.
  std::string text = lost.midLine ? "\n" : "";
  if (lost.lines > 0)
    text += Stamp(at) + LostLines("標準エラー", lost.lines) + "\n";
  const size_t ownLine = text.size();
  text += Stamp(at) + message + "\n";
  const detail::Written w = detail::WriteStandardErrorAtOnce(text);
  switch (w.outcome) {
  case detail::Outcome::Whole:
    lost = {};
    break;
  case detail::Outcome::Part:
    // The count went out when the reader took more than it.
    lost.lines = (w.written >= ownLine ? 0 : lost.lines) + 1;
    lost.midLine = true;
    break;
  case detail::Outcome::Full:
    ++lost.lines;
    break;
  case detail::Outcome::Failed:
    // A closed standard error must not stop the clock, and nobody reads it.
    break;
  }
}

void ToSystemLog(const DateTime &at, const std::string &message, bool failure) {
  static Lost lost;
  if (lost.lines > 0) {
    const detail::Outcome told =
        detail::SendToSystemLogAtOnce(LOG_WARNING, at, LostLines("システムログ", lost.lines));
    if (told == detail::Outcome::Full) {
      ++lost.lines;
      return;
    }
    lost = {};
  }
  if (detail::SendToSystemLogAtOnce(failure ? LOG_WARNING : LOG_INFO, at, message) ==
      detail::Outcome::Full)
    ++lost.lines;
}

} // namespace

void WriteStartLog(const DateTime &at, const std::string &message, bool failure) {
  ToStandardError(at, message);
  ToSystemLog(at, message, failure);
}

} // namespace platform
