// Plandrel: a clock that starts programs at their minute.
#include "platform/sys/instance.h"
#include "platform/ui/Application.h"
#include "shell/CommandLine.h"
#include "shell/Startup.h"

int main(int argc, char **argv) {
  // What is asked on the command line is answered on the terminal, before
  // any display is opened; none of it is a clock, so the guard is not asked.
  if (const std::optional<int> status = RunCommandLine(argc, argv))
    return *status;

  // A second copy would start every program twice: it leaves at once.
  platform::InstanceGuard guard("MutexName");
  if (guard.HeldElsewhere())
    return 0;

  platform::ui::Application app(argc, argv);
  CreateForms(app);
  app.Run();
  return 0;
}
