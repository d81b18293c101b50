#pragma once
// Who this process's user is to the system: its groups, and whether a group
// is the user's alone.
#include <sys/types.h>
#include <vector>

namespace platform {

// The effective group and the supplementary groups of this process.
std::vector<gid_t> OwnGroups();

// True when the group `gid` holds the user `uid` and nobody else: no other
// user has it as primary group and its member list names no one else. A
// private group per user is made so, and a folder such a group may write is
// still the user's own.
bool GroupHoldsOnly(gid_t gid, uid_t uid);

} // namespace platform
