#pragma once
// The single-instance guard: a per-user lock of the given name that vanishes
// with the process holding it.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class InstanceGuard {
public:
  // Takes the lock "name" of this user (each system's instance.cpp tells
  // where it lives).
  explicit InstanceGuard(const std::string &name);
  // On a POSIX system: the same with the folder that holds every user's
  // runtime folder named, for tests; the system's is "/run/user".
  InstanceGuard(const std::string &name, const std::string &runUserBase);
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard &) = delete;
  InstanceGuard &operator=(const InstanceGuard &) = delete;

  // True when another process of this user holds the lock. When the lock
  // cannot be made at all, this is false and the program runs unguarded.
  bool HeldElsewhere() const { return heldElsewhere_; }

private:
  // What this copy holds the lock by: the open lock files on a POSIX
  // system, the mutex's handle on Windows.
  std::vector<intptr_t> held_;
  bool heldElsewhere_ = false;
};

} // namespace platform
