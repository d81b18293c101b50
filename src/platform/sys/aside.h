#pragma once
// Lines kept beside a file instead of in it: where edits that were never
// saved go when the program ends without anyone to ask.
#include "platform/sys/filename.h"
#include "platform/sys/text.h"

#include <vector>

namespace platform {

struct KeptAside {
  SystemPath path; // the file written; empty when none could be
  int error = 0;   // errno of the failure when none could be
};

// Writes JoinLines(lines) into a new file beside `path`: `path` + ".unsaved",
// or, when that name is taken, ".unsaved-2", ".unsaved-3" and so on. It never
// replaces a file, `path` least of all. The content is flushed to disk; a
// file that could not be written whole is removed again. Raises nothing.
KeptAside KeepLinesAside(const SystemPath &path, const std::vector<Bytes> &lines);

} // namespace platform
