#pragma once
// What this system takes for a program file: whether the launcher can start
// an entry's program, and if not, why. Each system has its own rules (an
// interpreter line or a compiled program on a POSIX system, an .exe on
// Windows); the schedule check asks them through this one function.
#include "platform/sys/filename.h"
#include "platform/sys/probe.h"
#include "platform/sys/text.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

// What the system tells of a file; LookAtFile in the program, a table of
// made-up files in the tests.
using Probe = std::function<FileFacts(const SystemPath &systemName)>;

// Why the launcher could not start the program `name` (CP932, as the
// launcher cuts it), whose name for the system is `systemName`; nullopt when
// it can. The reason is UTF-8.
std::optional<std::string> ProgramProblem(const Bytes &name, const SystemPath &systemName,
                                          const Probe &probe);

} // namespace platform
