#pragma once
// What a save tells when the file now holds lines past the table's last
// slot: the clock never reads them, so their programs never start.
#include "platform/sys/text.h"

#include <string>
#include <vector>

namespace core {

// For the lines a definition file holds, in its order: the notice naming
// the lines past the hundredth (their numbers and, for the first few, their
// text), or empty when there are none.
std::string UnreadLinesNotice(const std::vector<platform::Bytes> &fileLines);

} // namespace core
