#pragma once
// Where the windows go: the desktop's display, or memory when there is none.
#include <QByteArray>

namespace platform::ui {

// The display platform to hand Qt in place of its own choice: "offscreen"
// when there is no display at all, or when the X server that DISPLAY names
// cannot be reached (said in one line on the standard error); empty when
// Qt's own choice, or the user's QT_QPA_PLATFORM, stands. The environment is
// left alone, so the programs the clock starts see the display it was given.
QByteArray HeadlessPlatform();

} // namespace platform::ui
