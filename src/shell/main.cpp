// Plandrel: a clock that starts programs at their minute.
#include "platform/sys/descriptors.h"
#include "platform/sys/instance.h"
#include "platform/ui/Application.h"
#include "shell/CommandLine.h"
#include "shell/Startup.h"

#include <cstdio>

int main(int argc, char **argv) {
  // What is asked on the command line is answered on the terminal, before
  // any display is opened; none of it is a clock, so the guard is not asked.
  if (const std::optional<int> status = RunCommandLine(argc, argv))
    return *status;

  // Checked before anything opens a descriptor the clock cannot do without:
  // with too few, the program would fail where no box can tell of it.
  if (const long free = platform::FreeDescriptors(); free < platform::kDescriptorsNeeded) {
    std::fprintf(stderr,
                 "plandrel: ファイル記述子が少なすぎるため動けません（空きは %ld 個、"
                 "少なくとも %ld 個要ります。ulimit -n で上限を上げてください）\n",
                 free, platform::kDescriptorsNeeded);
    return 1;
  }

  // A second copy would start every program twice: it leaves at once.
  platform::InstanceGuard guard("MutexName");
  if (guard.HeldElsewhere())
    return 0;
  // Two copies would both start every entry: without a guard none runs.
  if (guard.Unavailable()) {
    std::fputs("plandrel: 二重起動を防ぐロックを用意できないので起動しません"
               "（ロックを置ける自分だけのフォルダがなく、代わりのソケットの名前は"
               "ほかのユーザーが使っています）\n",
               stderr);
    return 1;
  }

  platform::ui::Application app(argc, argv);
  CreateForms(app);
  app.Run();
  return 0;
}
