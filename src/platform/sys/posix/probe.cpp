#include "platform/sys/probe.h"

#include "platform/sys/posix/fileutil.h"
#include "platform/sys/posix/trust.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileFacts LookAtFile(const std::string &name) {
  FileFacts facts;
  if (!name.empty() && name.front() != '/')
    facts.refusal = CurrentFolderDistrust().value_or("");
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) {
    facts.error = errno;
    return facts;
  }
  facts.regular = S_ISREG(st.st_mode);
  if (!facts.regular)
    return facts;
  // The effective user is the one exec checks; noexec mounts count too.
  facts.executable = ::faccessat(AT_FDCWD, name.c_str(), X_OK, AT_EACCESS) == 0;

  // 256 bytes: as much of a "#!" line as the kernel itself reads.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return facts;
  char buf[256];
  size_t got = 0;
  bool failed = false;
  while (got < sizeof buf) {
    const ssize_t n = detail::ReadSome(fd, buf + got, sizeof buf - got);
    failed = n < 0;
    if (n <= 0)
      break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  facts.readable = !failed;
  if (facts.readable)
    facts.head.assign(buf, got);
  return facts;
}

} // namespace platform
