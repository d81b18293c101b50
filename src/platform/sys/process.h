#pragma once
#include "platform/sys/filename.h"
#include "platform/sys/text.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Starts the executable file `name` (CP932; turned into the file-name
// encoding, filename.h) with no arguments, without a shell and without a PATH
// search, in this process's environment and directory, in a new session with
// default signals, inheriting no descriptor beyond 0-2. A relative name is
// refused where anyone may write the current folder. Never waits; the
// child is reaped by the system. Tells the new process's id, or the errno
// that kept it from starting; callers are free to ignore either.
struct StartResult {
  pid_t pid = -1; // > 0 when the program was started
  int error = 0;  // errno of the failure otherwise
  // Why the program was not even tried (UTF-8), when it was refused rather
  // than failed: a relative name where anyone may write (trust.h).
  std::string refusal;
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
