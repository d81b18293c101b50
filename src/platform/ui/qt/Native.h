#pragma once
// What the Qt toolkit keeps behind the form library's interface: the Qt
// objects of the application, each form and each control. For the toolkit's
// own files and for tests that look at the Qt widgets themselves; the windows
// never include it.
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::ui {

class ModalShow;

// The window of a form: show, close and key events go to its form.
class FormWidget : public QWidget {
  Q_OBJECT
public:
  explicit FormWidget(Form *form);
  ~FormWidget() override;
  Form *OwnerForm() const { return form_; }
  // The form is going by itself and takes the window along.
  void Detach() { form_ = nullptr; }
  void setVisible(bool visible) override;

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  Form *form_;
};

struct Application::Native {
  QApplication *qapp = nullptr;
  // Qt keeps the arguments it is given for the life of the application.
  int argc = 0;
  std::vector<char *> argv;
  QByteArray platform;
};

struct Form::Native {
  FormWidget *widget = nullptr;
  QSize clientSize;
  // The main menu: its menus are made at once, the bar that holds them when
  // the form is first shown.
  QByteArray menuName;
  QList<QPointer<QMenu>> menus;
  QPointer<QMenuBar> menuBar;
  QPointer<QWidget> client; // below the menu bar; none without a menu
  // The fonts to give when the form is first shown; dressed once given.
  std::optional<QFont> formFont;
  std::vector<std::pair<QPointer<QWidget>, QFont>> controlFonts;
  bool dressed = false;
  bool centre = false;
  bool keepOnScreen = false;
  bool centred = false;
  ModalShow *modal = nullptr; // set while ShowModal runs
  bool releaseAfterModal = false;

  // Where the form's controls go.
  QWidget *ControlParent() const { return client ? client.data() : widget; }
  // Gives control its font now, or when the form is first shown.
  void SetControlFont(QWidget *control, const QFont &font);
  void MakeMainMenu();
  void PlaceMenuAndClient();
  void MoveOntoScreen();
};

struct Control::Native {
  QPointer<QWidget> widget;
  bool shown = false; // the widget has been shown once
};

struct Timer::Native {
  QTimer timer;
  std::function<int()> nextDelay;
};

// The Qt widget of a control, as the kind of widget it is.
template <class W = QWidget> W *WidgetOf(const Control &control) {
  return static_cast<W *>(control.GetNative().widget.data());
}
inline FormWidget *WidgetOf(const Form &form) {
  return form.GetNative().widget;
}
// The form whose window widget is, or nullptr.
inline Form *FormOf(QWidget *widget) {
  auto *window = qobject_cast<FormWidget *>(widget);
  return window != nullptr ? window->OwnerForm() : nullptr;
}

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
// A font asked for by its Japanese name (mapped to an installed IPA font),
// with the character height in pixels (without internal leading).
QFont ToQFont(const Font &font);

// The program file's name without folder and from its first "." on, the
// first letter in upper case and every later one in lower case:
// "/usr/bin/plandrel" -> "Plandrel".
QString TitleFromProgramPath(const QString &programPath);

// The XPM picture in the file at path (a resource, say), read by Qt's own
// XPM reader; a null pixmap when it cannot be read. Through an image reader
// Qt would first load every image-format plugin it has (GIF, ICO, JPEG...)
// to ask each whether it reads the file.
QPixmap XpmPicture(const QString &path);
// The program's picture resource name (":/name.xpm").
QString ResourcePath(std::string_view name);

} // namespace platform::ui
