// close_window WINDOW-ID: asks the window to close as a user's close button
// does (see ask_to_close.h).
#include "ask_to_close.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
    return 2;
  }
  char *end = nullptr;
  const Window window = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0') {
    std::fprintf(stderr, "not a window id: %s\n", argv[1]);
    return 2;
  }
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open display\n");
    return 1;
  }
  const bool sent = AskToClose(display, window);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
