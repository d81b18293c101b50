#pragma once
// The application object: title, icon, the error box, forms and the message loop.
#include <QApplication>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class Form;
namespace internal {
void FormClosed(Form *form);
}

// The program file's name without folder and from its first "." on, the
// first letter in upper case and every later one in lower case:
// "/usr/bin/plandrel" -> "Plandrel".
QString TitleFromProgramPath(const QString &programPath);

class Application {
public:
  // Picks Qt's offscreen platform when there is no display at all, makes the
  // QApplication, loads Qt's Japanese texts, maps the Japanese font names to
  // the installed IPA fonts and sets the icon ":/MAINICON.xpm" when present.
  Application(int &argc, char **argv);
  ~Application();

  static Application &Instance();
  QString Title() const { return title_; }

  // The error box: caption the title, text message + ".", stop icon, one OK
  // button; modal, so timers keep running behind it.
  void ShowError(const std::string &message);

  // Makes the form, stores it in ref, and makes the first one the main form.
  // The reference is guarded: it empties itself when the form is freed.
  template <class F> F *CreateForm(QPointer<F> &ref) {
    ref = new F();
    Adopt(ref);
    return ref;
  }

  // Forms made from now until the main form is shown make their controls
  // only once it is on screen and drawn: the main form does not wait for
  // windows nobody sees yet, nor for the fonts and the accessibility bus
  // that their controls wake. A waiting form that is shown makes them
  // first, and all of them are made before any timer's handler runs.
  void DeferControlsUntilMainFormShown();

  // Shows the main form (its FormShow runs before it is drawn) and runs the
  // message loop until the main form is closed. Destroys every form after.
  int Run();

  // Ends the program as closing the main form does: every shown form keeps
  // what it must not lose (FormEnding), the main form is asked to close and
  // every loop, modal ones included, returns. What SIGTERM, SIGINT and
  // SIGHUP do.
  void End();

  // The desktop session is ending: every shown form may ask the user about
  // work not yet saved (when mayAsk) and may refuse the end. True when the
  // end may go on.
  bool SessionEnding(bool mayAsk);

private:
  friend void internal::FormClosed(Form *form);
  void Adopt(Form *form);
  void DestroyForms();
  QApplication *qapp_ = nullptr;
  QString title_;
  QPointer<Form> mainForm_;
  bool running_ = false; // inside Run's message loop
  bool ending_ = false;  // End was asked for
  // Qt keeps the arguments it is given for the life of the application.
  int argc_ = 0;
  std::vector<char *> argv_;
  QByteArray platform_;
  // Every adopted form, in the order made; a released form leaves a null here.
  std::vector<QPointer<Form>> forms_;
};

// Runs one event handler as the message loop does: a platform::Error (or any
// other std::exception) raised in it ends the handler and is shown in the
// error box. Returns false when the handler ended in an error.
bool Dispatch(const std::function<void()> &handler);
// The same, but the error box is shown once control is back in the message
// loop, so that the handler (a timer's) never blocks while the box is open.
// While a box of this kind with the same message is on its way or open, the
// error shows no other.
bool DispatchDeferred(const std::function<void()> &handler);

} // namespace platform::ui
