#pragma once
// What the editor needs of the clock window, and no more: the tick that the
// editor's own timer runs, a reload of the schedule once the file has
// changed, and the time of day the clock goes by. The clock implements it;
// the editor never includes the clock.
#include "platform/sys/text.h"

namespace platform::ui {
class Form;
}

class ClockWindow {
public:
  virtual void Timer1Timer(platform::ui::Form *sender) = 0;
  virtual void LoadData() = 0;
  virtual platform::DateTime Now() const = 0;

protected:
  ~ClockWindow() = default;
};
