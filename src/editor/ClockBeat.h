#pragma once
// The clock's beat: every timer that runs the tick, the clock's and each
// editor's, comes on the wall clock's own tenths of a second.
namespace platform::ui {
class Timer;
}

// From now on `timer` expires right after each multiple of its period on the
// wall clock, the phase found again at every expiry.
void KeepOnTheClockBeat(platform::ui::Timer *timer);
