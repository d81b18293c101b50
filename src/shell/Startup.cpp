#include "shell/Startup.h"

#include "editor/Timer2.h"
#include "shell/Timer1.h"
#include "windows/Config.h"
#include "windows/Files.h"
#include "windows/Version.h"

void CreateForms(platform::ui::Application &app) {
  // The clock comes first and so becomes the main window. The hidden editor
  // is never shown, but its timer runs the tick as a second heartbeat.
  app.CreateForm(Form_Timer1);
  // Nobody sees the other windows yet: their controls are made once the
  // clock is on screen, so that it does not wait for them.
  app.DeferControlsUntilMainFormShown();
  app.CreateForm(Form_Timer2)->Clock = Form_Timer1;
  app.CreateForm(Form_Files);
  app.CreateForm(Form_Help);
  app.CreateForm(Form1);
}
