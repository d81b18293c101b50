#pragma once
// A timer of the form library: runs its handler every interval, errors shown
// once control is back in the message loop (DispatchDeferred).
#include "platform/ui/Controls.h"

#include <functional>

namespace platform::ui {

class Timer : public Component {
public:
  // Starts at once. owner, when given, frees the timer with itself.
  Timer(Form *owner, int intervalMs);
  ~Timer() override;
  Handler OnTimer;

  bool Enabled() const;
  void SetEnabled(bool enabled);
  // The interval the timer was made with.
  int Period() const { return period_; }

  // Puts the timer on a beat: from now on it waits what nextDelay tells
  // (ms), asked at each expiry, instead of its period. Timers on a beat
  // whose expiries fall within a few ms of each other all run in the
  // wake-up of the first, so that they cost one wake-up, not one each.
  void FollowBeat(std::function<int()> nextDelay);

  struct Native;
  Native &GetNative() const { return *native_; }

private:
  std::unique_ptr<Native> native_;
  int period_;
};

} // namespace platform::ui
