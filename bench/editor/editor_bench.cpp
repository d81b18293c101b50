// In-process timings of the schedule editor on long definition files:
//  - OpenEditor/N: constructing and showing the editor on a file of N lines
//    until its list has been drawn (FormShow reads the file and fills the list
//    inside show());
//  - Keystroke/F/N: one key typed into a field while a line of the
//    N-line list is selected, until the recomposed line is the selected one
//    (the change handler runs inside the key press), with the time until the
//    list has been drawn again as a counter.
// F is the field: 0 Edit_Fname, 1 MaskEdit_From (the label says which).
// Times are taken with steady_clock around exactly that span (manual time);
// setting up, checking and closing are outside it.
#include "EditorBench.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> tempDir;

// The definition file of n lines, written once per run.
const std::string &FileOf(int lines) {
  static std::map<int, std::string> made;
  auto found = made.find(lines);
  if (found == made.end()) {
    const std::string path =
        tempDir->filePath(QStringLiteral("lines-%1.def").arg(lines)).toStdString();
    bench::WriteDefinitionFile(path, lines);
    found = made.emplace(lines, path).first;
  }
  return found->second;
}

void OpenEditor(benchmark::State &state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string &path = FileOf(lines);
  double constructed = 0, filled = 0;
  for (auto _ : state) {
    bench::OpenTimes times{};
    TForm_Timer2 *editor = bench::OpenEditor(path, times);
    state.SetIterationTime(times.drawn / 1000.0);
    constructed += times.constructed;
    filled += times.filled;
    const int count = editor->ListBox_Timer->Count();
    bench::CloseEditor(editor);
    if (count != lines) {
      state.SkipWithError("the list does not hold every line of the file");
      break;
    }
  }
  state.counters["constructed_ms"] =
      benchmark::Counter(constructed, benchmark::Counter::kAvgIterations);
  state.counters["filled_ms"] = benchmark::Counter(filled, benchmark::Counter::kAvgIterations);
}
BENCHMARK(OpenEditor)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

enum Field { kFname = 0, kFrom = 1 };

void Keystroke(benchmark::State &state) {
  const Field field = static_cast<Field>(state.range(0));
  const int lines = static_cast<int>(state.range(1));
  state.SetLabel(field == kFname ? "Edit_Fname" : "MaskEdit_From");
  bench::OpenTimes opened{};
  TForm_Timer2 *editor = bench::OpenEditor(FileOf(lines), opened);
  platform::ui::ListBox *list = editor->ListBox_Timer;
  auto *view = platform::ui::WidgetOf<QListWidget>(*list);

  // The user picks a line in the middle of the list with the mouse.
  const int row = lines / 2;
  view->scrollToItem(view->item(row));
  QCoreApplication::processEvents();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualItemRect(view->item(row)).center());
  if (list->ItemIndex() != row) {
    state.SkipWithError("the line could not be selected");
    bench::CloseEditor(editor);
    return;
  }
  platform::ui::Edit *edit = field == kFname
                                 ? static_cast<platform::ui::Edit *>(editor->Edit_Fname)
                                 : static_cast<platform::ui::Edit *>(editor->MaskEdit_From);
  auto *line = platform::ui::WidgetOf<QLineEdit>(*edit);
  line->setFocus();
  QCoreApplication::processEvents();

  double drawn = 0;
  long n = 0;
  bench::PaintWatch watch(view->viewport());
  for (auto _ : state) {
    // Every key changes the text: the program name gets an "x" and loses it
    // again; the year's first digit turns 1 and 2 in turn, which moves the
    // line between the front and the back half of the list.
    Qt::Key key;
    if (field == kFname) {
      line->setCursorPosition(static_cast<int>(line->text().size()));
      key = n % 2 == 0 ? Qt::Key_X : Qt::Key_Backspace;
    } else {
      line->setCursorPosition(0);
      key = n % 2 == 0 ? Qt::Key_1 : Qt::Key_2;
    }
    const platform::Bytes before = edit->Text();
    watch.Reset();
    const bench::Clock::time_point t0 = bench::Clock::now();
    QTest::keyClick(line, key);
    const bench::Clock::time_point t1 = bench::Clock::now();
    const bool painted = watch.Wait();
    const bench::Clock::time_point t2 = bench::Clock::now();
    state.SetIterationTime(bench::Ms(t0, t1) / 1000.0);
    drawn += bench::Ms(t0, t2);
    ++n;

    const int selected = list->ItemIndex();
    const platform::Bytes expected =
        field == kFname ? editor->Edit_Fname->Text() : editor->MaskEdit_From->Text();
    const platform::Bytes shown = selected < 0
                                      ? platform::Bytes()
                                      : (field == kFname ? list->Line(selected).substr(39)
                                                         : list->Line(selected).substr(0, 8));
    if (!painted || selected < 0 || expected == before || shown != expected ||
        list->Count() != lines) {
      state.SkipWithError("the keystroke did not leave the recomposed line selected and drawn");
      break;
    }
  }
  state.counters["drawn_ms"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
  bench::CloseEditor(editor); // the watch lets go of the freed list by itself
}
BENCHMARK(Keystroke)
    ->Args({kFname, 1000})
    ->Args({kFname, 10000})
    ->Args({kFrom, 1000})
    ->Args({kFrom, 10000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  platform::ui::Application app(argc, argv);
  bench::StartApplication(app);
  tempDir = std::make_unique<QTemporaryDir>();
  if (!tempDir->isValid())
    return 1;
  // The first editor shown in a process draws its fonts for the first time;
  // that first opening is editor_open_once's figure. Here every opening is
  // a later one, as the user's second and later double-clicks are.
  bench::OpenTimes warm{};
  bench::CloseEditor(bench::OpenEditor(FileOf(0), warm));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tempDir.reset();
  return 0;
}
