#pragma once
// Small descriptor and path helpers shared by the file operations. Internal to the
// plain platform library.
#include <cerrno>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace platform::detail {

class Fd {
public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = fd;
  }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

private:
  int fd_;
};

// read() that restarts after a signal; -1 with errno on failure.
inline ssize_t ReadSome(int fd, char *buf, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buf, size);
    if (n >= 0 || errno != EINTR)
      return n;
  }
}

inline bool WriteAll(int fd, const char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The folder part of a path ("." for a bare name) and its last part.
std::string DirName(const std::string &path);
std::string BaseName(const std::string &path);

// Follows symbolic links, also dangling ones, to the name of the file that a
// save really has to replace and a reader really reads; the links
// themselves stay as they are.
std::string LinkTarget(const std::string &path);

// Makes the folder's entries durable: a rename, a new or a removed name.
void SyncFolder(const std::string &dir);

} // namespace platform::detail
