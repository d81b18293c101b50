#include "platform/ui/LateControls.h"

#include "platform/ui/Form.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

#include <utility>
#include <vector>

namespace platform::ui::internal {

namespace {

bool deferring = false; // forms made now keep their makes for later
QPointer<Form> awaited; // the main form, until it is shown
// The makes still to run, in the order their forms were made.
std::vector<std::pair<QPointer<Form>, std::function<void()>>> &Waiting() {
  static std::vector<std::pair<QPointer<Form>, std::function<void()>>> waiting;
  return waiting;
}

// Queued, so that it runs once the event being handled is done.
void MakeDeferredControlsSoon() {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { MakeDeferredControls(); }, Qt::QueuedConnection);
}

// Watches the main form's window until it is first on screen: the waiting
// controls are made after that expose, which draws the form.
class FirstExposure : public QObject {
public:
  explicit FirstExposure(QWindow *window) : QObject(window) { window->installEventFilter(this); }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
      MakeDeferredControlsSoon();
      deleteLater();
    }
    return false;
  }
};

} // namespace

void DeferControlsUntilShown(Form *mainForm) {
  deferring = true;
  awaited = mainForm;
}

bool DeferControls(Form *form, std::function<void()> &make) {
  if (!deferring)
    return false;
  Waiting().emplace_back(form, std::move(make));
  return true;
}

void FormShowing(Form *form) {
  for (const auto &waiting : Waiting())
    if (waiting.first == form) {
      MakeDeferredControls();
      return;
    }
}

void FormShown(Form *form) {
  if (!deferring || form != awaited)
    return;
  // What is made from now on may be reached before the waiting makes run.
  deferring = false;
  awaited = nullptr;
  QWindow *window = form->windowHandle();
  if (window == nullptr || window->isExposed())
    MakeDeferredControlsSoon();
  else
    new FirstExposure(window);
}

void MakeDeferredControls() {
  // Forms made by a make, or by what it runs, make theirs at once.
  deferring = false;
  awaited = nullptr;
  if (Waiting().empty())
    return;
  const auto waiting = std::move(Waiting());
  Waiting().clear();
  for (const auto &[form, make] : waiting)
    if (!form.isNull())
      make();
}

} // namespace platform::ui::internal
