#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/Internal.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace platform::ui {

namespace {

// Ends a modal show once its form is really hidden (closed, or hidden by the
// program). Minimizing sends a hide event too, but leaves the form visible.
class ModalEnd : public QObject {
public:
  ModalEnd(Form *form, QEventLoop *loop) : form_(form), loop_(loop) {
    form->installEventFilter(this);
    connect(form, &QObject::destroyed, loop, &QEventLoop::quit);
  }
  ~ModalEnd() override {
    if (!form_.isNull())
      form_->removeEventFilter(this);
  }

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == form_ && event->type() == QEvent::Hide) {
      // Whether the form is still visible is settled only once the hide is
      // done, so look again from the loop.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (form_.isNull() || !form_->isVisible())
              loop_->quit();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

private:
  QPointer<Form> form_;
  QEventLoop *loop_;
};

} // namespace

Form::Form(QWidget *parent) : QWidget(parent, Qt::Window) {}

void Form::SetFixedClientSize(int w, int h) {
  setFixedSize(w, h);
}

void Form::SetTitleButtons(bool maximize) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint;
  if (maximize)
    flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
}

void Form::ShowModal() {
  QPointer<Form> self(this);
  setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  ModalEnd end(this, &loop);
  show();
  // The show handler may have closed or released the form already.
  if (!self.isNull() && self->isVisible())
    loop.exec(QEventLoop::DialogExec);
  if (!self.isNull())
    self->setWindowModality(Qt::NonModal);
}

void Form::Release() {
  deleteLater();
}

void Form::showEvent(QShowEvent *event) {
  // Spontaneous show events come from the window system (restoring from the
  // taskbar); only the program's show is a hidden -> shown change.
  if (!event->spontaneous()) {
    if (centre_ && !centred_) {
      centred_ = true;
      if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + std::max(0, (area.width() - width()) / 2),
             area.y() + std::max(0, (area.height() - height()) / 2));
      }
    }
    Dispatch([this] { FormShow(); });
  }
  QWidget::showEvent(event);
}

void Form::closeEvent(QCloseEvent *event) {
  bool allow = true;
  const bool ok = Dispatch([this, &allow] { FormClose(allow); });
  if (!ok || !allow) {
    event->ignore();
    return;
  }
  event->accept();
  internal::FormClosed(this);
}

} // namespace platform::ui
