#pragma once
// Shared pieces of the editor benchmarks: a definition file of N lines, the
// application with its clock window, and an editor opened on a file and
// waited for until its list has been drawn.
#include "editor/Timer2.h"
#include "platform/sys/text.h"
#include "platform/ui/Application.h"
#include "platform/ui/qt/Native.h"
#include "shell/Startup.h"
#include "shell/Timer1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListWidget>
#include <QPointer>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Writes a definition file of `lines` distinct schedule lines, in no sort
// order, as a user's long file would be: dates across several years, every
// weekday word, and one program name in four with Japanese folder names.
// The same count always gives the same bytes.
inline void WriteDefinitionFile(const std::string &path, int lines) {
  static const char *const weeks[] = {"毎日", "日曜", "月曜", "火曜",
                                      "水曜", "木曜", "金曜", "土曜"};
  std::string weekBytes[8];
  for (int i = 0; i < 8; ++i)
    weekBytes[i] = platform::Cp932(weeks[i]);
  const std::string japaneseFolder = platform::Cp932("/home/利用者/バックアップ/");
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u; // a small fixed generator: same file every time
    return (seed >> 8) % n;
  };
  const auto two = [](uint32_t v) {
    char b[3];
    std::snprintf(b, sizeof b, "%02u", v % 100);
    return std::string(b);
  };
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out)
    throw std::runtime_error("cannot write " + path);
  for (int i = 0; i < lines; ++i) {
    const uint32_t year = 24 + next(6), month = 1 + next(12), day = 1 + next(28);
    const std::string from = two(year) + "/" + two(month) + "/" + two(day);
    const std::string to = two(year + 1) + "/" + two(month) + "/" + two(day);
    const std::string time = two(next(24)) + ":" + two(next(60));
    char name[48];
    std::snprintf(name, sizeof name, "job%05d.sh", i);
    const std::string fname = (i % 4 == 0 ? japaneseFolder : std::string("/usr/local/bin/")) + name;
    out << from << "  " << to << "  " << time << "  " << weekBytes[next(8)] << "        " << fname
        << "\r\n";
  }
  if (!out.flush())
    throw std::runtime_error("cannot write " + path);
}

// Notes when a widget has been painted since the last Reset.
class PaintWatch : public QObject {
public:
  explicit PaintWatch(QWidget *widget) : widget_(widget) { widget_->installEventFilter(this); }
  ~PaintWatch() override {
    if (!widget_.isNull())
      widget_->removeEventFilter(this);
  }
  void Reset() { painted_ = false; }
  bool Painted() const { return painted_; }

  // Runs the event loop without sleeping until the widget has been painted;
  // false after 10 s without a paint.
  bool Wait() {
    QElapsedTimer t;
    t.start();
    while (!painted_ && t.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    return painted_;
  }

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == widget_ && event->type() == QEvent::Paint)
      painted_ = true;
    return false;
  }

private:
  QPointer<QWidget> widget_;
  bool painted_ = false;
};

// The split of one opening of the editor.
struct OpenTimes {
  double constructed; // ms, the editor built
  double filled;      // ms, show() returned: FormShow has read the file and filled the list
  double drawn;       // ms, the list's rows painted
};

// Opens an editor on path as the clock window's double-click does (without
// the modal loop) and waits for its list to be drawn. The caller deletes it.
inline TForm_Timer2 *OpenEditor(const std::string &path, OpenTimes &times) {
  const Clock::time_point t0 = Clock::now();
  auto *editor = new TForm_Timer2;
  editor->Clock = Form_Timer1;
  editor->Timer1->SetEnabled(false); // the clock's tick is not part of what is measured
  editor->PR_FName = path;
  const Clock::time_point t1 = Clock::now();
  PaintWatch watch(platform::ui::WidgetOf<QListWidget>(*editor->ListBox_Timer)->viewport());
  editor->Show();
  const Clock::time_point t2 = Clock::now();
  if (!watch.Wait())
    throw std::runtime_error("the editor's list was never drawn");
  const Clock::time_point t3 = Clock::now();
  times = {Ms(t0, t1), Ms(t0, t2), Ms(t0, t3)};
  return editor;
}

inline void CloseEditor(TForm_Timer2 *editor) {
  editor->Hide();
  delete editor;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// The program's start-up: its five windows made as main() makes them and the
// clock window shown and drawn (it reads SetKolvo.def in the current folder),
// so that an editor opened afterwards finds what a user's double-click finds.
// The tick of the clock and of the hidden editor is stopped: nothing but the
// measured work runs, and no program is started.
inline void StartApplication(platform::ui::Application &app) {
  CreateForms(app);
  Form_Timer1->Timer1->SetEnabled(false);
  Form_Timer2->Timer1->SetEnabled(false);
  PaintWatch watch(platform::ui::WidgetOf(*Form_Timer1->Panel_Time));
  Form_Timer1->Show();
  if (!watch.Wait())
    throw std::runtime_error("the clock window was never drawn");
}

} // namespace bench
