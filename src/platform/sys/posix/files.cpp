#include "platform/sys/files.h"

#include "platform/sys/file_errors.h"
#include "platform/sys/posix/fileutil.h"
#include "platform/sys/posix/rewrite.h"
#include "platform/sys/posix/trust.h"
#include "platform/sys/read_only_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using detail::CannotOpen;
using detail::Fd;
using detail::ReadSome;

namespace {

// The loader's error for what the system says went wrong.
Error IoError(int err) {
  using detail::FileFault;
  switch (err) {
  case ENOENT:
    return detail::FileFaultError(FileFault::NotFound, err);
  case ENOTDIR:
  case ENAMETOOLONG:
    return detail::FileFaultError(FileFault::BadName, err);
  case EMFILE:
  case ENFILE:
    return detail::FileFaultError(FileFault::TooManyOpen, err);
  case EACCES:
  case EPERM:
    return detail::FileFaultError(FileFault::AccessDenied, err);
  default:
    return detail::FileFaultError(FileFault::Other, err);
  }
}

// Opens a file for reading, but only a regular one. The open itself never
// waits: a FIFO without a writer would hold it for ever.
int OpenRegular(const SystemPath &path) {
  // A rewrite in place that was cut short is finished first; where it
  // cannot be now, its complete copy is read instead.
  if (const int copy = detail::FinishRewrite(path); copy >= 0)
    return copy;
  // Looked at before the open too, since some kinds (a socket) cannot be
  // opened at all and would otherwise report some unrelated cause.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw CannotOpen(path);
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0)
    throw IoError(errno);
  // What was opened may not be what was looked at a moment ago.
  if (::fstat(fd.get(), &st) != 0)
    throw IoError(errno);
  if (!S_ISREG(st.st_mode))
    throw CannotOpen(path);
  return fd.release();
}

} // namespace

bool FileExists(const SystemPath &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const SystemPath &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateEmptyFile(const SystemPath &path) {
  // Only where nothing has the name: a symbolic link that leads nowhere is
  // not followed to make its target, which may be anywhere, and nothing
  // that took the name meanwhile (a FIFO waiting for a reader) is opened.
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

SystemPath CurrentDir() {
  std::string buf(256, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) {
      buf.resize(buf.find('\0'));
      return buf;
    }
    if (errno != ERANGE)
      return {};
    buf.assign(buf.size() * 2, '\0');
  }
}

// ---- the readers' open file ----

detail::ReadOnlyFile::ReadOnlyFile(const SystemPath &path) : native_(OpenRegular(path)) {}

detail::ReadOnlyFile::~ReadOnlyFile() {
  ::close(static_cast<int>(native_));
}

unsigned long long detail::ReadOnlyFile::Size() const {
  struct stat st {};
  if (::fstat(static_cast<int>(native_), &st) != 0)
    throw IoError(errno);
  return static_cast<unsigned long long>(st.st_size);
}

size_t detail::ReadOnlyFile::Read(char *buf, size_t size) {
  const ssize_t n = ReadSome(static_cast<int>(native_), buf, size);
  if (n < 0)
    throw IoError(errno);
  return static_cast<size_t>(n);
}

} // namespace platform
