#pragma once
// Base of every window: caption, place and fixed client size, fonts, the main
// menu, show and close routed through the dispatch, modal show and release.
// A form owns its controls and timers: they go when it goes.
#include "platform/ui/Menu.h"
#include "platform/ui/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class Application;
class Component;
class Control;

// Where a window whose outer frame is `frame` goes so that it lies wholly
// inside `area`, moved the least distance: its own place when it fits. A
// window larger than the area keeps its top-left corner inside it.
Point PlaceInside(const Rect &frame, const Rect &area);

class Form {
public:
  Form();
  virtual ~Form();
  Form(const Form &) = delete;
  Form &operator=(const Form &) = delete;

  void SetCaption(std::string_view caption); // UTF-8
  std::string Caption() const;
  // Title-bar buttons: close and minimize always, maximize when asked.
  void SetTitleButtons(bool maximize);
  // Client area of exactly width x height that the user cannot resize;
  // below the main menu when the form has one.
  void SetClientSize(int width, int height);
  // Place and size of a form the user may resize.
  void SetBounds(const Rect &bounds);
  // Top-left corner of the window on the screen.
  void SetPosition(const Point &place);
  // Centre on the screen the first time the form is shown.
  void SetCentreOnFirstShow(bool centre);
  // Keep the place the form was moved to whenever the whole window fits on
  // its screen; where it does not, move it the least distance that does.
  void SetKeepOnScreen(bool keep);
  // The form's font, which its controls take unless given one of their own.
  // Given when the form is first shown: a form never shown loads none.
  void SetFont(const Font &font);
  // The main menu along the top of the form; the controls sit below it. It
  // is made, and measured, when the form is first shown.
  void SetMainMenu(const MainMenu &menu);
  // The order the Tab key takes the controls in.
  void SetTabOrder(const std::vector<Control *> &controls);
  // The control that has the focus whenever the form has it.
  void SetActiveControl(Control &control);
  // Makes the form a dialog of owner: it stays above it, and while it is
  // shown modally, minimizing or restoring either takes the other along.
  void SetOwner(Form &owner);

  void Show();
  void Hide();
  // Asks the form to close, as its close button does: FormClose decides.
  void Close();
  bool Visible() const;
  // Shows the form application-modally and returns when it is closed.
  void ShowModal();
  // Frees the form once the event being handled is done; a form released
  // during its own modal show is freed once that show has returned.
  void Release();

  // What guarded references (FormRef) watch: it expires when the form goes.
  std::weak_ptr<const void> Life() const { return life_; }

  // What the toolkit keeps of the window.
  struct Native;
  Native &GetNative() const { return *native_; }

  // ---- What the toolkit reports (its own code calls these, never a window)
  // The form goes hidden -> shown: FormShow runs, through the dispatch.
  void Showing();
  // The user or the program asks to close: FormClose runs, through the
  // dispatch. True when the close goes on; an error in it cancels it.
  bool CloseQuery();
  // Return or Enter reached the form itself, no control took it, and it is
  // no held key's repeat: FormReturnKey runs, through the dispatch.
  void ReturnKey();
  // A control or timer made on the form: freed with it.
  void Adopt(Component *component);
  void Forget(Component *component);

protected:
  // Makes the form's controls by running make: at once, or, while the
  // application defers them, once the main form is on screen (or sooner,
  // when this form is shown or a timer runs). Everything only a control
  // needs belongs in make; the form's own caption, size and timers do not.
  void MakeControls(std::function<void()> make);

  // Called before the form is first drawn each time it goes hidden -> shown.
  virtual void FormShow() {}
  // Called on every close request; an error raised in it is shown and
  // cancels the close. Set allow to false to keep the form open.
  virtual void FormClose(bool &allow) { (void)allow; }
  // Called on a shown form when the desktop session ends; it may ask the
  // user (when mayAsk) and set allow to false to keep the session going.
  virtual void FormSessionEnd(bool mayAsk, bool &allow) {
    (void)mayAsk;
    (void)allow;
  }
  // Called on a shown form when the program is ending and nobody can be
  // asked any more (a signal ends it): what must not be lost is kept here.
  // No box can be shown now, so it must not raise.
  virtual void FormEnding() {}
  // Return or Enter was pressed on the form itself, not taken by one of its
  // controls; an error raised in it is shown.
  virtual void FormReturnKey() {}

private:
  friend class Application;

  std::unique_ptr<Native> native_;
  std::shared_ptr<const void> life_;
  std::vector<Component *> components_; // in the order made
};

} // namespace platform::ui
