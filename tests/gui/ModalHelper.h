#pragma once
// Answers a real modal box (an error box, a question, a file dialog) from a
// timer, the way a user would, while the code under test waits in the box's
// own event loop. A box that never comes fails the test.
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <source_location>

class ModalHelper : public QObject {
public:
  using Action = std::function<void(QWidget *box)>;

  // Starts watching at once: the first modal widget that was not already
  // active when the helper was made gets action, once.
  explicit ModalHelper(Action action, std::source_location where = std::source_location::current())
      : action_(std::move(action)), before_(QApplication::activeModalWidget()), where_(where) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
  }

  ~ModalHelper() override {
    if (!answered_ && !QTest::currentTestFailed())
      QTest::qFail("no modal box came", where_.file_name(), static_cast<int>(where_.line()));
  }

  // An action that presses the button with this text (mnemonics aside). A box
  // without such a button fails the test and is closed.
  static Action Press(const QString &buttonText,
                      std::source_location where = std::source_location::current()) {
    return [buttonText, where](QWidget *box) {
      if (QAbstractButton *button = FindButton(box, buttonText)) {
        button->click();
        return;
      }
      QTest::qFail(qPrintable(QStringLiteral("the box has no button \"%1\"").arg(buttonText)),
                   where.file_name(), static_cast<int>(where.line()));
      box->close();
    };
  }

  static QAbstractButton *FindButton(QWidget *box, const QString &text) {
    for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
      if (button->isVisible() && Plain(button->text()) == text)
        return button;
    return nullptr;
  }

  // Button texts without mnemonics: "はい(&Y)" and "&Yes" read "はい", "Yes".
  static QString Plain(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    return text;
  }

  // Lets the event loop run until the box has been answered (for boxes that
  // come later, from the loop). False when none came in time.
  bool Wait(int timeoutMs = 5000) {
    return QTest::qWaitFor([this] { return answered_; }, timeoutMs);
  }

  bool Answered() const { return answered_; }

private:
  void Poll() {
    QWidget *box = QApplication::activeModalWidget();
    if (answered_ || box == nullptr || box == before_)
      return;
    answered_ = true;
    timer_.stop();
    action_(box);
  }

  Action action_;
  QPointer<QWidget> before_;
  std::source_location where_;
  QTimer timer_;
  bool answered_ = false;
};

// Closes every modal box that comes while it lives and counts them: a test
// that expects no box asserts the count, and never hangs on a stray box.
class NoModalGuard : public QObject {
public:
  NoModalGuard() : before_(QApplication::activeModalWidget()) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget *box = QApplication::activeModalWidget();
      if (box != nullptr && box != before_ && box != last_) {
        last_ = box;
        ++count_;
        box->close();
      }
    });
    timer_.start();
  }
  int Count() const { return count_; }

private:
  QPointer<QWidget> before_;
  QPointer<QWidget> last_;
  QTimer timer_;
  int count_ = 0;
};

// Counts the error boxes that open. Every one after the first is closed as
// soon as it is shown, so that a box stacked on the first cannot hold the test.
class BoxCounter : public QObject {
public:
  BoxCounter() { qApp->installEventFilter(this); }
  ~BoxCounter() override { qApp->removeEventFilter(this); }
  int shown = 0;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    auto *box = qobject_cast<QMessageBox *>(watched);
    if (box != nullptr && event->type() == QEvent::Show && ++shown > 1)
      QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
    return false;
  }
};
