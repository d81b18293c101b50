#include "platform/sys/posix/logoutlets.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// How the standard error is written to without waiting. Its own open file
// description is shared with the parent (a shell, a terminal), so it is never
// made non-blocking itself: the parent would find its own writes failing.
enum class Way {
  Direct, // a regular file, or a device that is no terminal: writes never wait on a reader
  Own,    // a pipe or a terminal, written through a non-blocking description of our own
  Socket, // a socket (a service's log stream): sent with MSG_DONTWAIT
  Polled, // a pipe or terminal that could not be opened anew: asked with poll() first
};

struct Target {
  bool known = false;
  dev_t dev = 0;
  ino_t ino = 0;
  Way way = Way::Direct;
  int fd = -1; // of Way::Own
};

Way ChooseWay(const struct stat &st, int &ownFd) {
  if (S_ISSOCK(st.st_mode))
    return Way::Socket;
  if (!S_ISFIFO(st.st_mode) && !(S_ISCHR(st.st_mode) && ::isatty(STDERR_FILENO)))
    return Way::Direct;
  // A new description of the same pipe or terminal, non-blocking: a FIFO
  // that has lost its reader refuses it, and then poll() has to do.
  ownFd = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return ownFd >= 0 ? Way::Own : Way::Polled;
}

// The standard error as it is now; a descriptor 2 replaced since the last
// line (dup2) is looked at anew.
Target &CurrentTarget(bool &ok) {
  static Target target;
  struct stat st;
  ok = ::fstat(STDERR_FILENO, &st) == 0;
  if (!ok)
    return target;
  if (!target.known || target.dev != st.st_dev || target.ino != st.st_ino) {
    if (target.fd >= 0)
      ::close(target.fd);
    target = Target{true, st.st_dev, st.st_ino, Way::Direct, -1};
    target.way = ChooseWay(st, target.fd);
  }
  return target;
}

// A pipe whose reader has gone raises SIGPIPE, which would end the program.
// While alive, the signal is blocked for this thread; one raised meanwhile is
// taken back, so the programs started later find neither a blocked nor a
// pending SIGPIPE.
class NoBrokenPipeSignal {
public:
  NoBrokenPipeSignal() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    ::sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~NoBrokenPipeSignal() {
    if (!wasPending_) {
      const timespec now{0, 0};
      while (::sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  NoBrokenPipeSignal(const NoBrokenPipeSignal &) = delete;
  NoBrokenPipeSignal &operator=(const NoBrokenPipeSignal &) = delete;

private:
  sigset_t pipe_, old_;
  bool wasPending_;
};

bool Writable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
}

} // namespace

Written WriteStandardErrorAtOnce(const std::string &text) {
  bool ok = false;
  Target &target = CurrentTarget(ok);
  if (!ok)
    return {Outcome::Failed, 0};
  NoBrokenPipeSignal quiet;
  size_t done = 0;
  while (done < text.size()) {
    const char *data = text.data() + done;
    const size_t left = text.size() - done;
    ssize_t n = -1;
    switch (target.way) {
    case Way::Direct:
      n = ::write(STDERR_FILENO, data, left);
      break;
    case Way::Own:
      n = ::write(target.fd, data, left);
      break;
    case Way::Socket:
      n = ::send(STDERR_FILENO, data, left, MSG_DONTWAIT | MSG_NOSIGNAL);
      break;
    case Way::Polled:
      if (!Writable(STDERR_FILENO)) {
        errno = EAGAIN;
        break;
      }
      n = ::write(STDERR_FILENO, data, left);
      break;
    }
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    const bool full = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (done > 0)
      return {Outcome::Part, done};
    return {full ? Outcome::Full : Outcome::Failed, 0};
  }
  return {Outcome::Whole, done};
}

} // namespace platform::detail
