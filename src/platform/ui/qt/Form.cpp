#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/Internal.h"
#include "platform/ui/LateControls.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace platform::ui {

// What runs beside a modal show: it ends the show once its form is really
// hidden (closed, or hidden by the program; minimizing sends a hide event
// too, but leaves the form visible), and keeps the form and its owner
// minimized or restored together, so that a blocked owner is never left
// without its dialog nor a minimized dialog without a way back.
//
// It holds the form as a plain pointer that the form's own destructor
// clears (FormGone): a form deleted during its show is forgotten before
// its widget part is torn down, so nothing here ever looks at a half-destroyed
// form.
class ModalShow : public QObject {
public:
  ModalShow(Form *form, QEventLoop *loop) : form_(form), owner_(form->parentWidget()), loop_(loop) {
    form_->installEventFilter(this);
    if (!owner_.isNull())
      owner_->installEventFilter(this);
  }
  ~ModalShow() override { Detach(); }
  ModalShow(const ModalShow &) = delete;
  ModalShow &operator=(const ModalShow &) = delete;

  // Stops watching the form and its owner.
  void Detach() {
    if (form_ != nullptr)
      form_->removeEventFilter(this);
    if (!owner_.isNull())
      owner_->removeEventFilter(this);
    form_ = nullptr;
    owner_ = nullptr;
  }

  // The form is being deleted during its show: the show ends with it.
  void FormGone() {
    Detach();
    loop_->quit();
  }

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (form_ == nullptr)
      return false;
    if (watched == form_ && event->type() == QEvent::Hide) {
      // Whether the form is still visible is settled only once the hide is
      // done, so look again from the loop.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (form_ == nullptr || !form_->isVisible())
              loop_->quit();
          },
          Qt::QueuedConnection);
    } else if (event->type() == QEvent::WindowStateChange && event->spontaneous() &&
               !owner_.isNull()) {
      // Only what the window system reports is followed: a change made here
      // comes back as its report, and by then the two agree, so the pair
      // never keeps changing each other.
      if (watched == form_)
        Follow(form_, owner_);
      else if (watched == owner_)
        Follow(owner_, form_);
    }
    return false;
  }

private:
  // Brings other into leader's minimized or restored state.
  static void Follow(QWidget *leader, QWidget *other) {
    if (leader->isMinimized() == other->isMinimized())
      return;
    if (leader->isMinimized()) {
      other->showMinimized();
    } else {
      other->setWindowState(other->windowState() & ~Qt::WindowMinimized);
      other->show();
    }
  }

  Form *form_;
  QPointer<QWidget> owner_;
  QEventLoop *loop_;
};

Form::Form(QWidget *parent) : QWidget(parent, Qt::Window) {}

Form::~Form() {
  if (modal_ != nullptr)
    modal_->FormGone();
}

void Form::SetOwner(QWidget *owner) {
  // A top-level widget with a parent is a transient window of it.
  setParent(owner, windowFlags() | Qt::Window);
}

void Form::SetFixedClientSize(int w, int h) {
  clientSize_ = QSize(w, h);
  PlaceMenuAndClient();
}

void Form::SetMainMenu(const char *name, const QList<QMenu *> &menus, QWidget *client) {
  menuName_ = name;
  menus_.clear();
  for (QMenu *menu : menus)
    menus_.append(menu);
  client_ = client;
  if (dressed_)
    MakeMainMenu();
  PlaceMenuAndClient();
}

QMenuBar *Form::MainMenu() const {
  return menu_;
}

void Form::MakeMainMenu() {
  delete menu_.data();
  menu_ = new QMenuBar(this);
  menu_->setObjectName(QString::fromLatin1(menuName_));
  for (const QPointer<QMenu> &menu : menus_)
    if (!menu.isNull())
      menu_->addMenu(menu);
}

void Form::PlaceMenuAndClient() {
  // Measuring the menu loads its font: a form not yet shown leaves that
  // until it is.
  const int menuHeight = menu_.isNull() || !dressed_ ? 0 : menu_->sizeHint().height();
  if (!menu_.isNull())
    menu_->setGeometry(0, 0, clientSize_.width(), menuHeight);
  if (!client_.isNull())
    client_->setGeometry(0, menuHeight, clientSize_.width(), clientSize_.height());
  if (clientSize_.isValid())
    setFixedSize(clientSize_.width(), clientSize_.height() + menuHeight);
}

void Form::SetControlFont(QWidget *control, const QFont &font) {
  if (dressed_)
    control->setFont(font);
  else if (control == this)
    formFont_ = font;
  else
    controlFonts_.emplace_back(control, font);
}

void Form::MakeControls(std::function<void()> make) {
  if (!internal::DeferControls(this, make))
    make();
}

void Form::setVisible(bool visible) {
  if (visible)
    internal::FormShowing(this);
  if (visible && !dressed_) {
    // Before any widget of the form is shown, sized or drawn. The form's
    // own font goes last, so that a control with a font of its own lays
    // out its text only once.
    dressed_ = true;
    if (!menus_.isEmpty())
      MakeMainMenu();
    for (const auto &[control, font] : controlFonts_)
      if (!control.isNull())
        control->setFont(font);
    controlFonts_.clear();
    if (formFont_)
      setFont(*formFont_);
    formFont_.reset();
    PlaceMenuAndClient();
  }
  QWidget::setVisible(visible);
  if (visible)
    internal::FormShown(this);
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
  ModalShow modal(this, &loop);
  modal_ = &modal;
  show();
  // The show handler may have closed or released the form already.
  if (!self.isNull() && isVisible())
    loop.exec(QEventLoop::DialogExec);
  // A form deleted during its show has already let go of it.
  if (self.isNull())
    return;
  modal_ = nullptr;
  modal.Detach();
  setWindowModality(Qt::NonModal);
  if (releaseAfterModal_) {
    releaseAfterModal_ = false;
    deleteLater();
  }
}

void Form::Release() {
  // Freed from inside its own modal loop, the form would be gone while
  // ShowModal still runs on it: it waits until the show has returned.
  if (modal_ != nullptr)
    releaseAfterModal_ = true;
  else
    deleteLater();
}

QPoint PlaceInside(const QRect &frame, const QRect &area) {
  QPoint place = frame.topLeft();
  if (frame.right() > area.right())
    place.rx() -= frame.right() - area.right();
  if (frame.bottom() > area.bottom())
    place.ry() -= frame.bottom() - area.bottom();
  place.rx() = std::max(place.x(), area.left());
  place.ry() = std::max(place.y(), area.top());
  return place;
}

void Form::MoveOntoScreen() {
  const QRect frame = frameGeometry();
  const QScreen *screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr)
    screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return;
  const QPoint place = PlaceInside(frame, screen->availableGeometry());
  if (place != frame.topLeft())
    move(place);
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
    if (keepOnScreen_) {
      MoveOntoScreen();
      // The window manager's frame is known only once the window is mapped;
      // with it the window may again reach past the screen's edge.
      QTimer::singleShot(100, this, [this] { MoveOntoScreen(); });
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
