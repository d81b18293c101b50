/*
 * Describes the file at a path by device and inode, size, and modification and status-change times
 * to the nanosecond, all read by one stat() call.
 */
#include "platform/sys/fileid.h"

#include <sys/stat.h>

namespace platform {

std::optional<FileIdentity> IdentifyFile(const SystemPath &path) {
  struct stat st;
  // stat() follows a symbolic link, so the identity is that of its target; any failure, a missing
  // file included, gives nullopt.
  if (::stat(path.c_str(), &st) != 0)
    return std::nullopt;
  FileIdentity id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<int64_t>(st.st_size);
  id.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  id.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
  id.changedSeconds = static_cast<int64_t>(st.st_ctim.tv_sec);
  id.changedNanoseconds = static_cast<int64_t>(st.st_ctim.tv_nsec);
  return id;
}

} // namespace platform
