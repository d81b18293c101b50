#include "platform/sys/log.h"
#include "posix/PosixSupport.h"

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

// The system log is reached through /dev/log. In a mount namespace of its
// own the test puts a socket of its own there and reads what arrives.
TEST(WriteStartLogTest, SystemLogGetsTheLineUnderTheNamePlandrel) {
  const std::string result = testsupport::RunInChild([] {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/dev", "tmpfs", 0, nullptr) != 0)
      return std::string("no mount namespace");
    const int sock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "/dev/log");
    if (sock < 0 || ::bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
      return std::string("no socket");
    timeval wait{5, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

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

} // namespace
