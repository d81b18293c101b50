#include "platform/sys/process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <linux/close_range.h>
#include <locale.h>
#include <pthread.h>
#include <string>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

// The encoding the system expects names in: that of the user's locale as the
// environment sets it, whether or not this process has called setlocale.
std::string LocaleCodeset() {
  locale_t loc = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0))
    return ::nl_langinfo(CODESET);
  std::string codeset = ::nl_langinfo_l(CODESET, loc);
  ::freelocale(loc);
  return codeset;
}

} // namespace

// The bytes as they are when the conversion fails, so that a name which
// already is in the system's encoding still starts.
std::string SystemName(const Bytes &name) {
  iconv_t cd = ::iconv_open(LocaleCodeset().c_str(), "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1))
    return name;
  std::string out(name.size() * 4 + 16, '\0');
  char *src = const_cast<char *>(name.data());
  size_t srcLeft = name.size();
  char *dst = out.data();
  size_t dstLeft = out.size();
  const size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  ::iconv_close(cd);
  if (r == static_cast<size_t>(-1))
    return name;
  out.resize(out.size() - dstLeft);
  return out;
}

namespace {

// Started programs are never waited for; with SIGCHLD ignored the system
// reaps them itself, so no zombie is left behind.
void ReapChildrenAutomatically() {
  static const bool done = [] {
    ::signal(SIGCHLD, SIG_IGN);
    return true;
  }();
  (void)done;
}

// The child between fork and exec may only make async-signal-safe calls:
// everything it needs is made before the fork.
[[noreturn]] void ExecChild(const char *file, char *const argv[], int reportFd, int maxFd) {
  // Every disposition back to its default. The C library refuses to touch
  // its own two internal signals; they are caught here, and exec resets
  // caught signals to the default anyway.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig)
    ::sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::setsid();
  // No descriptor beyond 0-2 reaches the program; the report pipe closes
  // by itself at a successful exec.
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
    for (int fd = 3; fd < maxFd; ++fd)
      if (fd != reportFd)
        ::close(fd);
  ::execve(file, argv, environ);
  const int error = errno;
  [[maybe_unused]] const ssize_t n = ::write(reportFd, &error, sizeof error);
  ::_exit(127);
}

} // namespace

StartResult StartDetached(const Bytes &name) {
  if (name.empty())
    return {-1, ENOENT};
  ReapChildrenAutomatically();

  std::string file = SystemName(name);
  char *argv[] = {file.data(), nullptr};
  const int maxFd = static_cast<int>(::sysconf(_SC_OPEN_MAX));
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0)
    return {-1, errno};

  // fork and execve rather than posix_spawn: the C library's spawn leaves
  // its internal signals ignored in the new program, and a started program
  // is to begin with every signal at its default.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t pid = ::fork();
  if (pid == 0)
    ExecChild(file.c_str(), argv, report[1], maxFd); // the name itself: no PATH, no shell
  const int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return {-1, forkError};
  }
  // The pipe closes at a successful exec; otherwise the child reports errno.
  int error = 0;
  ssize_t n;
  do
    n = ::read(report[0], &error, sizeof error);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == 0)
    return {pid, 0};
  return {-1, n == static_cast<ssize_t>(sizeof error) ? error : EIO};
}

} // namespace platform
