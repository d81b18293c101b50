#pragma once
#include "platform/sys/text.h"

#include <sys/types.h>

namespace platform {

// Starts the executable file `name` (CP932; turned into the file-name
// encoding, filename.h) with no arguments, without a shell and without a PATH
// search, in this process's environment and directory, in a new session with
// default signals, inheriting no descriptor beyond 0-2. Never waits; the
// child is reaped by the system. Tells the new process's id, or the errno
// that kept it from starting; callers are free to ignore either.
struct StartResult {
  pid_t pid = -1; // > 0 when the program was started
  int error = 0;  // errno of the failure otherwise
  explicit operator bool() const { return pid > 0; }
};
StartResult StartDetached(const Bytes &name);

// The name as StartDetached hands it to the system: Cp932ToSystemPath.
std::string SystemName(const Bytes &name);

} // namespace platform
