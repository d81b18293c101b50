/*
 * Splits paths at their last slash, follows symbolic links to the file they end at, and flushes a
 * folder's entries to disk.
 */
#include "platform/sys/posix/fileutil.h"

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform::detail {

std::string DirName(const std::string &path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  // A name under the root, such as "/etc", keeps "/" as its folder.
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LinkTarget(const std::string &path) {
  std::string target = path;
  // A loop of links stops after 40 hops at the name last reached.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      break;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0)
      break;
    link.resize(static_cast<size_t>(n));
    // A relative link counts from the link's own folder: "/a/b" to "c" gives "/a/c".
    target = (!link.empty() && link[0] == '/') ? link : DirName(target) + "/" + link;
  }
  return target;
}

void SyncFolder(const std::string &dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0)
    ::fsync(fd.get());
}

} // namespace platform::detail
