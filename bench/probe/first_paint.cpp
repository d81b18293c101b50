// first_paint PROGRAM [ARG...]: starts PROGRAM and prints two times in
// milliseconds from the moment before it is executed: when its top-level
// window (found by _NET_WM_PID) is mapped, and when the time is first drawn
// in it. Then it asks the window to close, as a window manager's close button
// does, and reaps the program. Polls the X server every millisecond.
#include "ask_to_close.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

long WindowPid(Display *d, Window w) {
  static const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && count == 1)
    pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
  if (data)
    XFree(data);
  return pid;
}

bool Shown(Display *d, Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// The top-level window of pid, or 0 while there is none.
Window FindWindow(Display *d, pid_t pid) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
    return 0;
  for (unsigned i = 0; i < count && !found; ++i)
    if (WindowPid(d, children[i]) == pid && Shown(d, children[i]))
      found = children[i];
  if (children)
    XFree(children);
  return found;
}

unsigned Luminance(XImage *image, int x, int y) {
  const unsigned long p = XGetPixel(image, x, y);
  return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff);
}

// Drawn: the top rows are painted in a light background (before the first
// paint the window shows the root's black-and-white weave) and dark pixels
// of text stand below them.
bool TextDrawn(Display *d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.height < 8)
    return false;
  XImage *image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image)
    return false;
  bool background = true;
  for (int y = 0; y < 2 && background; ++y)
    for (int x = 0; x < image->width && background; ++x)
      background = Luminance(image, x, y) > 3 * 160;
  bool text = false;
  for (int y = 4; background && y < image->height - 4 && !text; ++y)
    for (int x = 0; x < image->width && !text; ++x)
      text = Luminance(image, x, y) < 3 * 64;
  XDestroyImage(image);
  return background && text;
}

int IgnoreXErrors(Display *, XErrorEvent *) {
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARG...]\n", argv[0]);
    return 2;
  }
  Display *d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "cannot open display\n");
    return 1;
  }
  // Windows come and go while we look at them.
  XSetErrorHandler(IgnoreXErrors);

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  double mapped = -1, drawn = -1;
  Window w = 0;
  while (Ms(start) < 20000) {
    if (!w && (w = FindWindow(d, child)))
      mapped = Ms(start);
    if (w && TextDrawn(d, w)) {
      drawn = Ms(start);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (w)
    AskToClose(d, w);
  else
    kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  XCloseDisplay(d);
  if (drawn < 0) {
    std::fprintf(stderr, "no drawn window within 20 s\n");
    return 1;
  }
  std::printf("%.1f %.1f\n", mapped, drawn);
  return 0;
}
