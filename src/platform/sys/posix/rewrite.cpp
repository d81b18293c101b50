#include "platform/sys/posix/rewrite.h"

#include "platform/sys/posix/fileutil.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

bool WriteAllAt(int fd, const char *data, size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    at += n;
  }
  return true;
}

ssize_t ReadSomeAt(int fd, char *buf, size_t size, off_t at) {
  for (;;) {
    const ssize_t n = ::pread(fd, buf, size, at);
    if (n >= 0 || errno != EINTR)
      return n;
  }
}

// A journal's maker could have written the file itself, and nobody else
// can have changed it who could not: otherwise anyone who may make a file
// in the folder could plant a schedule for the file's user.
bool MayStandFor(const struct stat &journal, const struct stat &file) {
  if (!S_ISREG(journal.st_mode) || journal.st_nlink != 1)
    return false;
  const bool anyoneWrites = (file.st_mode & S_IWOTH) != 0;
  const bool groupWrites = journal.st_gid == file.st_gid && (file.st_mode & S_IWGRP) != 0;
  const bool makerWrites = journal.st_uid == 0 || journal.st_uid == file.st_uid ||
                           journal.st_uid == ::geteuid() || groupWrites || anyoneWrites;
  const bool othersChange = (journal.st_mode & S_IWOTH) != 0 && !anyoneWrites;
  const bool groupChanges = (journal.st_mode & S_IWGRP) != 0 && !groupWrites && !anyoneWrites;
  return makerWrites && !othersChange && !groupChanges;
}

bool IsNoRoom(int err) {
  return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

} // namespace

Bytes JournalName(const Bytes &target) {
  return DirName(target) + "/." + BaseName(target) + ".rewrite";
}

int OpenJournal(const Bytes &target) {
  // Never a link, and never waiting on a FIFO put there.
  Fd journal(::open(JournalName(target).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat copy {
  }, file{};
  if (journal.get() < 0 || ::fstat(journal.get(), &copy) != 0 ||
      ::stat(target.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || !MayStandFor(copy, file))
    return -1;
  return journal.release();
}

int OpenForRewrite(const Bytes &target) {
  Fd file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
    return -1;
  return file.release();
}

Rewrite RewriteFrom(int file, int journal, const std::function<void(SaveStep)> &reached) {
  struct stat before {
  }, copy{};
  if (::fstat(file, &before) != 0 || ::fstat(journal, &copy) != 0)
    return Rewrite::Failed;
  const off_t size = copy.st_size;
  // The room first, so that a full disk fails here, before the first byte
  // of the file changes. A file system that cannot reserve still has the
  // journal.
  const int reserve = size > 0 ? ::posix_fallocate(file, 0, size) : 0;
  if (IsNoRoom(reserve)) {
    // What the reservation may have added to the file's end goes again.
    ::ftruncate(file, before.st_size);
    return Rewrite::NoRoom;
  }
  if (reached)
    reached(SaveStep::RoomReserved);
  char buf[64 * 1024];
  for (off_t at = 0; at < size;) {
    const ssize_t n =
        ReadSomeAt(journal, buf, static_cast<size_t>(std::min<off_t>(sizeof buf, size - at)), at);
    if (n <= 0 || !WriteAllAt(file, buf, static_cast<size_t>(n), at))
      return Rewrite::Failed;
    at += n;
  }
  if (::ftruncate(file, size) != 0 || ::fsync(file) != 0)
    return Rewrite::Failed;
  if (reached)
    reached(SaveStep::Rewritten);
  return Rewrite::Done;
}

void RemoveJournal(const Bytes &name, int journal) {
  struct stat named {
  }, opened{};
  if (::lstat(name.c_str(), &named) == 0 && ::fstat(journal, &opened) == 0 &&
      named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
    ::unlink(name.c_str());
}

int FinishRewrite(const SystemPath &path) {
  const Bytes target = LinkTarget(path);
  Fd journal(OpenJournal(target));
  if (journal.get() < 0)
    return -1;
  Fd file(OpenForRewrite(target));
  if (file.get() < 0)
    return journal.release();
  // Under the lock: the journal found a moment ago may be finished by now.
  journal.reset(OpenJournal(target));
  if (journal.get() < 0)
    return -1;
  if (RewriteFrom(file.get(), journal.get(), {}) != Rewrite::Done)
    return journal.release();
  RemoveJournal(JournalName(target), journal.get());
  SyncFolder(DirName(target));
  return -1;
}

} // namespace platform::detail
