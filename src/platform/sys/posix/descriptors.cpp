#include "platform/sys/descriptors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

namespace platform {

long FreeDescriptors() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > static_cast<rlim_t>(INT_MAX))
    return LONG_MAX;
  const int below = static_cast<int>(limit.rlim_cur);
  // Only those below the limit take a place a new descriptor could have.
  long open = 0;
  if (DIR *fds = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(fds);
    while (const dirent *e = ::readdir(fds)) {
      char *end = nullptr;
      const long fd = std::strtol(e->d_name, &end, 10);
      if (end != e->d_name && *end == '\0' && fd != own && fd < below)
        ++open;
    }
    ::closedir(fds);
  } else if (errno == EMFILE || errno == ENFILE) {
    return 0;
  } else {
    // No /proc: asked one by one, as far as a clock could ever use.
    for (int fd = 0; fd < below && fd < 65536; ++fd)
      if (::fcntl(fd, F_GETFD) != -1)
        ++open;
  }
  return below - open;
}

} // namespace platform
