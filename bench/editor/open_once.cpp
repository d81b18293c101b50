// One opening of the schedule editor in a process of its own, for peak
// memory under /usr/bin/time -v and the time of the first opening:
//
//   editor_open_once --write N FILE   writes a definition file of N lines and exits
//   editor_open_once                  starts as the program does (five windows,
//                                     the clock shown, reading ./SetKolvo.def),
//                                     opens an editor on that file as a
//                                     double-click on the clock does, waits
//                                     until its list is drawn, prints the
//                                     times and exits
//   editor_open_once --no-editor      the same start-up without the editor
#include "EditorBench.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char **argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--write" && argc == 4) {
    bench::WriteDefinitionFile(argv[3], std::atoi(argv[2]));
    return 0;
  }
  if (argc > 2 || (argc == 2 && first != "--no-editor")) {
    std::cerr << "usage: editor_open_once --write N FILE | --no-editor | (nothing)\n";
    return 2;
  }
  platform::ui::Application app(argc, argv);
  bench::StartApplication(app);
  if (first == "--no-editor")
    return 0;
  bench::OpenTimes times{};
  TForm_Timer2 *editor = bench::OpenEditor(DefFile, times);
  std::cout << "lines " << editor->ListBox_Timer->Count() << " constructed_ms " << times.constructed
            << " filled_ms " << times.filled << " drawn_ms " << times.drawn << "\n";
  bench::CloseEditor(editor);
  return 0;
}
