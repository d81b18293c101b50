#include "platform/sys/instance.h"

#include "platform/sys/posix/users.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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
// - Otherwise the lock is taken in /run/user/UID, when that is this user's
//   own private folder, in the cache folder under the user's home
//   ($XDG_CACHE_HOME or ~/.cache, then "plandrel"; made where missing),
//   which exists whether or not a session does, and on a socket in the
//   abstract namespace, which needs no folder at all: a home that is
//   missing or read-only still has one. A copy that finds any of them held
//   ends.
//
// No folder another user could plant is ever used: each must be a real
// folder (not a link) of this user's that no one else may write to. Nor is
// a socket of that name that another user holds: a copy that can take none
// of them does not run unguarded.

bool OwnPrivateFolder(const struct stat &st, uid_t uid) {
  return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 0777) == 0700;
}

// A folder that is this user's and no one else may write to, links followed
// (~/.cache may well be a link to another disk of the user's). A group may
// write to it when that group holds the user alone: a umask of 002 with a
// private group per user leaves every folder so.
bool OwnFolder(const std::string &path, uid_t uid, const InstanceGuard::Places &places) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid ||
      (st.st_mode & S_IWOTH) != 0)
    return false;
  if ((st.st_mode & S_IWGRP) == 0)
    return true;
  return places.holdsOnlyUser ? places.holdsOnlyUser(st.st_gid) : GroupHoldsOnly(st.st_gid, uid);
}

// Makes a folder of mode 0700, whatever the umask, unless it exists.
void MakeFolder(const std::string &path) {
  if (::mkdir(path.c_str(), 0700) == 0)
    ::chmod(path.c_str(), 0700);
}

// The same for a folder and each missing one above it.
void MakeFolders(const std::string &path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    MakeFolder(path.substr(0, slash));
  MakeFolder(path);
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
// explicitly: a umask such as 0277 must not leave it unusable. A cache
// folder the variable names is made with the folders above it, as every
// program that writes there does; the home itself is never made.
std::string CacheFolder(uid_t uid, const InstanceGuard::Places &places) {
  std::string base;
  const char *cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') {
    base = cache;
    MakeFolders(base);
  } else {
    const std::string home = HomeFolder(uid);
    if (home.empty())
      return {};
    base = home + "/.cache";
    MakeFolder(base);
  }
  if (!OwnFolder(base, uid, places))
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

// The folder of a world of its own, or empty.
std::string OwnWorld(const InstanceGuard::Places &places) {
  const uid_t uid = ::geteuid();
  const std::string standardRuntime = places.runUserBase + "/" + std::to_string(uid);
  const char *xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && xdg[0] == '/' && WithoutTrailingSlashes(xdg) != standardRuntime &&
      OwnFolder(xdg, uid, places))
    return xdg;
  return {};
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

struct SocketAddress {
  sockaddr_un addr{};
  socklen_t length = 0;
};

// An address in the abstract namespace: a NUL, then the name. False when
// the name is too long for one.
bool AbstractAddress(const std::string &name, SocketAddress &out) {
  out.addr.sun_family = AF_UNIX;
  if (name.size() + 1 > sizeof out.addr.sun_path)
    return false;
  std::memcpy(out.addr.sun_path + 1, name.data(), name.size());
  out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

enum class Holder { ThisUser, Another, NotListening };

// Who holds the socket's name, asked of the system by connecting to it: the
// credentials of a listening socket are those of whoever made it listen,
// and nobody can make them up.
Holder WhoHolds(const SocketAddress &a) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0)
    return Holder::Another;
  if (::connect(fd, reinterpret_cast<const sockaddr *>(&a.addr), a.length) != 0) {
    const int err = errno;
    ::close(fd);
    // A full queue says nothing of the owner; only a name that is bound but
    // not (yet) listening is worth asking again.
    return err == ECONNREFUSED ? Holder::NotListening : Holder::Another;
  }
  ucred cred{};
  socklen_t size = sizeof cred;
  const bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0;
  ::close(fd);
  return known && cred.uid == ::geteuid() ? Holder::ThisUser : Holder::Another;
}

Lock TakeSocket(const std::string &name, int &fd) {
  SocketAddress a;
  if (!AbstractAddress(name, a))
    return Lock::Unusable;
  fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return Lock::Unusable;
  // A copy starting at this very moment has bound the name but may not yet
  // listen: it is asked again for a little while.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&a.addr), a.length) == 0) {
      if (::listen(fd, 16) == 0)
        return Lock::Taken;
      break;
    }
    if (errno != EADDRINUSE)
      break;
    const Holder holder = WhoHolds(a);
    if (holder == Holder::ThisUser) {
      ::close(fd);
      return Lock::HeldElsewhere;
    }
    if (holder == Holder::Another)
      break;
    const timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
  }
  ::close(fd);
  return Lock::Unusable;
}

// Takes each connection to the socket and closes it at once: asking who
// holds the name leaves nothing queued, so later copies can always ask.
// Ends when the socket is shut down.
void Answer(int fd) {
  for (;;) {
    const int asker = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (asker >= 0)
      ::close(asker);
    else if (errno != EINTR && errno != ECONNABORTED)
      return;
  }
}

} // namespace

std::string InstanceGuard::SocketName(const std::string &name, const Places &places) {
  // Where the lock would lie in the user's runtime folder, which need not exist.
  return "plandrel:" + places.runUserBase + "/" + std::to_string(::geteuid()) + "/" + name;
}

// The lock files, and the socket with the thread that answers on it.
struct InstanceGuard::Held {
  std::vector<int> fds;
  int socket = -1;
  std::thread answering; // takes and drops whoever asks the socket's owner
};

InstanceGuard::InstanceGuard(const std::string &name) : InstanceGuard(name, Places{}) {}

InstanceGuard::InstanceGuard(const std::string &name, const Places &places)
    : held_(std::make_unique<Held>()) {
  const auto lockIn = [&](const std::string &folder) {
    int fd = -1;
    const Lock lock = TakeLock(folder + "/" + name, fd);
    if (lock == Lock::Taken)
      held_->fds.push_back(fd);
    return lock;
  };
  const auto heldElsewhere = [&] {
    // This copy ends at once. It lets go of what it took and tries no
    // further lock, so that of two copies starting together one stays.
    LetGo();
    state_ = State::HeldElsewhere;
  };

  const std::string world = OwnWorld(places);
  if (!world.empty()) {
    const Lock lock = lockIn(world);
    if (lock == Lock::HeldElsewhere) {
      heldElsewhere();
      return;
    }
    if (lock == Lock::Taken) {
      state_ = State::Holding;
      return;
    }
    // A world whose folder cannot hold the lock joins the user's own.
  }

  const uid_t uid = ::geteuid();
  for (const std::string &folder :
       {RuntimeFolder(places.runUserBase, uid), CacheFolder(uid, places)}) {
    if (!folder.empty() && lockIn(folder) == Lock::HeldElsewhere) {
      heldElsewhere();
      return;
    }
  }
  int fd = -1;
  switch (TakeSocket(SocketName(name, places), fd)) {
  case Lock::Taken:
    held_->socket = fd;
    break;
  case Lock::HeldElsewhere:
    heldElsewhere();
    return;
  case Lock::Unusable:
    break;
  }
  state_ = held_->fds.empty() && held_->socket < 0 ? State::Unavailable : State::Holding;
  if (held_->socket < 0)
    return;
  // The answering thread takes no signal: they stay with the program's own.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    held_->answering = std::thread(Answer, held_->socket);
  } catch (const std::system_error &) {
    // Without it the socket still guards; only its queue may fill up.
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void InstanceGuard::LetGo() {
  for (int fd : held_->fds)
    ::close(fd);
  held_->fds.clear();
  if (held_->socket >= 0) {
    // Wakes the answering thread, which then ends.
    ::shutdown(held_->socket, SHUT_RDWR);
    if (held_->answering.joinable())
      held_->answering.join();
    ::close(held_->socket);
    held_->socket = -1;
  }
}

InstanceGuard::~InstanceGuard() {
  LetGo();
}

} // namespace platform
