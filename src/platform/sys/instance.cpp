#include "platform/sys/instance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A folder only this user can put files in, so no other user can plant or
// hold our lock. Empty when there is none: then the program runs unguarded.
std::string LockFolder() {
  const uid_t uid = ::geteuid();
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    struct stat st {};
    if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
        (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
      return runtime;
  }

  const std::string own = "/tmp/plandrel-" + std::to_string(uid);
  ::mkdir(own.c_str(), 0700); // may exist already; checked below either way
  struct stat st {};
  if (::lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
      (st.st_mode & 07777) == 0700)
    return own;
  return {};
}

} // namespace

InstanceGuard::InstanceGuard(const std::string &name) {
  const std::string folder = LockFolder();
  if (folder.empty())
    return;
  const std::string path = folder + "/" + name;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  // The lock lives with the open file: it is let go when this process ends,
  // however it ends.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    heldElsewhere_ = errno == EWOULDBLOCK;
    ::close(fd);
    return;
  }
  fd_ = fd;
}

InstanceGuard::~InstanceGuard() {
  if (fd_ >= 0)
    ::close(fd_);
}

} // namespace platform
