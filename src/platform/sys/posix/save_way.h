#pragma once
// The save with its way chosen, so that tests can take the path a file
// system without unnamed temporary files takes, and stop a save at each of
// its steps as a kill or a fault would. Internal to the plain platform
// library; SaveLines is the save.
#include "platform/sys/filename.h"
#include "platform/sys/text.h"

#include <functional>
#include <vector>

namespace platform::detail {

// The points a save passes, in their order; a save by rename passes only
// the first.
enum class SaveStep {
  CopyComplete,  // the new content is on disk under a temporary name
  JournalMarked, // that copy is named as the rewrite's journal
  RoomReserved,  // the file has room for the new content, not a byte changed
  Rewritten,     // the file holds the new content on disk; the journal is still there
};

struct SaveWay {
  // Write into an unnamed file (O_TMPFILE) that gets a name only when its
  // content is complete, where the file system can.
  bool unnamedTemp = true;
  // Told of each step as the save reaches it.
  std::function<void(SaveStep)> reached;
};

void SaveLinesWith(const SystemPath &path, const std::vector<Bytes> &lines, const SaveWay &way);

} // namespace platform::detail
