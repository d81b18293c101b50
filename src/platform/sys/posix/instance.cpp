#include "platform/sys/instance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Where the lock lives. One copy per user in every session means that a copy
// started from the desktop (XDG_RUNTIME_DIR=/run/user/UID), one started
// where the variable is unset (su, cron, a plain shell) and one started
// before the user logged in (no /run/user/UID yet) all meet on a lock:
//
// - XDG_RUNTIME_DIR naming a folder of this user's other than /run/user/UID
//   is a world of its own (tests keep their copies apart this way): the lock
//   lives there alone.
// - Otherwise the lock is taken both in /run/user/UID, when that is this
//   user's own private folder, and in the cache folder under the user's home
//   ($XDG_CACHE_HOME or ~/.cache, then "plandrel"), which exists whether or
//   not a session does. A copy that finds either held ends.
//
// No folder another user could plant is ever used: each must be a real
// folder (not a link) of this user's that no one else may write to.

bool OwnPrivateFolder(const struct stat &st, uid_t uid) {
  return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 0777) == 0700;
}

// A folder that is this user's and no one else may write to, links followed
// (~/.cache may well be a link to another disk of the user's).
bool OwnFolder(const std::string &path, uid_t uid) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string RuntimeFolder(const std::string &runUserBase, uid_t uid) {
  const std::string path = runUserBase + "/" + std::to_string(uid);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && OwnPrivateFolder(st, uid))
    return path;
  return {};
}

std::string HomeFolder(uid_t uid) {
  const char *home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return home;
  const passwd *pw = ::getpwuid(uid);
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

// The cache folder's "plandrel", made when missing with its mode set
// explicitly: a umask such as 0277 must not leave it unusable.
std::string CacheFolder(uid_t uid) {
  std::string base;
  const char *cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') {
    base = cache;
  } else {
    const std::string home = HomeFolder(uid);
    if (home.empty())
      return {};
    base = home + "/.cache";
    if (::mkdir(base.c_str(), 0700) == 0)
      ::chmod(base.c_str(), 0700);
  }
  if (!OwnFolder(base, uid))
    return {};

  const std::string path = base + "/plandrel";
  ::mkdir(path.c_str(), 0700); // may exist already; checked below either way
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return {};
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
  if (ok && (st.st_mode & 07777) != 0700)
    ok = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  return ok ? path : std::string();
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

std::vector<std::string> LockFolders(const std::string &runUserBase) {
  const uid_t uid = ::geteuid();
  const std::string standardRuntime = runUserBase + "/" + std::to_string(uid);
  const char *xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && xdg[0] == '/' && WithoutTrailingSlashes(xdg) != standardRuntime &&
      OwnFolder(xdg, uid))
    return {xdg};

  std::vector<std::string> folders;
  const std::string runtime = RuntimeFolder(runUserBase, uid);
  if (!runtime.empty())
    folders.push_back(runtime);
  const std::string cache = CacheFolder(uid);
  if (!cache.empty())
    folders.push_back(cache);
  return folders;
}

enum class Lock { Taken, HeldElsewhere, Unusable };

Lock TakeLock(const std::string &path, int &fd) {
  // Read-only is enough for a lock, and it opens a file that a strict umask
  // left without write permission.
  fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return Lock::Unusable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Lock::Unusable;
  }
  if ((st.st_mode & 07777) != 0600)
    ::fchmod(fd, 0600);
  // The lock lives with the open file: it is let go when this process ends,
  // however it ends.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? Lock::HeldElsewhere : Lock::Unusable;
  }
  return Lock::Taken;
}

} // namespace

InstanceGuard::InstanceGuard(const std::string &name) : InstanceGuard(name, "/run/user") {}

InstanceGuard::InstanceGuard(const std::string &name, const std::string &runUserBase) {
  for (const std::string &folder : LockFolders(runUserBase)) {
    int fd = -1;
    switch (TakeLock(folder + "/" + name, fd)) {
    case Lock::Taken:
      held_.push_back(fd);
      break;
    case Lock::HeldElsewhere:
      // This copy ends at once. It lets go of what it took and tries no
      // further lock, so that of two copies starting together one stays.
      heldElsewhere_ = true;
      for (intptr_t taken : held_)
        ::close(static_cast<int>(taken));
      held_.clear();
      return;
    case Lock::Unusable:
      break;
    }
  }
}

InstanceGuard::~InstanceGuard() {
  for (intptr_t fd : held_)
    ::close(static_cast<int>(fd));
}

} // namespace platform
