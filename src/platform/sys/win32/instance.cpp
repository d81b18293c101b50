#include "platform/sys/instance.h"

#include "platform/sys/win32/wide.h"

// The named mutex of the user's session: it vanishes with the last process
// that holds it open, however that process ends.

namespace platform {

struct InstanceGuard::Held {
  HANDLE mutex = nullptr;
};

InstanceGuard::InstanceGuard(const std::string &name) : held_(std::make_unique<Held>()) {
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, win32::Widen(name).c_str());
  const DWORD error = ::GetLastError();
  if (mutex == nullptr) {
    // Refused access to it: it exists, made by a copy running with other
    // rights. Any other failure leaves this copy unable to tell.
    state_ = error == ERROR_ACCESS_DENIED ? State::HeldElsewhere : State::Unavailable;
    return;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    state_ = State::HeldElsewhere;
    return;
  }
  held_->mutex = mutex;
  state_ = State::Holding;
}

void InstanceGuard::LetGo() {
  if (held_->mutex != nullptr)
    ::CloseHandle(held_->mutex);
  held_->mutex = nullptr;
}

InstanceGuard::~InstanceGuard() {
  LetGo();
}

} // namespace platform
