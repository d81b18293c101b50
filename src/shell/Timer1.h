#pragma once
// The clock window (時計), the main window: shows the time, owns the schedule
// and runs the tick. Made first at start-up (CreateForms) and freed when the
// program ends; a double-click on it opens the editor.
#include "core/Scheduler.h"
#include "editor/ClockWindow.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Timer.h"

#include <functional>

// The definition file's full name, formed once when the clock window is made.
extern platform::Bytes DefFile;

class TForm_Timer1 : public platform::ui::Form, public ClockWindow {
public:
  TForm_Timer1();

  platform::ui::Panel *Panel_Time;
  platform::ui::Timer *Timer1;

  // The schedule table (TimeList, NextIndex) and the minute gate live here.
  core::Scheduler Schedule;

  void Timer1Timer(platform::ui::Form *sender) override;
  void Panel_TimeDblClick();
  void LoadData() override;
  platform::DateTime Now() const override { return ReadClock(); }

  // Where the clock, and every editor it makes, reads the time: the system's
  // clock, or a test's.
  std::function<platform::DateTime()> ReadClock = platform::LocalNow;

protected:
  void FormShow() override;
  // Return on the clock opens the editor, as a double-click does: the
  // keyboard's way in.
  void FormReturnKey() override { Panel_TimeDblClick(); }

private:
  void FormCreate();
};

// The clock window, the main window.
extern platform::ui::FormRef<TForm_Timer1> Form_Timer1;
