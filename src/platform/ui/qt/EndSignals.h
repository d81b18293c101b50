#pragma once
// Logout, shutdown, a service manager's stop, Ctrl+C in a terminal and a
// closed terminal end the program the way closing its clock does.

namespace platform::ui {

// From now on SIGTERM, SIGINT and SIGHUP run Application::End from the
// message loop (a signal handler may do nothing more than note the signal).
// A signal that the program was started with ignored (nohup, a background
// job of a shell) stays ignored.
void EndOnSignals();

} // namespace platform::ui
