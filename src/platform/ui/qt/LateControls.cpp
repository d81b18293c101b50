#include "platform/ui/LateControls.h"

#include "platform/ui/FormRef.h"
#include "platform/ui/qt/Native.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::ui::internal {

namespace {

// The main form until it is shown: while there is one, forms made keep
// their makes for later.
FormRef<Form> awaited;
// The makes still to run, in the order their forms were made.
std::vector<std::pair<FormRef<Form>, std::function<void()>>> waiting;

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
  awaited = mainForm;
}

bool DeferControls(Form *form, std::function<void()> &make) {
  if (awaited.isNull())
    return false;
  waiting.emplace_back(form, std::move(make));
  return true;
}

void FormShowing(Form *form) {
  if (std::any_of(waiting.begin(), waiting.end(),
                  [form](const auto &waits) { return waits.first.get() == form; }))
    MakeDeferredControls();
}

void FormShown(Form *form) {
  if (form != awaited.get())
    return;
  // What is made from now on may be reached before the waiting makes run.
  awaited = nullptr;
  QWindow *window = WidgetOf(*form)->windowHandle();
  if (window == nullptr || window->isExposed())
    MakeDeferredControlsSoon();
  else
    new FirstExposure(window);
}

void MakeDeferredControls() {
  // Forms made by a make, or by what it runs, make theirs at once.
  awaited = nullptr;
  if (waiting.empty())
    return;
  const auto makes = std::move(waiting);
  waiting.clear();
  for (const auto &[form, make] : makes)
    if (!form.isNull())
      make();
}

} // namespace platform::ui::internal
