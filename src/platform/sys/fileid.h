#pragma once
// What tells one version of a file from another without reading it.
#include "platform/sys/filename.h"

#include <cstdint>
#include <optional>

namespace platform {

// A file as the system describes it: which file it is (device and inode),
// its size, and when its contents (modification time) or its description
// (change time, which no program can set back) last changed. A file written
// anew, replaced by another, or copied over with its old time kept differs
// in at least one of them.
struct FileIdentity {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  int64_t changedSeconds = 0, changedNanoseconds = 0;
  bool operator==(const FileIdentity &) const = default;
};

// The identity of the file at `path` (a symbolic link is followed); nullopt
// when there is none to be had (no such file, no access to its folder).
std::optional<FileIdentity> IdentifyFile(const SystemPath &path);

} // namespace platform
