#pragma once
// The single-instance guard: a per-user lock of the given name that vanishes
// with the process holding it.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class InstanceGuard {
public:
  // A group's number: gid_t on a POSIX system.
  using GroupId = unsigned int;

  // Where the guard looks on a POSIX system (see posix/instance.cpp); tests
  // name places of their own. Windows has one place, the session's mutexes.
  struct Places {
    // The folder that holds every user's runtime folder.
    std::string runUserBase = "/run/user";
    // Whether a group holds this user alone, so that a folder that group
    // may write is still the user's own. Unset: the system's groups.
    std::function<bool(GroupId)> holdsOnlyUser;
  };

  // Takes the lock "name" in the user's own places.
  explicit InstanceGuard(const std::string &name);
  InstanceGuard(const std::string &name, const Places &places);
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard &) = delete;
  InstanceGuard &operator=(const InstanceGuard &) = delete;

  // True when another process of this user holds the lock.
  bool HeldElsewhere() const { return state_ == State::HeldElsewhere; }
  // True when no lock at all could be had, so that this process cannot
  // tell whether another copy runs. The program must not run then.
  bool Unavailable() const { return state_ == State::Unavailable; }

  // The name of the socket that guards when no folder can: in the abstract
  // namespace, so that it needs no folder, and named for the user.
  static std::string SocketName(const std::string &name, const Places &places);

private:
  enum class State { Holding, HeldElsewhere, Unavailable };
  void LetGo();

  // What this copy holds the lock by: each system's instance.cpp says.
  struct Held;
  std::unique_ptr<Held> held_;
  State state_ = State::Unavailable;
};

} // namespace platform
