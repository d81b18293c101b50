// Forms over Qt Widgets: each form is a top-level widget of its own.
#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/LateControls.h"
#include "platform/ui/qt/Native.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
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
  ModalShow(QWidget *form, QEventLoop *loop)
      : form_(form), owner_(form->parentWidget()), loop_(loop) {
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

  QWidget *form_;
  QPointer<QWidget> owner_;
  QEventLoop *loop_;
};

namespace {

Rect ToRect(const QRect &r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

// ---- the form's window

FormWidget::FormWidget(Form *form) : QWidget(nullptr, Qt::Window), form_(form) {}

FormWidget::~FormWidget() {
  // Gone with the window it is a dialog of: the form goes too, before any
  // of its controls' widgets does.
  if (form_ != nullptr) {
    Form *form = form_;
    form_ = nullptr;
    form->GetNative().widget = nullptr;
    delete form;
  }
}

void FormWidget::setVisible(bool visible) {
  if (form_ == nullptr) {
    QWidget::setVisible(visible);
    return;
  }
  Form::Native &n = form_->GetNative();
  if (visible)
    internal::FormShowing(form_);
  if (visible && !n.dressed) {
    // Before any widget of the form is shown, sized or drawn. The form's
    // own font goes last, so that a control with a font of its own lays
    // out its text only once.
    n.dressed = true;
    if (!n.menus.isEmpty())
      n.MakeMainMenu();
    for (const auto &[control, font] : n.controlFonts)
      if (!control.isNull())
        control->setFont(font);
    n.controlFonts.clear();
    if (n.formFont)
      setFont(*n.formFont);
    n.formFont.reset();
    n.PlaceMenuAndClient();
  }
  QWidget::setVisible(visible);
  if (visible)
    internal::FormShown(form_);
}

void FormWidget::showEvent(QShowEvent *event) {
  if (form_ == nullptr) {
    QWidget::showEvent(event);
    return;
  }
  Form::Native &n = form_->GetNative();
  // Spontaneous show events come from the window system (restoring from the
  // taskbar); only the program's show is a hidden -> shown change.
  if (!event->spontaneous()) {
    if (n.centre && !n.centred) {
      n.centred = true;
      if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + std::max(0, (area.width() - width()) / 2),
             area.y() + std::max(0, (area.height() - height()) / 2));
      }
    }
    if (n.keepOnScreen) {
      n.MoveOntoScreen();
      // The window manager's frame is known only once the window is mapped;
      // with it the window may again reach past the screen's edge.
      QTimer::singleShot(100, this, [this] { form_->GetNative().MoveOntoScreen(); });
    }
    form_->Showing();
  }
  QWidget::showEvent(event);
}

void FormWidget::closeEvent(QCloseEvent *event) {
  if (form_ == nullptr || !form_->CloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
  Application::Instance().FormClosed(form_);
}

void FormWidget::keyPressEvent(QKeyEvent *event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (form_ == nullptr || !enter ||
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  // A held key acts once: its repeats would reach whatever the first press opened.
  if (!event->isAutoRepeat())
    form_->ReturnKey();
}

// ---- what the form keeps of its window

void Form::Native::MakeMainMenu() {
  delete menuBar.data();
  menuBar = new QMenuBar(widget);
  menuBar->setObjectName(QString::fromLatin1(menuName));
  for (const QPointer<QMenu> &menu : menus)
    if (!menu.isNull())
      menuBar->addMenu(menu);
}

void Form::Native::PlaceMenuAndClient() {
  // Measuring the menu loads its font: a form not yet shown leaves that
  // until it is.
  const int menuHeight = menuBar.isNull() || !dressed ? 0 : menuBar->sizeHint().height();
  if (!menuBar.isNull())
    menuBar->setGeometry(0, 0, clientSize.width(), menuHeight);
  if (!client.isNull())
    client->setGeometry(0, menuHeight, clientSize.width(), clientSize.height());
  if (clientSize.isValid())
    widget->setFixedSize(clientSize.width(), clientSize.height() + menuHeight);
}

void Form::Native::SetControlFont(QWidget *control, const QFont &font) {
  if (dressed)
    control->setFont(font);
  else if (control == widget)
    formFont = font;
  else
    controlFonts.emplace_back(control, font);
}

void Form::Native::MoveOntoScreen() {
  const QRect frame = widget->frameGeometry();
  const QScreen *screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr)
    screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return;
  const Point place = PlaceInside(ToRect(frame), ToRect(screen->availableGeometry()));
  if (place != Point{frame.x(), frame.y()})
    widget->move(place.x, place.y);
}

// ---- Form

Form::Form() : native_(std::make_unique<Native>()), life_(std::make_shared<char>()) {
  native_->widget = new FormWidget(this);
}

Form::~Form() {
  // Guarded references see the form go before any part of it does.
  life_.reset();
  while (!components_.empty())
    delete components_.back();
  if (native_->modal != nullptr)
    native_->modal->FormGone();
  if (native_->widget != nullptr) {
    native_->widget->Detach();
    delete native_->widget;
  }
}

void Form::SetCaption(std::string_view caption) {
  native_->widget->setWindowTitle(ToQString(caption));
}

std::string Form::Caption() const {
  return native_->widget->windowTitle().toStdString();
}

void Form::SetTitleButtons(bool maximize) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint;
  if (maximize)
    flags |= Qt::WindowMaximizeButtonHint;
  native_->widget->setWindowFlags(flags);
}

void Form::SetClientSize(int width, int height) {
  native_->clientSize = QSize(width, height);
  native_->PlaceMenuAndClient();
}

void Form::SetBounds(const Rect &bounds) {
  native_->widget->move(bounds.x, bounds.y);
  native_->widget->resize(bounds.width, bounds.height);
}

void Form::SetPosition(const Point &place) {
  native_->widget->move(place.x, place.y);
}

void Form::SetCentreOnFirstShow(bool centre) {
  native_->centre = centre;
}

void Form::SetKeepOnScreen(bool keep) {
  native_->keepOnScreen = keep;
}

void Form::SetFont(const Font &font) {
  native_->SetControlFont(native_->widget, ToQFont(font));
}

void Form::SetMainMenu(const MainMenu &menu) {
  Native &n = *native_;
  n.menuName = QByteArray::fromStdString(menu.name);
  n.menus.clear();
  for (const Menu &spec : menu.menus) {
    auto *qmenu = new QMenu(ToQString(spec.caption), n.widget);
    qmenu->setObjectName(QString::fromStdString(spec.name));
    for (const MenuItem &item : spec.items) {
      QAction *action = qmenu->addAction(ToQString(item.caption));
      action->setObjectName(QString::fromStdString(item.name));
      // The handler runs once the menu has closed, not from inside it.
      QObject::connect(
          action, &QAction::triggered, n.widget, [handler = item.OnClick] { Dispatch(handler); },
          Qt::QueuedConnection);
    }
    n.menus.append(qmenu);
  }
  if (n.client.isNull()) {
    n.client = new QWidget(n.widget);
    n.client->setObjectName(QStringLiteral("client"));
  }
  if (n.dressed)
    n.MakeMainMenu();
  n.PlaceMenuAndClient();
}

void Form::SetTabOrder(const std::vector<Control *> &controls) {
  for (size_t i = 1; i < controls.size(); ++i)
    QWidget::setTabOrder(WidgetOf(*controls[i - 1]), WidgetOf(*controls[i]));
}

void Form::SetActiveControl(Control &control) {
  native_->widget->setFocusProxy(WidgetOf(control));
  WidgetOf(control)->setFocus();
}

void Form::SetOwner(Form &owner) {
  // A top-level widget with a parent is a transient window of it.
  native_->widget->setParent(owner.native_->widget, native_->widget->windowFlags() | Qt::Window);
}

void Form::Show() {
  native_->widget->show();
}

void Form::Hide() {
  native_->widget->hide();
}

void Form::Close() {
  native_->widget->close();
}

bool Form::Visible() const {
  return native_->widget->isVisible();
}

void Form::MakeControls(std::function<void()> make) {
  if (!internal::DeferControls(this, make))
    make();
}

void Form::ShowModal() {
  const FormRef<Form> self(this);
  QWidget *widget = native_->widget;
  widget->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  ModalShow modal(widget, &loop);
  native_->modal = &modal;
  widget->show();
  // The show handler may have closed or released the form already.
  if (!self.isNull() && widget->isVisible())
    loop.exec(QEventLoop::DialogExec);
  // A form deleted during its show has already let go of it.
  if (self.isNull())
    return;
  native_->modal = nullptr;
  modal.Detach();
  widget->setWindowModality(Qt::NonModal);
  if (native_->releaseAfterModal) {
    native_->releaseAfterModal = false;
    Release();
  }
}

void Form::Release() {
  // Freed from inside its own modal loop, the form would be gone while
  // ShowModal still runs on it: it waits until the show has returned.
  if (native_->modal != nullptr) {
    native_->releaseAfterModal = true;
    return;
  }
  // Freed once the event being handled is done, as Qt frees a widget
  // released with deleteLater.
  auto *releaser = new QObject();
  QObject::connect(releaser, &QObject::destroyed,
                   [form = FormRef<Form>(this)] { delete form.get(); });
  releaser->deleteLater();
}

} // namespace platform::ui
