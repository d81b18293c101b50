#pragma once
// The clock window: shows the time, owns the schedule and runs the tick.
#include "core/Scheduler.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

// The definition file's full name, formed once when the clock window is made.
extern platform::Bytes DefFile;

class TForm_Timer1 : public platform::ui::Form {
  Q_OBJECT
public:
  TForm_Timer1();

  platform::ui::Panel *Panel_Time;
  platform::ui::Timer *Timer1;

  // The schedule table (TimeList, NextIndex) and the minute gate live here.
  core::Scheduler Schedule;

  void Timer1Timer(QObject *sender);
  void Panel_TimeDblClick();
  void LoadData();

protected:
  void FormShow() override;

private:
  void FormCreate();
};
