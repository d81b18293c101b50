#pragma once
// What the shared files of the form library ask of the toolkit's message
// loop; not for the windows.
#include <functional>

namespace platform::ui {

// Runs work once control is back in the message loop, after the event being
// handled (and in whatever loop runs then, a modal one included).
void PostToLoop(std::function<void()> work);

} // namespace platform::ui
