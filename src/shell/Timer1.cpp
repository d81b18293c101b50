#include "shell/Timer1.h"

#include "core/DefinitionFile.h"
#include "editor/ClockBeat.h"
#include "editor/Timer2.h"
#include "platform/sys/files.h"
#include "platform/ui/Application.h"
#include "shell/Launch.h"

using platform::Bytes;
using namespace platform::ui;

Bytes DefFile;
FormRef<TForm_Timer1> Form_Timer1;

TForm_Timer1::TForm_Timer1() : Schedule(LaunchAndLog, LogCheckProblem) {
  SetCaption("時計");
  SetTitleButtons(false);
  SetClientSize(190, 62);
  // Always the same corner, wherever the clock was when the program last
  // ended: the clock is meant to sit in one known place. On a screen too
  // small for that place it is moved just far enough to be seen and clicked.
  SetPosition({0, 650});
  SetKeepOnScreen(true);
  SetFont({"ＭＳ Ｐゴシック", 12});

  Panel_Time = new Panel(*this, "Panel_Time", Panel::Bevel::None, {0, 0, 190, 60});
  Panel_Time->SetFont({"ＭＳ Ｐ明朝", 48});
  Panel_Time->SetColour(Colour::ButtonFace);
  Panel_Time->SetFontColour(Colour::Black);
  Panel_Time->OnDblClick = [this] { Panel_TimeDblClick(); };

  Timer1 = new Timer(this, 100);
  // Ticks right after each tenth of a second of the wall clock, so that the
  // shown second turns with the true one and a minute's programs start
  // within a few ms of it.
  KeepOnTheClockBeat(Timer1);
  Timer1->OnTimer = [this] { Timer1Timer(this); };

  FormCreate();
}

void TForm_Timer1::FormCreate() {
  DefFile = core::MakeDefFile(platform::CurrentDir());
}

void TForm_Timer1::FormShow() {
  LoadData();
}

void TForm_Timer1::LoadData() {
  Schedule.Table.LoadData(DefFile);
}

void TForm_Timer1::Timer1Timer(Form *sender) {
  (void)sender;
  const platform::DateTime now = Now();
  // Both panels show the time before the check, which may raise an error.
  const Bytes text = core::TimeText(now);
  Panel_Time->SetCaption(text);
  if (Form_Timer2 != nullptr)
    Form_Timer2->Panel_Time->SetCaption(text);
  Schedule.Tick(now);
}

void TForm_Timer1::Panel_TimeDblClick() {
  // A new editor each time: nothing carries over but what was saved.
  Application::Instance().CreateForm(Form_Timer2);
  Form_Timer2->PR_FName = DefFile;
  Form_Timer2->Clock = this;
  Form_Timer2->ShowModal();
}
