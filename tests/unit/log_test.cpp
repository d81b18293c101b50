/*
 * Checks that WriteStartLog writes each message to standard error as one line prefixed with the
 * date and time as YYYY-MM-DD HH:MM:SS and a space, for either value of its last argument. The
 * lambda handed to RunInChild redirects standard error to a scratch file and returns "ok" only
 * once the redirect has worked.
 */
#include "TestSupport.h"
#include "platform/sys/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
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

} // namespace
