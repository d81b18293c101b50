#pragma once
// The single-instance guard: a per-user lock of the given name that vanishes
// with the process holding it.
#include <string>

namespace platform {

class InstanceGuard {
public:
  // Takes the lock "name" in the user's own runtime folder.
  explicit InstanceGuard(const std::string &name);
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard &) = delete;
  InstanceGuard &operator=(const InstanceGuard &) = delete;

  // True when another process of this user holds the lock. When the lock
  // cannot be made at all, this is false and the program runs unguarded.
  bool HeldElsewhere() const { return heldElsewhere_; }

private:
  int fd_ = -1;
  bool heldElsewhere_ = false;
};

} // namespace platform
