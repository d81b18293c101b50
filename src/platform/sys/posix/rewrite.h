#pragma once
// The rewrite of a file in place, for a file a save cannot replace by rename,
// and the journal that makes it as safe as a rename. The complete new
// content is put beside the file as ".NAME.rewrite" before a byte of the
// file changes, and stays there until the file holds all of it on disk.
// Whoever reads the file while that journal is there finishes the rewrite
// first, so a rewrite cut short by a kill, a crash or a failing disk is
// finished by the next reader; doing it once more does no harm. Only a
// journal under that name counts: a temporary file under any other name may
// be half written. Internal to the plain platform library.
#include "platform/sys/filename.h"
#include "platform/sys/posix/save_way.h"

#include <functional>

namespace platform::detail {

// The journal's name for the file `target` (its own name, no link).
Bytes JournalName(const Bytes &target);

// The journal of `target` opened for reading, when there is one that may
// stand for the file's content: a regular file of one name, made by someone
// who could have written the file itself and open to change by nobody who
// could not. -1 otherwise.
int OpenJournal(const Bytes &target);

// The file `target` opened for writing and locked for a rewrite, without
// waiting: -1 when it may not be written or another process is rewriting it.
int OpenForRewrite(const Bytes &target);

enum class Rewrite {
  Done,   // the file holds the journal's bytes, on disk
  NoRoom, // no room for them: not a byte of the file changed
  Failed, // a write failed: the file may be part written
};
// Writes the journal's bytes over the file (from OpenForRewrite), after
// reserving the room they need, and cuts the file to their length. Its
// inode, and so its owner, group, mode and every hard link, stay.
Rewrite RewriteFrom(int file, int journal, const std::function<void(SaveStep)> &reached);

// Removes the journal `name` when it still is the file `journal` is open on.
void RemoveJournal(const Bytes &name, int journal);

// The readers' part, before they open `path`: finishes a rewrite that was
// cut short. Returns -1 when the file itself is to be read, or, where the
// rewrite cannot be finished now (this user may not write the file, another
// process is at it, the disk is full), the journal opened for reading in
// its place, since it holds the file's content.
int FinishRewrite(const SystemPath &path);

} // namespace platform::detail
