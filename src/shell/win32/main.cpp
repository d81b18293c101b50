// Plandrel on Windows: a clock that starts programs at their minute.
#include "platform/sys/instance.h"
#include "platform/sys/win32/console.h"
#include "platform/sys/win32/wide.h"
#include "platform/ui/Application.h"
#include "shell/CommandLine.h"
#include "shell/Startup.h"

#include <string>
#include <vector>

// The command line as the system holds it, in UTF-16: a Japanese file name
// given to --check survives whatever the system's ANSI code page is.
int wmain(int argc, wchar_t **wargv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i)
    arguments.push_back(platform::win32::Narrow(wargv[i]));
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  // What is asked on the command line is answered in the console it was
  // typed in, before any window is made; none of it is a clock, so the
  // guard is not asked.
  if (argc > 1) {
    const CommandConsole console;
    if (const std::optional<int> status = RunCommandLine(argc, argv.data()))
      return *status;
  }

  // A second copy would start every program twice: it leaves at once.
  platform::InstanceGuard guard("MutexName");
  if (guard.HeldElsewhere())
    return 0;

  platform::ui::Application app(argc, argv.data());
  CreateForms(app);
  app.Run();
  return 0;
}
