#include "platform/ui/Dispatch.h"

#include "platform/ui/Application.h"
#include "platform/ui/Loop.h"

#include <exception>
#include <set>
#include <string>

namespace platform::ui {

namespace {

// Runs a handler and hands the message of an error that ends it to report.
bool RunHandler(const std::function<void()> &handler,
                const std::function<void(const std::string &)> &report) {
  if (!handler)
    return true;
  try {
    handler();
    return true;
  } catch (const std::exception &e) {
    report(e.what());
    return false;
  }
}

} // namespace

bool Dispatch(const std::function<void()> &handler) {
  return RunHandler(handler,
                    [](const std::string &message) { Application::Instance().ShowError(message); });
}

bool DispatchDeferred(const std::function<void()> &handler) {
  return RunHandler(handler, [](const std::string &message) {
    // A timer that fails the same way at every run (the clock's check of a
    // line it cannot read, every minute) would stack box upon box, each a
    // modal loop nested in the last, for as long as nobody answers: while
    // one box of a message is on its way or open, that message gets no other.
    static std::set<std::string> open;
    if (!open.insert(message).second)
      return;
    // A box shown from inside a timer's handler would hold that timer still.
    PostToLoop([message] {
      Application::Instance().ShowError(message);
      open.erase(message);
    });
  });
}

} // namespace platform::ui
