#include "platform/sys/posix/logoutlets.h"

#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::detail {

namespace {

constexpr int kFacilityUser = 1 << 3;

// The system log's socket, connected and non-blocking; -1 when there is none
// (no log daemon here, or it is being restarted), asked again next time.
int &LogSocket() {
  static int sock = -1;
  return sock;
}

bool Connect() {
  const int sock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (sock < 0)
    return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "/dev/log");
  if (::connect(sock, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
    ::close(sock);
    return false;
  }
  LogSocket() = sock;
  return true;
}

void Disconnect() {
  ::close(LogSocket());
  LogSocket() = -1;
}

// "<PRI>Mmm dd hh:mm:ss plandrel[PID]: MESSAGE", the form the system log
// daemons read; they keep their own time stamp beside this one.
std::string Record(int priority, const DateTime &at, const std::string &message) {
  static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char *month = at.month >= 1 && at.month <= 12 ? kMonths[at.month - 1] : "Jan";
  char head[96];
  std::snprintf(head, sizeof head,
                "<%d>%s %2d %02d:%02d:%02d plandrel[%d]: ", kFacilityUser | priority, month, at.day,
                at.hour, at.minute, at.second, static_cast<int>(::getpid()));
  return head + message;
}

} // namespace

Outcome SendToSystemLogAtOnce(int priority, const DateTime &at, const std::string &message) {
  const std::string record = Record(priority, at, message);
  // A daemon restarted since the last record has a new socket: one new
  // connection is tried before the record is given up.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (LogSocket() < 0 && !Connect())
      return Outcome::Failed;
    ssize_t n;
    do
      n = ::send(LogSocket(), record.data(), record.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n >= 0)
      return Outcome::Whole;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)
      return Outcome::Full;
    Disconnect();
  }
  return Outcome::Failed;
}

} // namespace platform::detail
