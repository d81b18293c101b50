#pragma once
// The single-instance guard: a per-user lock of the given name that vanishes
// with the process holding it.
#include <string>
#include <vector>

namespace platform {

class InstanceGuard {
public:
  // Takes the lock "name" in the user's own folders (see instance.cpp).
  explicit InstanceGuard(const std::string &name);
  // The same with the folder that holds every user's runtime folder named,
  // for tests; the system's is "/run/user".
  InstanceGuard(const std::string &name, const std::string &runUserBase);
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard &) = delete;
  InstanceGuard &operator=(const InstanceGuard &) = delete;

  // True when another process of this user holds the lock. When the lock
  // cannot be made at all, this is false and the program runs unguarded.
  bool HeldElsewhere() const { return heldElsewhere_; }

private:
  std::vector<int> fds_;
  bool heldElsewhere_ = false;
};

} // namespace platform
