#pragma once
// The message loop of the Windows toolkit, for the main loop and every modal
// one of ours alike: messages and timer expiries from the one wait, so timers
// keep running while a form or a box is shown modally.
#include <functional>

namespace platform::ui::win32 {

// Handles messages and timer expiries until `done` says so, or until the
// program ends (EndLoops); then returns.
void RunLoop(const std::function<bool()> &done);

// Every loop returns, the running ones and any started later.
void EndLoops();
bool LoopsEnded();

} // namespace platform::ui::win32
