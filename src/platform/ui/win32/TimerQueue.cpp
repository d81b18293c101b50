#include "platform/ui/win32/TimerQueue.h"

#include <algorithm>
#include <tuple>
#include <vector>

// Windows 10 1803 and later; the cross compiler's headers predate it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform::ui::win32 {

namespace {

// Expiries this close together run in one wake-up.
constexpr int64_t kTogetherUs = 2000;
constexpr UINT_PTR kSystemLoopTimer = 1;

} // namespace

TimerQueue &TimerQueue::Instance() {
  static TimerQueue queue;
  return queue;
}

int64_t TimerQueue::Now() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return count.QuadPart / frequency * 1000000 + count.QuadPart % frequency * 1000000 / frequency;
}

TimerQueue::TimerQueue() {
  // High resolution since Windows 10 1803; an ordinary waitable timer, still
  // better than SetTimer, before that.
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                  TIMER_ALL_ACCESS);
  if (timer_ == nullptr)
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = HiddenProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"PlandrelTimers";
  RegisterClassExW(&windowClass);
  hidden_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            windowClass.hInstance, nullptr);
}

LRESULT CALLBACK TimerQueue::HiddenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kSystemLoopTimer) {
    Instance().RunDue();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void TimerQueue::Arm(const void *key, int delayMs, std::function<void()> expire) {
  entries_[key] = {Now() + int64_t(std::max(delayMs, 0)) * 1000, ++armed_, std::move(expire)};
  Rearm();
}

void TimerQueue::Disarm(const void *key) {
  if (entries_.erase(key) != 0)
    Rearm();
}

bool TimerQueue::Due() const {
  const int64_t now = Now();
  return std::any_of(entries_.begin(), entries_.end(),
                     [now](const auto &entry) { return entry.second.due <= now; });
}

void TimerQueue::RunDue() {
  // Whatever woke us, the waitable timer is set anew below: it may have gone
  // off a little before the expiry by this clock.
  timerDue_ = -1;
  const int64_t horizon = Now() + kTogetherUs;
  std::vector<std::tuple<int64_t, uint64_t, const void *>> due;
  for (const auto &[key, entry] : entries_)
    if (entry.due <= horizon)
      due.emplace_back(entry.due, entry.order, key);
  std::sort(due.begin(), due.end());
  for (const auto &[when, order, key] : due) {
    (void)when;
    const auto found = entries_.find(key);
    // Disarmed or armed anew by a handler that ran before it.
    if (found == entries_.end() || found->second.order != order)
      continue;
    const std::function<void()> expire = std::move(found->second.expire);
    entries_.erase(found);
    expire();
  }
  Rearm();
}

void TimerQueue::Rearm() {
  if (entries_.empty()) {
    if (timerDue_ != -1)
      CancelWaitableTimer(timer_);
    timerDue_ = -1;
    KillTimer(hidden_, kSystemLoopTimer);
    return;
  }
  const int64_t next =
      std::min_element(entries_.begin(), entries_.end(), [](const auto &a, const auto &b) {
        return a.second.due < b.second.due;
      })->second.due;
  const int64_t wait = std::max<int64_t>(next - Now(), 0);
  if (next != timerDue_) {
    // Relative, in 100 ns units: the wall clock may be set meanwhile, and a
    // relative wait is not moved by that.
    LARGE_INTEGER relative;
    relative.QuadPart = -std::max<int64_t>(wait * 10, 1);
    SetWaitableTimer(timer_, &relative, 0, nullptr, nullptr, FALSE);
    timerDue_ = next;
  }
  if (systemLoops_ > 0)
    SetTimer(hidden_, kSystemLoopTimer, UINT((wait + 999) / 1000), nullptr);
}

void TimerQueue::EnterSystemLoop() {
  ++systemLoops_;
  Rearm();
}

void TimerQueue::LeaveSystemLoop() {
  if (systemLoops_ > 0 && --systemLoops_ == 0)
    KillTimer(hidden_, kSystemLoopTimer);
}

} // namespace platform::ui::win32
