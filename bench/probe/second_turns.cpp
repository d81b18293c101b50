// Watches a window and tells, for every change of its picture, how late in
// the true second it came: the wall clock's milliseconds past the whole
// second, one number a line. For a clock that shows hh:mm:ss this is the
// lateness of the shown second, drawing included.
//   second_turns WINDOW-ID SECONDS
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string_view>

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WINDOW-ID SECONDS\n", argv[0]);
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const double seconds = std::atof(argv[2]);
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) {
    std::fprintf(stderr, "no window %s\n", argv[1]);
    return 1;
  }
  const auto picture = [&] {
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
      return size_t{0};
    const size_t hash = std::hash<std::string_view>{}(
        std::string_view(image->data, static_cast<size_t>(image->bytes_per_line) *
                                          static_cast<size_t>(image->height)));
    XDestroyImage(image);
    return hash;
  };
  size_t last = picture();
  double before = Now();
  const double end = before + seconds;
  while (before < end) {
    const size_t now = picture();
    const double after = Now();
    if (now != last) {
      // The change fell between the last look and this one.
      const double at = (before + after) / 2;
      std::printf("%.2f\n", (at - static_cast<double>(static_cast<long long>(at))) * 1000);
      last = now;
    }
    before = after;
    const timespec pause{0, 500000};
    nanosleep(&pause, nullptr);
  }
  XCloseDisplay(display);
  return 0;
}
