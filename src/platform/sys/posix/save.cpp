#include "platform/sys/file_errors.h"
#include "platform/sys/files.h"
#include "platform/sys/posix/fileutil.h"
#include "platform/sys/posix/rewrite.h"
#include "platform/sys/posix/save_way.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

// A save never leaves the definition file half written, and never leaves
// anything beside it:
//
// 1. The new content goes into a temporary file in the same folder, locked
//    while this save uses it. Where the file system can, the file has no
//    name yet (O_TMPFILE), so a save killed now leaves nothing at all;
//    elsewhere it is ".SetKolvo.def.XXXXXX".
// 2. It is flushed to disk, then given a name and renamed over the old file.
// 3. Renaming would hand the file to the saving user, and it would break a
//    hard link; renaming onto a bind mount fails (EBUSY, EXDEV). In those
//    cases the old file is rewritten in place instead, with the complete
//    new content as its journal (rewrite.h tells how): room for it is
//    reserved before a byte changes, and a rewrite cut short is finished by
//    whoever reads the file next.
// 4. Leftovers of earlier saves that were killed between naming and renaming
//    (or on a file system without unnamed files) are removed by the next
//    save: every such name that no running save holds locked. A journal is
//    no leftover: only the rewrite it waits for removes it.

namespace platform {

using detail::BaseName;
using detail::DirName;
using detail::Fd;
using detail::LinkTarget;
using detail::Rewrite;
using detail::SaveStep;
using detail::SyncFolder;
using detail::WriteAll;

namespace {

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The names a save's temporary file takes: "." + the file's name + "." and
// six letters or digits, as mkostemp makes them.
constexpr size_t kSuffixLength = 6;

bool IsSuffixChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsTempName(const std::string &name, const Bytes &base) {
  const std::string prefix = "." + base + ".";
  if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (!IsSuffixChar(name[i]))
      return false;
  return true;
}

std::string RandomSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kSuffixLength] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
    for (size_t i = 0; i < kSuffixLength; ++i) // no entropy yet: any name will do
      random[i] = static_cast<unsigned char>(::getpid() + i * 7919 + std::time(nullptr));
  std::string suffix;
  for (unsigned char r : random)
    suffix += kChars[r % (sizeof kChars - 1)];
  return suffix;
}

void RemoveLeftovers(const Bytes &dir, const Bytes &base) {
  DIR *folder = ::opendir(dir.c_str());
  if (folder == nullptr)
    return;
  const int dirFd = ::dirfd(folder);
  while (const dirent *e = ::readdir(folder)) {
    if (!IsTempName(e->d_name, base))
      continue;
    Fd fd(::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {
    }, named{};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
      continue;
    // A save under way holds its file locked; the lock of a killed one is gone.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    if (::fstatat(dirFd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
      ::unlinkat(dirFd, e->d_name, 0);
  }
  ::closedir(folder);
}

struct TempFile {
  Fd fd;
  std::string name; // empty while the file has none
};

std::string TempPrefix(const Bytes &target) {
  return DirName(target) + "/." + BaseName(target) + ".";
}

bool OpenTemp(const Bytes &target, bool unnamed, TempFile &temp) {
  if (unnamed) {
    temp.fd.reset(::open(DirName(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    // File systems without unnamed files refuse it; a named one is tried.
  }
  if (temp.fd.get() < 0) {
    temp.name = TempPrefix(target) + "XXXXXX";
    temp.fd.reset(::mkostemp(temp.name.data(), O_CLOEXEC));
    if (temp.fd.get() < 0) {
      temp.name.clear();
      return false;
    }
  }
  ::flock(temp.fd.get(), LOCK_EX);
  return true;
}

// Gives an unnamed temporary file a name beside the target.
bool NameTemp(const Bytes &target, TempFile &temp) {
  if (!temp.name.empty())
    return true;
  const std::string self = "/proc/self/fd/" + std::to_string(temp.fd.get());
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = TempPrefix(target) + RandomSuffix();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp.name = std::move(name);
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  return false;
}

} // namespace

void SaveLines(const SystemPath &path, const std::vector<Bytes> &lines) {
  detail::SaveLinesWith(path, lines, {});
}

void detail::SaveLinesWith(const SystemPath &path, const std::vector<Bytes> &lines,
                           const SaveWay &way) {

  const Bytes target = LinkTarget(path);
  const Bytes dir = DirName(target);
  mode_t mode = NewFileMode();
  bool existed = false;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    // A file the user may not write is not replaced behind its back, even
    // though the folder would let us rename over it; and only a regular
    // file is ever replaced.
    if (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0)
      throw detail::CannotCreate(path);
    existed = true;
    mode = old.st_mode & 07777;
  }

  RemoveLeftovers(dir, BaseName(target));
  TempFile temp;
  if (!OpenTemp(target, way.unnamedTemp, temp))
    throw detail::CannotCreate(path);
  const auto discard = [&] {
    temp.fd.reset();
    if (!temp.name.empty())
      ::unlink(temp.name.c_str());
  };

  const Bytes data = JoinLines(lines);
  if (!WriteAll(temp.fd.get(), data.data(), data.size())) {
    discard();
    throw detail::WriteError();
  }
  bool ownerKept = true;
  struct stat mine {};
  if (existed && ::fstat(temp.fd.get(), &mine) == 0 &&
      (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)) {
    ownerKept = ::fchown(temp.fd.get(), old.st_uid, old.st_gid) == 0;
    // Rewritten in place then, the copy still carries the file's group, so
    // that those who share the file through it may read and take it.
    if (!ownerKept)
      ::fchown(temp.fd.get(), static_cast<uid_t>(-1), old.st_gid);
  }
  if (::fchmod(temp.fd.get(), mode) != 0 || ::fsync(temp.fd.get()) != 0) {
    discard();
    throw detail::WriteError();
  }
  if (!NameTemp(target, temp)) {
    // No way to name an unnamed file here (no /proc): a named one it is.
    discard();
    SaveLinesWith(path, lines, SaveWay{false, way.reached});
    return;
  }
  const auto reached = [&](SaveStep step) {
    if (way.reached)
      way.reached(step);
  };
  reached(SaveStep::CopyComplete);

  const Bytes journal = detail::JournalName(target);
  if (!existed) {
    // A journal whose file is gone has nothing left to finish; it must not
    // be taken for the new file's.
    ::unlink(journal.c_str());
  }
  // A rewrite still to be finished is finished, not renamed over: a kill
  // between the rename and removing its journal would leave the journal to
  // be taken for the new file's.
  const bool rewritePending = existed && Fd(detail::OpenJournal(target)).get() >= 0;
  if (!existed || (ownerKept && old.st_nlink == 1 && !rewritePending)) {
    if (::rename(temp.name.c_str(), target.c_str()) == 0) {
      // Make the rename itself durable; the data is already on disk.
      SyncFolder(dir);
      return;
    }
    if (!existed || (errno != EBUSY && errno != EXDEV)) {
      discard();
      throw detail::WriteError();
    }
  }

  Fd file(detail::OpenForRewrite(target));
  if (file.get() < 0) {
    discard(); // another save or reader is rewriting it right now
    throw detail::CannotCreate(path);
  }
  // A rewrite cut short earlier is finished first, so that this one, should
  // it find no room, leaves the file as the earlier save meant it.
  if (Fd pending(detail::OpenJournal(target)); pending.get() >= 0) {
    if (detail::RewriteFrom(file.get(), pending.get(), {}) != Rewrite::Done) {
      discard();
      throw detail::WriteError();
    }
    detail::RemoveJournal(journal, pending.get());
  }
  // From here the copy stands for the file until the file holds all of it.
  if (::rename(temp.name.c_str(), journal.c_str()) != 0) {
    discard();
    throw detail::WriteError();
  }
  temp.name.clear();
  SyncFolder(dir);
  reached(SaveStep::JournalMarked);
  switch (detail::RewriteFrom(file.get(), temp.fd.get(), way.reached)) {
  case Rewrite::Done:
    break;
  case Rewrite::NoRoom:
    // Not a byte of the file changed: the save is undone as a whole.
    detail::RemoveJournal(journal, temp.fd.get());
    SyncFolder(dir);
    throw detail::WriteError();
  case Rewrite::Failed:
    // The file may be part written: the journal stays, and whoever reads
    // the file next finishes the rewrite from it.
    throw detail::WriteError();
  }
  detail::RemoveJournal(journal, temp.fd.get());
  SyncFolder(dir);
}

} // namespace platform
