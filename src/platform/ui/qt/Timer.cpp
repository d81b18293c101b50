// Timers over QTimer: precise, and on a beat when asked.
#include "platform/ui/Timer.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/LateControls.h"
#include "platform/ui/qt/Native.h"

#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::ui {

namespace {

// Two beat timers this close are due on the same beat: the later one runs
// in the earlier one's wake-up.
constexpr int kJoinMs = 5;

// Every timer on a beat, in the order they went on it.
std::vector<Timer *> &BeatTimers() {
  static std::vector<Timer *> timers;
  return timers;
}

// Runs a timer's handler (errors shown from the loop). On a beat the timer
// is armed before the handler, so that a handler that stops the timer
// leaves it stopped, and again after it, from the moment its work ended: a
// tick that came late or took long is not made up.
void RunOnBeat(Timer &timer) {
  Timer::Native &n = timer.GetNative();
  const QPointer<QTimer> alive(&n.timer);
  n.timer.start(n.nextDelay());
  DispatchDeferred(timer.OnTimer);
  if (alive && n.timer.isActive())
    n.timer.start(n.nextDelay());
}

void Expire(Timer &timer) {
  // A handler may reach any form's controls: none may still be waiting.
  internal::MakeDeferredControls();
  if (!timer.GetNative().nextDelay) {
    DispatchDeferred(timer.OnTimer);
    return;
  }
  std::vector<std::pair<Timer *, QPointer<QTimer>>> joined;
  for (Timer *other : BeatTimers()) {
    QTimer &qtimer = other->GetNative().timer;
    if (other != &timer && qtimer.isActive() && qtimer.remainingTime() <= kJoinMs)
      joined.emplace_back(other, &qtimer);
  }
  RunOnBeat(timer);
  for (const auto &[other, alive] : joined)
    if (alive && alive->isActive())
      RunOnBeat(*other);
}

} // namespace

Timer::Timer(Form *owner, int intervalMs)
    : Component(owner), native_(std::make_unique<Native>()), period_(intervalMs) {
  QTimer &timer = native_->timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(intervalMs);
  QObject::connect(&timer, &QTimer::timeout, [this] { Expire(*this); });
  timer.start();
}

Timer::~Timer() {
  std::erase(BeatTimers(), this);
}

bool Timer::Enabled() const {
  return native_->timer.isActive();
}

void Timer::SetEnabled(bool enabled) {
  if (!enabled)
    native_->timer.stop();
  else if (native_->nextDelay)
    native_->timer.start(native_->nextDelay());
  else
    native_->timer.start(period_);
}

void Timer::FollowBeat(std::function<int()> nextDelay) {
  native_->nextDelay = std::move(nextDelay);
  if (std::find(BeatTimers().begin(), BeatTimers().end(), this) == BeatTimers().end())
    BeatTimers().push_back(this);
  if (native_->timer.isActive())
    native_->timer.start(native_->nextDelay());
}

} // namespace platform::ui
