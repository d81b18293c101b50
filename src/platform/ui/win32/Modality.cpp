/*
 * Disables this thread's other visible, enabled windows and remembers them; Restore, or
 * destruction, enables again those that still exist.
 */
#include "platform/ui/win32/Modality.h"

namespace platform::ui::win32 {

Modality::Modality(HWND except) : except_(except) {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM self) {
        // self is the Modality passed as the LPARAM below.
        auto &modality = *reinterpret_cast<Modality *>(self);
        if (window != modality.except_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
          modality.disabled_.push_back(window);
          EnableWindow(window, FALSE);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(this));
}

void Modality::Restore() {
  // Windows destroyed meanwhile are skipped.
  for (HWND window : disabled_)
    if (IsWindow(window))
      EnableWindow(window, TRUE);
  disabled_.clear();
}

} // namespace platform::ui::win32
