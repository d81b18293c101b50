#pragma once
// Controls made late: the forms made hidden while the program starts make
// their controls once the clock is on screen, so that it does not wait for
// windows nobody sees yet. What the form base and the application object use.
#include <functional>

namespace platform::ui {

class Form;

namespace internal {

// From now until mainForm is shown, forms keep their controls' makes.
void DeferControlsUntilShown(Form *mainForm);
// Keeps make for later while controls are deferred, and says so.
bool DeferControls(Form *form, std::function<void()> &make);
// A form is about to be shown: the waiting makes run now, its own among them.
void FormShowing(Form *form);
// A form has been shown: when it is the awaited main form, the waiting
// makes run once it has been drawn.
void FormShown(Form *form);
// Runs every waiting make, in the order the forms were made, and ends the
// deferring; what a timer does before its handler runs.
void MakeDeferredControls();

} // namespace internal
} // namespace platform::ui
