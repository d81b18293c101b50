#include "platform/sys/descriptors.h"
#include "posix/PosixSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

using platform::FreeDescriptors;

namespace {

// Whatever this process has open: the count must be what opening files
// until the system refuses actually finds.
TEST(FreeDescriptorsTest, CountsWhatCanStillBeOpened) {
  for (const int room : {0, 3, 40}) {
    const std::string result = testsupport::RunInChild([room] {
      // Some descriptors above the lowest free ones, as a parent may leave them.
      ::dup2(0, 30);
      ::dup2(0, 31);
      int highest = 0;
      for (int fd = 0; fd < 1024; ++fd)
        if (::fcntl(fd, F_GETFD) != -1)
          highest = fd;
      const rlim_t limit = static_cast<rlim_t>(highest + 1 + room);
      const rlimit soft{limit, limit};
      if (::setrlimit(RLIMIT_NOFILE, &soft) != 0)
        return std::string("setrlimit failed");
      const long counted = FreeDescriptors();
      long opened = 0;
      while (::open("/dev/null", O_RDONLY | O_CLOEXEC) >= 0)
        ++opened;
      return std::to_string(counted) + " " + std::to_string(opened);
    });
    const auto space = result.find(' ');
    ASSERT_NE(space, std::string::npos) << result;
    EXPECT_EQ(result.substr(0, space), result.substr(space + 1)) << "room " << room;
  }
}

} // namespace
