// A window with one label that shows hh:mm:ss from a 100 ms timer: the least a
// Qt 6 clock can cost. Given a program name as its argument it also starts
// that program (no arguments, no shell, not waited for) in the first tick of
// each new minute, so the launch delay has a floor to compare with.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>

#include <csignal>
#include <spawn.h>
#include <string>

extern char **environ;

int main(int argc, char **argv) {
  // Children are reaped by the system, as in the program being measured.
  std::signal(SIGCHLD, SIG_IGN);
  QApplication app(argc, argv);
  const std::string program = argc > 1 ? argv[1] : "";

  QLabel label;
  label.setWindowTitle(QStringLiteral("時計"));
  label.setAlignment(Qt::AlignCenter);
  label.setFont(QFont(QStringLiteral("IPAPMincho"), 36));
  label.setFixedSize(190, 62);
  label.move(0, 650);

  int lastMinute = -1;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const QTime now = QTime::currentTime();
    label.setText(now.toString(QStringLiteral("hh:mm:ss")));
    const int minute = now.hour() * 60 + now.minute();
    if (minute == lastMinute)
      return;
    // The first tick only learns the minute: a start is due at a boundary.
    const bool boundary = lastMinute >= 0;
    lastMinute = minute;
    if (!boundary || program.empty())
      return;
    char *childArgv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t pid;
    posix_spawn(&pid, program.c_str(), nullptr, nullptr, childArgv, environ);
  });
  timer.start(100);
  label.show();
  return app.exec();
}
