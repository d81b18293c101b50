#include "platform/ui/win32/MessageLoop.h"

#include "platform/ui/win32/TimerQueue.h"

#include <windows.h>

namespace platform::ui::win32 {

namespace {

bool ended = false;

// Tab, Enter and Escape move and press within a window of controls as they
// do in the system's dialogs.
bool DialogKey(MSG &message) {
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || message.hwnd == nullptr)
    return false;
  // A held Enter presses once: its repeats are dropped.
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && (message.lParam & (1 << 30)))
    return true;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  return root != nullptr && (GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0 &&
         IsDialogMessageW(root, &message);
}

} // namespace

void EndLoops() {
  if (!ended) {
    ended = true;
    // Wakes the loop that waits now; the flag ends every other one.
    PostQuitMessage(0);
  }
}

bool LoopsEnded() {
  return ended;
}

void RunLoop(const std::function<bool()> &done) {
  TimerQueue &timers = TimerQueue::Instance();
  const HANDLE timer = timers.WaitHandle();
  while (!ended && !done()) {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        ended = true;
        break;
      }
      if (!DialogKey(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      // A steady stream of messages must not hold the timers back.
      if (timers.Due())
        timers.RunDue();
      continue;
    }
    // Nothing queued: sleep until a message comes or the next expiry.
    if (MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
        WAIT_OBJECT_0)
      timers.RunDue();
  }
}

} // namespace platform::ui::win32
