#pragma once
// The application object: title, icon, the error box, forms and the message loop.
#include "platform/ui/FormRef.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class Form;

class Application {
public:
  // Makes the toolkit's application: the program's icon (the resource
  // MAINICON), the Japanese texts of the toolkit's own boxes and the
  // mapping of the Japanese font names to fonts the system has. Where there
  // is no display, the windows are drawn into memory: the clock still ticks.
  Application(int &argc, char **argv);
  ~Application();
  Application(const Application &) = delete;
  Application &operator=(const Application &) = delete;

  static Application &Instance();
  // The program file's name without folder and from its first "." on, the
  // first letter in upper case and every later one in lower case
  // ("/usr/bin/plandrel" -> "Plandrel"). UTF-8.
  const std::string &Title() const { return title_; }

  // The error box: caption the title, text message + ".", stop icon, one OK
  // button; modal, so timers keep running behind it. message is UTF-8.
  void ShowError(const std::string &message);

  // Makes the form, stores it in ref, and makes the first one the main form.
  template <class F> F *CreateForm(FormRef<F> &ref) {
    F *form = new F();
    ref = form;
    Adopt(form);
    return form;
  }

  // Forms made from now until the main form is shown make their controls
  // only once it is on screen and drawn (Form::MakeControls): the main form
  // does not wait for windows nobody sees yet. A waiting form that is shown
  // makes them first, and all of them are made before any timer's handler
  // runs.
  void DeferControlsUntilMainFormShown();

  // Shows the main form (its FormShow runs before it is drawn) and runs the
  // message loop until the main form is closed. Frees every form after.
  int Run();

  // Ends the program as closing the main form does: every shown form keeps
  // what it must not lose (FormEnding), the main form is asked to close and
  // every loop, modal ones included, returns. What the system's requests to
  // end (signals) come to.
  void End();

  // The desktop session is ending: every shown form may ask the user about
  // work not yet saved (when mayAsk) and may refuse the end. True when the
  // end may go on.
  bool SessionEnding(bool mayAsk);

  // What the toolkit keeps: its application object and whatever else.
  struct Native;
  Native &GetNative() const { return *native_; }

  // The form base tells of a form that has accepted its close: when it is
  // the main form the message loop ends, whatever other windows (hidden
  // ones included) still exist.
  void FormClosed(Form *form);

private:
  void Adopt(Form *form);
  // Every shown form keeps what it must not lose, last made first: the
  // first step of End.
  void KeepWhatMustNotBeLost();
  void DestroyForms();
  // The toolkit's part. Runs the message loop until the main form has
  // closed or EndLoops is called.
  void RunMessageLoop();
  // Makes every loop return, modal ones included, and every loop started
  // later return at once.
  void EndLoops();
  // The main form has closed: the message loop of Run returns.
  void EndMessageLoop();

  std::unique_ptr<Native> native_;
  std::string title_;
  FormRef<Form> mainForm_;
  bool running_ = false; // inside Run's message loop
  bool ending_ = false;  // End was asked for
  // Every adopted form, in the order made; a freed form leaves an empty one.
  std::vector<FormRef<Form>> forms_;
};

} // namespace platform::ui
