#pragma once
// What the editor needs of the clock window, and no more: the tick that the
// editor's own timer runs, and a reload of the schedule once the file has
// changed. The clock implements it; the editor never includes the clock.
#include <QObject>

class ClockWindow {
public:
  virtual void Timer1Timer(QObject *sender) = 0;
  virtual void LoadData() = 0;

protected:
  ~ClockWindow() = default;
};
