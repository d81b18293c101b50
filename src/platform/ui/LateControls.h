#pragma once
// Controls made late: the forms made hidden while the program starts make
// their controls once the main form is on screen, so that it does not wait
// for windows nobody sees yet, nor for the fonts (and, with Qt, the
// accessibility bus) that their controls wake. What each toolkit's form base,
// timer and application object use; not for the windows.
#include <functional>

namespace platform::ui {

class Form;

namespace internal {

// From now until mainForm (made already) is shown, forms keep their
// controls' makes for when it is on screen and drawn.
void DeferControlsUntilShown(Form *mainForm);
// Keeps make, which makes form's controls, for later when they are being
// deferred, and says so; false when make is to run now.
bool DeferControls(Form *form, std::function<void()> &make);
// A form is about to be shown: a form still waiting for its controls gets
// them now, and every other waiting form with it.
void FormShowing(Form *form);
// A form has been shown: when it is the awaited main form, the waiting
// controls are made once it is on screen and drawn.
void FormShown(Form *form);
// Makes every waiting form's controls, in the order the forms were made,
// and ends the deferring; what a timer does before its handler runs.
// Nothing when none wait.
void MakeDeferredControls();

} // namespace internal
} // namespace platform::ui
