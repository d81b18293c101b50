#include "platform/ui/qt/Display.h"

#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

#include <xcb/xcb.h>

namespace platform::ui {

namespace {

// Qt's X11 platform aborts the process when it cannot connect; a trial
// connection of our own finds that out first, at the cost of one connect.
// A busy server can refuse one connection now and take the next (one that
// is resetting after its last client left, for one): a few tries a tenth of
// a second apart keep that from costing the window. The connection made is
// returned open, none when there was none to be had.
xcb_connection_t *ConnectToXServer(const QByteArray &display) {
  for (int attempt = 0;; ++attempt) {
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection) == 0)
      return connection;
    xcb_disconnect(connection);
    if (attempt == 2)
      return nullptr;
    ::usleep(100 * 1000);
  }
}

} // namespace

TrialConnection::~TrialConnection() {
  if (connection_ != nullptr)
    xcb_disconnect(connection_);
}

QByteArray HeadlessPlatform(TrialConnection &held) {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return {};
  const QByteArray display = qgetenv("DISPLAY");
  if (display.isEmpty())
    return QByteArrayLiteral("offscreen");
  held.connection_ = ConnectToXServer(display);
  if (held.connection_ != nullptr)
    return {};
  // The schedule matters more than the window: run on without one.
  std::fprintf(stderr, "plandrel: ディスプレイ \"%s\" を開けません。ウィンドウなしで動き続けます\n",
               display.constData());
  return QByteArrayLiteral("offscreen");
}

} // namespace platform::ui
