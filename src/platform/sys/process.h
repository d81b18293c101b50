#pragma once
#include "platform/sys/filename.h"
#include "platform/sys/text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The system's number for a process.
using ProcessId = int64_t;

// Starts the executable file `name` (CP932; turned into the system's name for
// it, filename.h) with no arguments, without a shell and without a search
// along a path, in this process's environment and directory, handing on
// nothing else of this process (each system's file tells what that means
// there; on a POSIX system a relative name is also refused where anyone may
// write the current folder, trust.h). Never waits; nothing of the child is
// kept. Tells the new process's id, or the reason that kept it from starting;
// callers are free to ignore either.
struct StartResult {
  ProcessId pid = -1; // > 0 when the program was started
  // Otherwise why it did not start (UTF-8): the system's own words for the
  // failure, or why it was refused without being tried.
  std::string error;
  explicit operator bool() const { return pid > 0; }
};
StartResult StartDetached(const Bytes &name);

// Starts every file of `files` (names as the system spells them) as
// StartDetached does, several at once, so that a whole minute's programs
// begin together; returns when each has been made or has failed, with the
// results in the order of `files`. One name that cannot start keeps none of
// the others from starting.
std::vector<StartResult> StartAllDetached(const std::vector<SystemPath> &files);

// The name as StartDetached hands it to the system: Cp932ToSystemPath.
std::string SystemName(const Bytes &name);

} // namespace platform
