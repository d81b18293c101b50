/*
 * Asks the system about this process's user: OwnGroups lists its groups, and GroupHoldsOnly checks
 * a group's member list, then every password entry, for anyone else holding it.
 */
#include "platform/sys/posix/users.h"

#include <grp.h>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace platform {

std::vector<gid_t> OwnGroups() {
  // The effective group goes first, so the list is never empty even when getgroups fails; it may
  // appear twice.
  std::vector<gid_t> groups{::getegid()};
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> more(static_cast<size_t>(count));
    const int got = ::getgroups(count, more.data());
    if (got > 0)
      groups.insert(groups.end(), more.begin(), more.begin() + got);
  }
  return groups;
}

bool GroupHoldsOnly(gid_t gid, uid_t uid) {
  const passwd *me = ::getpwuid(uid);
  if (me == nullptr)
    return false;
  // Copied: the enumeration below reuses the library's buffer.
  const std::string name = me->pw_name;
  bool member = me->pw_gid == gid;

  const group *gr = ::getgrgid(gid);
  if (gr == nullptr)
    return false;
  // Any listed member other than the user refuses at once; an empty list leaves membership to the
  // primary group.
  for (char **m = gr->gr_mem; *m != nullptr; ++m) {
    if (name != *m)
      return false;
    member = true;
  }
  if (!member)
    return false;

  bool alone = true;
  ::setpwent();
  while (const passwd *pw = ::getpwent()) {
    if (pw->pw_gid == gid && pw->pw_uid != uid) {
      alone = false;
      break;
    }
  }
  ::endpwent();
  return alone;
}

} // namespace platform
