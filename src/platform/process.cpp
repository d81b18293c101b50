#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <string>

extern char **environ;

namespace platform {

namespace {

// The encoding the system expects names in: that of the user's locale as the
// environment sets it, whether or not this process has called setlocale.
std::string LocaleCodeset() {
  locale_t loc = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0))
    return ::nl_langinfo(CODESET);
  std::string codeset = ::nl_langinfo_l(CODESET, loc);
  ::freelocale(loc);
  return codeset;
}

// CP932 -> the locale's encoding; the bytes as they are when that fails, so
// that a name which already is in the system's encoding still starts.
std::string SystemName(const Bytes &name) {
  iconv_t cd = ::iconv_open(LocaleCodeset().c_str(), "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1))
    return name;
  std::string out(name.size() * 4 + 16, '\0');
  char *src = const_cast<char *>(name.data());
  size_t srcLeft = name.size();
  char *dst = out.data();
  size_t dstLeft = out.size();
  const size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  ::iconv_close(cd);
  if (r == static_cast<size_t>(-1))
    return name;
  out.resize(out.size() - dstLeft);
  return out;
}

// Started programs are never waited for; with SIGCHLD ignored the system
// reaps them itself, so no zombie is left behind.
void ReapChildrenAutomatically() {
  static const bool done = [] {
    ::signal(SIGCHLD, SIG_IGN);
    return true;
  }();
  (void)done;
}

class SpawnSetup {
public:
  SpawnSetup() {
    ::posix_spawnattr_init(&attr_);
    ::posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup &) = delete;
  SpawnSetup &operator=(const SpawnSetup &) = delete;

  bool Prepare() {
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    return ::posix_spawnattr_setflags(&attr_, flags) == 0 &&
           ::posix_spawnattr_setsigdefault(&attr_, &all) == 0 &&
           ::posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
           ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
  }

  const posix_spawnattr_t *attr() const { return &attr_; }
  const posix_spawn_file_actions_t *actions() const { return &actions_; }

private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

} // namespace

bool StartDetached(const Bytes &name) {
  if (name.empty())
    return false;
  ReapChildrenAutomatically();

  SpawnSetup setup;
  if (!setup.Prepare())
    return false;
  std::string file = SystemName(name);
  char *argv[] = {file.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: the name is the file itself, never looked
  // up along PATH, and never handed to a shell.
  return ::posix_spawn(&pid, file.c_str(), setup.actions(), setup.attr(), argv, environ) == 0;
}

} // namespace platform
