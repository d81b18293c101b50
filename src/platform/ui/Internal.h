#pragma once
// What the form base tells the application object; not for the windows.

namespace platform::ui {

class Form;

namespace internal {

// A form has accepted its close: when it is the main form the message loop
// ends, whatever other windows (hidden ones included) still exist.
void FormClosed(Form *form);

} // namespace internal
} // namespace platform::ui
