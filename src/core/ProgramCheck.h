#pragma once
// Whether the system can start an entry's program, and if not, why.
#include "platform/sys/probe.h"
#include "platform/sys/text.h"

#include <functional>
#include <optional>
#include <string>

namespace core {

using platform::Bytes;

// What the system tells of a file; platform::LookAtFile in the program, a
// table of made-up files in the tests.
using Probe = std::function<platform::FileFacts(const std::string &systemName)>;

// Why the launcher could not start the program `name` (CP932, as the
// launcher cuts it), whose name for the system is `systemName`; nullopt when
// it can. The reason is UTF-8.
std::optional<std::string> ProgramProblem(const Bytes &name, const std::string &systemName,
                                          const Probe &probe);

// A name as one line of text: control bytes become \xNN, so that a name
// holding a line break still takes one line of a report or log.
std::string PrintableName(const std::string &name);

} // namespace core
