#pragma once
#include "platform/text.h"

namespace platform {

// Starts the executable file `name` (CP932; turned into the locale's encoding
// for the system) with no arguments, without a shell and without a PATH
// search, in this process's environment and directory, in a new session with
// default signals, inheriting no descriptor beyond 0-2. Never waits; the
// child is reaped by the system. Returns false when it could not be started;
// callers are free to ignore that.
bool StartDetached(const Bytes &name);

} // namespace platform
