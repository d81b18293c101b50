#pragma once
// The window tests drive the forms as a user does, through this interface
// alone: it names forms and controls of the form library, never a toolkit's
// widgets, so the same tests run on every toolkit. Each toolkit implements
// it in its own folder (qt/Driver.cpp), over its own test tools.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

namespace driver {

using platform::ui::Button;
using platform::ui::ComboBox;
using platform::ui::Control;
using platform::ui::Edit;
using platform::ui::Font;
using platform::ui::Form;
using platform::ui::ListBox;
using platform::ui::Panel;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::ScrollBar;

// ---- the user's hands

void Click(Button &button);
void DoubleClick(Panel &panel);
// Types text (UTF-8) into the control that has, or takes, the keyboard.
void TypeKeys(Control &control, const std::string &text);
// Enter is the keypad's.
enum class KeyName {
  Return,
  Enter,
  Escape,
  Space,
  Tab,
  Up,
  Down,
  Home,
  Left,
  Backspace,
  Delete,
  A
};
void PressKey(Control &control, KeyName key);
// A key to the form's window, as the keyboard sends it: the focus decides
// which control, if any, takes it.
void PressKeyOnWindow(Form &form, KeyName key);
// Puts a text field's cursor at position, nothing selected.
void SetCursor(Edit &edit, int position);
// Selects the whole text of a field or of a drop-down box's field.
void SelectAllText(Control &control);
void ClickRow(ListBox &list, int row);
// The user picks item index from the drop-down list.
void ChooseItem(ComboBox &box, int index);
// One arrow of a spin bar: Up toward its least position, Down toward its most.
enum class Spin { Up, Down };
void Step(ScrollBar &bar, Spin spin);
// Opens menu of form's main menu and chooses item with the keyboard.
void ChooseMenuItem(Form &form, const std::string &menu, const std::string &item);

// ---- time passing

// Lets the message loop run until done() holds, or timeoutMs passes.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000);
// Lets the message loop run for ms.
void Wait(int ms);
// Runs work once control is back in the message loop (inside a modal show
// that is about to start, say).
void RunSoon(std::function<void()> work);
// Waits until form is on screen.
bool WaitExposed(Form &form);
// Makes form the active window and waits until it is.
bool Activate(Form &form);

// ---- what is on the screen

// The form shown modally and active now, or nullptr (a box is no form).
Form *ActiveModalForm();
// How many windows of the program are visible.
int VisibleWindows();
// The window's size, main menu included.
Rect WindowRect(Form &form);
// The part named name (a control, the main menu, the client area below
// it) in the window's own coordinates, and its font.
Rect PartRect(Form &form, const std::string &name);
Font PartFont(Form &form, const std::string &name);
// How far the window's frame centre is from the screen's work area centre.
Point OffCentre(Form &form);
// Whether dialog is a dialog window of owner (stays above it).
bool IsDialogOf(Form &dialog, Form &owner);
// Whether a menu is open.
bool MenuOpen();
// Whether control has the keyboard focus.
bool HasFocus(Control &control);
// The control as drawn now, to compare with another drawing of it.
std::string Drawn(Control &control);

// ---- modal windows, answered as a user would

// What a modal window showed: a box of the toolkit (form null), or a form.
class Modal {
public:
  enum class Icon { None, Error, Warning, Question };
  Form *form = nullptr;
  std::string caption, text; // a box's title and text
  Icon icon = Icon::None;
  std::vector<std::string> buttons;
  // Presses the button with this caption (mnemonics aside); none such fails
  // the test and closes the window.
  void Press(const std::string &button,
             std::source_location where = std::source_location::current());
  void Close();
  // A file dialog: chooses the file at path (a full name) and accepts.
  void ChooseFile(const std::string &path);

  struct Native;
  std::shared_ptr<Native> native;
};

// Answers the next modal window that comes (one not already open when made)
// with action, once. One that never comes fails the test.
class ModalAnswer {
public:
  using Action = std::function<void(Modal &)>;
  explicit ModalAnswer(Action action, std::source_location where = std::source_location::current());
  ~ModalAnswer();
  ModalAnswer(const ModalAnswer &) = delete;
  ModalAnswer &operator=(const ModalAnswer &) = delete;
  // Lets the loop run until the window has been answered; false when none
  // came in time.
  bool Wait(int timeoutMs = 5000);
  bool Answered() const;
  // An action that presses the button with this caption.
  static Action Press(const std::string &button,
                      std::source_location where = std::source_location::current());

  struct Native;

private:
  std::unique_ptr<Native> native_;
};

// Closes every modal window that comes while it lives and counts them: a
// test that expects none asserts the count, and never hangs on a stray one.
class NoModalGuard {
public:
  NoModalGuard();
  ~NoModalGuard();
  NoModalGuard(const NoModalGuard &) = delete;
  NoModalGuard &operator=(const NoModalGuard &) = delete;
  int Count() const;

  struct Native;

private:
  std::unique_ptr<Native> native_;
};

// Counts the error and notice boxes that open while it lives. Every one after
// the first is closed as soon as it is shown, so that a box stacked on the
// first cannot hold the test.
class BoxCounter {
public:
  BoxCounter();
  ~BoxCounter();
  BoxCounter(const BoxCounter &) = delete;
  BoxCounter &operator=(const BoxCounter &) = delete;
  int Shown() const;

  struct Native;

private:
  std::unique_ptr<Native> native_;
};

} // namespace driver
