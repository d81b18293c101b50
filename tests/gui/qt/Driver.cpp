// The window tests' hands and eyes on the Qt toolkit: Qt Test underneath.
#include "Driver.h"

#include "platform/ui/qt/Native.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace driver {

using platform::ui::FormOf;
using platform::ui::WidgetOf;

namespace {

// The widget that takes a control's keys: a drop-down box's text field.
QWidget *KeyTarget(Control &control) {
  // QtKey(KeyName key) translates names to Qt keys. In KeyTarget, qobject_cast gives null for any
  // widget that is not a QComboBox, so every other control takes the keys itself; a drop-down box
  // hands them to the line edit that holds its text.
  QWidget *widget = WidgetOf(control);
  if (auto *box = qobject_cast<QComboBox *>(widget))
    return box->lineEdit();
  return widget;
}

// Maps each driver key name onto one Qt key. Enter is the keypad key, which QtModifiers pairs with
// the keypad modifier; Return is the main keyboard's key.
Qt::Key QtKey(KeyName key) {
  switch (key) {
  case KeyName::Return:
    return Qt::Key_Return;
  case KeyName::Enter:
    return Qt::Key_Enter;
  case KeyName::Escape:
    return Qt::Key_Escape;
  case KeyName::Space:
    return Qt::Key_Space;
  case KeyName::Tab:
    return Qt::Key_Tab;
  case KeyName::A:
    return Qt::Key_A;
  case KeyName::Up:
    return Qt::Key_Up;
  case KeyName::Down:
    return Qt::Key_Down;
  case KeyName::Home:
    return Qt::Key_Home;
  case KeyName::Left:
    return Qt::Key_Left;
  case KeyName::Backspace:
    return Qt::Key_Backspace;
  case KeyName::Delete:
    return Qt::Key_Delete;
  }
  // Reached only by a value outside the enumeration, as every named key returns inside the switch.
  return Qt::Key_unknown;
}

Rect ToRect(const QRect &r) {
  // QRect and Rect keep the same order, left, top, width, height, so the fields copy across
  // unchanged.
  return {r.x(), r.y(), r.width(), r.height()};
}

// Button captions without mnemonics: "はい(&Y)" and "&Yes" read "はい", "Yes".
QString Plain(QString text) {
  // The "(&X)" form goes first: stripping the ampersands first would leave "(Y)" behind in
  // "はい(&Y)", which the expression would then no longer match.
  text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
  text.remove(QLatin1Char('&'));
  return text;
}

void Fail(const std::string &what, const std::source_location &where) {
  // A non-fatal failure filed at the caller's place, so the report points at the test's own line,
  // and the driver goes on, for example to close a box that lacked the button asked for.
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << what;
}

} // namespace

void Click(Button &button) {
  // With no position given, Qt Test clicks the middle of the widget.
  QTest::mouseClick(WidgetOf(button), Qt::LeftButton);
}

void DoubleClick(Panel &panel) {
  QTest::mouseDClick(WidgetOf(panel), Qt::LeftButton);
}

void TypeKeys(Control &control, const std::string &text) {
  // Keys go to the line edit of a drop-down box, not to the box itself.
  QWidget *target = KeyTarget(control);
  const QString typed = QString::fromStdString(text);
  // Walks the text in UTF-16 units, the way QString stores it; a character outside the basic plane
  // takes two units.
  for (qsizetype i = 0; i < typed.size(); ++i) {
    // An ASCII character has a key of its own, so Qt Test types it as a real key press, which also
    // fills in the key code.
    if (typed[i].unicode() < 0x80) {
      QTest::keyClicks(target, typed.mid(i, 1));
      continue;
    }
    // A character no key of the test keyboard has comes as an input method
    // hands it over: one key event with the character, a pair kept together.
    const qsizetype n = typed[i].isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
    // Example: "😀" is the pair D83D DE00 and goes in one event; a high surrogate at the very end
    // has no partner and goes alone.
    const QString character = typed.mid(i, n);
    // Key code 0 with the character as the event's text is how an input method hands it over; the
    // field reads only the text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
    QApplication::sendEvent(target, &release);
    // Skips the low half of a pair already sent; the loop's own step then moves past the whole
    // character.
    i += n - 1;
  }
}

Qt::KeyboardModifiers QtModifiers(KeyName key) {
  // Qt tells the keypad's Enter from Return by this modifier; every other key goes without one.
  return key == KeyName::Enter ? Qt::KeypadModifier : Qt::NoModifier;
}

void PressKey(Control &control, KeyName key) {
  QTest::keyClick(KeyTarget(control), QtKey(key), QtModifiers(key));
}

void PressKeyOnWindow(Form &form, KeyName key) {
  // Sent to the QWindow rather than to a widget, Qt routes the key to whatever has the focus, as a
  // real keyboard does, so the focus decides who takes it.
  QTest::keyClick(WidgetOf(form)->windowHandle(), QtKey(key), QtModifiers(key));
}

void SetCursor(Edit &edit, int position) {
  // The Edit's widget is read as a QLineEdit; the position counts the field's shown characters in
  // UTF-16 units.
  WidgetOf<QLineEdit>(edit)->setCursorPosition(position);
}

void SelectAllText(Control &control) {
  // A control with no line edit, such as a button, is left as it is.
  if (auto *edit = qobject_cast<QLineEdit *>(KeyTarget(control)))
    edit->selectAll();
}

void ClickRow(ListBox &list, int row) {
  auto *widget = WidgetOf<QListWidget>(list);
  // visualItemRect is in viewport coordinates, which is why the click goes to the viewport and not
  // to the list widget.
  const QRect rect = widget->visualItemRect(widget->item(row));
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, rect.center());
}

void ChooseItem(ComboBox &box, int index) {
  auto *widget = WidgetOf<QComboBox>(box);
  // setCurrentIndex alone emits only currentIndexChanged; activated, the signal a user's pick
  // sends, is emitted by hand so the box reacts as to a choice from its list.
  widget->setCurrentIndex(index);
  emit widget->activated(index);
}

void Step(ScrollBar &bar, Spin spin) {
  // SingleStepSub moves toward the minimum, as the up arrow does; SingleStepAdd moves toward the
  // maximum.
  WidgetOf<QScrollBar>(bar)->triggerAction(spin == Spin::Up ? QAbstractSlider::SliderSingleStepSub
                                                            : QAbstractSlider::SliderSingleStepAdd);
}

void ChooseMenuItem(Form &form, const std::string &menu, const std::string &item) {
  QWidget *window = WidgetOf(form);
  // Menus and actions are looked up by object name anywhere below the window.
  auto *qmenu = window->findChild<QMenu *>(QString::fromStdString(menu));
  // ASSERT in a void function returns at once, so nothing below runs with a null menu.
  ASSERT_NE(qmenu, nullptr) << menu;
  auto *action = qmenu->findChild<QAction *>(QString::fromStdString(item));
  ASSERT_NE(action, nullptr) << item;
  // The menu pops up at the window's top-left corner in screen coordinates; the wait makes sure it
  // is on screen before a key goes to it.
  qmenu->popup(window->mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(qmenu));
  // Return on the active action triggers it through the menu, which closes as a user's choice
  // would close it.
  qmenu->setActiveAction(action);
  QTest::keyClick(qmenu, Qt::Key_Return);
}

bool WaitFor(const std::function<bool()> &done, int timeoutMs) {
  // Runs the event loop while waiting, so timers and posted events go on; false when done never
  // held within the time.
  return QTest::qWaitFor(done, timeoutMs);
}

void Wait(int ms) {
  // Processes events for the whole time rather than sleeping.
  QTest::qWait(ms);
}

void RunSoon(std::function<void()> work) {
  // Queued for the event loop: the work runs only once the caller has gone back to a loop, which
  // is how a test acts from inside a modal window's own loop.
  QTimer::singleShot(0, std::move(work));
}

bool WaitExposed(Form &form) {
  return QTest::qWaitForWindowExposed(WidgetOf(form));
}

bool Activate(Form &form) {
  WidgetOf(form)->activateWindow();
  // Activation is asked of the window system; the wait says whether it came.
  return QTest::qWaitForWindowActive(WidgetOf(form));
}

Form *ActiveModalForm() {
  return FormOf(QApplication::activeModalWidget());
}

int VisibleWindows() {
  int visible = 0;
  // Hidden top-level widgets, such as forms made but never shown, are not counted.
  for (QWidget *w : QApplication::topLevelWidgets())
    visible += w->isVisible() ? 1 : 0;
  return visible;
}

Rect WindowRect(Form &form) {
  // geometry() leaves the window frame out, so this is the client area's place and size.
  return ToRect(WidgetOf(form)->geometry());
}

namespace {

QWidget *Part(Form &form, const std::string &name) {
  // findChild searches every descendant, not only the direct children.
  return WidgetOf(form)->findChild<QWidget *>(QString::fromStdString(name));
}

} // namespace

Rect PartRect(Form &form, const std::string &name) {
  QWidget *part = Part(form, name);
  // A name no part has gives an impossible rectangle of -1s, so a comparison with a real layout
  // fails and names the part.
  if (part == nullptr)
    return {-1, -1, -1, -1};
  // mapTo gives the part's corner relative to the form's widget, so a part nested inside the
  // client area is measured from the form's own top-left.
  return ToRect(QRect(part->mapTo(WidgetOf(form), QPoint(0, 0)), part->size()));
}

Font PartFont(Form &form, const std::string &name) {
  QWidget *part = Part(form, name);
  // An empty Font when no part has the name.
  if (part == nullptr)
    return {};
  // The family as the font holds it and its pixel size; Qt reports -1 as the pixel size of a font
  // sized in points.
  return {part->font().family().toStdString(), part->font().pixelSize()};
}

Point OffCentre(Form &form) {
  QWidget *window = WidgetOf(form);
  // frameGeometry takes the title bar and borders in, as a user sees the window.
  const QPoint frame = window->frameGeometry().center();
  const QPoint screen = window->screen()->availableGeometry().center();
  // Zero on both axes means centred; a frame centred at (642, 515) on a screen area centred at
  // (640, 512) gives (2, 3).
  return {frame.x() - screen.x(), frame.y() - screen.y()};
}

bool IsDialogOf(Form &dialog, Form &owner) {
  QWidget *window = WidgetOf(dialog);
  // All three must hold: the owner is the Qt parent, the dialog is a window of its own and not a
  // child widget, and the window system has it as transient for the owner's window.
  return window->parentWidget() == WidgetOf(owner) && window->isWindow() &&
         window->windowHandle() != nullptr &&
         window->windowHandle()->transientParent() == WidgetOf(owner)->windowHandle();
}

bool MenuOpen() {
  // True while a popup, such as an open menu, is active.
  return QApplication::activePopupWidget() != nullptr;
}

bool HasFocus(Control &control) {
  return WidgetOf(control)->hasFocus();
}

std::string Drawn(Control &control) {
  // The rendered pixels as bytes: two controls drawn alike at the same size and format give equal
  // strings.
  const QImage image = WidgetOf(control)->grab().toImage();
  return std::string(reinterpret_cast<const char *>(image.constBits()),
                     static_cast<size_t>(image.sizeInBytes()));
}

// ---- modal windows

struct Modal::Native {
  // A QPointer reads null once the box is deleted, so a Modal kept past its box sees that it is
  // gone.
  QPointer<QWidget> widget;
};

void Modal::Press(const std::string &button, std::source_location where) {
  QWidget *box = native->widget;
  // The box is already gone: report at the caller's place and stop.
  if (box == nullptr)
    return Fail("the window is gone", where);
  for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
    // Only visible buttons count, their captions compared without mnemonics.
    if (b->isVisible() && Plain(b->text()) == QString::fromStdString(button)) {
      b->click();
      return;
    }
  }
  Fail("the window has no button \"" + button + "\"", where);
  // The box is closed after the failure so that its modal loop returns and the test goes on rather
  // than waiting there.
  box->close();
}

void Modal::Close() {
  if (native->widget)
    native->widget->close();
}

void Modal::ChooseFile(const std::string &path) {
  // qobject_cast gives null for any box that is not a file dialog, and for a box already deleted.
  auto *dialog = qobject_cast<QFileDialog *>(native->widget.data());
  if (dialog == nullptr) {
    ADD_FAILURE() << "no file dialog";
    Close();
    return;
  }
  const QString name = QString::fromStdString(path);
  // The folder is the path up to its last slash, e.g. "/tmp/x/prog.exe" gives "/tmp/x".
  dialog->setDirectory(name.section(QLatin1Char('/'), 0, -2));
  dialog->selectFile(name);
  // accept runs the dialog's own handling of the name, as the Open button would, instead of ending
  // the dialog outright.
  QMetaObject::invokeMethod(dialog, "accept");
}

namespace {

// A snapshot of the box: its form and caption always; text, icon and button captions only for a
// QMessageBox. An icon not listed leaves the Modal's own default.
Modal Seen(QWidget *widget) {
  Modal modal;
  modal.native = std::make_shared<Modal::Native>();
  modal.native->widget = widget;
  modal.form = FormOf(widget);
  modal.caption = widget->windowTitle().toStdString();
  if (auto *box = qobject_cast<QMessageBox *>(widget)) {
    modal.text = box->text().toStdString();
    switch (box->icon()) {
    case QMessageBox::Critical:
      modal.icon = Modal::Icon::Error;
      break;
    case QMessageBox::Warning:
      modal.icon = Modal::Icon::Warning;
      break;
    case QMessageBox::Question:
      modal.icon = Modal::Icon::Question;
      break;
    default:
      break;
    }
    // Button captions in the box's own order, without mnemonics.
    for (QAbstractButton *b : box->buttons())
      modal.buttons.push_back(Plain(b->text()).toStdString());
  }
  return modal;
}

} // namespace

struct ModalAnswer::Native {
  Action action;
  QPointer<QWidget> before;
  std::source_location where;
  QTimer timer;
  bool answered = false;
};

ModalAnswer::ModalAnswer(Action action, std::source_location where)
    : native_(std::make_unique<Native>()) {
  Native &n = *native_;
  n.action = std::move(action);
  // The box already modal now is left alone; only one that comes later is answered.
  n.before = QApplication::activeModalWidget();
  n.where = where;
  n.timer.setInterval(10);
  // n lives behind native_, and the timer whose ticks call this lambda is part of n, so the lambda
  // cannot run once n is gone.
  QObject::connect(&n.timer, &QTimer::timeout, [&n] {
    QWidget *box = QApplication::activeModalWidget();
    if (n.answered || box == nullptr || box == n.before)
      return;
    // Marked answered and the timer stopped before the action runs: an action that waits runs the
    // event loop, and the next tick would otherwise answer the same box a second time.
    n.answered = true;
    n.timer.stop();
    Modal modal = Seen(box);
    n.action(modal);
  });
  n.timer.start();
}

ModalAnswer::~ModalAnswer() {
  // No second report when the test has failed already; a box that never came often follows an
  // earlier failure.
  if (!native_->answered && !::testing::Test::HasFailure())
    Fail("no modal window came", native_->where);
}

bool ModalAnswer::Wait(int timeoutMs) {
  return QTest::qWaitFor([this] { return native_->answered; }, timeoutMs);
}

bool ModalAnswer::Answered() const {
  return native_->answered;
}

ModalAnswer::Action ModalAnswer::Press(const std::string &button, std::source_location where) {
  // The caption and the source place are captured by value, as the action runs later, from the
  // timer.
  return [button, where](Modal &modal) { modal.Press(button, where); };
}

struct NoModalGuard::Native {
  QPointer<QWidget> before;
  QPointer<QWidget> last;
  QTimer timer;
  int count = 0;
};

NoModalGuard::NoModalGuard() : native_(std::make_unique<Native>()) {
  Native &n = *native_;
  n.before = QApplication::activeModalWidget();
  n.timer.setInterval(10);
  QObject::connect(&n.timer, &QTimer::timeout, [&n] {
    QWidget *box = QApplication::activeModalWidget();
    // last keeps one box from being counted again on the following ticks while its close is still
    // under way.
    if (box != nullptr && box != n.before && box != n.last) {
      n.last = box;
      ++n.count;
      box->close();
    }
  });
  n.timer.start();
}

NoModalGuard::~NoModalGuard() = default;

int NoModalGuard::Count() const {
  return native_->count;
}

// An event filter must be a QObject; installed on the application it sees the events of every
// object, so the Show of every QMessageBox.
struct BoxCounter::Native : QObject {
  int shown = 0;
  bool eventFilter(QObject *watched, QEvent *event) override {
    auto *box = qobject_cast<QMessageBox *>(watched);
    // The first box shown stays for the test to answer; each later one is closed. The close is
    // posted to the loop, so the box first finishes showing; with the box as the call's context,
    // the call is dropped if the box is deleted first.
    if (box != nullptr && event->type() == QEvent::Show && ++shown > 1)
      QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
    // false lets every event go on to its object, the Show included.
    return false;
  }
};

BoxCounter::BoxCounter() : native_(std::make_unique<Native>()) {
  // Removed again in the destructor, so the filter does not outlive the counter.
  qApp->installEventFilter(native_.get());
}

BoxCounter::~BoxCounter() {
  qApp->removeEventFilter(native_.get());
}

int BoxCounter::Shown() const {
  return native_->shown;
}

} // namespace driver
