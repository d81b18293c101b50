#pragma once
// Where the windows go: the desktop's display, or memory when there is none.
#include <QByteArray>

struct xcb_connection_t;

namespace platform::ui {

// The connection of the trial that found the X server reachable, held open
// until Qt has made its own (it closes when this goes): an X server whose
// last client leaves resets itself, and a connection made during the reset
// fails, which Qt answers by aborting the process.
class TrialConnection {
public:
  TrialConnection() = default;
  ~TrialConnection();
  TrialConnection(const TrialConnection &) = delete;
  TrialConnection &operator=(const TrialConnection &) = delete;

private:
  friend QByteArray HeadlessPlatform(TrialConnection &held);
  xcb_connection_t *connection_ = nullptr;
};

// The display platform to hand Qt in place of its own choice: "offscreen"
// when there is no display at all, or when the X server that DISPLAY names
// cannot be reached (said in one line on the standard error); empty when
// Qt's own choice, or the user's QT_QPA_PLATFORM, stands. The environment is
// left alone, so the programs the clock starts see the display it was given.
// The trial's connection stays in `held`.
QByteArray HeadlessPlatform(TrialConnection &held);

} // namespace platform::ui
