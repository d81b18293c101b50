#pragma once
// The timers of the form library on Windows, all served by one waitable
// timer. SetTimer ticks in steps of the system's 15.6 ms tick and comes late
// by up to one of them; a high-resolution waitable timer comes within about a
// millisecond, so the clock's tenths fall where the wall clock's do. The
// message loop waits on it together with the message queue: one wake-up per
// expiry, none in between.
//
// The system's own modal loops (a menu being pulled down, a window being
// moved, the file dialog) wait on nothing of ours. While one runs, the
// expiries come through SetTimer on a hidden window instead: coarser, but no
// timer stands still behind a menu or a dialog.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>

namespace platform::ui::win32 {

class TimerQueue {
public:
  static TimerQueue &Instance();

  // Microseconds on the monotonic clock the expiries are kept in.
  static int64_t Now();

  // Arms the single expiry of `key` delayMs from now (replacing one armed
  // before); `expire` runs then, once.
  void Arm(const void *key, int delayMs, std::function<void()> expire);
  void Disarm(const void *key);
  bool Armed(const void *key) const { return entries_.count(key) != 0; }

  // The handle the message loop waits on; signalled at the earliest expiry.
  HANDLE WaitHandle() const { return timer_; }
  // True when some expiry is due now.
  bool Due() const;
  // Runs every expiry that is due, or will be within a millisecond or two:
  // timers that fall together cost one wake-up. Each is taken off before it
  // runs, so its handler may arm it again, and a handler that waits in a
  // modal loop is never run again from inside it.
  void RunDue();

  // A modal loop of the system's begins and ends; they may nest.
  void EnterSystemLoop();
  void LeaveSystemLoop();

private:
  TimerQueue();
  void Rearm();
  static LRESULT CALLBACK HiddenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  struct Entry {
    int64_t due;
    uint64_t order; // armed earlier, run earlier among equal dues
    std::function<void()> expire;
  };
  std::map<const void *, Entry> entries_;
  uint64_t armed_ = 0;
  HANDLE timer_ = nullptr;
  int64_t timerDue_ = -1; // when timer_ is set to go off; -1 not set
  HWND hidden_ = nullptr;
  int systemLoops_ = 0;
};

} // namespace platform::ui::win32
