#include "platform/sys/log.h"
#include "posix/PosixSupport.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(WriteStartLogTest, StandardErrorGetsTheLineWithTheTime) {
  testsupport::TempDir dir;
  const std::string path = dir / "stderr";
  const std::string result = testsupport::RunInChild([&] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0)
      return std::string("cannot redirect");
    platform::DateTime at;
    at.year = 2026;
    at.month = 12;
    at.day = 16;
    at.hour = 10;
    at.minute = 5;
    at.second = 0;
    platform::WriteStartLog(at, "1 行目 /bin/x: pid 12 で起動しました", false);
    at.second = 1;
    platform::WriteStartLog(at, "2 行目 /bin/y: 起動できません: No such file or directory", true);
    return std::string("ok");
  });
  ASSERT_EQ(result, "ok");
  EXPECT_EQ(testsupport::ReadFile(path),
            "2026-12-16 10:05:00 1 行目 /bin/x: pid 12 で起動しました\n"
            "2026-12-16 10:05:01 2 行目 /bin/y: 起動できません: No such file or directory\n");
}

platform::DateTime LogTime(int minute, int second) {
  platform::DateTime at;
  at.year = 2026;
  at.month = 12;
  at.day = 16;
  at.hour = 10;
  at.minute = minute;
  at.second = second;
  return at;
}

// A child stuck in a write that never returns is ended by this alarm; the
// test then fails on "child died" instead of waiting for ever.
constexpr unsigned kHangGuardSeconds = 30;

// Fills a pipe to its last byte through its write end, which is left
// blocking, as a standard error inherited from a shell is.
bool FillPipe(int writeFd) {
  const int flags = ::fcntl(writeFd, F_GETFL);
  if (::fcntl(writeFd, F_SETFL, flags | O_NONBLOCK) != 0)
    return false;
  char page[4096] = {};
  while (::write(writeFd, page, sizeof page) > 0) {
  }
  while (::write(writeFd, page, 1) > 0) {
  }
  return errno == EAGAIN && ::fcntl(writeFd, F_SETFL, flags) == 0;
}

// Everything the pipe holds now, without waiting for more.
std::string Drain(int readFd) {
  const int flags = ::fcntl(readFd, F_GETFL);
  ::fcntl(readFd, F_SETFL, flags | O_NONBLOCK);
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(readFd, buf, sizeof buf)) > 0)
    got.append(buf, static_cast<size_t>(n));
  ::fcntl(readFd, F_SETFL, flags);
  return got;
}

// A standard error that nobody reads (a paused terminal, a stuck pipe) must
// not hold the clock: the lines that do not fit are left out at once, and
// the next line that gets through says how many.
TEST(WriteStartLogTest, AFullPipeOnStandardErrorNeitherWaitsNorLosesCount) {
  const std::string result = testsupport::RunInChild([] {
    ::alarm(kHangGuardSeconds);
    int fds[2];
    if (::pipe(fds) != 0 || ::dup2(fds[1], STDERR_FILENO) < 0 || !FillPipe(STDERR_FILENO))
      return std::string("no full pipe");
    platform::WriteStartLog(LogTime(5, 0), "1 行目 /bin/a: pid 11 で起動しました", false);
    platform::WriteStartLog(LogTime(5, 0), "2 行目 /bin/b: pid 12 で起動しました", false);
    platform::WriteStartLog(LogTime(6, 0), "1 行目 /bin/a: pid 13 で起動しました", false);
    // Only the bytes that filled the pipe are in it: nothing of the lines
    // left out comes later either.
    const std::string filler = Drain(fds[0]);
    if (filler.find_first_not_of('\0') != std::string::npos)
      return "the pipe held more than the filler: " + filler;
    platform::WriteStartLog(LogTime(7, 0), "3 行目 /bin/c: pid 14 で起動しました", false);
    platform::WriteStartLog(LogTime(8, 0), "3 行目 /bin/c: pid 15 で起動しました", false);
    std::string got = Drain(fds[0]);
    // The standard error the program shares with its parent is not turned
    // non-blocking behind the parent's back.
    if ((::fcntl(STDERR_FILENO, F_GETFL) & O_NONBLOCK) != 0)
      got += "|standard error left non-blocking";
    return got;
  });
  EXPECT_EQ(result,
            "2026-12-16 10:07:00 標準エラーが詰まっていたため、ログの 3 行を書けませんでした\n"
            "2026-12-16 10:07:00 3 行目 /bin/c: pid 14 で起動しました\n"
            "2026-12-16 10:08:00 3 行目 /bin/c: pid 15 で起動しました\n");
}

// A standard error whose reader has gone (a `| tee` that ended) fails the
// write; it must not end the program with SIGPIPE, nor leave the signal
// pending or blocked for the programs the clock starts later.
TEST(WriteStartLogTest, APipeWithoutReaderDoesNotEndTheProgram) {
  const std::string result = testsupport::RunInChild([] {
    ::alarm(kHangGuardSeconds);
    int fds[2];
    if (::pipe(fds) != 0 || ::dup2(fds[1], STDERR_FILENO) < 0)
      return std::string("no pipe");
    ::close(fds[0]);
    platform::WriteStartLog(LogTime(5, 0), "1 行目 /bin/a: pid 11 で起動しました", false);
    sigset_t pending, blocked;
    ::sigpending(&pending);
    ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
    if (::sigismember(&pending, SIGPIPE) || ::sigismember(&blocked, SIGPIPE))
      return std::string("SIGPIPE left pending or blocked");
    return std::string("alive");
  });
  EXPECT_EQ(result, "alive");
}

// The system log is reached through /dev/log. In a mount namespace of its
// own a child puts a socket of its own there and reads what arrives; -1
// where this machine allows no such namespace.
int OwnSystemLog() {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", "/dev", "tmpfs", 0, nullptr) != 0)
    return -1;
  const int sock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "/dev/log");
  if (sock < 0 || ::bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
    return -1;
  timeval wait{5, 0};
  ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  return sock;
}

TEST(WriteStartLogTest, SystemLogGetsTheLineUnderTheNamePlandrel) {
  const std::string result = testsupport::RunInChild([] {
    const int sock = OwnSystemLog();
    if (sock < 0)
      return std::string("no mount namespace");

    platform::DateTime at;
    platform::WriteStartLog(at, "1 行目 /bin/x: pid 12 で起動しました", false);
    platform::WriteStartLog(at, "2 行目 /bin/y: 起動できません: No such file or directory", true);
    std::string got;
    for (int i = 0; i < 2; ++i) {
      char buf[1024];
      const ssize_t n = ::recv(sock, buf, sizeof buf, 0);
      if (n <= 0)
        return got + "|nothing arrived";
      got += std::string(buf, static_cast<size_t>(n)) + "|";
    }
    return std::to_string(::getpid()) + "|" + got;
  });
  if (result == "no mount namespace")
    GTEST_SKIP() << result;
  const std::string pid = result.substr(0, result.find('|'));
  const std::string tag = "plandrel[" + pid + "]: ";
  // <14> is user.info, <12> user.warning; the time stamp between is the
  // system log's own.
  EXPECT_EQ(result.find(pid + "|<14>"), 0u) << result;
  EXPECT_NE(result.find(tag + "1 行目 /bin/x: pid 12 で起動しました|<12>"), std::string::npos)
      << result;
  EXPECT_NE(result.find(tag + "2 行目 /bin/y: 起動できません: No such file or directory|"),
            std::string::npos)
      << result;
}

// A system log that has stopped reading must not hold the clock either:
// what does not fit is left out, and counted in a line of its own once the
// log reads again.
TEST(WriteStartLogTest, AFullSystemLogNeitherWaitsNorLosesCount) {
  const std::string result = testsupport::RunInChild([] {
    ::alarm(kHangGuardSeconds);
    const int sock = OwnSystemLog();
    if (sock < 0)
      return std::string("no mount namespace");
    // Far more lines than a datagram socket queues for a reader that reads
    // nothing.
    constexpr int kLines = 300;
    for (int i = 0; i < kLines; ++i)
      platform::WriteStartLog(LogTime(5, 0), "1 行目 /bin/a: pid 11 で起動しました", false);
    int queued = 0;
    char buf[1024];
    while (::recv(sock, buf, sizeof buf, MSG_DONTWAIT) > 0)
      ++queued;
    if (queued == 0 || queued == kLines)
      return "queued " + std::to_string(queued);
    platform::WriteStartLog(LogTime(6, 0), "2 行目 /bin/b: pid 12 で起動しました", false);
    std::string got = std::to_string(kLines - queued);
    for (int i = 0; i < 2; ++i) {
      const ssize_t n = ::recv(sock, buf, sizeof buf, 0);
      if (n <= 0)
        return got + "|nothing arrived";
      got.append("|").append(buf, static_cast<size_t>(n));
    }
    return got;
  });
  if (result == "no mount namespace")
    GTEST_SKIP() << result;
  const std::string lost = result.substr(0, result.find('|'));
  ASSERT_NE(lost, result) << result;
  EXPECT_NE(
      result.find("]: システムログが詰まっていたため、ログの " + lost + " 行を書けませんでした|"),
      std::string::npos)
      << result;
  EXPECT_NE(result.find("]: 2 行目 /bin/b: pid 12 で起動しました"), std::string::npos) << result;
}

} // namespace
