// Timers over the toolkit's one waitable timer (TimerQueue): precise, and on
// a beat when asked.
#include "platform/ui/Timer.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/LateControls.h"
#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/TimerQueue.h"

#include <memory>

namespace platform::ui {

namespace {

void Arm(Timer &timer);

// Runs the timer's handler (errors shown from the loop). A handler that
// waits in a modal loop is not run again from inside it: the expiries that
// come meanwhile only arm the timer again. After the handler the next wait
// is counted from the moment its work ended: a tick that came late or took
// long is not made up.
void Expire(Timer &timer, const std::weak_ptr<char> &alive) {
  // A handler may reach any form's controls: none may still be waiting.
  internal::MakeDeferredControls();
  if (alive.expired())
    return;
  Timer::Native &n = timer.GetNative();
  if (n.running) {
    Arm(timer);
    return;
  }
  n.running = true;
  DispatchDeferred(timer.OnTimer);
  if (alive.expired())
    return;
  n.running = false;
  if (n.enabled)
    Arm(timer);
}

void Arm(Timer &timer) {
  Timer::Native &n = timer.GetNative();
  const int delay = n.nextDelay ? n.nextDelay() : timer.Period();
  win32::TimerQueue::Instance().Arm(
      &timer, delay, [&timer, alive = std::weak_ptr<char>(n.alive)] { Expire(timer, alive); });
}

} // namespace

Timer::Timer(Form *owner, int intervalMs)
    : Component(owner), native_(std::make_unique<Native>()), period_(intervalMs) {
  SetEnabled(true);
}

Timer::~Timer() {
  win32::TimerQueue::Instance().Disarm(this);
}

bool Timer::Enabled() const {
  return native_->enabled;
}

void Timer::SetEnabled(bool enabled) {
  native_->enabled = enabled;
  if (!enabled)
    win32::TimerQueue::Instance().Disarm(this);
  else if (!native_->running)
    Arm(*this);
}

void Timer::FollowBeat(std::function<int()> nextDelay) {
  native_->nextDelay = std::move(nextDelay);
  if (native_->enabled && !native_->running)
    Arm(*this);
}

} // namespace platform::ui
