#include "platform/sys/instance.h"

#include "platform/sys/win32/wide.h"

// The named mutex of the user's session: it vanishes with the last process
// that holds it open, however that process ends.

namespace platform {

InstanceGuard::InstanceGuard(const std::string &name) {
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, win32::Widen(name).c_str());
  const DWORD error = ::GetLastError();
  if (mutex == nullptr) {
    // Refused access to it: it exists, made by a copy running with other
    // rights. Any other failure: the program runs unguarded.
    heldElsewhere_ = error == ERROR_ACCESS_DENIED;
    return;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    heldElsewhere_ = true;
    ::CloseHandle(mutex);
    return;
  }
  held_.push_back(reinterpret_cast<intptr_t>(mutex));
}

InstanceGuard::~InstanceGuard() {
  for (intptr_t mutex : held_)
    ::CloseHandle(reinterpret_cast<HANDLE>(mutex));
}

} // namespace platform
