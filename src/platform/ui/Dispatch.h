#pragma once
// How every handler runs: as the message loop runs it. A platform::Error (or
// any other std::exception) raised in a handler ends that handler and is shown
// in the error box; the program goes on. Program code catches nothing.
#include <functional>

namespace platform::ui {

// Runs handler; an error ends it and is shown at once. False when the
// handler ended in an error. An empty handler is no error.
bool Dispatch(const std::function<void()> &handler);
// The same, but the error box is shown once control is back in the message
// loop, so that the handler (a timer's) never blocks while the box is open.
// While a box of this kind with the same message is on its way or open, the
// error shows no other.
bool DispatchDeferred(const std::function<void()> &handler);

} // namespace platform::ui
