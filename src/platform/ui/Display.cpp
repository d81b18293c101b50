#include "platform/ui/Display.h"

#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

#include <xcb/xcb.h>

namespace platform::ui {

namespace {

// Qt's X11 platform aborts the process when it cannot connect; a trial
// connection of our own finds that out first, at the cost of one connect.
// A busy server can refuse one connection now and take the next: a few
// tries a tenth of a second apart keep that from costing the window.
bool XServerReachable(const QByteArray &display) {
  for (int attempt = 0;; ++attempt) {
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (reachable)
      return true;
    if (attempt == 2)
      return false;
    ::usleep(100 * 1000);
  }
}

} // namespace

QByteArray HeadlessPlatform() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return {};
  const QByteArray display = qgetenv("DISPLAY");
  if (display.isEmpty())
    return QByteArrayLiteral("offscreen");
  if (XServerReachable(display))
    return {};
  // The schedule matters more than the window: run on without one.
  std::fprintf(stderr, "plandrel: cannot open display \"%s\"; running without a window\n",
               display.constData());
  return QByteArrayLiteral("offscreen");
}

} // namespace platform::ui
