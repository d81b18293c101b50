/*
 * Decides whether a definition file, the links at its name and the current folder may be used for
 * this process's effective user. DefinitionFileDistrust follows the name's symbolic links one by
 * one, judging each link by its owner alone, then judges the file it reaches together with the
 * folder that name lies in. Each rule gives a one-line reason or nullopt; a lookup that fails
 * passes, and the later open reports it.
 */
#include "platform/sys/posix/trust.h"

#include "platform/sys/posix/users.h"
#include "platform/sys/refusals.h"

#include <algorithm>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool Trusted(uid_t owner, const TrustingUser &user) {
  return owner == user.uid || owner == 0;
}

bool AnyoneMayWrite(const Ownership &o) {
  return (o.mode & S_IWOTH) != 0;
}

Ownership OwnershipOf(const struct stat &st) {
  return {st.st_uid, st.st_gid, st.st_mode};
}

// The folder a name lies in, as the name spells it.
std::string FolderOf(const std::string &path) {
  // For example "/etc/x" gives "/etc", "/x" gives "/", and "x", with no slash, gives ".".
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::optional<std::string> LinkDistrust(const Ownership &link, const TrustingUser &user) {
  if (Trusted(link.owner, user))
    return std::nullopt;
  return std::string("他のユーザーのシンボリックリンクです");
}

std::optional<std::string> FileDistrust(const Ownership &file, const Ownership &folder,
                                        const TrustingUser &user) {
  // Checked before ownership, so even the user's or root's own file is refused when any user may
  // write it.
  if (AnyoneMayWrite(file))
    return std::string("だれでも書き込めるファイルです");
  if (Trusted(file.owner, user))
    return std::nullopt;
  if (AnyoneMayWrite(folder))
    return std::string("だれでも書き込めるフォルダにある、他のユーザーのファイルです");
  // Only membership in the file's group counts; whether that group may write the file is not
  // looked at.
  if (std::find(user.groups.begin(), user.groups.end(), file.group) == user.groups.end())
    return std::string("他のユーザーのファイルで、このユーザーのグループで共有されてもいません");
  return std::nullopt;
}

std::optional<std::string> RelativeNameDistrust(const Ownership &folder) {
  if (!AnyoneMayWrite(folder))
    return std::nullopt;
  return std::string(detail::kRelativeNameInOpenFolder);
}

TrustingUser ThisUser() {
  return {::geteuid(), OwnGroups()};
}

std::optional<std::string> DefinitionFileDistrust(const SystemPath &path) {
  const TrustingUser user = ThisUser();
  std::string name = path;
  // As many links as the system itself follows; a longer chain fails the
  // open that comes next, with the system's own reason.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0)
      return std::nullopt; // made by the loader, or its open tells why not
    if (!S_ISLNK(st.st_mode)) {
      struct stat folder {};
      if (::stat(FolderOf(name).c_str(), &folder) != 0)
        return std::nullopt;
      return FileDistrust(OwnershipOf(st), OwnershipOf(folder), user);
    }
    if (auto why = LinkDistrust(OwnershipOf(st), user))
      return why;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(name.c_str(), target.data(), target.size());
    if (n <= 0)
      return std::nullopt;
    target.resize(static_cast<size_t>(n));
    // A relative target is joined to the link's own folder as spelled: link "/a/b" to "../c" gives
    // "/a/../c", which the next lstat resolves.
    name = target.front() == '/' ? target : FolderOf(name) + "/" + target;
  }
  // A chain still unfinished after 40 links passes here.
  return std::nullopt;
}

std::optional<std::string> CurrentFolderDistrust() {
  struct stat st {};
  if (::stat(".", &st) != 0)
    return std::nullopt; // no folder, so nothing to start from either
  return RelativeNameDistrust(OwnershipOf(st));
}

} // namespace platform
