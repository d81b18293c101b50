#pragma once
// The save with its way chosen, so that tests can take the path a file
// system without unnamed temporary files takes. Internal to the plain
// platform library; SaveLines is the save.
#include "platform/sys/filename.h"
#include "platform/sys/text.h"

#include <vector>

namespace platform::detail {

struct SaveWay {
  // Write into an unnamed file (O_TMPFILE) that gets a name only when its
  // content is complete, where the file system can.
  bool unnamedTemp = true;
};

void SaveLinesWith(const SystemPath &path, const std::vector<Bytes> &lines, const SaveWay &way);

} // namespace platform::detail
