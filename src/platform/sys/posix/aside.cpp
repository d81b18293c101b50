#include "platform/sys/aside.h"

#include "platform/sys/files.h"
#include "platform/sys/posix/fileutil.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

// Enough for every copy a user could want to look through; past it the
// folder is taken to be unwritable in practice.
constexpr int kMaxNames = 1000;

SystemPath AsideName(const SystemPath &path, int number) {
  // Appended piece by piece: GCC 12 at -O3 misreads "-" + to_string(n).
  SystemPath name = path + ".unsaved";
  if (number > 1)
    name.append("-").append(std::to_string(number));
  return name;
}

} // namespace

KeptAside KeepLinesAside(const SystemPath &path, const std::vector<Bytes> &lines) {
  const Bytes content = JoinLines(lines);
  for (int number = 1; number <= kMaxNames; ++number) {
    const SystemPath name = AsideName(path, number);
    // O_EXCL: a name that exists, a dangling link's included, is never written through.
    detail::Fd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd.get() < 0) {
      if (errno == EEXIST)
        continue;
      return {SystemPath(), errno};
    }
    if (detail::WriteAll(fd.get(), content.data(), content.size()) && ::fsync(fd.get()) == 0 &&
        ::close(fd.release()) == 0)
      return {name, 0};
    const int error = errno;
    fd.reset();
    ::unlink(name.c_str());
    return {SystemPath(), error};
  }
  return {SystemPath(), EEXIST};
}

} // namespace platform
