#pragma once
// Whom the clock takes orders from. Every program a definition file names
// runs as this user, so a file that another user could have planted or
// changed is not used, and a program name that another user could have
// planted is not started: the rules that schedulers have long held their
// tables to.
#include "platform/sys/filename.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// What the rules look at of a file, a folder or a symbolic link itself.
struct Ownership {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0; // type and permission bits as stat tells them
};

// The user the rules protect: the one the programs run as, and the groups
// it shares files through.
struct TrustingUser {
  uid_t uid = 0;
  std::vector<gid_t> groups;
};

// Each rule gives the reason (UTF-8, one line) why the thing may not be
// used, or nullopt when it may.

// A symbolic link is followed only when it belongs to the user or root.
std::optional<std::string> LinkDistrust(const Ownership &link, const TrustingUser &user);

// A definition file is used when it belongs to the user or root, or when
// another user shares it on purpose through one of the user's groups in a
// folder that not everyone may write; never when anyone may write it.
std::optional<std::string> FileDistrust(const Ownership &file, const Ownership &folder,
                                        const TrustingUser &user);

// A relative program name is started only from a folder that not everyone
// may write: anyone could plant a program of that name there.
std::optional<std::string> RelativeNameDistrust(const Ownership &folder);

// The rules asked of the system for this process's user.
TrustingUser ThisUser();
// The definition file at `path`: the links at its name (each of which must
// pass), then the file they lead to and that file's folder. A missing file
// passes: the loader makes it, as the user's own.
std::optional<std::string> DefinitionFileDistrust(const SystemPath &path);
// Relative program names started from the current folder.
std::optional<std::string> CurrentFolderDistrust();

} // namespace platform
